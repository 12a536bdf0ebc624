// The XML gauges of a panel at work in the emulated host: their Update
// scripts run at each gauge update cycle, at their Frequency, and their
// element scripts (Visible, Value) are evaluated after it, every cycle; a
// gauge in a 2D window runs only while that window is shown when its set-up
// says so (the strict view of hidden windows), but for an
// <Update Hidden="Yes">, which runs while its window is hidden. The changes of the Visible
// scripts that read a tessel_quorin_NN variable are given, so that each
// element's shown or hidden state can be followed.
//
// Frequency: see UpdateScriptDue (panel_model.h).
//
// Scripts the evaluator refuses are not run; each that its set-up asks to
// report is reported once, when loaded. A run that faults, or that takes
// more values than the stack holds (it goes on with 0 for each), is
// reported the first time it does. A gauge placed on several lines says
// each of these once, not once a placement.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "emulator/run/panel_setup.h"
#include "emulator/script/host_script_variables.h"
#include "emulator/script/script_machine.h"

struct ElementVisibilityChange {
    std::string label;  // the gauge and the element: `window_lamps Element "lamp"`
    bool shown = false;
    bool first = false;  // its first evaluation
};

// Whether a gauge behind `gate` runs now.
bool GateOpen(const PanelGaugeGate& gate);

class PanelGauges {
public:
    PanelGauges() = default;
    // Scripts point into the setups kept here.
    PanelGauges(const PanelGauges&) = delete;
    PanelGauges& operator=(const PanelGauges&) = delete;

    // Compiles the panel's scripts against the host as it is now (after
    // its reset for the run).
    void Load(const PanelSetup& setup);

    // Runs the Update scripts due at the `update`-th cycle (1 for the first)
    // of cycles coming `rate` times a second. Allocates nothing once every
    // script has been reported.
    void RunUpdateScripts(std::int64_t update, double rate);

    // Evaluates the element scripts; fills `changes` with the elements
    // whose Visible state, followed for the timeline, differs from the
    // last evaluation.
    void EvaluateVisibility(std::vector<ElementVisibilityChange>& changes);

    // Reports since the last call: refused scripts, faulted runs, notes.
    std::vector<std::string> TakeReports();

    HostScriptVariables& Variables() { return variables_; }
    std::size_t UpdateScriptCount() const;

private:
    struct Script {
        const PanelScriptSetup* setup;
        CompiledScript compiled;
        bool usable = false;
        bool faultReported = false;
        bool underflowReported = false;
        int shown = -1;  // Visible: -1 before the first evaluation
    };
    void RunOne(Script& script, ScriptRunResult& result);
    void Report(std::string text);

    std::vector<PanelScriptSetup> setups_;
    std::vector<Script> scripts_;
    HostScriptVariables variables_;
    ScriptMachine machine_;
    std::vector<std::string> reports_;
    std::unordered_set<std::string> reported_;  // every report given since Load
};

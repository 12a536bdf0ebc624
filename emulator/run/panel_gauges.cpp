// The panel's XML gauges at work (see panel_gauges.h).
#include "emulator/run/panel_gauges.h"

#include "emulator/host/emulated_host.h"

// A WhileShown gate follows the panel window's visibility when it names a window. Without a window
// identifier it uses the fixed shownAtLoad flag instead.
bool GateOpen(const PanelGaugeGate& gate) {
    switch (gate.running) {
    case GaugeRunning::Always: return true;
    case GaugeRunning::Never: return false;
    case GaugeRunning::WhileShown: break;
    }
    return gate.hasWindowIdentifier ? EmulatorPanelWindowVisible(gate.windowIdentifier)
                                    : gate.shownAtLoad;
}

// A gauge placed on several lines runs one copy of each script a line; a
// fault of the file's script is the same in each, so it is said once.
void PanelGauges::Report(std::string text) {
    // insert reports true only for text not seen before. reports_ keeps the first-seen order,
    // while reported_ drops repeats.
    if (reported_.insert(text).second) reports_.push_back(std::move(text));
}

void PanelGauges::Load(const PanelSetup& setup) {
    // Each script.setup points into setups_. Replacing setups_ and rebuilding scripts_ together
    // keeps those pointers valid, and setups_ must not change between loads.
    setups_ = setup.scripts;
    scripts_.clear();
    reported_.clear();
    scripts_.reserve(setups_.size());
    for (const PanelScriptSetup& entry : setups_) {
        Script script;
        script.setup = &entry;
        ScriptRefusal refusal;
        // A refused script is still stored, with usable false. Every run loop and
        // UpdateScriptCount skip it.
        script.usable = CompileScript(entry.text, entry.line, variables_, script.compiled, refusal);
        if (!script.usable) {
            if (entry.reportRefusal)
                Report(entry.file + ":" + DescribeRefusal(refusal) + "; the script is not run");
        } else if (entry.kind == ScriptKind::Update && entry.hasFrequency && !(entry.frequency > 0.0)) {
            // !(frequency > 0) also catches NaN. Such a script stays usable and is only reported,
            // but its runs are left to UpdateScriptDue.
            Report(entry.file + ":" + std::to_string(entry.line) +
                   ": Frequency 0 or less: the Update script never runs");
        }
        scripts_.push_back(std::move(script));
    }
}

void PanelGauges::RunOne(Script& script, ScriptRunResult& result) {
    result = machine_.Run(script.compiled, variables_);
    // Each copy reports its first underflow and its first fault only once. Report then drops
    // identical text from other copies.
    if (result.underflows > 0 && !script.underflowReported) {
        script.underflowReported = true;
        Report(script.setup->file + ":" + DescribeUnderflow(script.compiled, result) +
               " (reported once)");
    }
    if (result.fault != ScriptFault::None && !script.faultReported) {
        script.faultReported = true;
        Report(script.setup->file + ":" + DescribeFault(script.compiled, result) +
               "; the run stops there (reported once)");
    }
}

void PanelGauges::RunUpdateScripts(std::int64_t update, double rate) {
    ScriptRunResult result;
    for (Script& script : scripts_) {
        const PanelScriptSetup& entry = *script.setup;
        if (!script.usable || entry.kind != ScriptKind::Update) continue;
        // An Update script marked runsWhileHidden still runs while its WhileShown gate is closed.
        // A Never gate stops it regardless.
        const bool hiddenRuns = entry.runsWhileHidden && entry.gate.running == GaugeRunning::WhileShown;
        if (!GateOpen(entry.gate) && !hiddenRuns) continue;
        if (!UpdateScriptDue(entry.hasFrequency, entry.frequency, update, rate)) continue;
        RunOne(script, result);
    }
}

void PanelGauges::EvaluateVisibility(std::vector<ElementVisibilityChange>& changes) {
    // Only transitions are reported. A run that faulted or gave no value leaves the last shown
    // state unchanged.
    changes.clear();
    ScriptRunResult result;
    for (Script& script : scripts_) {
        const ScriptKind kind = script.setup->kind;
        if (!script.usable || (kind != ScriptKind::Visible && kind != ScriptKind::Value) ||
            !GateOpen(script.setup->gate))
            continue;
        RunOne(script, result);
        if (!script.setup->showsChanges) continue;
        if (result.fault != ScriptFault::None || !result.hasValue) continue;
        // Any nonzero value counts as shown.
        const int shown = result.value != 0.0 ? 1 : 0;
        if (shown == script.shown) continue;
        // The third field is true while script.shown is still negative, that is, before any value
        // was recorded for this script.
        changes.push_back({script.setup->label, shown == 1, script.shown < 0});
        script.shown = shown;
    }
}

std::vector<std::string> PanelGauges::TakeReports() {
    std::vector<std::string> taken;
    // The swap hands over the reports and leaves the list empty. reported_ is kept, so a text
    // taken once is not reported again until the next Load.
    taken.swap(reports_);
    return taken;
}

// Counts usable Update scripts whatever their gate or frequency, so the count includes scripts
// that may never be due.
std::size_t PanelGauges::UpdateScriptCount() const {
    std::size_t count = 0;
    for (const Script& script : scripts_) {
        if (script.usable && script.setup->kind == ScriptKind::Update) ++count;
    }
    return count;
}

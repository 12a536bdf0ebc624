// A panel as the emulator runs it, set up from the panel model: the windows
// with their idents and titles (and whether each is shown when the panel
// loads), the parameter text the module's gauge gets, and the scripts of the
// XML gauges that a run executes, each with the window whose showing lets it
// run. What cannot be run (gauge DLLs other than the module, cabinets,
// gauges not found, scripts the evaluator refuses) is noted in proportion:
// one by one where it concerns the module's variables, else in one note.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulator/panel/gauge_scripts.h"
#include "emulator/panel/panel_model.h"

struct PanelWindowSetup {
    std::uint32_t identifier = 0;
    std::string identText;  // as written: "GPS_PANEL", "10002"
    std::string title;      // from [Window Titles], may be empty
    std::string section;    // "Window01"
    bool visible = false;   // visible=1
};

// When a placed gauge runs: always, never, or while its 2D window is shown
// (by its identifier; a window without one keeps its state at load).
struct PanelGaugeGate {
    GaugeRunning running = GaugeRunning::Always;
    bool hasWindowIdentifier = false;
    std::uint32_t windowIdentifier = 0;
    bool shownAtLoad = true;
};

struct PanelScriptSetup {
    std::string gauge;                // "TesselPanel!window_lamps"
    std::string label;                // "window_lamps Element \"lamp\"": for the timeline
    std::size_t gaugeNameLength = 0;  // the label starts with the gauge's name
    std::string section;              // where the gauge is placed: "Window00", "Vcockpit01"
    int placementLine = 0;            // its gauge line in the panel.cfg
    std::string file;
    int line = 0;
    ScriptKind kind = ScriptKind::Update;
    bool hasFrequency = false;
    double frequency = 0.0;        // Update: runs a second
    bool runsWhileHidden = false;  // <Update Hidden="Yes">: runs while its window is hidden
    std::string text;
    PanelGaugeGate gate;
    bool showsChanges = false;  // a Visible script reading tessel_quorin_NN: its changes are shown
    bool reportRefusal = true;  // refused: reported one by one (else counted in a note)
};

struct PanelSetup {
    std::string path;
    std::shared_ptr<const PanelModel> model;
    std::vector<PanelWindowSetup> windows;  // the created windows that have an ident
    bool hasModuleGauge = false;            // a line places the module in a created window
    bool hasParameterText = false;          // a run gives an empty text for a sixth field left out
    std::string parameterText;
    // The module's placements: its gauge is updated while any of them runs.
    std::vector<PanelGaugeGate> moduleGates;
    std::vector<PanelScriptSetup> scripts;  // the scripts a run executes
    std::vector<std::string> notes;         // "FILE:LINE: what is not run and why"
    std::vector<std::string> filesRead;     // the panel.cfg and each XML gauge read
};

// Builds the model of `panelPath` and the set-up from it. False with
// `error` when the panel.cfg cannot be read.
bool LoadPanelSetup(const std::string& panelPath, const std::vector<std::string>& gaugeFolders,
                    HiddenWindowView view, PanelSetup& setup, std::string& error);

// The window that `name` stands for: its ident as written or as a number
// (GPS_PANEL, 225, 10002), or its title (only when `quoted`). Null when none.
const PanelWindowSetup* FindPanelWindow(const PanelSetup& setup, const std::string& name, bool quoted);

// The name a table or report shows for a window: `10002 "GPS"` or
// `GPS_PANEL (225) "GPS"`.
std::string DescribePanelWindow(const PanelWindowSetup& window);

// A panel as the emulator runs it, read from a panel.cfg and the XML gauges
// it places: the windows with their idents and titles (and whether each is
// shown when the panel loads), the parameter text of the module's gauge, and
// the Update and Visible scripts of the XML gauges. What cannot be run
// (gauge DLLs other than the module, cabinets, gauges not found, windows
// without a usable ident) is noted with its place, not guessed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/panel/gauge_scripts.h"

struct PanelWindowSetup {
    std::uint32_t identifier = 0;
    std::string identText;  // as written: "GPS_PANEL", "10002"
    std::string title;      // from [Window Titles], may be empty
    std::string section;    // "Window01"
    bool visible = false;   // visible=1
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
    double frequency = 0.0;  // Update: runs a second
    std::string text;
};

struct PanelSetup {
    std::string path;
    std::vector<PanelWindowSetup> windows;  // the created windows that have an ident
    bool hasModuleGauge = false;            // a MODULE!tessel_quorin line was found
    bool hasParameterText = false;
    std::string parameterText;
    std::vector<PanelScriptSetup> scripts;  // Update scripts, and Visible scripts that
                                            // read a tessel_quorin_NN variable
    std::vector<std::string> notes;         // "FILE:LINE: what is not run and why"
    std::vector<std::string> filesRead;     // the panel.cfg and each XML gauge read
};

// Reads `panelPath` and the XML gauges its lines name, looked up in the
// panel's folder and then in `gaugeFolders`. False with `error` when the
// panel.cfg cannot be read; a gauge that cannot be read is a note.
bool LoadPanelSetup(const std::string& panelPath, const std::vector<std::string>& gaugeFolders,
                    PanelSetup& setup, std::string& error);

// The window that `name` stands for: its ident as written or as a number
// (GPS_PANEL, 225, 10002), or its title (only when `quoted`). Null when none.
const PanelWindowSetup* FindPanelWindow(const PanelSetup& setup, const std::string& name, bool quoted);

// The name a table or report shows for a window: `10002 "GPS"` or
// `GPS_PANEL (225) "GPS"`.
std::string DescribePanelWindow(const PanelWindowSetup& window);

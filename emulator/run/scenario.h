// The scenario language of the console emulator: its commands and the parser
// that turns a scenario file's text into them, or into the list of what is
// wrong with it, line by line.
//
//   parameter "3"            the gauge's parameter text; "" empty; null none
//   set NAME = VALUE         sets a named variable, as another gauge would
//   window ID [shown|hidden] adds panel window ID (hidden unless said)
//   show ID / hide ID        shows or hides a window added before
//   updates start [RATE/s]   starts the gauge updates (service code 6)
//   updates stop             stops them
//   wait 1.5s | wait 300ms | wait 12 updates
//   expect NAME = VALUE      the variable must hold VALUE at this moment
//   expect NAME = VALUE within N updates
//                            ... at the latest after N more updates
//   reload                   ModuleDeinit then ModuleInit, variables kept
//   service CODE             sends the gauge another service code
//   set "A:NAV1 OBS" = 90    a variable of another kind, for the gauges' scripts
//   gauges "DIR"             a gauge folder for the panel's gauges (before `panel`)
//   panel "panel.cfg"        the panel: its windows, the module's parameter
//                            text and its XML gauges; then windows can be
//                            named by ident (GPS_PANEL) or title ("GPS")
//
// NAME may carry the L: prefix of the XML scripts (L:window_id_00). Everything
// after a `#` outside quotes is a comment. Every number has a bound (below);
// beyond it the line is malformed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PanelSetup;

enum class CommandKind {
    SetParameterText,    // parameter "..."
    ClearParameterText,  // parameter null
    SetVariable,
    AddWindow,
    ShowWindow,
    HideWindow,
    StartUpdates,
    StopUpdates,
    WaitTime,
    WaitUpdates,
    Expect,
    Reload,       // reload: ModuleDeinit, then ModuleInit
    SendService,  // service CODE
    GaugeFolder,  // gauges "DIR"
    LoadPanel,    // panel "PATH/panel.cfg"
};

struct ScenarioCommand {
    CommandKind kind = CommandKind::SetVariable;
    int line = 0;                  // 1-based line in the scenario file
    std::string text;              // the command as written, without its comment
    std::string name;              // SetVariable, Expect
    std::string parameterText;     // SetParameterText
    double value = 0.0;            // SetVariable, Expect
    std::uint32_t window = 0;      // AddWindow, ShowWindow, HideWindow
    bool shown = false;            // AddWindow
    double rate = 0.0;             // StartUpdates: updates a second; 0 for the run's default
    double seconds = 0.0;          // WaitTime
    std::int64_t updates = 0;      // WaitUpdates; Expect: within this many updates, 0 for now
    std::int32_t serviceCode = 0;  // SendService
    // GaugeFolder, LoadPanel: the path as written, relative to the
    // scenario's folder; LoadPanel also takes the gauge folders given before.
    std::string path;
    std::vector<std::string> gaugeFolders;
    // AddWindow, ShowWindow, HideWindow after a `panel` line: the window as
    // named (an ident such as GPS_PANEL, or a quoted title), or a number
    // that the panel must have; resolved once the panel is read.
    std::string windowName;
    bool windowNameQuoted = false;
    bool windowFromPanel = false;
    std::shared_ptr<const PanelSetup> panel;  // LoadPanel, once read
};

struct ScenarioError {
    int line;
    std::string message;  // what was expected there
};

struct ParsedScenario {
    std::vector<ScenarioCommand> commands;
    std::vector<ScenarioError> errors;  // empty when the scenario can run
};

// The bounds of the numbers a scenario takes.
constexpr double kDefaultUpdateRate = 18.0;            // updates a second, as the simulator sends them
constexpr double kMaxUpdateRate = 1000.0;              // updates a second
constexpr double kMaxWaitSeconds = 3600.0;             // one wait
constexpr std::int64_t kMaxWaitUpdates = 1000000;      // wait N updates, within N updates
constexpr std::uint32_t kMaxWindowIdentifier = 65535;  // the module asks 16-bit identifiers
constexpr std::int32_t kMaxServiceCode = 255;
constexpr std::size_t kMaxNameLength = 255;            // bytes of a variable name
constexpr std::size_t kMaxParameterTextLength = 1000;  // bytes of the parameter text
constexpr std::size_t kMaxScenarioBytes = 1 << 20;     // the whole file

// The scenario file's bytes as UTF-8 text: a UTF-8 byte order mark is
// dropped, bytes that are not UTF-8 are read as Windows-1252; UTF-16 text
// (with or without its mark) and a file above kMaxScenarioBytes are refused
// with `problem` set.
bool DecodeScenarioBytes(const std::string& bytes, std::string& text, std::string& problem);

// Parses a whole scenario. Lines that fail are reported and skipped; the
// parse goes on, so that every error of the file is listed at once.
ParsedScenario ParseScenario(const std::string& text);

// "FILE:LINE: message", the form that editors and terminals link to a line.
std::string FormatScenarioError(const std::string& fileName, const ScenarioError& error);

// Reads a number as the scenario writes it: decimal with an optional sign,
// fraction and exponent, or nan, inf, -inf. False for anything else,
// including digits beyond the range of a double (write inf for those).
bool ParseScenarioNumber(const std::string& token, double& value);

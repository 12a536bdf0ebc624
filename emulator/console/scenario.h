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
//
// Everything after a `#` outside quotes is a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
};

struct ScenarioCommand {
    CommandKind kind = CommandKind::SetVariable;
    int line = 0;               // 1-based line in the scenario file
    std::string text;           // the command as written, without its comment
    std::string name;           // SetVariable, Expect
    std::string parameterText;  // SetParameterText
    double value = 0.0;         // SetVariable, Expect
    std::uint32_t window = 0;   // AddWindow, ShowWindow, HideWindow
    bool shown = false;         // AddWindow
    double rate = 0.0;          // StartUpdates: updates a second; 0 for the run's default
    double seconds = 0.0;       // WaitTime
    std::int64_t updates = 0;   // WaitUpdates
};

struct ScenarioError {
    int line;
    std::string message;  // what was expected there
};

struct ParsedScenario {
    std::vector<ScenarioCommand> commands;
    std::vector<ScenarioError> errors;  // empty when the scenario can run
};

// Highest update rate a scenario may ask for, in updates a second.
constexpr double kMaxUpdateRate = 1000.0;

// Parses a whole scenario. Lines that fail are reported and skipped; the
// parse goes on, so that every error of the file is listed at once.
ParsedScenario ParseScenario(const std::string& text);

// "FILE:LINE: message", the form that editors and terminals link to a line.
std::string FormatScenarioError(const std::string& fileName, const ScenarioError& error);

// Reads a number as the scenario writes it: decimal with an optional sign,
// fraction and exponent, or nan, inf, -inf. False for anything else.
bool ParseScenarioNumber(const std::string& token, double& value);

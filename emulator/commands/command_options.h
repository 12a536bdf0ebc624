// Every option of the program, defined once: its spelling, its argument and
// the check of its value, whichever command takes it. A command's table
// (options.cpp, try_options.cpp, check_command.cpp) lists the ones it takes,
// an entry each, with the help line it shows. Giving a command an option
// that another has is one entry in its table; a new option is its spelling
// here, a line in KnownOptions (so that it is never taken for a command's
// name), and its ...Entry function.
#pragma once

#include <string>
#include <vector>

#include "emulator/commands/option_reader.h"
#include "emulator/panel/finding_rules.h"
#include "emulator/panel/panel_model.h"

constexpr OptionSpelling kHelpOption{"--help", "-h", nullptr};
constexpr OptionSpelling kVersionOption{"--version", nullptr, nullptr};
constexpr OptionSpelling kDllOption{"--dll", nullptr, "FILE"};
constexpr OptionSpelling kGaugesOption{"--gauges", nullptr, "DIR"};
constexpr OptionSpelling kAddonOption{"--addon", nullptr, "ADDON_XML"};
constexpr OptionSpelling kRateOption{"--rate", nullptr, "N"};
constexpr OptionSpelling kClockOption{"--clock", nullptr, "virtual|real"};
constexpr OptionSpelling kQuietOption{"--quiet", "-q", nullptr};
constexpr OptionSpelling kTraceOption{"--trace", nullptr, nullptr};
constexpr OptionSpelling kCsvOption{"--csv", nullptr, "FILE"};
constexpr OptionSpelling kSvgOption{"--svg", nullptr, "FILE"};
constexpr OptionSpelling kCallTimeoutOption{"--call-timeout", nullptr, "SECS"};
constexpr OptionSpelling kHiddenWindowsOption{"--hidden-windows", nullptr, "strict|run"};
constexpr OptionSpelling kDisableOption{"--disable", nullptr, "RULE"};
constexpr OptionSpelling kFormatOption{"--format", nullptr, "text|json"};
constexpr OptionSpelling kLintStockOption{"--lint-stock", nullptr, nullptr};

// The spelling of the option `argument` names ("--dll", "-q") in any
// command, or null.
const OptionSpelling* FindKnownOption(const std::string& argument);

// Every option of the program, --help included.
const std::vector<OptionSpelling>& KnownOptions();

// The entries, one an option: each sets its target from its value.
OptionEntry VersionEntry(bool& version, std::string help);
OptionEntry DllEntry(std::string& path, std::string help);
OptionEntry GaugesEntry(std::vector<std::string>& folders, std::string help);  // repeatable
OptionEntry AddonEntry(std::string& path, std::string help);
OptionEntry RateEntry(double& updatesASecond, std::string help);
OptionEntry ClockEntry(bool& virtualClock, std::string help);
OptionEntry QuietEntry(bool& quiet, std::string help);
OptionEntry TraceEntry(bool& trace, std::string help);
OptionEntry CsvEntry(std::string& path, std::string help);
OptionEntry SvgEntry(std::string& path, std::string help);
OptionEntry CallTimeoutEntry(double& seconds, std::string help);
OptionEntry HiddenWindowsEntry(HiddenWindowView& view, std::string help);
// --disable RULE, repeatable, or RULE,RULE; a name no rule has is refused
// with the nearest.
OptionEntry DisableEntry(std::vector<const FindingRule*>& rules, std::string help);
OptionEntry FormatEntry(bool& json, std::string help);
OptionEntry LintStockEntry(bool& lintStock, std::string help);

// The --dll help of the commands that load the DLL.
extern const char kLoadedDllHelp[];
extern const char kCallTimeoutHelp[];
extern const char kHiddenWindowsHelp[];

// A number above 0 and at most `maximum`, as options take them; false for
// anything else, `value` then unchanged.
bool ParsePositive(const std::string& text, double maximum, double& value);

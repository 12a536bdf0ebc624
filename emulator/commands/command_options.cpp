// The program's options and the checks of their values; see
// command_options.h.
#include "emulator/commands/command_options.h"

#include <utility>

#include "emulator/lint/disable_comments.h"
#include "emulator/run/scenario.h"

namespace {

// The entry's other fields keep their defaults; the callers below set `repeatable` or
// `answersAlone` on the result when they need them.
OptionEntry Entry(const OptionSpelling& spelling, std::string help, OptionAction take) {
    OptionEntry entry;
    entry.spelling = spelling;
    entry.help = std::move(help);
    entry.take = std::move(take);
    return entry;
}

// The action keeps `flag` by reference, so the bool must outlive the entry. The value is ignored
// because a flag's spelling takes no argument.
OptionEntry FlagEntry(const OptionSpelling& spelling, bool& flag, std::string help) {
    return Entry(spelling, std::move(help), [&flag](const std::string&, std::string&) {
        flag = true;
        return true;
    });
}

// The value is stored as given with no check; whether the file exists is found out only when it is
// opened.
OptionEntry PathEntry(const OptionSpelling& spelling, std::string& path, std::string help) {
    return Entry(spelling, std::move(help), [&path](const std::string& value, std::string&) {
        path = value;
        return true;
    });
}

}  // namespace

const char kLoadedDllHelp[] =
    "the gauge DLL (default: kvr_p3d_tessel_quorin_x64.dll\nbeside the emulator)";
const char kCallTimeoutHelp[] = "a call into the DLL that takes longer is a hang (default 5)";
const char kHiddenWindowsHelp[] =
    "the gauges of a 2D window hidden at load run nothing until\nit is shown (strict, the default), or run as if shown";

// Built once, on the first call. SplitCommandLine uses this list to skip each option and its
// value, so in `--dll check try p.cfg` the "check" is taken as the DLL's path and "try" becomes
// the command.
const std::vector<OptionSpelling>& KnownOptions() {
    static const std::vector<OptionSpelling> options = {kHelpOption,          kVersionOption,
                                                        kDllOption,           kGaugesOption,
                                                        kAddonOption,         kRateOption,
                                                        kClockOption,         kQuietOption,
                                                        kTraceOption,         kCsvOption,
                                                        kSvgOption,           kCallTimeoutOption,
                                                        kDisableOption,       kFormatOption,
                                                        kHiddenWindowsOption, kLintStockOption};
    return options;
}

// A plain scan that returns the first spelling that matches, or null for an option no command has;
// SplitCommandLine then skips the null ones only when they look like options.
const OptionSpelling* FindKnownOption(const std::string& argument) {
    for (const OptionSpelling& option : KnownOptions()) {
        if (Spells(option, argument)) return &option;
    }
    return nullptr;
}

// `!(parsed > 0.0)` also refuses NaN, because every comparison with NaN is false. With maximum
// 3600, "3600" is taken, while "0", "-1" and "3601" are refused and leave `value` as it was.
bool ParsePositive(const std::string& text, double maximum, double& value) {
    double parsed = 0.0;
    if (!ParseScenarioNumber(text, parsed) || !(parsed > 0.0) || parsed > maximum) return false;
    value = parsed;
    return true;
}

// This is the only entry built in this file that sets `answersAlone`.
OptionEntry VersionEntry(bool& version, std::string help) {
    OptionEntry entry = FlagEntry(kVersionOption, version, std::move(help));
    entry.answersAlone = true;
    return entry;
}

OptionEntry DllEntry(std::string& path, std::string help) {
    return PathEntry(kDllOption, path, std::move(help));
}

// Each --gauges appends its folder, so the folders keep the order they had on the command line,
// and that is the order in which they are searched.
OptionEntry GaugesEntry(std::vector<std::string>& folders, std::string help) {
    OptionEntry entry = Entry(kGaugesOption, std::move(help),
                              [&folders](const std::string& value, std::string&) {
                                  folders.push_back(value);
                                  return true;
                              });
    entry.repeatable = true;
    return entry;
}

OptionEntry AddonEntry(std::string& path, std::string help) {
    return PathEntry(kAddonOption, path, std::move(help));
}

// The upper bound is kMaxUpdateRate, but the error text spells it out as 1000, so the two must be
// kept in step.
OptionEntry RateEntry(double& updatesASecond, std::string help) {
    return Entry(kRateOption, std::move(help),
                 [&updatesASecond](const std::string& value, std::string& error) {
                     if (ParsePositive(value, kMaxUpdateRate, updatesASecond)) return true;
                     error = "--rate takes updates a second, above 0 and at most 1000, not \"" + value +
                             "\"";
                     return false;
                 });
}

OptionEntry ClockEntry(bool& virtualClock, std::string help) {
    return Entry(kClockOption, std::move(help),
                 [&virtualClock](const std::string& value, std::string& error) {
                     // Only the exact lowercase words are taken: "Virtual" is refused.
                     if (value != "virtual" && value != "real") {
                         error = "--clock takes \"virtual\" or \"real\", not \"" + value + "\"";
                         return false;
                     }
                     virtualClock = value == "virtual";
                     return true;
                 });
}

OptionEntry QuietEntry(bool& quiet, std::string help) {
    return FlagEntry(kQuietOption, quiet, std::move(help));
}

OptionEntry TraceEntry(bool& trace, std::string help) {
    return FlagEntry(kTraceOption, trace, std::move(help));
}

OptionEntry CsvEntry(std::string& path, std::string help) {
    return PathEntry(kCsvOption, path, std::move(help));
}

OptionEntry SvgEntry(std::string& path, std::string help) {
    return PathEntry(kSvgOption, path, std::move(help));
}

// The bound of 3600 seconds is written twice, once in the call and once in the message.
OptionEntry CallTimeoutEntry(double& seconds, std::string help) {
    return Entry(kCallTimeoutOption, std::move(help),
                 [&seconds](const std::string& value, std::string& error) {
                     if (ParsePositive(value, 3600.0, seconds)) return true;
                     error = "--call-timeout takes seconds, above 0 and at most 3600, not \"" + value +
                             "\"";
                     return false;
                 });
}

// `view` is written only for a valid word; on a refusal it keeps its earlier value (Strict, by
// CheckRequest's default).
OptionEntry HiddenWindowsEntry(HiddenWindowView& view, std::string help) {
    return Entry(kHiddenWindowsOption, std::move(help),
                 [&view](const std::string& value, std::string& error) {
                     if (value == "strict") {
                         view = HiddenWindowView::Strict;
                     } else if (value == "run") {
                         view = HiddenWindowView::Run;
                     } else {
                         error = "--hidden-windows takes strict or run, not \"" + value + "\"";
                         return false;
                     }
                     return true;
                 });
}

// SplitRuleNames turns "a,b" into two names. A value that yields no name at all is refused, and so
// is any name that FindRuleNamed does not know.
OptionEntry DisableEntry(std::vector<const FindingRule*>& rules, std::string help) {
    OptionEntry entry =
        Entry(kDisableOption, std::move(help), [&rules](const std::string& value, std::string& error) {
            const std::vector<std::string_view> names = SplitRuleNames(value);
            if (names.empty()) {
                error = "--disable takes a rule's name (or several: a,b)";
                return false;
            }
            for (const std::string_view name : names) {
                const FindingRule* rule = FindRuleNamed(name);
                if (rule == nullptr) {
                    // When no name is near enough, NearestRuleName gives an empty string and the
                    // "did you mean" hint is left out.
                    const std::string nearest = NearestRuleName(name);
                    error = "--disable: no rule is named \"" + std::string(name) + "\"" +
                            (nearest.empty() ? std::string() : "; did you mean " + nearest + "?");
                    return false;
                }
                // Duplicates are kept: `--disable a --disable a` pushes the same rule twice.
                rules.push_back(rule);
            }
            return true;
        });
    entry.repeatable = true;
    return entry;
}

// `json` is assigned in both cases, so "text" sets it to false explicitly instead of leaving it
// unchanged.
OptionEntry FormatEntry(bool& json, std::string help) {
    return Entry(kFormatOption, std::move(help), [&json](const std::string& value, std::string& error) {
        if (value != "text" && value != "json") {
            error = "--format takes text or json, not \"" + value + "\"";
            return false;
        }
        json = value == "json";
        return true;
    });
}

OptionEntry LintStockEntry(bool& lintStock, std::string help) {
    return FlagEntry(kLintStockOption, lintStock, std::move(help));
}

// The program's command lines, read as main reads them: the command's name
// found among the options, then the command's own table of options. One
// table of lines for every command, options before and after its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/commands/check_command.h"
#include "emulator/commands/command_line.h"
#include "emulator/commands/command_options.h"
#include "emulator/commands/options.h"
#include "emulator/commands/try_options.h"
#include "emulator/text/value_text.h"
#include "support/source_paths.h"

namespace {

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
    return text;
}

// What a line set, in a few words: the fields away from their defaults.
struct Reading {
    Command command = Command::ScenarioRun;
    bool help = false;
    std::string error;
    std::string fields;
};

void Add(std::string& fields, const std::string& name, const std::string& value) {
    if (!value.empty()) fields += (fields.empty() ? "" : " ") + name + "=" + value;
}

// The options of every command, and the table of the one a line names.
struct EveryCommandsOptions {
    EmulatorOptions run;
    TryOptions tryOptions;
    CheckOptions check;

    CommandSyntax SyntaxOf(Command command) {
        switch (command) {
        case Command::Try: return TrySyntax(tryOptions);
        case Command::Check: return CheckSyntax(check);
        case Command::ScenarioRun: break;
        }
        return RunSyntax(run);
    }

    std::string FieldsOf(Command command) const {
        std::string f;
        switch (command) {
        case Command::ScenarioRun: {
            const EmulatorOptions& o = run;
            Add(f, "scenario", o.scenarioPath);
            Add(f, "dll", o.dllPath);
            Add(f, "rate", o.updateRate != kDefaultUpdateRate ? FormatValue(o.updateRate) : "");
            Add(f, "timeout", o.callTimeoutSeconds != 5.0 ? FormatValue(o.callTimeoutSeconds) : "");
            Add(f, "clock", o.virtualClock ? "" : "real");
            Add(f, "csv", o.csvPath);
            Add(f, "svg", o.svgPath);
            Add(f, "quiet", o.quiet ? "yes" : "");
            Add(f, "trace", o.trace ? "yes" : "");
            Add(f, "version", o.version ? "yes" : "");
            break;
        }
        case Command::Try: {
            const TryOptions& o = tryOptions;
            Add(f, "panel", o.panelPath);
            Add(f, "gauges", Joined(o.gaugeFolders));
            Add(f, "svg", o.svgPath);
            Add(f, "dll", o.dllPath);
            Add(f, "timeout", o.callTimeoutSeconds != 5.0 ? FormatValue(o.callTimeoutSeconds) : "");
            break;
        }
        case Command::Check: {
            const CheckRequest& o = check.request;
            Add(f, "panel", o.panelPath);
            Add(f, "gauges", Joined(o.gaugeFolders));
            Add(f, "addon", o.addonPath);
            Add(f, "dll", o.dllPath);
            break;
        }
        }
        return f;
    }
};

Reading Read(const std::vector<std::string>& line) {
    const CommandCall call = SplitCommandLine(line);
    EveryCommandsOptions options;
    const CommandLineReading read = ReadCommandLine(options.SyntaxOf(call.command), call.arguments);
    return {call.command, read.help, read.error, options.FieldsOf(call.command)};
}

struct LineCase {
    const char* name;
    std::vector<std::string> line;  // after the program's name
    Command command;
    // What the line set; or "error: " and the whole usage error; or "help".
    const char* outcome;
};

constexpr Command kRun = Command::ScenarioRun;
constexpr Command kTry = Command::Try;
constexpr Command kCheck = Command::Check;

const LineCase kLines[] = {
    // Each command, its options after and before its name.
    {"RunOptionsAnywhere",
     {"-q", "--rate", "30", "s.scenario", "--csv", "t.csv", "--svg", "t.svg", "--trace",
      "--call-timeout", "2.5"},
     kRun,
     "scenario=s.scenario rate=30 timeout=2.5 csv=t.csv svg=t.svg quiet=yes trace=yes"},
    {"RunRealClock",
     {"--clock", "real", "--dll", "x.dll", "s.scenario"},
     kRun,
     "scenario=s.scenario dll=x.dll clock=real"},
    {"Version", {"--version"}, kRun, "version=yes"},
    {"TryOptionsAfterItsName",
     {"try", "p.cfg", "--gauges", "a", "--gauges", "b", "--svg", "t.svg"},
     kTry,
     "panel=p.cfg gauges=a,b svg=t.svg"},
    {"TryOptionsBeforeItsName", {"--dll", "x.dll", "try", "p.cfg"}, kTry, "panel=p.cfg dll=x.dll"},
    {"TryOptionsOnBothSides",
     {"--call-timeout", "9", "--gauges", "a", "try", "--gauges", "b", "p.cfg"},
     kTry,
     "panel=p.cfg gauges=a,b timeout=9"},
    {"CheckOptionsAfterItsName",
     {"check", "p.cfg", "--addon", "add-on.xml", "--dll", "x.dll"},
     kCheck,
     "panel=p.cfg addon=add-on.xml dll=x.dll"},
    {"CheckOptionsBeforeItsName",
     {"--gauges", "G", "--addon", "a.xml", "check", "p.cfg"},
     kCheck,
     "panel=p.cfg gauges=G addon=a.xml"},

    // An option's value is never the command's name; a lone "-" is an operand.
    {"AValueNamedTry", {"--dll", "try", "s.scenario"}, kRun, "scenario=s.scenario dll=try"},
    {"AValueNamedCheck", {"--gauges", "check", "try", "p.cfg"}, kTry, "panel=p.cfg gauges=check"},
    {"ADashIsAnOperand", {"try", "-"}, kTry, "panel=-"},

    // --help and -h answer in every command, before or after its name and
    // whatever else is wrong on the line.
    {"RunHelp", {"--help"}, kRun, "help"},
    {"RunHelpWithABadOption", {"--rate", "0", "--fast", "-h"}, kRun, "help"},
    {"TryHelp", {"try", "--help"}, kTry, "help"},
    {"TryHelpBeforeItsName", {"-h", "try"}, kTry, "help"},
    {"CheckHelp", {"check", "-h"}, kCheck, "help"},
    {"CheckHelpAfterAnError", {"check", "--addon", "a", "--addon", "b", "--help"}, kCheck, "help"},

    // No operand, or two.
    {"RunWithoutScenario", {"--quiet"}, kRun, "error: no scenario file given"},
    {"TryWithoutPanel", {"try"}, kTry, "error: no panel.cfg given"},
    {"CheckWithoutPanel", {"--dll", "x.dll", "check"}, kCheck, "error: no panel.cfg given"},
    {"TwoScenarios",
     {"a.scenario", "b.scenario"},
     kRun,
     "error: one scenario at a time: \"a.scenario\" and \"b.scenario\""},
    {"TwoPanelsForTry",
     {"try", "a.cfg", "b.cfg"},
     kTry,
     "error: one panel.cfg at a time: \"a.cfg\" and \"b.cfg\""},
    {"TwoPanelsForCheck",
     {"check", "a.cfg", "b.cfg"},
     kCheck,
     "error: one panel.cfg at a time: \"a.cfg\" and \"b.cfg\""},

    // Unknown options, and options of another command.
    {"RunUnknownOption", {"--verbose", "s.scenario"}, kRun, "error: unknown option --verbose"},
    {"TryUnknownOptionBeforeItsName", {"--fast", "try", "p.cfg"}, kTry, "error: unknown option --fast"},
    {"CheckUnknownOption", {"check", "p.cfg", "--gauge", "G"}, kCheck, "error: unknown option --gauge"},
    {"ARunOptionGivenToTry",
     {"--rate", "30", "try", "p.cfg"},
     kTry,
     "error: --rate is not an option of try"},
    {"ATryOptionGivenToCheck",
     {"check", "p.cfg", "--svg", "t.svg"},
     kCheck,
     "error: --svg is not an option of check"},
    {"ACheckOptionGivenToARun",
     {"--addon", "a.xml", "s.scenario"},
     kRun,
     "error: --addon is not an option of a scenario run"},

    // An option without its value: at the end, or empty.
    {"RunMissingValue", {"s.scenario", "--svg"}, kRun, "error: --svg needs a value"},
    {"TryMissingValue", {"try", "p.cfg", "--gauges"}, kTry, "error: --gauges needs a value"},
    {"CheckMissingValue", {"check", "p.cfg", "--addon"}, kCheck, "error: --addon needs a value"},
    {"TryEmptyValue", {"try", "p.cfg", "--dll", ""}, kTry, "error: --dll needs a value"},
    {"RunEmptyValue", {"--csv", "", "s.scenario"}, kRun, "error: --csv needs a value"},

    // An option of one value given twice, in every command alike; --gauges
    // is the one that adds a folder each time.
    {"RunDllTwice",
     {"--dll", "a.dll", "s.scenario", "--dll", "b.dll"},
     kRun,
     "error: --dll is given twice"},
    {"TryDllTwiceAcrossItsName",
     {"--dll", "a.dll", "try", "p.cfg", "--dll", "b.dll"},
     kTry,
     "error: --dll is given twice"},
    {"CheckDllTwice",
     {"check", "p.cfg", "--dll", "a.dll", "--dll", "b.dll"},
     kCheck,
     "error: --dll is given twice"},
    {"ClockTwice",
     {"--clock", "real", "--clock", "virtual", "s.scenario"},
     kRun,
     "error: --clock is given twice"},
    {"AFlagTwice", {"-q", "--quiet", "s.scenario"}, kRun, "scenario=s.scenario quiet=yes"},

    // Bad values.
    {"RateZero",
     {"--rate", "0", "s.scenario"},
     kRun,
     "error: --rate takes updates a second, above 0 and at most 1000, not \"0\""},
    {"RateNotANumber",
     {"--rate", "fast", "s.scenario"},
     kRun,
     "error: --rate takes updates a second, above 0 and at most 1000, not \"fast\""},
    {"RateAboveItsBound",
     {"--rate", "1000.5", "s.scenario"},
     kRun,
     "error: --rate takes updates a second, above 0 and at most 1000, not \"1000.5\""},
    {"RunTimeoutNegative",
     {"--call-timeout", "-1", "s.scenario"},
     kRun,
     "error: --call-timeout takes seconds, above 0 and at most 3600, not \"-1\""},
    {"TryTimeoutAboveItsBound",
     {"try", "p.cfg", "--call-timeout", "3601"},
     kTry,
     "error: --call-timeout takes seconds, above 0 and at most 3600, not \"3601\""},
    {"ClockUnknown",
     {"--clock", "wall", "s.scenario"},
     kRun,
     "error: --clock takes \"virtual\" or \"real\", not \"wall\""},

    // The first fault is the one told.
    {"TwoFaults",
     {"--rate", "x", "--fast", "s.scenario"},
     kRun,
     "error: --rate takes updates a second, above 0 and at most 1000, not \"x\""},
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; }

class CommandLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLines, AreReadByTheirCommandsTable) {
    const LineCase& c = GetParam();
    const Reading reading = Read(c.line);
    EXPECT_EQ(reading.command, c.command);
    const std::string outcome = reading.help            ? "help"
                                : reading.error.empty() ? reading.fields
                                                        : "error: " + reading.error;
    EXPECT_EQ(outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLines, ::testing::ValuesIn(kLines), CaseName);

// What the program prints for a line before anything runs: the usage for
// --help, on standard output; an error and the usage on standard error.
TEST(CommandLines, HelpAndUsageErrorsArePrintedWithTheCommandsOwnUsage) {
    const struct {
        std::vector<std::string> line;
        int exitCode;
        const char* out;  // the start of standard output
        const char* err;  // the start of standard error
    } cases[] = {
        {{"--help"}, 0, "usage: tessel-emulator [options] SCENARIO\n", ""},
        {{"try", "--help"}, 0, "usage: tessel-emulator try [options] PANEL_CFG\n", ""},
        {{"--help", "check"}, 0, "usage: tessel-emulator check PANEL_CFG", ""},
        {{"--fast"},
         2,
         "",
         "tessel-emulator: unknown option --fast\n\nusage: tessel-emulator [options] SCENARIO\n"},
        {{"try"},
         2,
         "",
         "tessel-emulator try: no panel.cfg given\n\nusage: tessel-emulator try [options]"},
        {{"check", "--dll"},
         2,
         "",
         "tessel-emulator check: --dll needs a value\n\nusage: tessel-emulator check"},
    };
    for (const auto& c : cases) {
        const CommandCall call = SplitCommandLine(c.line);
        EveryCommandsOptions options;
        std::ostringstream out;
        std::ostringstream err;
        const std::optional<int> answered = AnswerWithoutRunning(options.SyntaxOf(call.command),
                                                                 call.arguments, out, err);
        ASSERT_TRUE(answered.has_value()) << c.line.front();
        EXPECT_EQ(answered.value_or(-1), c.exitCode) << c.line.front();
        EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << out.str();
        EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
        EXPECT_EQ(out.str().empty(), std::string(c.out).empty());
        EXPECT_EQ(err.str().empty(), std::string(c.err).empty());
    }
    EmulatorOptions options;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_FALSE(AnswerWithoutRunning(RunSyntax(options), {"s.scenario"}, out, err).has_value());
    EXPECT_EQ(out.str() + err.str(), "");
}

// Each option in a command's usage once, with --help; and every option a
// table lists is one the program knows, so that a name before the
// command's own is never taken for it.
TEST(CommandLines, EachUsageListsItsTablesOptionsAndTheProgramKnowsThemAll) {
    EveryCommandsOptions options;
    for (const Command command : {Command::ScenarioRun, Command::Try, Command::Check}) {
        const CommandSyntax syntax = options.SyntaxOf(command);
        const std::string usage = UsageOf(syntax);
        EXPECT_NE(usage.find("\n  --help, -h            this text\n"), std::string::npos) << usage;
        for (const OptionEntry& entry : syntax.options) {
            EXPECT_NE(FindKnownOption(entry.spelling.name), nullptr) << entry.spelling.name;
            // "\n  --dll FILE", "\n  --quiet, -q": the name, then a blank or a comma.
            const std::string listed = std::string("\n  ") + entry.spelling.name;
            std::size_t lines = 0;
            for (std::size_t at = usage.find(listed); at != std::string::npos;
                 at = usage.find(listed, at + 1)) {
                const char next = usage[at + listed.size()];
                if (next == ' ' || next == ',') ++lines;
            }
            EXPECT_EQ(lines, 1u) << syntax.commandName << ": " << entry.spelling.name;
        }
    }
}

// docs/emulator.md shows `tessel-emulator --help` as the program prints it.
TEST(CommandLines, TheEmulatorsPageShowsTheRunsUsage) {
    const std::filesystem::path root = std::filesystem::path(ExamplesDir()).parent_path();
    std::ifstream page(root / "docs" / "emulator.md");
    ASSERT_TRUE(page) << "docs/emulator.md not found";
    std::ostringstream text;
    text << page.rdbuf();
    const std::string shown = text.str();
    const std::string start = "$ tessel-emulator --help\n";
    const std::size_t from = shown.find(start);
    const std::size_t to = shown.find("$ tessel-emulator --version\n");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(shown.substr(from + start.size(), to - from - start.size()), UsageText());
}

// The run's usage keeps its columns, line for line.
TEST(CommandLines, TheRunsUsageKeepsItsColumns) {
    const std::string usage = UsageText();
    for (const char* line : {
             "\n  --dll FILE            the gauge DLL (default: kvr_p3d_tessel_quorin_x64.dll\n"
             "                        beside the emulator)\n",
             "\n  --clock virtual|real  simulated time, as fast as the machine allows and the\n"
             "                        same on every run (default); or wall-clock time with\n",
             "\n  --quiet, -q           print only failures and the summary\n",
             "\n  --call-timeout SECS   a call into the DLL that takes longer is a hang (default 5)\n",
         }) {
        EXPECT_NE(usage.find(line), std::string::npos) << line << "\nin:\n" << usage;
    }
}

}  // namespace

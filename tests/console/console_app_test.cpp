// The program's work around the runner: its command line, refusing a
// malformed scenario before anything runs, and the exit code and output of
// a run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/console/console_app.h"
#include "in_process_module.h"

namespace {

// One command line and what ParseOptions must make of it. The expected error is matched as a
// substring of the error text, so the empty string given for valid rows is found at position 0 of
// any text and only the return value is really checked for them.
struct OptionsCase {
    std::vector<std::string> arguments;
    bool valid;
    const char* error;  // a part of the usage error
};

// Rows cover options placed before and after the scenario path, help and version needing no
// scenario, and each kind of refusal: no scenario, two scenarios, a rate out of range or not a
// number, a negative timeout, an option missing its value, and an unknown option.
const OptionsCase kOptionsCases[] = {
    {{"demo.scenario"}, true, ""},
    {{"--quiet", "--rate", "30", "--dll", "x.dll", "demo.scenario", "--csv", "t.csv", "--svg", "t.svg"},
     true,
     ""},
    {{"--help"}, true, ""},
    {{"--version"}, true, ""},
    {{}, false, "no scenario file given"},
    {{"--quiet"}, false, "no scenario file given"},
    {{"a.scenario", "b.scenario"}, false, "one scenario at a time: \"a.scenario\" and \"b.scenario\""},
    {{"--rate", "0", "a.scenario"},
     false,
     "--rate takes updates a second, above 0 and at most 1000, not \"0\""},
    {{"--rate", "fast", "a.scenario"}, false, "--rate takes updates a second"},
    {{"--call-timeout", "-1", "a.scenario"}, false, "--call-timeout takes seconds"},
    {{"a.scenario", "--svg"}, false, "--svg needs a value"},
    {{"--verbose", "a.scenario"}, false, "unknown option --verbose"},
};

// Gives gtest a readable name for a failing row: its arguments joined by spaces, each followed by
// one space, instead of the struct's raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) {
    for (const std::string& argument : c.arguments) *os << argument << " ";
}

class CommandLine : public ::testing::TestWithParam<OptionsCase> {};

// The error text is streamed on a wrong return value so the reason is visible; the second check
// passes for any row whose expected part appears anywhere in that text.
TEST_P(CommandLine, IsTakenOrRefusedAsAUsageError) {
    const OptionsCase& c = GetParam();
    EmulatorOptions options;
    std::string error;
    EXPECT_EQ(ParseOptions(c.arguments, options, error), c.valid) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << "error: " << error;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, ::testing::ValuesIn(kOptionsCases));

// The short form -q must act like --quiet, options after the scenario path must still be taken,
// and "2.5" must come through as a fractional number of seconds.
TEST(CommandLine, TakesEveryOptionsValue) {
    EmulatorOptions options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"-q", "--rate", "30", "--dll", "x.dll", "s.scenario", "--csv", "t.csv",
                              "--svg", "t.svg", "--call-timeout", "2.5"},
                             options, error));
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.updateRate, 30.0);
    EXPECT_EQ(options.dllPath, "x.dll");
    EXPECT_EQ(options.scenarioPath, "s.scenario");
    EXPECT_EQ(options.csvPath, "t.csv");
    EXPECT_EQ(options.svgPath, "t.svg");
    EXPECT_EQ(options.callTimeoutSeconds, 2.5);
}

// The version text is the program name, a space, the TQ_PROJECT_VERSION macro and a newline; the
// usage text must mention the option so it can be found.
TEST(CommandLine, VersionAsksForNoScenarioAndNamesTheProjectVersion) {
    EmulatorOptions options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--version"}, options, error)) << error;
    EXPECT_TRUE(options.version);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(VersionText(), std::string("tessel-emulator ") + TQ_PROJECT_VERSION + "\n");
    EXPECT_NE(UsageText().find("--version"), std::string::npos);
}

// The path is the temporary folder joined straight to the name, which works because gtest's
// TempDir ends in a separator. The ofstream is a temporary, so it is closed and flushed at the end
// of the statement, before the path is returned.
std::string WriteTemporary(const std::string& name, const std::string& content) {
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << content;
    return path;
}

TEST(ConsoleApp, AMalformedScenarioIsRefusedWithEachLineNamed) {
    const std::string path = WriteTemporary("malformed.scenario", "set a = 1\nwait soon\nexpect a 1\n");
    ParsedScenario parsed;
    std::ostringstream err;
    EXPECT_FALSE(LoadScenario(path, parsed, err));
    EXPECT_EQ(err.str(),
              path +
                  ":2: expected a time (1.5s, 300ms) or a number of updates (12 updates) after "
                  "\"wait\", found \"soon\"\n" +
                  path + ":3: expected \"=\" after the variable name, found \"1\"\n" + path +
                  ": 2 malformed lines; nothing was run\n");
}

// Only the start of the message is checked, so the rest of its wording can change freely.
TEST(ConsoleApp, AMissingScenarioIsAnError) {
    ParsedScenario parsed;
    std::ostringstream err;
    EXPECT_FALSE(LoadScenario(::testing::TempDir() + "no-such.scenario", parsed, err));
    EXPECT_NE(err.str().find("cannot read the scenario"), std::string::npos);
}

// The folder does not exist, so the check must fail before any run and name the whole path it
// cannot write.
TEST(ConsoleApp, OutputFilesInAMissingFolderAreAUsageError) {
    EmulatorOptions options;
    options.svgPath = ::testing::TempDir() + "no-such-folder/t.svg";
    std::ostringstream err;
    EXPECT_FALSE(OutputFilesWritable(options, err));
    EXPECT_NE(err.str().find("cannot write " + options.svgPath), std::string::npos);
}

struct RunOutput {
    int exitCode;
    std::string out;
};

// Parses the text, which must have no errors, then runs it through RunAndReport on the in-process
// module. The module is reset first so no state carries over from an earlier test. "gauge.dll" is
// only the name shown in the report's first line, and nothing may be written to err.
RunOutput RunText(const std::string& text, bool quiet, const std::string& csv = "",
                  const std::string& svg = "") {
    ParsedScenario parsed = ParseScenario(text);
    EXPECT_TRUE(parsed.errors.empty());
    EmulatorOptions options;
    options.scenarioPath = "t.scenario";
    options.quiet = quiet;
    options.csvPath = csv;
    options.svgPath = svg;
    ResetInProcessModule();
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunAndReport(options, parsed, "gauge.dll", InProcessModule(), out, err);
    EXPECT_EQ(err.str(), "");
    return RunOutput{code, out.str()};
}

const char kPanel[] =
    "parameter \"1\"\n"
    "window 4 shown\n"
    "set window_id_00 = 4\n"
    "updates start\n"
    "wait 4 updates\n";

TEST(ConsoleApp, EveryExpectHeldExitsZeroAndPrintsTheTimeline) {
    const RunOutput run = RunText(std::string(kPanel) + "expect tessel_quorin_00 = 1\n", false);
    EXPECT_EQ(run.exitCode, kExitExpectsHeld);
    EXPECT_NE(run.out.find("tessel-emulator: gauge.dll, scenario t.scenario, 18 updates a second"),
              std::string::npos);
    EXPECT_NE(run.out.find("   0.167s       3  tessel_quorin_00 0 -> 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("line 6: expect tessel_quorin_00 = 1  held"), std::string::npos);
    EXPECT_NE(run.out.find("summary: 1 window watched"), std::string::npos);
}

TEST(ConsoleApp, AFailedExpectExitsOneAndQuietPrintsOnlyItAndTheSummary) {
    const RunOutput run =
        RunText(std::string(kPanel) + "hide 4\nwait 2 updates\nexpect tessel_quorin_00 = 1\n", true);
    EXPECT_EQ(run.exitCode, kExitExpectFailed);
    EXPECT_EQ(run.out,
              "t.scenario:8: expect tessel_quorin_00 = 1 failed: it is 0 (at 0.333s, update 6)\n"
              "summary: 1 window watched, count from the parameter text \"1\"; 6 updates and "
              "0 timer ticks in 0.333s; expects: 0 held, 1 failed\n");
}

// Only the CSV header line is compared. rfind with position 0 tests whether the SVG starts with
// the XML declaration, and the status-bar class must appear somewhere in it.
TEST(ConsoleApp, WritesTheCsvAndTheSvg) {
    const std::string csv = ::testing::TempDir() + "run.csv";
    const std::string svg = ::testing::TempDir() + "run.svg";
    const RunOutput run = RunText(kPanel, true, csv, svg);
    EXPECT_EQ(run.exitCode, kExitExpectsHeld);
    std::ifstream csvFile(csv);
    std::string header;
    std::getline(csvFile, header);
    EXPECT_EQ(header, "time_s,update,tick,event,line,source,name,before,after,count,detail");
    std::ifstream svgFile(svg);
    std::stringstream picture;
    picture << svgFile.rdbuf();
    EXPECT_EQ(picture.str().rfind("<?xml", 0), 0u);
    EXPECT_NE(picture.str().find("class=\"status-bar\""), std::string::npos);
}

}  // namespace

// The program's work around the runner: its command line, refusing a
// malformed scenario before anything runs, and the exit code and output of
// a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulator/commands/check_command.h"
#include "emulator/commands/console_app.h"
#include "emulator/commands/try_app.h"
#include "emulator/files/output_files.h"
#include "in_process_module.h"
#include "support/source_paths.h"

namespace {

// One command line for ParseOptions: whether it is accepted, and a part of the usage error it must
// produce.
struct OptionsCase {
    std::vector<std::string> arguments;
    bool valid;
    const char* error;  // a part of the usage error
};

// Accepted lines include --help and --version, which need no scenario. Refused ones cover a
// missing or second operand, a rate or timeout out of range or not a number, an option left
// without its value at the end, an unknown option and an unknown clock.
const OptionsCase kOptionsCases[] = {
    {{"demo.scenario"}, true, ""},
    {{"--quiet", "--rate", "30", "--dll", "x.dll", "demo.scenario", "--csv", "t.csv", "--svg", "t.svg"},
     true,
     ""},
    {{"--trace", "demo.scenario"}, true, ""},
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
    {{"--clock", "wall", "a.scenario"}, false, "--clock takes \"virtual\" or \"real\", not \"wall\""},
    {{"a.scenario", "--clock"}, false, "--clock needs a value"},
};

// Labels a case in failure messages by its arguments, since the struct has no name field.
void PrintTo(const OptionsCase& c, std::ostream* os) {
    for (const std::string& argument : c.arguments) *os << argument << " ";
}

class CommandLine : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(CommandLine, IsTakenOrRefusedAsAUsageError) {
    const OptionsCase& c = GetParam();
    EmulatorOptions options;
    std::string error;
    // ParseOptions returns whether the line is usable and fills `error` on refusal.
    EXPECT_EQ(ParseOptions(c.arguments, options, error), c.valid) << error;
    // For accepted lines c.error is "", and finding an empty string returns 0, so this check
    // passes whatever `error` holds. For refused lines only the given part needs to appear.
    EXPECT_NE(error.find(c.error), std::string::npos) << "error: " << error;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, ::testing::ValuesIn(kOptionsCases));

// The short -q is taken like --quiet, and an option after the scenario operand, here --trace last,
// still counts, so options and the operand may come in any order.
TEST(CommandLine, TakesEveryOptionsValue) {
    EmulatorOptions options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"-q", "--rate", "30", "--dll", "x.dll", "s.scenario", "--csv", "t.csv",
                              "--svg", "t.svg", "--call-timeout", "2.5", "--trace"},
                             options, error));
    EXPECT_TRUE(options.quiet);
    EXPECT_TRUE(options.trace);
    EXPECT_EQ(options.updateRate, 30.0);
    EXPECT_EQ(options.dllPath, "x.dll");
    EXPECT_EQ(options.scenarioPath, "s.scenario");
    EXPECT_EQ(options.csvPath, "t.csv");
    EXPECT_EQ(options.svgPath, "t.svg");
    EXPECT_EQ(options.callTimeoutSeconds, 2.5);
}

// --version alone is a complete line: it sets version, not help, and asks for no scenario. The
// text names the project version the build defines as TQ_PROJECT_VERSION.
TEST(CommandLine, VersionAsksForNoScenarioAndNamesTheProjectVersion) {
    EmulatorOptions options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--version"}, options, error)) << error;
    EXPECT_TRUE(options.version);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(VersionText(), std::string("tessel-emulator ") + TQ_PROJECT_VERSION + "\n");
    EXPECT_NE(UsageText().find("--version"), std::string::npos);
}

// Leaving --clock out and giving "virtual" both give the virtual clock; only "real" turns it off.
TEST(CommandLine, TheClockIsVirtualUnlessRealIsAsked) {
    const struct {
        std::vector<std::string> arguments;
        bool virtualClock;
    } cases[] = {
        {{"s.scenario"}, true},
        {{"--clock", "real", "s.scenario"}, false},
        {{"--clock", "virtual", "s.scenario"}, true},
    };
    for (const auto& c : cases) {
        EmulatorOptions options;
        std::string error;
        ASSERT_TRUE(ParseOptions(c.arguments, options, error)) << error;
        EXPECT_EQ(options.virtualClock, c.virtualClock) << c.arguments.size() << " arguments";
    }
}

// The default rate and the default printed in the usage are checked together so the two stay in
// step.
TEST(CommandLine, WithoutARateUpdatesComeAtTheSimulatorsEighteenASecond) {
    EmulatorOptions options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"s.scenario"}, options, error));
    EXPECT_EQ(options.updateRate, 18.0);
    EXPECT_NE(UsageText().find("gauge updates a second (default 18)\n"), std::string::npos)
        << UsageText();
}

// A folder of this process's own, so that the test processes that ctest
// runs side by side never share a file.
std::string TestFolder() {
    // The static local builds and creates the folder once per process, on first use.
    static const std::string folder = [] {
        std::string path = ::testing::TempDir() + "console-tests-" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Written in binary so the bytes land exactly as given, including the zero bytes of the UTF-16
// cases; returns the full path.
std::string WriteTemporary(const std::string& name, const std::string& content) {
    std::string path = TestFolder() + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Binary read of the whole file, so the comparisons see the exact bytes written.
std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Both malformed lines, 2 and 3, are reported, each with path:line, before a total. Loading
// therefore reports every malformed line instead of stopping at the first, and nothing runs.
TEST(ConsoleApp, AMalformedScenarioIsRefusedWithEachLineNamed) {
    const std::string path = WriteTemporary("malformed.scenario", "set a = 1\nwait soon\nexpect a 1\n");
    ParsedScenario parsed;
    std::ostringstream err;
    EXPECT_FALSE(LoadScenario(path, parsed, err));
    EXPECT_EQ(err.str(), path +
                             ":2: expected a time (1.5s, 300ms; at most 3600s) or a number of updates "
                             "(12 updates; 1 to 1000000) after \"wait\", found \"soon\"\n" +
                             path + ":3: expected \"=\" after the variable name, found \"1\"\n" + path +
                             ": 2 malformed lines; nothing was run\n");
}

// A missing path and a folder with a scenario's name share one prefix and differ only in the
// reason given after it.
TEST(ConsoleApp, AScenarioThatCannotBeReadSaysWhy) {
    const std::string folder = TestFolder() + "a-folder.scenario";
    std::filesystem::create_directories(folder);
    const std::string missing = TestFolder() + "no-such.scenario";
    for (const auto& [path, reason] :
         {std::pair<std::string, std::string>{missing, "there is no such file"},
          {folder, "it is a folder, not a file"}}) {
        ParsedScenario parsed;
        std::ostringstream err;
        EXPECT_FALSE(LoadScenario(path, parsed, err));
        std::string expected = "tessel-emulator: cannot read the scenario ";
        expected.append(path).append(": ").append(reason).append("\n");
        EXPECT_EQ(err.str(), expected);
    }
}

TEST(ConsoleApp, AScenarioWithoutReadPermissionSaysSo) {
    // Root is skipped because file permissions do not stop it. perms::none clears every bit, and
    // owner_all is restored at the end so the file can be rewritten or removed later.
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file whatever its permissions";
    const std::string path = WriteTemporary("locked.scenario", "wait 1s\n");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    ParsedScenario parsed;
    std::ostringstream err;
    EXPECT_FALSE(LoadScenario(path, parsed, err));
    EXPECT_EQ(err.str(),
              "tessel-emulator: cannot read the scenario " + path + ": no permission to read it\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(ConsoleApp, AUtf8ByteOrderMarkIsSkipped) {
    // After the mark is skipped, the first line parses as a command, and its "L:a" is stored as
    // plain "a".
    const std::string path = WriteTemporary("bom.scenario", "\xEF\xBB\xBFset L:a = 1\nexpect a = 1\n");
    ParsedScenario parsed;
    std::ostringstream err;
    ASSERT_TRUE(LoadScenario(path, parsed, err)) << err.str();
    ASSERT_EQ(parsed.commands.size(), 2u);
    EXPECT_EQ(parsed.commands[0].name, "a");
}

TEST(ConsoleApp, Utf16ScenariosAreRefusedWithWhatToDo) {
    // The lengths are given explicitly because these literals hold zero bytes, which would
    // otherwise end each string at the first one. All three shapes get one message: a mark, the
    // other byte order's mark, and no mark but zero bytes.
    const std::string withMark("\xFF\xFEw\0a\0i\0t\0", 10);
    const std::string bigEndian("\xFE\xFF\0w\0a", 6);
    const std::string withoutMark("w\0a\0i\0t\0", 8);
    for (const std::string& bytes : {withMark, bigEndian, withoutMark}) {
        const std::string path = WriteTemporary("utf16.scenario", bytes);
        ParsedScenario parsed;
        std::ostringstream err;
        EXPECT_FALSE(LoadScenario(path, parsed, err));
        EXPECT_EQ(err.str(), path +
                                 ": the scenario is UTF-16 (or holds zero bytes): save it as UTF-8 "
                                 "or plain ASCII text; nothing was run\n");
    }
}

TEST(ConsoleApp, AnOversizedScenarioIsRefused) {
    // One byte past kMaxScenarioBytes is enough for the file to be refused unread.
    const std::string path = WriteTemporary("huge.scenario", std::string(kMaxScenarioBytes + 1, '#'));
    ParsedScenario parsed;
    std::ostringstream err;
    EXPECT_FALSE(LoadScenario(path, parsed, err));
    EXPECT_NE(err.str().find(": it is larger than 1 MiB; it is not read"), std::string::npos)
        << err.str();
}

// The scenario of the output path cases: it runs a panel, whose panel.cfg
// and XML gauge are inputs of the run too.
const char kOutputsScenario[] = "panel \"panel.cfg\"\nwait 1s\n";

// An empty csv or svg means that output is not asked for; `name` labels the case.
struct OutputPathCase {
    const char* name;
    std::string csv;
    std::string svg;
    std::string message;  // empty when the paths are usable
};

// The files are made when the suite is instantiated, before its tests run. The panel's gauge00
// names Lamps!lamps, which the run resolves to Lamps/lamps.xml, so that gauge counts as an input.
// Cases spelled through "sub/.." or "./" must still be recognised as the same file, so paths are
// compared after normalising.
std::vector<OutputPathCase> OutputPathCases() {
    const std::string dir = TestFolder() + "outputs/";
    std::filesystem::create_directories(dir + "sub");
    std::filesystem::create_directories(dir + "Lamps");
    WriteTemporary("outputs/run.scenario", kOutputsScenario);
    WriteTemporary("outputs/panel.cfg", "[Window00]\nident=10001\ngauge00=Lamps!lamps, 0,0,10,10\n");
    WriteTemporary("outputs/Lamps/lamps.xml",
                   "<Gauge Name=\"lamps\"><Update>1 (>L:a)</Update></Gauge>\n");
    WriteTemporary("outputs/gauge.dll", "MZ");
    return {
        {"NewFiles", dir + "t.csv", dir + "t.svg", ""},
        {"MissingFolder", "", dir + "no-such-folder/t.svg",
         "cannot write --svg " + dir + "no-such-folder/t.svg: its folder does not exist"},
        {"AFolder", dir + "sub", "", "cannot write --csv " + dir + "sub: it is a folder"},
        {"TheScenario", "", dir + "run.scenario",
         "cannot write --svg " + dir + "run.scenario: it is " + dir +
             "run.scenario, an input of the run"},
        {"TheScenarioSpeltOtherwise", dir + "sub/../run.scenario", "", "an input of the run"},
        {"TheDll", dir + "gauge.dll", "",
         "cannot write --csv " + dir + "gauge.dll: it is " + dir + "gauge.dll"},
        {"ThePanel", dir + "panel.cfg", "", "cannot write --csv " + dir + "panel.cfg: it is "},
        {"AGaugeOfThePanel", "", dir + "sub/../Lamps/lamps.xml", "lamps.xml, an input of the run"},
        {"BothTheSame", dir + "t.out", dir + "./t.out", "--csv and --svg name the same file"},
    };
}

class OutputPaths : public ::testing::TestWithParam<OutputPathCase> {};

// ScenarioInputs lists every input of the run (the scenario, its panel.cfg, the gauges the panel
// uses and the DLL path given), and OutputPathsUsable checks --csv and --svg against them and
// against each other.
TEST_P(OutputPaths, AreRefusedWhenTheyNameAnInputOrCannotBeWritten) {
    const OutputPathCase& c = GetParam();
    const std::string dir = TestFolder() + "outputs/";
    EmulatorOptions options;
    options.scenarioPath = dir + "run.scenario";
    options.csvPath = c.csv;
    options.svgPath = c.svg;
    ParsedScenario scenario;
    std::ostringstream err;
    ASSERT_TRUE(LoadScenario(options.scenarioPath, scenario, err)) << err.str();
    const std::vector<std::string> inputs = ScenarioInputs(options.scenarioPath, scenario,
                                                           dir + "gauge.dll");
    EXPECT_EQ(OutputPathsUsable(options, inputs, err), c.message.empty());
    if (c.message.empty()) {
        EXPECT_EQ(err.str(), "");
    } else {
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // Nothing is created before the run.
    EXPECT_EQ(ReadWhole(dir + "run.scenario"), kOutputsScenario);
    // Even in the NewFiles case t.csv must not exist afterwards, so the check only inspects paths.
    EXPECT_FALSE(std::filesystem::exists(dir + "t.csv"));
}

std::string OutputPathName(const ::testing::TestParamInfo<OutputPathCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, OutputPaths, ::testing::ValuesIn(OutputPathCases()), OutputPathName);

// The temporary files an output of this process may use: PATH.<pid>-<n>.partial.
std::vector<std::string> TemporaryNames(const std::string& path, int count) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    // For out.csv and count 3: out.csv.<pid>-0.partial, out.csv.<pid>-1.partial and
    // out.csv.<pid>-2.partial.
    for (int n = 0; n < count; ++n) {
        names.push_back(path + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".partial");
    }
    return names;
}

// The names in `folder` that end in ".partial".
std::vector<std::string> PartialFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The size test skips a file named exactly ".partial"; compare then matches the last eight
        // characters.
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0) found.push_back(name);
    }
    return found;
}

// The second write replaces the first wholly, and no .partial file is left beside the target, so
// each temporary file is either renamed into place or removed.
TEST(OutputFiles, AreReplacedWholeThroughATemporaryFileBesideThem) {
    std::filesystem::create_directories(TestFolder() + "replace");
    const std::string path = WriteTemporary("replace/replaced.csv", "the old content\n");
    std::string problem;
    ASSERT_TRUE(WriteFileAtomically(path, "new\n", {}, problem)) << problem;
    ASSERT_TRUE(WriteFileAtomically(path, "newer\n", {}, problem)) << problem;
    EXPECT_EQ(ReadWhole(path), "newer\n");
    EXPECT_TRUE(PartialFiles(TestFolder() + "replace").empty());
}

TEST(OutputFiles, TheTemporaryFileNeverTakesTheNameOfAFileThatExists) {
    // Leftovers with the names a temporary file of this process could have,
    // every other one: the write uses a name between them and leaves them be.
    std::filesystem::create_directories(TestFolder() + "leftovers");
    const std::string path = TestFolder() + "leftovers/out.csv";
    const std::vector<std::string> names = TemporaryNames(path, 1000);
    // Index 0, 2, 4 and so on up to 998 are taken, which leaves only odd-numbered names free for
    // the write.
    for (std::size_t n = 0; n < names.size(); n += 2) {
        std::ofstream(names[n], std::ios::binary) << "someone else's";
    }
    std::string problem;
    ASSERT_TRUE(WriteFileAtomically(path, "mine", {}, problem)) << problem;
    EXPECT_EQ(ReadWhole(path), "mine");
    for (std::size_t n = 0; n < names.size(); n += 2) {
        ASSERT_EQ(ReadWhole(names[n]), "someone else's") << names[n];
        std::filesystem::remove(names[n]);
    }
    // With the leftovers removed, no .partial file remains, so the write left none of its own.
    EXPECT_TRUE(PartialFiles(TestFolder() + "leftovers").empty());
}

TEST(OutputFiles, TheTemporaryFileIsNeverAnInputOfTheRun) {
    // Inputs with every name a temporary file of this process could have;
    // they exist only as names, so only the check against inputs keeps the
    // write from using them.
    std::filesystem::create_directories(TestFolder() + "inputs");
    const std::string path = TestFolder() + "inputs/out.svg";
    std::string problem;
    // All 1000 names are passed as inputs; the test relies on the write trying no name beyond
    // them, so it must give up without creating the target or any temporary file.
    EXPECT_FALSE(WriteFileAtomically(path, "<svg/>", TemporaryNames(path, 1000), problem));
    EXPECT_EQ(problem, "cannot write beside " + path + ": every temporary name tried is taken");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(PartialFiles(TestFolder() + "inputs").empty());
}

TEST(OutputFiles, EveryFailedWriteRemovesItsTemporaryFileAndLeavesTheTargetAsItWas) {
    std::filesystem::create_directories(TestFolder() + "failures");
    const std::string folder = TestFolder() + "failures/";
    // The rename fails: the target is a folder that holds a file.
    std::filesystem::create_directories(folder + "a-folder.csv");
    WriteTemporary("failures/a-folder.csv/inside", "kept");
    std::string problem;
    // The target is a folder holding a file, so the final rename fails. The message must start
    // with "cannot replace" and the file inside must be untouched.
    EXPECT_FALSE(WriteFileAtomically(folder + "a-folder.csv", "new", {}, problem));
    EXPECT_EQ(problem.rfind("cannot replace " + folder + "a-folder.csv: ", 0), 0u) << problem;
    EXPECT_EQ(ReadWhole(folder + "a-folder.csv/inside"), "kept");
    // The temporary file cannot be created: its folder does not exist.
    EXPECT_FALSE(WriteFileAtomically(folder + "no-such/t.csv", "new", {}, problem));
    EXPECT_NE(problem.find(": its folder does not exist"), std::string::npos) << problem;
    // After both failures, no temporary file is left in the folder.
    EXPECT_TRUE(PartialFiles(folder).empty());
}

TEST(OutputFiles, NonAsciiNamesAreWrittenAsTheirUtf8Bytes) {
    // The non-ASCII part of the name is given as UTF-8 bytes, and the same bytes are used to read
    // the file back.
    const std::string path = TestFolder() + "z\xC3\xBCrich-\xE6\x97\xA5.svg";
    std::string problem;
    ASSERT_TRUE(WriteFileAtomically(path, "<svg/>", {}, problem)) << problem;
    EXPECT_EQ(ReadWhole(path), "<svg/>");
}

struct RunOutput {
    int exitCode;
    std::string out;
    std::string err;
};

// Parses the text, which must have no errors, and runs it on a freshly reset in-process module.
// "t.scenario" and "gauge.dll" only name the run in its output.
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
    const int code = RunAndReport(options, parsed, {}, "gauge.dll", InProcessModule(), out, err);
    return RunOutput{code, out.str(), err.str()};
}

// Parameter text "1" makes one watched window. Window 4 is shown and window_id_00 points window 0
// at it. At 18 updates a second, the write at update 3 comes at 3/18 = 0.167s.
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
    EXPECT_EQ(run.err, "");
}

TEST(ConsoleApp, AFailedExpectExitsOneAndIsNamedOnStandardErrorInEveryMode) {
    const std::string text = std::string(kPanel) +
                             "hide 4\nwait 2 updates\nexpect tessel_quorin_00 = 1\n";
    const std::string failure =
        "t.scenario:8: expect tessel_quorin_00 = 1 failed: it is 0 (at 0.333s, update 6)\n";
    const RunOutput quiet = RunText(text, true);
    EXPECT_EQ(quiet.exitCode, kExitExpectFailed);
    EXPECT_EQ(quiet.err, failure);
    EXPECT_EQ(quiet.out,
              "summary: 1 window watched, count from the parameter text \"1\"; 6 updates and "
              "0 timer ticks in 0.333s; expects: 0 held, 1 failed\n");
    const RunOutput full = RunText(text, false);
    EXPECT_EQ(full.exitCode, kExitExpectFailed);
    EXPECT_EQ(full.err, failure);
    EXPECT_NE(full.out.find("line 8: expect tessel_quorin_00 = 1  failed: it is 0\n"), std::string::npos)
        << full.out;
    EXPECT_EQ(full.out.find("FAILED"), std::string::npos) << full.out;
}

// With trace, each host call the module makes is printed as a "host:" line tagged with the phase
// that made it; the visibility poll's line also carries the time and update number.
TEST(ConsoleApp, TracePrintsTheHostCallsTheModuleMakes) {
    ParsedScenario parsed = ParseScenario(std::string(kPanel) + "expect tessel_quorin_00 = 1\n");
    EmulatorOptions options;
    options.scenarioPath = "t.scenario";
    options.quiet = true;
    options.trace = true;
    ResetInProcessModule();
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunAndReport(options, parsed, {}, "gauge.dll", InProcessModule(), out, err),
              kExitExpectsHeld);
    // Update 2 builds the tables; update 3 polls window 0 with its own IDs.
    EXPECT_NE(out.str().find("  host: LookupVariable(window_id_00) (update)\n"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("   0.167s       3    host: IsPanelWindowVisible(4) (update)\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("  host: WriteVariable(tessel_quorin_00, 1) (update)\n"),
              std::string::npos);
    // Without --trace none of them shows.
    const RunOutput untraced = RunText(std::string(kPanel), false);
    // The same panel run without trace prints no "host: " line.
    EXPECT_EQ(untraced.out.find("host: "), std::string::npos);
}

TEST(ConsoleApp, WritesTheCsvAndTheSvgInPlaceOfOlderOnes) {
    // The CSV already exists with older content; reading its first line as the header shows it was
    // replaced and not appended to.
    const std::string csv = WriteTemporary("run.csv", "an older run\n");
    const std::string svg = TestFolder() + "run.svg";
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

namespace {

// The emulator's own code failing inside each command: an exception is its
// own fault, said as such with exit 4, never a crash of the DLL (exit 3).
TEST(EmulatorFaults, AnExceptionOfTheEmulatorsOwnCodeEndsEachCommandWithExit4) {
    // The exit code must be kExitEmulatorFault, and the error text must begin with the
    // internal-error line naming `what` and also say the fault is the emulator's own.
    const auto expectOwnFault = [](int code, const std::string& err, const std::string& what) {
        EXPECT_EQ(code, kExitEmulatorFault) << err;
        EXPECT_EQ(err.rfind("tessel-emulator: internal error: " + what + "\n", 0), 0u) << err;
        EXPECT_NE(err.find(
                      "a fault of the emulator itself, not of your files or your DLL. Please report it"),
                  std::string::npos)
            << err;
    };
    ResetInProcessModule();
    ModuleDriver failing = InProcessModule();
    // A copy of the in-process driver whose update throws a std::exception, so the fault comes
    // from the emulator's side of the call.
    failing.gaugeUpdate = []() { throw std::runtime_error("the update table is broken"); };
    EmulatorOptions options;
    options.scenarioPath = "t.scenario";
    options.quiet = true;
    const ParsedScenario parsed = ParseScenario("parameter \"1\"\nupdates start\nwait 3 updates\n");
    std::ostringstream out;
    std::ostringstream err;
    const int runCode = RunAndReport(options, parsed, {}, "gauge.dll", failing, out, err);
    expectOwnFault(runCode, err.str(), "the update table is broken");

    TryOptions tryOptions;
    tryOptions.panelPath = ExamplesDir() + "/panel.cfg";
    std::ostringstream tryOut;
    std::ostringstream tryErr;
    // LoadTryPanel and the run share tryErr. The prefix check below therefore also needs loading
    // to have written nothing.
    const auto panel = LoadTryPanel(tryOptions, tryErr);
    ASSERT_NE(panel, nullptr) << tryErr.str();
    const int tryCode = RunTryAndReport(tryOptions, panel, {}, "gauge.dll", failing, tryOut, tryErr);
    expectOwnFault(tryCode, tryErr.str(), "the update table is broken");

    std::ostringstream checkOut;
    std::ostringstream checkErr;
    // Throwing an int, which is not a std::exception, checks that a thrown object of any type is
    // still reported, as "an exception of an unknown kind".
    const DllInspector throwsAnything = [](const std::string&, std::string&) -> std::string { throw 7; };
    const int checkCode = RunCheckCommand({ExamplesDir() + "/panel.cfg", "--dll", "x.dll"},
                                          throwsAnything, checkOut, checkErr);
    expectOwnFault(checkCode, checkErr.str(), "an exception of an unknown kind");
}

}  // namespace

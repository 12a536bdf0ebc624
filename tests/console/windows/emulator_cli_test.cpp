// The emulator program as a panel developer runs it: the exit code and the
// message for each kind of DLL that cannot be used, for malformed scenarios
// and usage errors, and the demo and a failing scenario against our DLL.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "pe_builder.h"

namespace {

// Each child run may take up to a minute before RunChild ends it and the case fails.
constexpr unsigned long kTimeLimitMilliseconds = 60000;

// The emulator and our DLL lie beside this program; the fixture DLLs and the
// scenarios in console-fixtures\; the tests write into console-fixtures\work\.
std::string Beside(const std::string& name) { return ProgramFolder() + name; }
std::string Fixture(const std::string& name) { return ProgramFolder() + "console-fixtures\\" + name; }
std::string WorkFolder() { return Fixture("work\\"); }

// Wraps a path so that spaces in it keep it a single argument; quotes inside the text are not
// escaped.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string WriteWorkFile(const std::string& name, const std::string& content) {
    // CreateDirectoryA's result is ignored, so a folder that already exists is fine.
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    std::string path = WorkFolder() + name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

void WriteWorkBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    WriteWorkFile(name, std::string(bytes.begin(), bytes.end()));
}

// A valid one-line scenario, so the scenario check passes and in the bad-DLL cases the exit code
// comes from the DLL.
std::string ShortScenario() { return WriteWorkFile("short.scenario", "wait 0.3s\n"); }

ChildResult Emulate(const std::string& arguments) {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    // The child runs with the work folder as its current folder, so relative output names such as
    // demo.csv land there.
    return RunChild(Quoted(Beside("tessel-emulator.exe")) + " " + arguments, WorkFolder(),
                    kTimeLimitMilliseconds);
}

struct CliCase {
    const char* name;
    std::string arguments;
    // Across the cases, 0 is success, 1 a failed expect, 2 a usage or scenario error and 3 a DLL
    // that cannot be used.
    unsigned long exitCode;
    // Each part must occur somewhere in the combined output, in any order.
    std::vector<std::string> messageParts;
};

// The two generated DLL files are written while the case list is built, so they exist before any
// case runs.
std::vector<CliCase> BadDllCases() {
    PeImageLayout thirtyTwoBit;
    // Machine 0x014C with a PE32 optional header makes a 32-bit image, which the expected message
    // names as i386.
    thirtyTwoBit.machine = 0x014C;
    thirtyTwoBit.pe32Plus = false;
    WriteWorkBytes("thirty_two_bit.dll", BuildPeImage(thirtyTwoBit));
    WriteWorkFile("notes.dll", "These are notes, not a DLL.\n");
    const std::string run = Quoted(ShortScenario()) + " --dll ";
    // The hang case puts --call-timeout 1 first, so ModuleInit gets one second, well inside the
    // child's time limit.
    return {
        {"MissingFile",
         run + Quoted(WorkFolder() + "no_such.dll"),
         3,
         {"cannot use ", "no_such.dll: file missing: there is no "}},
        {"TextFile",
         run + Quoted(WorkFolder() + "notes.dll"),
         3,
         {"notes.dll: not a PE file: it does not start with the \"MZ\""}},
        {"ThirtyTwoBitDll",
         run + Quoted(WorkFolder() + "thirty_two_bit.dll"),
         3,
         {"thirty_two_bit.dll: a 32-bit DLL (machine i386): the 64-bit simulator needs a 64-bit DLL"}},
        {"NoExports",
         run + Quoted(Fixture("tq_fixture_no_exports.dll")),
         3,
         {"it exports neither ImportTable nor Linkage: not a gauge module"}},
        {"WrongImportTableIdentifier",
         run + Quoted(Fixture("tq_fixture_wrong_import_id.dll")),
         3,
         {"ImportTable's first entry has the identifier 0x10, expected 0x0F"}},
        {"WrongLinkageIdentifier",
         run + Quoted(Fixture("tq_fixture_wrong_linkage_id.dll")),
         3,
         {"Linkage's module identifier is 0x12, expected 0x13"}},
        {"MissingDependency",
         run + Quoted(Fixture("tq_fixture_dependent.dll")),
         3,
         {"a dependency does not load: tq_fixture_dependency.dll"}},
        {"DllMainRefuses",
         run + Quoted(Fixture("tq_fixture_refuses_to_load.dll")),
         3,
         {"its DllMain refused to load it"}},
        {"CrashInModuleInit",
         run + Quoted(Fixture("tq_fixture_crash_on_init.dll")),
         3,
         {"crash inside the DLL during ModuleInit: exception 0xC0000005 (access violation) at "
          "tq_fixture_crash_on_init.dll+0x"}},
        {"CrashInTimerTick",
         run + Quoted(Fixture("tq_fixture_crash_in_tick.dll")),
         3,
         {"crash inside the DLL during a tick of the module's timer: exception 0xC0000005"}},
        {"HangInModuleInit",
         "--call-timeout 1 " + run + Quoted(Fixture("tq_fixture_hang_on_init.dll")),
         3,
         {"the DLL hangs: ModuleInit did not return within 1 s"}},
    };
}

std::vector<CliCase> ScenarioCases() {
    // Points at a DLL that does not exist, so a case using it must stop before any DLL is loaded
    // to exit with 2 rather than 3.
    const std::string missingDll = " --dll " + Quoted(WorkFolder() + "no_such.dll");
    const std::string malformed = WriteWorkFile("malformed.scenario",
                                                "window 5 shown\nshow 6\nwait 1 minute\n");
    const std::string failing = WriteWorkFile("failing.scenario",
                                              "parameter \"1\"\n"
                                              "window 5 hidden\n"
                                              "set window_id_00 = 5\n"
                                              "updates start\n"
                                              "wait 6 updates\n"
                                              "expect tessel_quorin_00 = 1\n"
                                              "expect tessel_quorin_00 = 0\n");
    return {
        {"Demo",
         Quoted(Fixture("demo.scenario")),
         0,
         {"window count settled: 3 windows, from the parameter text \"3\"", "tessel_quorin_01 0 -> 1",
          "summary: 3 windows watched", "expects: 7 held, 0 failed"}},
        {"KitPanel",
         Quoted(Fixture("panel.scenario")),
         0,
         {"window count settled: 1 window, from the parameter text \"1\"", "expects: 3 held, 0 failed"}},
        {"FailingExpect",
         Quoted(failing),
         1,
         {"line 6: expect tessel_quorin_00 = 1  FAILED, failed: it is 0",
          "line 7: expect tessel_quorin_00 = 0  held", "expects: 1 held, 1 failed"}},
        {"FailingExpectQuiet",
         "--quiet " + Quoted(failing),
         1,
         {"failing.scenario:6: expect tessel_quorin_00 = 1 failed: it is 0 (at "}},
        // Checked before the DLL, which does not even exist here.
        {"MalformedScenario",
         Quoted(malformed) + missingDll,
         2,
         {"malformed.scenario:2: window 6 is not added",
          "malformed.scenario:3: expected a time (1.5s, 300ms) or a number of updates",
          "2 malformed lines; nothing was run"}},
        {"MissingScenario",
         Quoted(WorkFolder() + "no_such.scenario") + missingDll,
         2,
         {"cannot read the scenario"}},
        {"NoScenario", "--quiet", 2, {"no scenario file given", "usage: tessel-emulator"}},
        {"UnknownOption", "--fast " + Quoted(failing), 2, {"unknown option --fast"}},
        {"Help", "--help", 0, {"usage: tessel-emulator [options] SCENARIO", "Exit codes:"}},
        {"Version", "--version", 0, {"tessel-emulator " TQ_PROJECT_VERSION}},
    };
}

// Google Test calls this to print a case in failure messages, showing its name and arguments.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name << ": " << c.arguments; }

class EmulatorRun : public ::testing::TestWithParam<CliCase> {};

TEST_P(EmulatorRun, ExitsWithItsCodeAndSaysWhy) {
    const CliCase& c = GetParam();
    const ChildResult result = Emulate(c.arguments);
    // Asserted first so that a child killed at the limit, whose exit code is RunChild's 99, is not
    // also compared.
    ASSERT_TRUE(result.finished) << "still running after " << kTimeLimitMilliseconds << " ms:\n"
                                 << result.output;
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    for (const std::string& part : c.messageParts) {
        EXPECT_NE(result.output.find(part), std::string::npos)
            << "expected in the output: " << part << "\noutput:\n"
            << result.output;
    }
}

// The case names become test names, which must be unique and made of letters, digits and
// underscores, as these are.
std::string CaseName(const ::testing::TestParamInfo<CliCase>& caseInfo) { return caseInfo.param.name; }

INSTANTIATE_TEST_SUITE_P(BadDll, EmulatorRun, ::testing::ValuesIn(BadDllCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Scenario, EmulatorRun, ::testing::ValuesIn(ScenarioCases()), CaseName);

// A missing file gives an empty string, so the checks that follow fail rather than crash.
std::string ReadWorkFile(const std::string& name) {
    std::ifstream file(WorkFolder() + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(EmulatorFiles, TheDemoWritesItsTimelineAsCsvAndSvg) {
    // Outputs from an earlier run are removed, so only files written by this run can pass.
    DeleteFileA((WorkFolder() + "demo.csv").c_str());
    DeleteFileA((WorkFolder() + "demo.svg").c_str());
    const ChildResult result = Emulate("--quiet --csv demo.csv --svg demo.svg " +
                                       Quoted(Fixture("demo.scenario")));
    ASSERT_EQ(result.exitCode, 0u) << result.output;
    const std::string csv = ReadWorkFile("demo.csv");
    // rfind from position 0 checks that the text starts with the header.
    EXPECT_EQ(csv.rfind("time_s,update,tick,event,", 0), 0u);
    EXPECT_NE(csv.find(",count_settled,"), std::string::npos);
    EXPECT_NE(csv.find(",value,,update,tessel_quorin_01,0,1,,"), std::string::npos);
    const std::string svg = ReadWorkFile("demo.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find(">tessel_quorin_02</text>"), std::string::npos);
    EXPECT_NE(svg.find("count settled: 3 windows"), std::string::npos);
}

TEST(EmulatorFiles, AnUnwritableOutputIsAUsageErrorBeforeTheRun) {
    const ChildResult result = Emulate("--svg " + Quoted(WorkFolder() + "no\\such\\folder\\t.svg") +
                                       " " + Quoted(Fixture("demo.scenario")));
    EXPECT_EQ(result.exitCode, 2u) << result.output;
    EXPECT_NE(result.output.find("cannot write"), std::string::npos) << result.output;
    // The error must come before any module call, so the output must not mention ModuleInit.
    EXPECT_EQ(result.output.find("ModuleInit"), std::string::npos) << result.output;
}

}  // namespace

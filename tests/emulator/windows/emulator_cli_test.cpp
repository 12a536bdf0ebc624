// The emulator program as a panel developer runs it: the exit code and the
// message for each kind of DLL that cannot be used or crashes, for malformed
// scenarios and usage errors, the demo and a failing scenario against our
// DLL under both clocks and from a folder with a non-ASCII name, and `check`
// and `try` on the example panels.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "emulator/text/text_encoding.h"
#include "pe_builder.h"

namespace {

// Each emulator child gets a minute. Past it, RunChild ends the child with exit code 99 and
// reports it unfinished, which the parameterized tests assert against before they compare any exit
// code.
constexpr unsigned long kTimeLimitMilliseconds = 60000;

// The emulator and our DLL lie beside this program; the fixture DLLs and the
// scenarios in emulator-fixtures\; each test process writes into a folder of
// its own, emulator-fixtures\work-<process id>\, so that tests run in
// parallel never share a file.
std::string Beside(const std::string& name) { return ProgramFolder() + name; }
std::string Fixture(const std::string& name) { return ProgramFolder() + "emulator-fixtures\\" + name; }
// Always the same string within one process, ending in a backslash, so names can be appended to it
// directly. The process id keeps parallel test processes apart.
std::string WorkFolder() { return Fixture("work-" + std::to_string(GetCurrentProcessId()) + "\\"); }

// No escaping is done: a path that ends in a backslash would escape the closing quote for the
// child's command-line parser, so folders are passed without their final backslash.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Each test runs in a process of its own (ctest -j runs them side by side),
// and each process writes its own files: the name starts with its id. They
// are removed when the process's tests are done.
std::vector<std::string>& WrittenWorkFiles() {
    // A function-local static is built on first use, so any file-scope object that calls
    // WriteWorkFile while it is being initialized still finds the list ready.
    static std::vector<std::string> files;
    return files;
}

// Registered as a global environment: its TearDown runs once, after every test of this process has
// run.
class RemoveWorkFiles : public ::testing::Environment {
public:
    void TearDown() override {
        // Only paths registered through WrittenWorkFiles are removed. A failed delete, for
        // instance of a file listed twice, is ignored.
        for (const std::string& path : WrittenWorkFiles()) DeleteFileA(path.c_str());
        // Outputs the emulator writes by relative name, such as demo.csv, are not in the list, so
        // they keep the folder and the call then fails without harm.
        RemoveDirectoryA(WorkFolder().c_str());  // when nothing else was left in it
    }
};

::testing::Environment* const kRemoveWorkFiles = ::testing::AddGlobalTestEnvironment(
    new RemoveWorkFiles);

// The folder is created first, and a CreateDirectoryA on an existing folder simply fails. The
// temporary ofstream writes in binary mode, so \r\n and zero bytes reach the file as given, and it
// is closed at the end of its statement, before the path is returned.
std::string WriteWorkFile(const std::string& name, const std::string& content) {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    std::string path = WorkFolder() + name;
    std::ofstream(path, std::ios::binary) << content;
    WrittenWorkFiles().push_back(path);
    return path;
}

// The string is built from the byte range, so zero bytes inside the image are kept.
std::string WriteWorkBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    return WriteWorkFile(name, std::string(bytes.begin(), bytes.end()));
}

// Every call rewrites the same file with a scenario that only waits 0.3 s, which is enough to load
// the DLL, run ModuleInit and reach the first timer ticks.
std::string ShortScenario() { return WriteWorkFile("short.scenario", "wait 0.3s\n"); }

// The child runs in WorkFolder, so relative output names such as demo.csv land there, and
// ReadWorkFile finds them by the same name.
ChildResult Emulate(const std::string& arguments) {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    return RunChild(Quoted(Beside("tessel-emulator.exe")) + " " + arguments, WorkFolder(),
                    kTimeLimitMilliseconds);
}

// One command line and what it must produce. `name` becomes the gtest test name through CaseName,
// so it must be unique within its suite and use only letters, digits and underscores. Each entry
// of `messageParts` must occur somewhere in the combined output; their order is not checked.
struct CliCase {
    const char* name;
    std::string arguments;
    unsigned long exitCode;
    std::vector<std::string> messageParts;
};

// Writes its broken DLLs when it is called. Every case expects exit 3, the code for a DLL that
// cannot be used or that failed during the run.
std::vector<CliCase> BadDllCases() {
    PeImageLayout thirtyTwoBit;
    // A header marked 32-bit, which the expected message names with its machine.
    thirtyTwoBit.machine = 0x014C;
    thirtyTwoBit.pe32Plus = false;
    const std::string thirtyTwoBitDll = WriteWorkBytes("thirty_two_bit.dll", BuildPeImage(thirtyTwoBit));
    const std::string notesDll = WriteWorkFile("notes.dll", "These are notes, not a DLL.\n");
    PeImageLayout exportsOutside;
    // The export directory is placed beyond the image; the expected message gives the address the
    // header points at.
    exportsOutside.exportTableOutsideImage = true;
    const std::string exportsOutsideDll = WriteWorkBytes("exports_outside.dll",
                                                         BuildPeImage(exportsOutside));
    // The quoted DLL path is appended after --dll by each case.
    const std::string run = Quoted(ShortScenario()) + " --dll ";
    // A scenario that starts updates and waits three of them. The short scenario only waits, so
    // fixtures that fail in the service callback need this one to be reached at all.
    const std::string updates =
        Quoted(WriteWorkFile("updates.scenario", "updates start\nwait 3 updates\n")) + " --dll ";
    // Cases run with "--call-timeout 1" expect the hang to be reported after 1 s, well within the
    // minute the child is allowed.
    return {
        {"MissingFile",
         run + Quoted(WorkFolder() + "no_such.dll"),
         3,
         {"cannot use ", "no_such.dll: file missing: there is no "}},
        {"TextFile",
         run + Quoted(notesDll),
         3,
         {"notes.dll: not a PE file: it does not start with the \"MZ\""}},
        {"ThirtyTwoBitDll",
         run + Quoted(thirtyTwoBitDll),
         3,
         {"thirty_two_bit.dll: a 32-bit DLL (machine i386): the 64-bit simulator needs a 64-bit DLL"}},
        // Found in the headers: Windows' loader would read beyond the image.
        {"ExportTableOutsideTheImage",
         run + Quoted(exportsOutsideDll),
         3,
         {"exports_outside.dll: its export table points outside the image (at 0x7FFF0000"}},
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
         {"a dependency does not load: tq_fixture_dependency.dll, which is neither beside the DLL nor in the "
          "system folders nor on PATH"}},
        {"MissingDependencyOfADependency",
         run + Quoted(Fixture("tq_fixture_indirect.dll")),
         3,
         {"a dependency does not load: tq_fixture_dependency.dll, needed by tq_fixture_middle.dll"}},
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
         {"crash inside the DLL during a tick of the module's timer: exception 0xC0000005 (access violation) at "
          "tq_fixture_crash_in_tick.dll+0x"}},
        // Windows' DispatchMessage would swallow this crash; the emulator calls the tick itself.
        {"CrashInTimerTickRealClock",
         "--clock real " + run + Quoted(Fixture("tq_fixture_crash_in_tick.dll")),
         3,
         {"crash inside the DLL during a tick of the module's timer: exception 0xC0000005 (access violation) at "
          "tq_fixture_crash_in_tick.dll+0x"}},
        {"CrashInUpdate",
         updates + Quoted(Fixture("tq_fixture_crash_in_update.dll")),
         3,
         {"crash inside the DLL during the gauge's service callback (an update): exception 0xC0000005 (access "
          "violation) at tq_fixture_crash_in_update.dll+0x"}},
        {"CrashInUpdateRealClock",
         "--clock real " + updates + Quoted(Fixture("tq_fixture_crash_in_update.dll")),
         3,
         {"crash inside the DLL during the gauge's service callback (an update): exception 0xC0000005"}},
        {"CrashInDllMain",
         run + Quoted(Fixture("tq_fixture_crash_in_dll_main.dll")),
         3,
         {"crash inside the DLL during DllMain (DLL_PROCESS_ATTACH, as LoadLibrary loads the DLL): exception "
          "0xC0000005 (access violation) at tq_fixture_crash_in_dll_main.dll+0x"}},
        // Today's loaders catch a crash in DllMain at unload and carry on.
        {"CrashInDllMainAtUnload",
         run + Quoted(Fixture("tq_fixture_crash_in_dll_main_at_unload.dll")),
         3,
         {"crash inside the DLL during DllMain (DLL_PROCESS_DETACH, as FreeLibrary unloads the DLL): exception "
          "0xC0000005 (access violation) at tq_fixture_crash_in_dll_main_at_unload.dll+0x"}},
        {"NullNameGivenToAHostService",
         run + Quoted(Fixture("tq_fixture_null_variable_name.dll")),
         3,
         {"the DLL called a host service wrongly during ModuleInit: RegisterVariable was given a null name"}},
        // The fault lies in the emulator's code, but the DLL's argument caused it.
        {"UnreadableNameGivenToAHostService",
         run + Quoted(Fixture("tq_fixture_unreadable_variable_name.dll")),
         3,
         {"crash inside the host service RegisterVariable, which the DLL called during ModuleInit (the DLL "
          "gave it what it cannot use): exception 0xC0000005 (access violation) at "}},
        {"CppExceptionLeavesModuleInit",
         run + Quoted(Fixture("tq_fixture_throw_on_init.dll")),
         3,
         {"a C++ exception left the DLL during ModuleInit uncaught: exception 0x20474343 (C++ exception) "
          "thrown at "}},
        {"CrashOnAThreadOfTheDll",
         run + Quoted(Fixture("tq_fixture_crash_on_own_thread.dll")),
         3,
         {"crash on a thread the DLL started (thread ",
          ", started at tq_fixture_crash_on_own_thread.dll+0x",
          "): exception 0xC0000005 (access violation) at tq_fixture_crash_on_own_thread.dll+0x"}},
        // The crashing tick shows that the virtual clock drives the timer.
        {"TimerThroughGetProcAddress",
         run + Quoted(Fixture("tq_fixture_timer_through_get_proc_address.dll")),
         3,
         {"crash inside the DLL during a tick of the module's timer: exception 0xC0000005 (access violation) at "
          "tq_fixture_timer_through_get_proc_address.dll+0x"}},
        // MinGW's linker leaves the delay-load directory empty, so the
        // delay-load helper asks GetProcAddress, which the emulator answers.
        {"TimerThroughADelayLoadImport",
         run + Quoted(Fixture("tq_fixture_timer_through_delay_load.dll")),
         3,
         {"crash inside the DLL during a tick of the module's timer: exception 0xC0000005 (access violation) at "
          "tq_fixture_timer_through_delay_load.dll+0x"}},
        // A timer set past every redirection still ticks under the real
        // clock, and in the guarded frame rather than in DispatchMessage.
        {"TimerPastTheEmulatorRealClock",
         "--clock real " + run + Quoted(Fixture("tq_fixture_timer_past_the_emulator.dll")),
         3,
         {"crash inside the DLL during a tick of the module's timer: exception 0xC0000005 (access violation) at "
          "tq_fixture_timer_past_the_emulator.dll+0x"}},
        {"StackOverflowInModuleInit",
         run + Quoted(Fixture("tq_fixture_stack_overflow.dll")),
         3,
         {"crash inside the DLL during ModuleInit: exception 0xC00000FD (stack overflow) at "
          "tq_fixture_stack_overflow.dll+0x"}},
        {"GaugeOutsideTheImage",
         run + Quoted(Fixture("tq_fixture_gauge_outside_image.dll")),
         3,
         {"Linkage's first gauge lies outside the DLL's image (0x"}},
        {"GaugeNameOutsideTheImage",
         run + Quoted(Fixture("tq_fixture_name_outside_image.dll")),
         3,
         {"the first gauge's name lies outside the DLL's image (0x10)"}},
        {"OtherLinkageVersion",
         run + Quoted(Fixture("tq_fixture_other_linkage_version.dll")),
         3,
         {"Linkage's version is 0x800, expected 0x900"}},
        {"HangInModuleInit",
         "--call-timeout 1 " + run + Quoted(Fixture("tq_fixture_hang_on_init.dll")),
         3,
         {"the DLL hangs: ModuleInit did not return within 1 s"}},
        // The DLL ends the process: exit 3 and the call named, never its own code.
        {"ExitProcessInAnUpdate",
         updates + Quoted(Fixture("tq_fixture_exit_process_in_update.dll")),
         3,
         {"tessel-emulator: the DLL ended the process: ExitProcess(7) during the gauge's service "
          "callback (an update)"}},
        {"AbortInModuleInit",
         run + Quoted(Fixture("tq_fixture_abort_on_init.dll")),
         3,
         {"the DLL ended the process: abort() during ModuleInit"}},
        {"ExitInATimerTick",
         run + Quoted(Fixture("tq_fixture_exit_in_tick.dll")),
         3,
         {"the DLL ended the process: exit(5) during a tick of the module's timer"}},
        {"ExitInATimerTickRealClock",
         "--clock real " + run + Quoted(Fixture("tq_fixture_exit_in_tick.dll")),
         3,
         {"the DLL ended the process: exit(5) during a tick of the module's timer"}},
        {"UnderscoreExitInModuleDeinit",
         run + Quoted(Fixture("tq_fixture_underscore_exit_on_deinit.dll")),
         3,
         {"the DLL ended the process: _exit(4) during ModuleDeinit"}},
        {"TerminateProcessAtUnload",
         run + Quoted(Fixture("tq_fixture_terminate_process_at_unload.dll")),
         3,
         {"the DLL ended the process: TerminateProcess(its own process, 9) during DllMain "
          "(DLL_PROCESS_DETACH, as FreeLibrary unloads the DLL)"}},
        {"ExitProcessInDllMainAtLoad",
         run + Quoted(Fixture("tq_fixture_exit_process_in_dll_main.dll")),
         3,
         {"the DLL ended the process: ExitProcess(6) during DllMain (DLL_PROCESS_ATTACH, as "
          "LoadLibrary loads the DLL)"}},
        {"AbortOnAThreadOfTheDll",
         run + Quoted(Fixture("tq_fixture_abort_on_own_thread.dll")),
         3,
         {"the DLL ended the process: abort() on a thread the DLL started (thread ",
          ", started at tq_fixture_abort_on_own_thread.dll+0x"}},
        {"ExitProcessThroughGetProcAddress",
         run + Quoted(Fixture("tq_fixture_exit_process_through_get_proc_address.dll")),
         3,
         {"the DLL ended the process: ExitProcess(8) during ModuleInit"}},
        // The C++ runtime linked into the DLL ends it: std::terminate calls abort.
        {"StdTerminateInAnUpdate",
         updates + Quoted(Fixture("tq_fixture_terminate_in_update.dll")),
         3,
         {"the DLL ended the process: abort() during the gauge's service callback (an update)"}},
        {"HangInAnUpdate",
         "--call-timeout 1 " + updates + Quoted(Fixture("tq_fixture_hang_in_update.dll")),
         3,
         {"the DLL hangs: the gauge's service callback (an update) did not return within 1 s"}},
    };
}

// Cases about scenarios, options, the demo and failing expects. Exit 0 means every expect held, 1
// that an expect failed, and 2 a usage error or a malformed scenario.
std::vector<CliCase> ScenarioCases() {
    // Appended to scenarios that must be refused: an exit code of 2 rather than 3 shows the
    // scenario was refused before the missing DLL was looked at.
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
    // The explicit length of 16 keeps the zero bytes; without it, the std::string constructor
    // would stop at the first zero. The file starts with the UTF-16 little-endian byte order mark.
    const std::string utf16 = WriteWorkFile("utf16.scenario",
                                            std::string("\xFF\xFEw\0a\0i\0t\0 \0\x31\0s\0", 16));
    // A UTF-8 file with a byte order mark, as Windows editors save it, in the
    // words an XML developer uses.
    const std::string language = WriteWorkFile("language.scenario",
                                               "\xEF\xBB\xBFparameter \"1\"\r\n"
                                               "window 5 shown\r\n"
                                               "set L:Window_ID_00 = 5\r\n"
                                               "updates start\r\n"
                                               "service 13\r\n"
                                               "expect L:Tessel_Quorin_00 = 1 within 5 updates\r\n"
                                               "hide 5\r\n"
                                               "expect tessel_quorin_00 = 0 within 2 updates\r\n"
                                               "reload\r\n"
                                               "expect window_id_00 = 5\r\n"
                                               "expect tessel_quorin_00 = 0\r\n");
    // The demo runs against our DLL beside the emulator, since no --dll is given, under the
    // virtual clock and then under the real clock.
    return {
        {"Demo",
         Quoted(Fixture("demo.scenario")),
         0,
         {"window count settled (inferred from the host calls): 3 windows, from the parameter text \"3\"",
          "tessel_quorin_01 0 -> 1", "summary: 3 windows watched", "expects: 7 held, 0 failed"}},
        {"DemoRealClock",
         "--clock real " + Quoted(Fixture("demo.scenario")),
         0,
         {"window count settled (inferred from the host calls): 3 windows, from the parameter text \"3\"",
          "tessel_quorin_01 0 -> 1", "expects: 7 held, 0 failed"}},
        {"UnknownClock",
         "--clock wall " + Quoted(Fixture("demo.scenario")),
         2,
         {"--clock takes \"virtual\" or \"real\", not \"wall\""}},
        {"KitPanel",
         Quoted(Fixture("panel.scenario")),
         0,
         {"window count settled (inferred from the host calls): 1 window, from the parameter text \"1\"",
          "window_lamps Gauge/Element[2]: shown", "expects: 4 held, 0 failed"}},
        {"KitReload",
         Quoted(Fixture("reload.scenario")),
         0,
         {"line 14: reload: ModuleDeinit returned, ModuleInit follows (variables kept)",
          "from TesselQuorinWindowCount = 2, read after five updates with an empty parameter text",
          "expects: 4 held, 0 failed"}},
        {"FailingExpect",
         Quoted(failing),
         1,
         {"line 6: expect tessel_quorin_00 = 1  failed: it is 0\r\n",
          "failing.scenario:6: expect tessel_quorin_00 = 1 failed: it is 0 (at ",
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
          "malformed.scenario:3: expected a time (1.5s, 300ms; at most 3600s) or a number of updates",
          "2 malformed lines; nothing was run"}},
        {"MissingScenario",
         Quoted(WorkFolder() + "no_such.scenario") + missingDll,
         2,
         {"cannot read the scenario ", "no_such.scenario: there is no such file"}},
        {"FolderAsScenario",
         Quoted(WorkFolder().substr(0, WorkFolder().size() - 1)) + missingDll,
         2,
         {"cannot read the scenario ", ": it is a folder, not a file"}},
        {"Utf16Scenario",
         Quoted(utf16) + missingDll,
         2,
         {"utf16.scenario: the scenario is UTF-16 (or holds zero bytes): save it as UTF-8"}},
        {"BeyondABound",
         Quoted(WriteWorkFile("bound.scenario", "wait 3601s\n")) + missingDll,
         2,
         {"bound.scenario:1: expected a time (1.5s, 300ms; at most 3600s)"}},
        {"OtherVariableKind",
         Quoted(WriteWorkFile("kind.scenario", "expect A:PLANE_ALTITUDE = 3\n")) + missingDll,
         2,
         {"kind.scenario:1: expected a named variable (NAME or L:NAME) after \"expect\", found \"A:PLANE_ALTITUDE\""}},
        {"OutputIsTheScenario",
         "--svg " + Quoted(failing) + " " + Quoted(failing),
         2,
         {"cannot write --svg ", "failing.scenario, an input of the run"}},
        {"OutputIsTheDll",
         "--csv " + Quoted(Beside("kvr_p3d_tessel_quorin_x64.dll")) + " " + Quoted(failing),
         2,
         {"cannot write --csv ", "kvr_p3d_tessel_quorin_x64.dll, an input of the run"}},
        {"LanguageOfTheSimulator",
         Quoted(language),
         0,
         {"line 9: reload: ModuleDeinit returned, ModuleInit follows (variables kept)",
          "line 6: expect L:Tessel_Quorin_00 = 1 within 5 updates  held", "expects: 4 held, 0 failed"}},
        {"WithinFails",
         Quoted(WriteWorkFile("within.scenario",
                              "parameter \"1\"\nwindow 5\nset window_id_00 = 5\nupdates start\n"
                              "expect tessel_quorin_00 = 1 within 2 updates\n")),
         1,
         {"within.scenario:5: expect tessel_quorin_00 = 1 within 2 updates failed: it is 0 (at "}},
        {"Trace",
         "--trace --quiet " + Quoted(Fixture("demo.scenario")),
         0,
         {"  host: RegisterVariable(TesselQuorinWindowCount) (ModuleInit)\r\n",
          "  host: IsPanelWindowVisible(10002) (update)\r\n", "expects: 7 held, 0 failed"}},
        {"NoScenario", "--quiet", 2, {"no scenario file given", "usage: tessel-emulator"}},
        {"UnknownOption", "--fast " + Quoted(failing), 2, {"unknown option --fast"}},
        {"Help", "--help", 0, {"usage: tessel-emulator [options] SCENARIO", "Exit codes:"}},
        {"Version", "--version", 0, {"tessel-emulator " TQ_PROJECT_VERSION}},
    };
}

// Our DLL lies beside the emulator, a folder the simulator never looks in
// for a panel's gauges: try is given it with --gauges, as the simulator's
// Gauges folder.
std::string OurGauges() { return " --gauges " + Quoted(Beside(".")); }

// Cases for `try`. Exit 1 means the module as installed would not load, 2 a usage error, and 3 a
// DLL that fails.
std::vector<CliCase> TryCases() {
    // Two gauge folders are given: the fixture one with the wrong ident, and ours. The expected "1
    // of 2 windows followed" comes from one window whose ident does not match.
    const std::string wrongIdent = "try " + Quoted(Fixture("try_panel\\panel.cfg")) + " --gauges " +
                                   Quoted(Fixture("try_gauges")) + OurGauges();
    // A DLL at the right path that the simulator would not load: cut short,
    // or built for i386.
    // Folders named without their final backslash, which would escape the closing quote.
    const std::string cutShort = WorkFolder() + "cut-short";
    // CreateDirectoryA makes one level only, so the work folder comes before its subfolders.
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    CreateDirectoryA(cutShort.c_str(), nullptr);
    // 1000 bytes, while the expected message says the headers need at least 2048, so the header
    // check rather than a later one must refuse it.
    WriteWorkBytes("cut-short\\kvr_p3d_tessel_quorin_x64.dll", CutShortGaugeDll(1000));
    const std::string i386 = WorkFolder() + "i386";
    CreateDirectoryA(i386.c_str(), nullptr);
    // A DLL with our module's file name but 32-bit headers, in the folder given as --gauges.
    WriteWorkBytes("i386\\kvr_p3d_tessel_quorin_x64.dll", ThirtyTwoBitGaugeDll());
    // Where the module is found decides the result: the folders given by --gauges are searched,
    // and the case without any expects exit 1, because the DLL beside the emulator is not in a
    // folder the simulator searches.
    return {
        {"TryExamplePanel",
         "try " + Quoted(Fixture("panel.cfg")) + OurGauges(),
         0,
         {"tessel-emulator try: " + Beside(".") +
              "/kvr_p3d_tessel_quorin_x64.dll (found in the --gauges "
              "folder " +
              Beside(".") + "), panel ",
          "00   10002 \"GPS\"", "followed", "1 of 1 window followed; the module watches 1"}},
        // The DLL beside the emulator is not where the simulator looks.
        {"TryWithoutTheDllInstalled",
         "try " + Quoted(Fixture("panel.cfg")),
         1,
         {"the simulator would not load the module as installed, so nothing is run",
          "error: kvr_p3d_tessel_quorin_x64.dll is in none of the folders where the simulator looks for it",
          "[module-dll-not-found]"}},
        {"TryADllCutShortWhereTheSimulatorLooks",
         "try " + Quoted(Fixture("panel.cfg")) + " --gauges " + Quoted(cutShort) + OurGauges(),
         1,
         {"the simulator would not load the module as installed, so nothing is run",
          "cut-short/kvr_p3d_tessel_quorin_x64.dll: error: not a 64-bit gauge module of this kind: the file "
          "is cut short: it has 1000 bytes, and its headers need at least 2048",
          "[module-dll-unusable]"}},
        {"TryAThirtyTwoBitDllWhereTheSimulatorLooks",
         "try " + Quoted(Fixture("panel.cfg")) + " --gauges " + Quoted(i386) + OurGauges(),
         1,
         {"i386/kvr_p3d_tessel_quorin_x64.dll: error: not a 64-bit gauge module of this kind: a 32-bit DLL "
          "(machine i386)",
          "[module-dll-unusable]"}},
        // --dll runs the file given, whatever is installed, and says so.
        {"TryTheDllGivenInPlaceOfTheInstalledOne",
         "try " + Quoted(Fixture("panel.cfg")) + " --gauges " + Quoted(cutShort) + OurGauges() +
             " --dll " + Quoted(Beside("kvr_p3d_tessel_quorin_x64.dll")),
         0,
         {"kvr_p3d_tessel_quorin_x64.dll (given with --dll), panel ",
          "note: given with --dll, in place of the DLL the simulator would load for this panel: " +
              cutShort + "/kvr_p3d_tessel_quorin_x64.dll, found in the --gauges folder",
          "1 of 1 window followed"}},
        {"TryWrongIdent",
         wrongIdent,
         1,
         {"00   GPS_PANEL (225) \"GPS\"", "01   10004", "no window of the panel has this ident",
          "1 of 2 windows followed; the module watches 2"}},
        // Checked before the DLL, which does not even exist here.
        {"TryMissingPanel",
         "try " + Quoted(WorkFolder() + "no_such.cfg") + " --dll no_such.dll",
         2,
         {"tessel-emulator try: cannot read the panel"}},
        // Refused before the run: the picture may name none of the files the panel reads.
        {"TryOutputIsAGaugeOfThePanel",
         "try " + Quoted(Fixture("panel.cfg")) + OurGauges() + " --svg " +
             Quoted(Fixture("TesselPanel\\window_lamps.xml")),
         2,
         {"cannot write --svg ", "window_lamps.xml, an input of the run"}},
        {"TryNoPanel", "try", 2, {"no panel.cfg given", "usage: tessel-emulator try"}},
        {"TryHelp", "try --help", 0, {"usage: tessel-emulator try [options] PANEL_CFG", "Exit codes:"}},
        // Options before the command's name are the command's.
        {"TryDllBeforeItsName",
         "--dll " + Quoted(WorkFolder() + "no_such.dll") + " try " + Quoted(Fixture("panel.cfg")),
         3,
         {"no_such.dll: file missing"}},
        {"TryMissingDll",
         "try " + Quoted(Fixture("panel.cfg")) + " --dll " + Quoted(WorkFolder() + "no_such.dll"),
         3,
         {"no_such.dll: file missing"}},
    };
}

// `check` on the example panels, copied beside the fixtures.
std::vector<CliCase> CheckCases() {
    // The example panels copied among the fixtures. Check reads the files and does not run the
    // DLL, as CheckNeverRunsTheDll shows.
    const std::string examples = Fixture("examples\\");
    const std::string broken = examples + "broken-panel\\";
    // Check exits 0 with no errors and 1 with any error; the BrokenPanel case expects its exact
    // totals of errors, warnings and notes.
    return {
        // Placed as the README says, the DLL in a gauge folder of the simulator.
        {"ExamplePanel",
         "check " + Quoted(examples + "panel.cfg") + " --gauges " + Quoted(Beside(".")),
         0,
         {"window_lamps.xml:13", "check: 0 errors, 0 warnings, 1 note; 1 window watched"}},
        {"ExamplePanelWithoutItsDll",
         "check " + Quoted(examples + "panel.cfg"),
         1,
         {"error: kvr_p3d_tessel_quorin_x64.dll is in none of the folders where the simulator looks for it"}},
        // Our DLL is loaded and its records checked.
        {"ExamplePanelWithOurDll",
         "check " + Quoted(examples + "panel.cfg") + " --gauges " + Quoted(Beside(".")) + " --dll " +
             Quoted(Beside("kvr_p3d_tessel_quorin_x64.dll")),
         0,
         {"check: 0 errors"}},
        {"BrokenPanel",
         "check " + Quoted(broken + "panel.cfg") + " --addon " + Quoted(broken + "add-on.xml") +
             " --dll " + Quoted(broken + "old-build\\kvr_p3d_tessel_quorin_x64.dll"),
         1,
         {"lamps.xml:6: error: window_id_7 is never published by the module; its name for window 7 is window_id_07",
          "kvr_p3d_tessel_quorin_x64.dll: note: given with --dll, in place of the DLL the simulator would "
          "load for this panel: none is found [module-dll-given]",
          "kvr_p3d_tessel_quorin_x64.dll: error: not a 64-bit gauge module of this kind: not a PE file",
          "check: 6 errors, 5 warnings, 7 notes"}},
        {"DllWithoutTheModulesRecords",
         "check " + Quoted(examples + "panel.cfg") + " --dll " +
             Quoted(Fixture("tq_fixture_no_exports.dll")),
         1,
         {"error: not a 64-bit gauge module of this kind: it exports neither ImportTable nor Linkage"}},
        {"DllWithWrongRecords",
         "check " + Quoted(examples + "panel.cfg") + " --dll " +
             Quoted(Fixture("tq_fixture_wrong_linkage_id.dll")),
         1,
         {"error: not a 64-bit gauge module of this kind: Linkage's module identifier is 0x12, expected 0x13"}},
        // Read from the file: the DllMain that would crash never runs.
        {"DllWhoseDllMainCrashes",
         "check " + Quoted(examples + "panel.cfg") + " --gauges " + Quoted(Beside(".")) + " --dll " +
             Quoted(Fixture("tq_fixture_crash_in_dll_main.dll")),
         0,
         {"check: 0 errors"}},
        {"MissingPanel", "check " + Quoted(broken + "no_such.cfg"), 2, {"cannot read", "no_such.cfg"}},
        {"CheckHelpBeforeItsName",
         "--help check",
         0,
         {"usage: tessel-emulator check PANEL_CFG", "Exit codes:"}},
        {"NoPanel",
         "check --addon x.xml",
         2,
         {"no panel.cfg given", "usage: tessel-emulator check PANEL_CFG"}},
    };
}

// gtest finds this overload through argument-dependent lookup in the same namespace as CliCase, so
// a failing case prints its name and command line rather than raw bytes.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name << ": " << c.arguments; }

// A single test body shared by the four suites instantiated below.
class EmulatorRun : public ::testing::TestWithParam<CliCase> {};

// The finished check comes first: a child ended at the time limit has exit code 99 and a partial
// output, which would give a misleading mismatch.
TEST_P(EmulatorRun, ExitsWithItsCodeAndSaysWhy) {
    const CliCase& c = GetParam();
    const ChildResult result = Emulate(c.arguments);
    ASSERT_TRUE(result.finished) << "still running after " << kTimeLimitMilliseconds << " ms:\n"
                                 << result.output;
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    // Each part is searched in the whole output on its own, so one case can check lines that are
    // far apart.
    for (const std::string& part : c.messageParts) {
        EXPECT_NE(result.output.find(part), std::string::npos)
            << "expected in the output: " << part << "\noutput:\n"
            << result.output;
    }
}

std::string CaseName(const ::testing::TestParamInfo<CliCase>& caseInfo) { return caseInfo.param.name; }

// The case builders write their fixture files when the suites are instantiated, before any test
// runs.
INSTANTIATE_TEST_SUITE_P(BadDll, EmulatorRun, ::testing::ValuesIn(BadDllCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Scenario, EmulatorRun, ::testing::ValuesIn(ScenarioCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Try, EmulatorRun, ::testing::ValuesIn(TryCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Check, EmulatorRun, ::testing::ValuesIn(CheckCases()), CaseName);

// Reads a file of the work folder as bytes. A missing file gives an empty string, which then fails
// the starts-with checks.
std::string ReadWorkFile(const std::string& name) {
    std::ifstream file(WorkFolder() + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The outputs are deleted first, so files left by an earlier run cannot pass the checks.
TEST(EmulatorFiles, TheDemoWritesItsTimelineAsCsvAndSvg) {
    DeleteFileA((WorkFolder() + "demo.csv").c_str());
    DeleteFileA((WorkFolder() + "demo.svg").c_str());
    const ChildResult result = Emulate("--quiet --csv demo.csv --svg demo.svg " +
                                       Quoted(Fixture("demo.scenario")));
    ASSERT_EQ(result.exitCode, 0u) << result.output;
    const std::string csv = ReadWorkFile("demo.csv");
    // rfind with position 0 finds the text only at the start, so comparing the result with 0 tests
    // that the file begins with the header row.
    EXPECT_EQ(csv.rfind("time_s,update,tick,event,", 0), 0u);
    EXPECT_NE(csv.find(",count_settled,"), std::string::npos);
    // One row of the demo: the value of tessel_quorin_01 going from 0 to 1 during an update.
    EXPECT_NE(csv.find(",value,,update,tessel_quorin_01,0,1,,"), std::string::npos);
    const std::string svg = ReadWorkFile("demo.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find(">tessel_quorin_02</text>"), std::string::npos);
    EXPECT_NE(svg.find("count settled (inferred from the host calls): 3 windows"), std::string::npos);
}

// The missing DLL ends the run with exit 3 after the outputs were named. Both older files must
// keep their bytes, and no kept.csv.partial may be left beside them.
TEST(EmulatorFiles, AFailedRunLeavesExistingOutputsAsTheyWere) {
    WriteWorkFile("kept.csv", "an earlier run\n");
    WriteWorkFile("kept.svg", "<svg/>\n");
    const ChildResult result = Emulate("--csv kept.csv --svg kept.svg --dll " +
                                       Quoted(WorkFolder() + "no_such.dll") + " " +
                                       Quoted(Fixture("demo.scenario")));
    EXPECT_EQ(result.exitCode, 3u) << result.output;
    EXPECT_EQ(ReadWorkFile("kept.csv"), "an earlier run\n");
    EXPECT_EQ(ReadWorkFile("kept.svg"), "<svg/>\n");
    EXPECT_EQ(GetFileAttributesA((WorkFolder() + "kept.csv.partial").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Unlike the failed run above, a run that ends with exit 0 must put the new table in place of the
// older file.
TEST(EmulatorFiles, ASuccessfulRunReplacesAnOlderOutput) {
    WriteWorkFile("replaced.csv", "an earlier run\n");
    const ChildResult result = Emulate("--quiet --csv replaced.csv " + Quoted(Fixture("demo.scenario")));
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_EQ(ReadWorkFile("replaced.csv").rfind("time_s,update,tick,event,", 0), 0u);
    EXPECT_EQ(GetFileAttributesA((WorkFolder() + "replaced.csv.partial").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

// The relative name given to --svg resolves in the child's folder, WorkFolder, and so is the same
// file as the scenario. The run must be refused with exit 2, and the scenario must keep its bytes.
TEST(EmulatorFiles, TheScenarioNamedAsOutputIsLeftIntact) {
    const std::string scenario = "wait 0.2s\n";
    const std::string path = WriteWorkFile("intact.scenario", scenario);
    const ChildResult result = Emulate("--svg intact.scenario " + Quoted(path));
    EXPECT_EQ(result.exitCode, 2u) << result.output;
    EXPECT_EQ(ReadWorkFile("intact.scenario"), scenario);
}

// Only the run's start is checked: the picture names the first module variable.
TEST(EmulatorFiles, TryDrawsItsRunAsSvg) {
    DeleteFileA((WorkFolder() + "try-run.svg").c_str());
    const ChildResult result = Emulate("try --svg try-run.svg " + Quoted(Fixture("panel.cfg")) +
                                       OurGauges());
    ASSERT_EQ(result.exitCode, 0u) << result.output;
    const std::string svg = ReadWorkFile("try-run.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find(">tessel_quorin_00</text>"), std::string::npos);
}

// The nested folders do not exist. Exit 2 without any mention of ModuleInit shows the output is
// tested before the DLL is loaded.
TEST(EmulatorFiles, AnUnwritableOutputIsAUsageErrorBeforeTheRun) {
    const ChildResult result = Emulate("--svg " + Quoted(WorkFolder() + "no\\such\\folder\\t.svg") +
                                       " " + Quoted(Fixture("demo.scenario")));
    EXPECT_EQ(result.exitCode, 2u) << result.output;
    EXPECT_NE(result.output.find("cannot write"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("ModuleInit"), std::string::npos) << result.output;
}

// What the summary line says: "N updates and", "in S s", and "M updates
// dropped" when any were.
struct UpdateCounts {
    // -1 means "not found in the summary", so a missing summary line fails an EXPECT_EQ against
    // 500 rather than passing by chance.
    long long sent = -1;
    // The summary mentions dropped updates only when there were any, so 0 is the value when the
    // phrase is absent.
    long long dropped = 0;
    double seconds = -1.0;
};

// For "summary: 500 updates and 0 timer ticks in 1.000s", `sent` is the word before " updates and
// ", 500, and `seconds` is what stod reads after " in ", 1.000, stopping at the 's'. For "...; 3
// dropped for lateness", `dropped` is the word after the last "; " before that phrase, 3.
UpdateCounts CountsInSummary(const std::string& output) {
    UpdateCounts counts;
    const std::size_t summary = output.find("summary: ");
    if (summary == std::string::npos) return counts;
    // Without a following '\n', npos minus `summary` is still larger than what remains, so substr
    // takes the rest of the output.
    const std::string line = output.substr(summary, output.find('\n', summary) - summary);
    const std::size_t sent = line.find(" updates and ");
    if (sent != std::string::npos) {
        const std::size_t begin = line.rfind(' ', sent - 1) + 1;
        counts.sent = std::stoll(line.substr(begin, sent - begin));
    }
    // " in " is searched only after the sent count, so an earlier " in " on the line cannot be
    // taken for the duration.
    const std::size_t in = sent == std::string::npos ? sent : line.find(" in ", sent);
    if (in != std::string::npos) counts.seconds = std::stod(line.substr(in + 4));
    const std::size_t dropped = line.find(" dropped for lateness");
    if (dropped != std::string::npos) {
        const std::size_t words = line.rfind("; ", dropped) + 2;
        counts.dropped = std::stoll(line.substr(words, line.find(' ', words) - words));
    }
    return counts;
}

// The fixture's faults are handled by the DLL or by Windows; none of them may be reported as a
// crash, and the run must end with exit 0.
TEST(EmulatorCrashes, FaultsTheDllOrWindowsHandleAreNoCrash) {
    const ChildResult result = Emulate(Quoted(ShortScenario()) + " --dll " +
                                       Quoted(Fixture("tq_fixture_handled_faults.dll")));
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find("ModuleInit returned"), std::string::npos) << result.output;
    // Every crash report names its exception (the path may hold any word).
    EXPECT_EQ(result.output.find("exception 0x"), std::string::npos) << result.output;
}

// The crash guard's own decisions, each case one that a wrong decision
// fails: which faults are crashes (only those in the DLL's code while a
// message is dispatched under watch; only those of the host's thread are in
// its call), and a DllMain that answers FALSE after a fault that was
// handled refused the load rather than crashed.
struct GuardDecision {
    // Used as the test name through DecisionName, so it follows the same naming rule as CliCase.
    const char* name;
    std::string arguments;
    unsigned long exitCode;
    // Must occur in the output.
    std::string said;
    // Must occur nowhere in the output; "exception 0x" is in every crash report, so its absence
    // shows that no crash was reported.
    std::string neverSaid;
};

void PrintTo(const GuardDecision& c, std::ostream* os) { *os << c.name << ": " << c.arguments; }

class CrashGuardDecides : public ::testing::TestWithParam<GuardDecision> {};

// A wrong decision fails one way or the other: a wrong exit code, text missing from the output, or
// text that should not be there.
TEST_P(CrashGuardDecides, AsTheFaultDeserves) {
    const GuardDecision& c = GetParam();
    const ChildResult result = Emulate(c.arguments);
    ASSERT_TRUE(result.finished) << result.output;
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(c.neverSaid), std::string::npos) << result.output;
}

// The first two cases use the real clock, under which ticks arrive through DispatchMessage; the
// third concerns DllMain at load and runs under the default clock.
std::vector<GuardDecision> GuardDecisions() {
    const std::string run = "--clock real " + Quoted(ShortScenario()) + " --dll ";
    return {
        // Windows' pointer probes fault in KERNELBASE, outside the DLL, and
        // catch it themselves, in a tick that DispatchMessage calls.
        {"AFaultOutsideTheDllInAWatchedTickIsNoCrash",
         run + Quoted(Fixture("tq_fixture_handled_faults_in_watched_tick.dll")), 0,
         "ModuleInit returned", "exception 0x"},
        // A thread of the DLL faults in the DLL's code while the host's thread
        // dispatches a tick under watch: the fault is not the tick's.
        {"AThreadsFaultIsNotTheHostsCall",
         run + Quoted(Fixture("tq_fixture_handled_fault_on_own_thread_in_watched_tick.dll")), 0,
         "ModuleInit returned", "exception 0x"},
        {"ADllMainThatRefusesAfterAHandledFaultRefused",
         Quoted(ShortScenario()) + " --dll " +
             Quoted(Fixture("tq_fixture_handled_fault_then_refuse_to_load.dll")),
         3, "its DllMain refused to load it", "crash"},
    };
}

std::string DecisionName(const ::testing::TestParamInfo<GuardDecision>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Guard, CrashGuardDecides, ::testing::ValuesIn(GuardDecisions()), DecisionName);

// A fault that ends the run leaves the timeline up to it, the fault its last
// event, in the --csv and --svg it was asked for, replacing older files.
struct FaultedRun {
    // Names the test and the two output files of the case.
    const char* name;
    // Options placed before the rest, such as the call timeout that the hanging DLL needs.
    std::string options;
    std::string dll;
    // Must end the CSV's last row and follow "the run ended here: " in the output.
    std::string fault;
};

// Prints the DLL rather than a command line, since the command is built inside the test.
void PrintTo(const FaultedRun& c, std::ostream* os) { *os << c.name << ": " << c.dll; }

class RunEndedByAFault : public ::testing::TestWithParam<FaultedRun> {};

// The last line of a CSV file, its line end left out.
std::string LastCsvRow(const std::string& csv) {
    const std::size_t end = csv.find_last_not_of("\r\n");
    if (end == std::string::npos) return "";
    const std::size_t begin = csv.rfind('\n', end);
    return csv.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin + 1));
}

// Older files stand at both output names first, so the test also shows they were replaced rather
// than left behind.
TEST_P(RunEndedByAFault, KeepsItsTimelineUpToTheFault) {
    const FaultedRun& c = GetParam();
    // A name per case keeps the cases of one process from reading each other's outputs.
    const std::string csv = std::string("faulted-") + c.name + ".csv";
    const std::string svg = std::string("faulted-") + c.name + ".svg";
    WriteWorkFile(csv, "an earlier run\n");
    WriteWorkFile(svg, "<svg/>\n");
    // Three updates run with window 5 shown, then window 6 is shown and 0.2 s pass, so every
    // fixture reaches its fault after the run has started and recorded some events.
    const std::string scenario =
        WriteWorkFile("faulted.scenario",
                      "parameter \"1\"\nwindow 5 shown\nwindow 6 hidden\nset window_id_00 = 5\n"
                      "updates start\n"
                      "wait 3 updates\nshow 6\nwait 0.2s\n");
    const ChildResult result = Emulate(c.options + " --csv " + csv + " --svg " + svg + " --dll " +
                                       Quoted(Fixture(c.dll)) + " " + Quoted(scenario));
    ASSERT_TRUE(result.finished) << result.output;
    EXPECT_EQ(result.exitCode, 3u) << result.output;
    const std::string table = ReadWorkFile(csv);
    EXPECT_EQ(table.rfind("time_s,update,tick,event,", 0), 0u) << table;
    // The start event shows the timeline holds the run before the fault, not only the fault.
    EXPECT_NE(table.find(",start,"), std::string::npos) << table;
    const std::string last = LastCsvRow(table);
    // The fault must be the last row: nothing is recorded after it.
    EXPECT_NE(last.find(",fault,"), std::string::npos) << table;
    EXPECT_NE(last.find(c.fault), std::string::npos) << table;
    const std::string picture = ReadWorkFile(svg);
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u) << picture.substr(0, 200);
    EXPECT_NE(picture.find("the run ended here: "), std::string::npos);
    EXPECT_NE(result.output.find("the run ended here: " + c.fault), std::string::npos) << result.output;
    // No temporary file may be left beside the output.
    EXPECT_EQ(GetFileAttributesA((WorkFolder() + csv + ".partial").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Every case ends the run with exit 3; the DLLs fail in an update, in a tick, or at unload.
std::vector<FaultedRun> FaultedRuns() {
    return {
        {"CrashInAnUpdate", "", "tq_fixture_crash_in_update.dll",
         "crash inside the DLL during the gauge's service callback (an update)"},
        {"HangInAnUpdate", "--call-timeout 1", "tq_fixture_hang_in_update.dll",
         "the DLL hangs: the gauge's service callback (an update) did not return within 1 s"},
        {"ExitProcessInAnUpdate", "", "tq_fixture_exit_process_in_update.dll",
         "the DLL ended the process: ExitProcess(7) during the gauge's service callback (an update)"},
        {"ExitInATick", "", "tq_fixture_exit_in_tick.dll",
         "the DLL ended the process: exit(5) during a tick of the module's timer"},
        // After the run wrote its files: written again, the fault added.
        {"TerminateProcessAtUnload", "", "tq_fixture_terminate_process_at_unload.dll",
         "the DLL ended the process: TerminateProcess(its own process, 9) during DllMain "
         "(DLL_PROCESS_DETACH"},
    };
}

std::string FaultedRunName(const ::testing::TestParamInfo<FaultedRun>& info) { return info.param.name; }

// Runs once for each entry of FaultedRuns.
INSTANTIATE_TEST_SUITE_P(Faults, RunEndedByAFault, ::testing::ValuesIn(FaultedRuns()), FaultedRunName);

// try prints what it knows and the fault, and draws the run so far.
TEST(EmulatorFiles, TryEndedByAFaultSaysSoAndDrawsTheRunSoFar) {
    // An older picture is placed first, and it must be replaced by one that shows the run up to
    // the crash.
    WriteWorkFile("try-faulted.svg", "<svg/>\n");
    const ChildResult result = Emulate("try --svg try-faulted.svg --dll " +
                                       Quoted(Fixture("tq_fixture_crash_in_update.dll")) + " " +
                                       Quoted(Fixture("panel.cfg")));
    // The crash comes in the service callback while the panel settles, so try has no window to
    // report, and it says so along with the fault.
    EXPECT_EQ(result.exitCode, 3u) << result.output;
    EXPECT_NE(result.output.find("no window was tried: the run ended while the panel settled"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("the run ended before try was done: crash inside the DLL during the "
                                 "gauge's service callback (an update)"),
              std::string::npos)
        << result.output;
    const std::string picture = ReadWorkFile("try-faulted.svg");
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u) << picture;
    EXPECT_NE(picture.find("the run ended here: crash inside the DLL"), std::string::npos);
}

// The thread's crash ends the run with exit 3 while the host's thread is inside ModuleInit, and
// the report must not name that call.
TEST(EmulatorCrashes, AThreadsCrashIsNotPutInTheHostsCall) {
    const ChildResult result = Emulate(Quoted(ShortScenario()) + " --dll " +
                                       Quoted(Fixture("tq_fixture_crash_on_own_thread.dll")));
    EXPECT_EQ(result.exitCode, 3u) << result.output;
    // The host thread waits in ModuleInit, but the crash is not its.
    EXPECT_EQ(result.output.find("during ModuleInit"), std::string::npos) << result.output;
}

// The run succeeds, but the emulator notes the kind of timer it does not drive instead of staying
// silent about it.
TEST(EmulatorTimers, ATimerRoutineTheEmulatorDoesNotDriveIsNamed) {
    const ChildResult result = Emulate(Quoted(ShortScenario()) + " --dll " +
                                       Quoted(Fixture("tq_fixture_undriven_timer.dll")));
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find(
                  "note: the DLL uses CreateTimerQueueTimer, a timer the emulator does not "
                  "drive"),
              std::string::npos)
        << result.output;
}

// The marker DLL has no module records, so check fails with exit 1. The marker file would appear
// in WorkFolder, the child's current folder, if its DllMain ran; its absence shows check only read
// the file.
TEST(EmulatorCheck, CheckNeverRunsTheDll) {
    // tq_fixture_marker.dll leaves this file in the current folder when its DllMain runs.
    const std::string marker = WorkFolder() + "tq_fixture_marker_ran.txt";
    DeleteFileA(marker.c_str());
    const ChildResult result = Emulate("check " + Quoted(Fixture("examples\\panel.cfg")) + " --dll " +
                                       Quoted(Fixture("tq_fixture_marker.dll")));
    EXPECT_EQ(result.exitCode, 1u) << result.output;
    EXPECT_NE(result.output.find("it exports neither ImportTable nor Linkage"), std::string::npos)
        << result.output;
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "the DLL's DllMain ran";
}

// A C++ exception that leaves a call into the DLL: the emulator's own (a
// host service that failed, say) is its own fault, never the DLL's crash.
TEST(EmulatorCrashes, TheEmulatorsOwnCxxExceptionIsItsFaultAndTheDllsIsTheDlls) {
    // The probe is run directly, not through the emulator. Exit 4 is the guard's answer to an
    // exception from the program's own code, and exit 3 its answer to one from the DLL.
    const ChildResult own = RunChild(Quoted(Beside("crash_guard_probe.exe")) + " own", WorkFolder(),
                                     kTimeLimitMilliseconds);
    EXPECT_EQ(own.exitCode, 4u) << own.output;
    EXPECT_NE(own.output.find("tessel-emulator: internal error: a C++ exception of the emulator's own "
                              "code during ModuleInit"),
              std::string::npos)
        << own.output;
    // The report for the program's own exception asks for a report and does not blame the user's
    // files.
    EXPECT_NE(own.output.find("not of your files or your DLL. Please report it"), std::string::npos)
        << own.output;
    EXPECT_EQ(own.output.find("crash inside the DLL"), std::string::npos) << own.output;

    const ChildResult dll = RunChild(Quoted(Beside("crash_guard_probe.exe")) + " dll " +
                                         Quoted(Fixture("tq_fixture_throws.dll")),
                                     WorkFolder(), kTimeLimitMilliseconds);
    // The DLL's exception is named with the call it left, ModuleInit, and must not be called an
    // internal error.
    EXPECT_EQ(dll.exitCode, 3u) << dll.output;
    EXPECT_NE(dll.output.find("ModuleInit"), std::string::npos) << dll.output;
    EXPECT_EQ(dll.output.find("internal error"), std::string::npos) << dll.output;
}

// Finding which dependency is missing must not load it: the marker DLL that the chain needs would
// leave its file if its DllMain ran.
TEST(EmulatorDependencies, TheDiagnosisRunsNoCodeOfTheDependencies) {
    // tq_fixture_marker.dll leaves this file in the current folder when its DllMain runs.
    const std::string marker = WorkFolder() + "tq_fixture_marker_ran.txt";
    DeleteFileA(marker.c_str());
    const ChildResult result = Emulate(Quoted(ShortScenario()) + " --dll " +
                                       Quoted(Fixture("tq_fixture_indirect.dll")));
    EXPECT_EQ(result.exitCode, 3u) << result.output;
    EXPECT_NE(result.output.find("needed by tq_fixture_middle.dll"), std::string::npos) << result.output;
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES)
        << "a dependency's DllMain ran";
}

// 500 updates a second for 1 s under the virtual clock gives exactly 500, none dropped, and a run
// that lasts exactly 1.000 s.
TEST(EmulatorTiming, TheVirtualClockDeliversTheAskedRateExactly) {
    const std::string scenario =
        WriteWorkFile("rate-virtual.scenario",
                      "parameter \"1\"\nupdates start 500/s\nwait 1s\nupdates stop\n");
    const ChildResult result = Emulate("--quiet " + Quoted(scenario));
    ASSERT_EQ(result.exitCode, 0u) << result.output;
    const UpdateCounts counts = CountsInSummary(result.output);
    EXPECT_EQ(counts.sent, 500) << result.output;
    EXPECT_EQ(counts.dropped, 0) << result.output;
    EXPECT_NE(result.output.find(" in 1.000s"), std::string::npos) << result.output;
}

// Real time can lose updates on a busy machine. Every update that was due is either sent or
// counted as dropped, so their sum has to fall between the bounds below.
TEST(EmulatorTiming, TheRealClockDeliversTheAskedRateOrSaysWhatItDropped) {
    const std::string scenario =
        WriteWorkFile("rate-real.scenario",
                      "parameter \"1\"\nupdates start 500/s\nwait 1s\nupdates stop\n");
    const ChildResult result = Emulate("--quiet --clock real " + Quoted(scenario));
    ASSERT_EQ(result.exitCode, 0u) << result.output;
    const UpdateCounts counts = CountsInSummary(result.output);
    // Every moment while the updates ran (the 500 of the second, and those
    // of the time the last ones took on a busy machine) is either delivered
    // or counted as dropped.
    ASSERT_GE(counts.seconds, 1.0) << result.output;
    // 499 rather than 500 allows for the one update due exactly at the end of the second.
    EXPECT_GE(counts.sent + counts.dropped, 499) << result.output;
    // A run of 1.2 s allows at most 1.2 × 500 + 1 = 601, the updates due in the time the run
    // actually took.
    EXPECT_LE(counts.sent + counts.dropped, static_cast<long long>(counts.seconds * 500.0) + 1)
        << result.output;
    // At least some updates must have been delivered; a run that dropped every one would pass the
    // bounds above.
    EXPECT_GT(counts.sent, 0) << result.output;
    if (counts.dropped > 0) {
        // When updates were dropped, the summary must give the rate that was actually delivered,
        // in updates a second.
        EXPECT_NE(result.output.find(" a second delivered"), std::string::npos) << result.output;
    }
}

TEST(EmulatorTiming, TheVirtualClockGivesTheSameTimelineOnEveryRun) {
    std::vector<std::string> outputs;
    std::vector<std::string> csvFiles;
    for (int run = 1; run <= 2; ++run) {
        const std::string csv = "same-" + std::to_string(run) + ".csv";
        // The emulator writes these files by relative name, so they are registered here by hand to
        // be removed when the process's tests are done.
        WrittenWorkFiles().push_back(WorkFolder() + csv);
        const ChildResult result = Emulate("--csv " + csv + " " + Quoted(Fixture("demo.scenario")));
        ASSERT_EQ(result.exitCode, 0u) << result.output;
        outputs.push_back(result.output);
        csvFiles.push_back(ReadWorkFile(csv));
    }
    EXPECT_FALSE(csvFiles[0].empty());
    // The same scenario must give the same table and the same text byte for byte, which only a
    // clock that does not read real time allows.
    EXPECT_EQ(csvFiles[0], csvFiles[1]);
    EXPECT_EQ(outputs[0], outputs[1]);
    // Simulated time: the bootstrap timer's ticks fall on its 100 ms period.
    EXPECT_NE(outputs[0].find("28 updates and 4 timer ticks in 1.906s"), std::string::npos)
        << outputs[0];
}

// The path is handed over as UTF-16, so a folder with non-ASCII characters opens as Windows names
// it.
std::string ReadWide(const std::string& path) {
    std::ifstream file(Wide(path).c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The process id in the name keeps parallel test processes apart within the shared work folder.
TEST(EmulatorPaths, AFolderWithANonAsciiNameHoldsTheEmulatorTheDllAndTheScenario) {
    const std::string name = "J\xC3\xBCrgen dir \xE6\xB5\x8B\xE8\xAF\x95 p" +
                             std::to_string(GetCurrentProcessId());
    const std::string folder = WorkFolder() + name + "\\";
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
    for (const char* file : {"tessel-emulator.exe", "kvr_p3d_tessel_quorin_x64.dll"}) {
        // FALSE lets the copy overwrite a file left by an earlier run.
        ASSERT_TRUE(CopyFileW(Wide(Beside(file)).c_str(), Wide(folder + file).c_str(), FALSE)) << file;
    }
    ASSERT_TRUE(CopyFileW(Wide(Fixture("demo.scenario")).c_str(), Wide(folder + "demo.scenario").c_str(),
                          FALSE));

    // The copied emulator finds the DLL beside itself; the scenario is named
    // in full, the picture within the folder, where the emulator runs.
    const ChildResult own = RunChild(Quoted(folder + "tessel-emulator.exe") +
                                         " --quiet --svg timeline.svg " +
                                         Quoted(folder + "demo.scenario"),
                                     folder, kTimeLimitMilliseconds);
    EXPECT_EQ(own.exitCode, 0u) << own.output;
    EXPECT_NE(own.output.find("expects: 7 held, 0 failed"), std::string::npos) << own.output;
    // Read through the wide path, since the folder name is not ASCII.
    const std::string picture = ReadWide(folder + "timeline.svg");
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    EXPECT_TRUE(IsValidUtf8(picture));
    // The picture names the scenario's full path, so the folder's name must appear in it
    // unchanged.
    EXPECT_NE(picture.find(name), std::string::npos) << "the scenario's path, in UTF-8";

    // The emulator elsewhere, given the DLL by its path.
    const ChildResult given = Emulate("--quiet --dll " +
                                      Quoted(folder + "kvr_p3d_tessel_quorin_x64.dll") + " " +
                                      Quoted(folder + "demo.scenario"));
    EXPECT_EQ(given.exitCode, 0u) << given.output;
    EXPECT_NE(given.output.find("expects: 7 held, 0 failed"), std::string::npos) << given.output;

    // These files were not registered for removal at teardown, so they are removed here.
    // RemoveDirectoryW succeeds only once the folder is empty.
    for (const char* file :
         {"tessel-emulator.exe", "kvr_p3d_tessel_quorin_x64.dll", "demo.scenario", "timeline.svg"}) {
        DeleteFileW(Wide(folder + file).c_str());
    }
    RemoveDirectoryW(Wide(folder).c_str());
}

// A file at a path with any characters, its bytes as given.
void WriteWide(const std::string& path, const std::string& bytes) {
    // The wide path lets the name hold any characters, and binary mode keeps the bytes exactly as
    // given.
    std::ofstream(Wide(path).c_str(), std::ios::binary) << bytes;
}

// UTF-8 text as a Windows editor saves "Unicode": UTF-16 LE with its mark.
std::string Utf16LittleEndian(const std::string& utf8) {
    // The byte order mark comes first. Each UTF-16 unit is then written low byte first, and a
    // character outside the basic plane reaches the file as two surrogate units, each written the
    // same way.
    std::string bytes = "\xFF\xFE";
    for (const wchar_t unit : Wide(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

// A panel developer's add-on in a folder under their user name, as Windows
// has it: `Jürgen\Documents\Flieger 测试\`, with the panel.cfg saved as
// UTF-16 (as P3D packages ship it), its XML gauge in a folder named in
// Chinese, the add-on.xml whose Gauges folder holds our DLL, a scenario, and
// the outputs written beside them.
class NonAsciiAddon : public ::testing::Test {
protected:
    // Builds the whole add-on under a folder whose name is not ASCII. Each level is created before
    // the one inside it, because CreateDirectoryW makes one level only.
    void SetUp() override {
        folder_ = WorkFolder() + "J\xC3\xBCrgen\\Documents\\Flieger \xE6\xB5\x8B\xE8\xAF\x95\\";
        for (const std::string& made :
             {WorkFolder() + "J\xC3\xBCrgen", WorkFolder() + "J\xC3\xBCrgen\\Documents", folder_,
              folder_ + kGauges, folder_ + kAddonGauges, folder_ + kMeteo}) {
            CreateDirectoryW(Wide(made).c_str(), nullptr);
        }
        ASSERT_TRUE(CopyFileW(Wide(Beside("kvr_p3d_tessel_quorin_x64.dll")).c_str(), Wide(Dll()).c_str(),
                              FALSE));
        // The lamp gauge is placed in both gauge folders, one for each form of the panel.
        for (const char* gauges : {kGauges, kMeteo}) {
            ASSERT_TRUE(CopyFileW(Wide(Fixture("TesselPanel\\window_lamps.xml")).c_str(),
                                  Wide(folder_ + gauges + "\\window_lamps.xml").c_str(), FALSE));
        }
        // panel.cfg is UTF-16 little-endian and names the kGauges folder.
        WriteWide(folder_ + "panel.cfg", Utf16LittleEndian(Panel(kGauges)));
        // The same panel saved by an ANSI editor: "Météo" in Windows-1252.
        WriteWide(folder_ + "panel-ansi.cfg", Panel("M\xE9t\xE9o"));
        // The <Path> is relative to the add-on's folder; the try test shows how the emulator joins
        // the two.
        WriteWide(folder_ + "add-on.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                  "<SimBase.Document Type=\"AddOnXml\" version=\"4,0\" id=\"add-on\">\r\n"
                  "  <AddOn.Name>Flieger</AddOn.Name>\r\n"
                  "  <AddOn.Component>\r\n"
                  "    <Category>Gauges</Category>\r\n"
                  "    <Path>" +
                      std::string(kAddonGauges) +
                      "</Path>\r\n"
                      "  </AddOn.Component>\r\n"
                      "</SimBase.Document>\r\n");
        ASSERT_TRUE(CopyFileW(Wide(Fixture("panel.scenario")).c_str(),
                              Wide(folder_ + "panel.scenario").c_str(), FALSE));
        // Six updates, then window_id_00 and tessel_quorin_00 are checked, the GPS window is
        // shown, and after three more updates its value must be 1. This gives the three expects
        // the test counts.
        WriteWide(folder_ + "panel-ansi.scenario",
                  "panel \"panel-ansi.cfg\"\r\nupdates start\r\nwait 6 updates\r\n"
                  "expect window_id_00 = 10002\r\nexpect tessel_quorin_00 = 0\r\nshow \"GPS\"\r\n"
                  "wait 3 updates\r\nexpect tessel_quorin_00 = 1\r\n");
    }

    // One remove_all on the top folder clears everything SetUp made; errors are ignored, so a test
    // that failed halfway still tears down.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(Wide(WorkFolder() + "J\xC3\xBCrgen")),
                                    ignored);
    }

    // Window01, with ident 10002 and hidden at start, is the window the module follows. gauge01
    // reads the lamp gauge from the folder given, so the same text serves both forms of the panel.
    static std::string Panel(const std::string& gauges) {
        return "[Window Titles]\r\nWindow00=Main Panel\r\nWindow01=GPS\r\n\r\n"
               "[Window00]\r\nvisible=1\r\nident=MAIN_PANEL\r\n"
               "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 1\r\n"
               "gauge01=" +
               gauges +
               "!window_lamps, 900,20,110,30\r\n\r\n"
               "[Window01]\r\nvisible=0\r\nident=10002\r\n";
    }

    // The DLL inside the add-on's Gauges folder, which try finds through add-on.xml and the other
    // tests pass with --dll.
    std::string Dll() const { return folder_ + kAddonGauges + "\\kvr_p3d_tessel_quorin_x64.dll"; }

    // The child runs in folder_, so relative names such as panel-ansi.cfg and run.csv resolve
    // inside the add-on.
    ChildResult Run(const std::string& arguments) const {
        return RunChild(Quoted(Beside("tessel-emulator.exe")) + " " + arguments, folder_,
                        kTimeLimitMilliseconds);
    }

    // An output the run wrote, valid UTF-8, with no temporary file left.
    void ExpectWritten(const std::string& name, const std::string& start) const {
        // Checks that the file starts with `start`, that it is valid UTF-8, and that no *.partial
        // file is left anywhere in folder_.
        const std::string content = ReadWide(folder_ + name);
        EXPECT_EQ(content.rfind(start, 0), 0u) << name << ":\n" << content.substr(0, 200);
        EXPECT_TRUE(IsValidUtf8(content)) << name;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(Wide(folder_ + "*.partial").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary file is left";
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }

    // static constexpr data members are inline in C++17, so no definition outside the class is
    // needed.
    static constexpr char kGauges[] = "Anzeigen \xE4\xBB\xAA\xE8\xA1\xA8";  // 仪表
    static constexpr char kAddonGauges[] = "Ger\xC3\xA4te";                 // Geräte
    static constexpr char kMeteo[] = "M\xC3\xA9t\xC3\xA9o";
    // Ends with a backslash, so names are appended to it directly.
    std::string folder_;
};

// The UTF-16 panel, its gauge in a non-ASCII folder, and the add-on are all read without an error
// or a warning.
TEST_F(NonAsciiAddon, CheckReadsThePanelItsGaugesAndTheAddon) {
    const ChildResult result = Run("check " + Quoted(folder_ + "panel.cfg") + " --addon " +
                                   Quoted(folder_ + "add-on.xml"));
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find("check: 0 errors, 0 warnings"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("1 window watched"), std::string::npos) << result.output;
}

// The add-on's Gauges folder holds the DLL that try loads.
TEST_F(NonAsciiAddon, TryFollowsTheWindowAndDrawsItsPicture) {
    // No --dll is given: the module has to be found through add-on.xml.
    const ChildResult result = Run("try " + Quoted(folder_ + "panel.cfg") + " --addon " +
                                   Quoted(folder_ + "add-on.xml") + " --svg " +
                                   Quoted(folder_ + "try.svg"));
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    // The add-on's <Path> is joined to its folder with '/', which Windows takes alike.
    const std::string gauges = folder_.substr(0, folder_.size() - 1) + "/" + kAddonGauges;
    // The first line of the output must name where the DLL was found, in both the path and the
    // folder it names.
    EXPECT_EQ(result.output
                  .rfind("tessel-emulator try: " + gauges +
                             "/kvr_p3d_tessel_quorin_x64.dll (found in the add-on's Gauges folder " +
                             gauges + "), panel ",
                         0),
              0u)
        << result.output;
    EXPECT_NE(result.output.find("00   10002 \"GPS\""), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("1 of 1 window followed"), std::string::npos) << result.output;
    ExpectWritten("try.svg", "<?xml");
}

TEST_F(NonAsciiAddon, APanelScenarioRunsAndWritesItsCsvAndSvg) {
    // --csv is relative and resolves in folder_, while --svg is given in full, so both ways of
    // naming an output are tested.
    const ChildResult result = Run("--quiet --dll " + Quoted(Dll()) + " --csv run.csv --svg " +
                                   Quoted(folder_ + "run.svg") + " " +
                                   Quoted(folder_ + "panel.scenario"));
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find("expects: 4 held, 0 failed"), std::string::npos) << result.output;
    ExpectWritten("run.csv", "time_s,update,tick,event,");
    ExpectWritten("run.svg", "<?xml");
}

// "Météo" written in Windows-1252 names the folder Windows shows as Météo:
// found, read, and named in the outputs as UTF-8.
TEST_F(NonAsciiAddon, AGaugeFolderNamedInWindows1252IsFoundAndUsedWithCsvAndSvg) {
    // The scenario names panel-ansi.cfg by its file name, and the DLL is given with --dll, so only
    // the gauge folder named in the ANSI text has to be found.
    const ChildResult run = Run("--quiet --dll " + Quoted(Dll()) + " --csv ansi.csv --svg ansi.svg " +
                                Quoted(folder_ + "panel-ansi.scenario"));
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("expects: 3 held, 0 failed"), std::string::npos) << run.output;
    ExpectWritten("ansi.csv", "time_s,update,tick,event,");
    ExpectWritten("ansi.svg", "<?xml");

    // try reads the same ANSI panel and has to follow the window through it.
    const ChildResult tried = Run("try panel-ansi.cfg --dll " + Quoted(Dll()) + " --svg ansi-try.svg");
    EXPECT_EQ(tried.exitCode, 0u) << tried.output;
    EXPECT_NE(tried.output.find("00   10002 \"GPS\""), std::string::npos) << tried.output;
    EXPECT_NE(tried.output.find("1 of 1 window followed"), std::string::npos) << tried.output;
    ExpectWritten("ansi-try.svg", "<?xml");

    // check finds the module through add-on.xml and must report no errors and no warnings for the
    // ANSI panel either.
    const ChildResult checked = Run("check panel-ansi.cfg --addon add-on.xml");
    EXPECT_EQ(checked.exitCode, 0u) << checked.output;
    EXPECT_NE(checked.output.find("check: 0 errors, 0 warnings"), std::string::npos) << checked.output;
}

}  // namespace

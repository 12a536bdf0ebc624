// check reads the DLL the simulator would load for a panel, from the file
// and never running it: a table of installs (the DLL sound, truncated, built
// for i386, absent with a near miss beside it, or replaced with --dll), each
// with the findings it gives and check's exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/check_command.h"
#include "pe_builder.h"

namespace {

namespace fs = std::filesystem;

// Builds a one-window panel.cfg whose only gauge line is module!tessel_quorin with the parameter
// text "1"; that gauge line is the file's sixth line, which is why the expected findings cite
// panel/panel.cfg:6.
std::string Panel(const std::string& module) {
    return "[Window Titles]\n"
           "Window00=Main\n"
           "[Window00]\n"
           "ident=MAIN_PANEL\n"
           "visible=1\n"
           "gauge00=" +
           module + "!tessel_quorin, 0,0,1,1, 1\n";
}

// One row of the install table: the files laid out in a fresh folder, the arguments added after
// the panel, and the exit code and output lines check must give.
struct InstallCheckCase {
    const char* name;
    std::string dllFile;  // under the case's folder, written with `bytes`; empty: none
    std::vector<unsigned char> bytes;
    std::vector<std::string> arguments;  // after panel/panel.cfg
    int exitCode;
    std::vector<std::string> lines;                    // each a whole line of the output
    std::string module = "kvr_p3d_tessel_quorin_x64";  // the gauge line's
    bool brokenBesideThePanel = false;                 // a DLL cut short beside the panel.cfg too
};

// Expected paths are relative, such as "Gauges/kvr_p3d_tessel_quorin_x64.dll", because each case
// runs check from its own folder and check prints paths as they were given.
std::vector<InstallCheckCase> Cases() {
    const std::string dll = "kvr_p3d_tessel_quorin_x64.dll";
    return {
        {"SoundInAGaugesFolder", "Gauges/" + dll, GaugeDll().Bytes(), {"--gauges", "Gauges"}, 0, {}},
        {"TruncatedInAGaugesFolder",
         "Gauges/" + dll,
         CutShortGaugeDll(1000),
         {"--gauges", "Gauges"},
         1,
         {"Gauges/" + dll +
          ": error: not a 64-bit gauge module of this kind: the file is cut short: it has 1000 bytes, "
          "and its headers need at least 2048 (a download or copy that did not finish); the simulator "
          "would not load the module: install the kit's kvr_p3d_tessel_quorin_x64.dll in its place "
          "[module-dll-unusable]"}},
        {"ThirtyTwoBitBesideThePanel",
         "panel/" + dll,
         ThirtyTwoBitGaugeDll(),
         {},
         1,
         {"panel/" + dll +
          ": error: not a 64-bit gauge module of this kind: a 32-bit DLL (machine i386): the 64-bit "
          "simulator needs a 64-bit DLL built for x64; the simulator would not load the module: "
          "install the kit's kvr_p3d_tessel_quorin_x64.dll in its place [module-dll-unusable]"}},
        {"NearMissInAGaugesFolder",
         "Gauges/kvr_p3d_tessel_quorin_x64 (1).dll",
         GaugeDll().Bytes(),
         {"--gauges", "Gauges"},
         1,
         {"panel/panel.cfg:6: error: kvr_p3d_tessel_quorin_x64.dll is in none of the folders where the "
          "simulator looks for it: panel, Gauges [module-dll-not-found]",
          "Gauges/kvr_p3d_tessel_quorin_x64 (1).dll: error: not loaded in place of "
          "kvr_p3d_tessel_quorin_x64.dll: a copy's name, as Windows gives a file downloaded or copied "
          "twice; rename it kvr_p3d_tessel_quorin_x64.dll (remove an older one first) "
          "[module-dll-near-miss]"}},
        // A sub-path: the DLL in that sub-folder of a gauge folder is read,
        // not the broken one beside the panel.
        {"SubPathUnderAGaugesFolder",
         "Gauges/TQ/" + dll,
         GaugeDll().Bytes(),
         {"--gauges", "Gauges"},
         0,
         {},
         "TQ\\kvr_p3d_tessel_quorin_x64",
         true},
        // Without the DLL in TQ, the line places nothing.
        {"SubPathWithoutTheDll",
         "Gauges/" + dll,
         GaugeDll().Bytes(),
         {"--gauges", "Gauges"},
         1,
         {"panel/panel.cfg:6: error: no gauge line places kvr_p3d_tessel_quorin_x64!tessel_quorin; this "
          "line comes nearest, \"TQ\\kvr_p3d_tessel_quorin_x64!tessel_quorin\", but the module's name "
          "holds a folder; the simulator then looks for the DLL in that folder [module-not-placed]"},
         "TQ\\kvr_p3d_tessel_quorin_x64"},
        // --dll names the file read in place of the one found.
        {"GivenInPlaceOfABrokenOne",
         "Gauges/" + dll,
         CutShortGaugeDll(1000),
         {"--gauges", "Gauges", "--dll", "build.dll"},
         0,
         {"build.dll: note: given with --dll, in place of the DLL the simulator would load for this "
          "panel: Gauges/" +
          dll + ", found in the --gauges folder Gauges [module-dll-given]"}},
    };
}

// gtest prints a failing parameter through this, so a failure names its case instead of dumping
// the struct's bytes.
void PrintTo(const InstallCheckCase& c, std::ostream* os) { *os << c.name; }

class InstallCheck : public ::testing::TestWithParam<InstallCheckCase> {};

TEST_P(InstallCheck, ReadsTheDllTheSimulatorWouldLoad) {
    const InstallCheckCase& c = GetParam();
    // The process id and case name keep cases and concurrent runs apart; the remove_all below
    // clears anything left from an earlier run with the same id.
    const fs::path folder = fs::temp_directory_path() /
                            ("tq-install-check-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(folder);
    fs::create_directories(folder / "panel");
    fs::create_directories(folder / "Gauges");
    std::ofstream(folder / "panel" / "panel.cfg", std::ios::binary) << Panel(c.module);
    // A cut-short DLL beside the panel lets SubPathUnderAGaugesFolder show it is not the file
    // read: had check read it, a [module-dll-unusable] line would break the tag count below.
    if (c.brokenBesideThePanel)
        WriteImageFile((folder / "panel" / "kvr_p3d_tessel_quorin_x64.dll").string(),
                       CutShortGaugeDll(1000));
    if (!c.dllFile.empty()) {
        fs::create_directories((folder / c.dllFile).parent_path());
        WriteImageFile((folder / c.dllFile).string(), c.bytes);
    }
    // build.dll is written for every case so the --dll case has a sound image to read; the other
    // cases never name it, so it must give no finding there.
    WriteImageFile((folder / "build.dll").string(), GaugeDll().Bytes());
    const fs::path previous = fs::current_path();
    // The relative arguments ("panel/panel.cfg", "Gauges", "build.dll") resolve against the case's
    // folder from here on.
    fs::current_path(folder);
    std::vector<std::string> arguments{"panel/panel.cfg"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunCheckCommand(arguments, InspectDllHeaders, out, err);
    // The working directory is restored and the folder removed before any expectation runs, so
    // later tests start where they began whatever this case's result.
    fs::current_path(previous);
    fs::remove_all(folder);

    EXPECT_EQ(exitCode, c.exitCode) << out.str() << err.str();
    // The search includes the trailing newline, so the output must have a line that ends exactly
    // where the expected text ends.
    for (const std::string& line : c.lines)
        EXPECT_NE(out.str().find(line + "\n"), std::string::npos) << line << "\noutput:\n" << out.str();
    // Every occurrence of the four DLL tags is counted and must equal the number of expected lines
    // that carry one; SoundInAGaugesFolder, with no expected lines, passes only when check gives
    // no DLL finding, and NearMissInAGaugesFolder, with two tagged lines, needs exactly two tags
    // in the whole output.
    const std::string dllRules[] = {"[module-dll-not-found]", "[module-dll-near-miss]",
                                    "[module-dll-unusable]", "[module-dll-given]"};
    std::size_t dllFindings = 0;
    for (const std::string& rule : dllRules) {
        for (std::size_t at = out.str().find(rule); at != std::string::npos;
             at = out.str().find(rule, at + 1))
            ++dllFindings;
    }
    std::size_t dllLines = 0;
    for (const std::string& line : c.lines)
        dllLines += line.find("[module-dll-") != std::string::npos ? 1 : 0;
    EXPECT_EQ(dllFindings, dllLines) << out.str();
}

// The name generator turns each case's name into the test's suffix, as in
// Table/InstallCheck.ReadsTheDllTheSimulatorWouldLoad/TruncatedInAGaugesFolder; gtest accepts only
// letters, digits and underscores there, and the names here are letters alone.
INSTANTIATE_TEST_SUITE_P(Table, InstallCheck, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<InstallCheckCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace

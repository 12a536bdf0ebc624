// `try` runs the DLL the simulator would load for the panel, as `check`
// finds and reads it, and says which file it runs; --dll overrides it.
// When the simulator would not load the module as installed (no DLL, a near
// miss, a file cut short or built for i386), try fails with check's finding
// and runs nothing. The monitor linked in stands for the DLL's code; the
// files are built images, read as check reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/try_app.h"
#include "in_process_module.h"
#include "pe_builder.h"

namespace {

namespace fs = std::filesystem;

// The DLL file name the simulator looks for: kModule with ".dll" added. The cases put it in
// different folders, or put a near-miss name in its place.
constexpr char kDll[] = "kvr_p3d_tessel_quorin_x64.dll";

std::string Panel(const std::string& module) {
    return "[Window Titles]\r\nWindow00=Main\r\nWindow01=GPS\r\n"
           "[Window00]\r\nvisible=1\r\nident=MAIN_PANEL\r\n"
           "gauge00=" +
           module +
           "!tessel_quorin, 0,0,1,1, 1\r\n"
           "gauge01=Lamps!lamps, 0,0,10,10\r\n"
           "[Window01]\r\nvisible=0\r\nident=10002\r\n";
}

// One row of the table. Files, add-on and arguments set up the run; exitCode and lines are what
// try must produce.
struct TryInstallCase {
    const char* name;
    std::string module;                                                     // the gauge line's module
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;  // under the case's folder
    std::string addon;                   // the add-on.xml written, and given with --addon; empty: none
    std::vector<std::string> arguments;  // after panel/panel.cfg
    // kExitAllFollowed when the module runs and every watched window follows; kExitNotFollowed
    // when try refuses to run.
    int exitCode;
    std::vector<std::string> lines;  // whole lines of the output, the first one first
};

std::string AddonWith(const std::string& category, const std::string& path) {
    return "<SimBase.Document Type=\"AddOnXml\" version=\"4,0\" id=\"add-on\">\r\n"
           "  <AddOn.Component>\r\n    <Category>" +
           category + "</Category>\r\n    <Path>" + path +
           "</Path>\r\n  </AddOn.Component>\r\n</SimBase.Document>";
}

const std::string kModule = "kvr_p3d_tessel_quorin_x64";
// Printed when the run starts, because Window01 has visible=0; only the cases that run expect it.
const std::string kHidden =
    "hidden 2D windows: their gauges run nothing until shown (the strict view; --hidden-windows run for "
    "the other)";
// The first output line whenever the install check refuses; check's findings follow it.
const std::string kNotLoaded =
    "tessel-emulator try: panel panel/panel.cfg: the simulator would not load the module as installed, so "
    "nothing is run";

// Each case's expected output names paths relative to the case folder, because the test changes
// into that folder before running try.
std::vector<TryInstallCase> Cases() {
    return {
        {"FoundInAGaugesFolder",
         kModule,
         {{"Gauges/" + std::string(kDll), GaugeDll().Bytes()}},
         "",
         {"--gauges", "Gauges"},
         kExitAllFollowed,
         {"tessel-emulator try: Gauges/" + std::string(kDll) +
              " (found in the --gauges folder Gauges), panel panel/panel.cfg, 2 windows with an ident, 1 "
              "gauge script to run",
          kHidden, "1 of 1 window followed; the module watches 1"}},
        {"FoundInTheAddonsGaugesFolder",
         kModule,
         {{"addon/Gauges/" + std::string(kDll), GaugeDll().Bytes()}},
         AddonWith("Gauges", "Gauges"),
         {},
         kExitAllFollowed,
         {"tessel-emulator try: addon/Gauges/" + std::string(kDll) +
          " (found in the add-on's Gauges folder addon/Gauges), panel panel/panel.cfg, 2 windows with an "
          "ident, 1 gauge script to run"}},
        // A sub-path: the DLL in that sub-folder, not the one beside the panel.
        {"SubPathLine",
         "TQ\\" + kModule,
         {{"Gauges/TQ/" + std::string(kDll), GaugeDll().Bytes()},
          {"panel/" + std::string(kDll), CutShortGaugeDll(1000)}},
         "",
         {"--gauges", "Gauges"},
         kExitAllFollowed,
         {"tessel-emulator try: Gauges/TQ/" + std::string(kDll) +
          " (found in the --gauges folder Gauges), panel panel/panel.cfg, 2 windows with an ident, 1 gauge "
          "script to run"}},
        {"CutShort",
         kModule,
         {{"Gauges/" + std::string(kDll), CutShortGaugeDll(1000)}},
         "",
         {"--gauges", "Gauges"},
         kExitNotFollowed,
         {kNotLoaded,
          "Gauges/" + std::string(kDll) +
              ": error: not a 64-bit gauge module of this kind: the file is cut short: it has 1000 bytes, "
              "and its headers need at least 2048 (a download or copy that did not finish); the simulator "
              "would not load the module: install the kit's kvr_p3d_tessel_quorin_x64.dll in its place "
              "[module-dll-unusable]"}},
        {"ThirtyTwoBitBesideThePanel",
         kModule,
         {{"panel/" + std::string(kDll), ThirtyTwoBitGaugeDll()}},
         "",
         {},
         kExitNotFollowed,
         {kNotLoaded,
          "panel/" + std::string(kDll) +
              ": error: not a 64-bit gauge module of this kind: a 32-bit DLL (machine i386): the "
              "64-bit simulator needs a 64-bit DLL built for x64; the simulator would not load "
              "the module: install the kit's kvr_p3d_tessel_quorin_x64.dll in its place "
              "[module-dll-unusable]"}},
        {"NearMissName",
         kModule,
         {{"Gauges/kvr_p3d_tessel_quorin_x86.dll", GaugeDll().Bytes()}},
         "",
         {"--gauges", "Gauges"},
         kExitNotFollowed,
         {kNotLoaded,
          "panel/panel.cfg:7: error: kvr_p3d_tessel_quorin_x64.dll is in none of the folders where the "
          "simulator looks for it: panel, Gauges [module-dll-not-found]",
          "Gauges/kvr_p3d_tessel_quorin_x86.dll: error: not loaded in place of kvr_p3d_tessel_quorin_x64.dll: "
          "the name of a 32-bit build, which the 64-bit simulator does not load; install the kit's 64-bit "
          "kvr_p3d_tessel_quorin_x64.dll here [module-dll-near-miss]"}},
        {"AddonComponentNotGauges",
         kModule,
         {{"addon/Modules/" + std::string(kDll), GaugeDll().Bytes()}},
         AddonWith("Scenery", "Modules"),
         {},
         kExitNotFollowed,
         {kNotLoaded,
          "addon/add-on.xml:3: error: not loaded in place of kvr_p3d_tessel_quorin_x64.dll: this "
          "component's <Path> holds kvr_p3d_tessel_quorin_x64.dll, but its <Category> is Scenery, not "
          "Gauges: the simulator adds a gauge folder only for a Gauges component; write "
          "<Category>Gauges</Category> and a <Path> that names the DLL's folder [module-dll-near-miss]"}},
        // --dll: the file given runs, whatever is installed, and the output says so.
        {"GivenWithDll",
         kModule,
         {{"Gauges/" + std::string(kDll), CutShortGaugeDll(1000)},
          {"build/" + std::string(kDll), GaugeDll().Bytes()}},
         "",
         {"--gauges", "Gauges", "--dll", "build/" + std::string(kDll)},
         kExitAllFollowed,
         {"tessel-emulator try: build/" + std::string(kDll) +
              " (given with --dll), panel panel/panel.cfg, 2 windows with an ident, 1 gauge script to run",
          kHidden,
          "build/" + std::string(kDll) +
              ": note: given with --dll, in place of the DLL the simulator would load for this panel: "
              "Gauges/" +
              std::string(kDll) + ", found in the --gauges folder Gauges [module-dll-given]"}},
    };
}

void PrintTo(const TryInstallCase& c, std::ostream* os) { *os << c.name; }

class TryInstall : public ::testing::TestWithParam<TryInstallCase> {};

// Writes the case's files into a fresh folder, then works as the command does: parse, load the
// panel, resolve and inspect the module, and run only if it would load. Afterwards it checks the
// exit code and the output lines.
TEST_P(TryInstall, RunsTheDllTheSimulatorWouldLoadOrFailsWithCheckFinding) {
    const TryInstallCase& c = GetParam();
    // The process id and case name keep folders apart between concurrent runs of the binary and
    // between cases.
    const fs::path folder = fs::temp_directory_path() /
                            ("tq-try-install-" + std::to_string(::getpid()) + "-" + c.name);
    // Clears whatever an earlier run of the same case left behind, so only this case's files are
    // found.
    fs::remove_all(folder);
    // These folders exist in every case, so the cases differ only in the files they write.
    for (const char* made : {"panel", "panel/Lamps", "Gauges", "addon"})
        fs::create_directories(folder / made);
    // Binary mode writes the CRLF endings exactly as Panel gives them.
    std::ofstream(folder / "panel" / "panel.cfg", std::ios::binary) << Panel(c.module);
    // The lamps gauge's Update writes 10002, Window01's ident, to L:window_id_00. The &gt; is the
    // escaped > of the XML text.
    std::ofstream(folder / "panel" / "Lamps" / "lamps.xml", std::ios::binary)
        << "<Gauge Name=\"lamps\">\r\n<Update>10002 (&gt;L:window_id_00, number)</Update>\r\n</Gauge>\r\n";
    for (const auto& [file, bytes] : c.files) {
        fs::create_directories((folder / file).parent_path());
        WriteImageFile((folder / file).string(), bytes);
    }
    // The panel path comes first, then --addon if used, then the case's own arguments.
    std::vector<std::string> arguments{"panel/panel.cfg"};
    if (!c.addon.empty()) {
        std::ofstream(folder / "addon" / "add-on.xml", std::ios::binary) << c.addon;
        arguments.insert(arguments.end(), {"--addon", "addon/add-on.xml"});
    }
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    TryOptions options;
    std::string error;
    ASSERT_TRUE(ParseTryOptions(arguments, options, error)) << error;
    std::ostringstream out;
    std::ostringstream err;
    AddonPackage addon;
    // Also fills addon from the --addon file, which ResolveTryModule then searches for a Gauges
    // component.
    const auto panel = LoadTryPanel(options, err, &addon);
    ASSERT_NE(panel, nullptr) << err.str();
    // InspectDllHeaders reads the candidate DLL's headers as check does. That is how a cut-short
    // or i386 file is turned down before anything runs.
    const ModuleInstallCheck install = ResolveTryModule(options, *panel, addon, InspectDllHeaders);
    // Stays kExitNotFollowed when TryModuleLoads refuses. In that case TryModuleLoads has already
    // written kNotLoaded and the findings to out.
    int exitCode = kExitNotFollowed;
    if (TryModuleLoads(options, install, out)) {
        // Clears the linked-in module's state, so a previous case's run cannot change this one's
        // result.
        ResetInProcessModule();
        // Passing the install result lets the report add the module-dll-given note when --dll
        // overrode the installed DLL.
        exitCode = RunTryAndReport(options, panel, panel->filesRead, install.dllPath, InProcessModule(),
                                   out, err, &install);
    }
    fs::current_path(previous);
    fs::remove_all(folder);

    const std::string output = out.str();
    EXPECT_EQ(exitCode, c.exitCode) << output << err.str();
    ASSERT_FALSE(c.lines.empty());
    // rfind with position 0 only matches at the start, so the output must begin with the case's
    // first line.
    EXPECT_EQ(output.rfind(c.lines.front() + "\n", 0), 0u) << output;
    for (const std::string& line : c.lines)
        EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\noutput:\n" << output;
    // Nothing runs when the module would not load.
    if (c.exitCode == kExitNotFollowed) {
        // "followed" appears only in the run's table and summary, such as "1 of 1 window
        // followed", and not in the refusal lines. Its absence shows that nothing ran.
        EXPECT_EQ(output.find("followed"), std::string::npos) << output;
    }
}

// Each generated test is named after its case, so a case's name must be usable as a test name.
INSTANTIATE_TEST_SUITE_P(Table, TryInstall, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TryInstallCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace

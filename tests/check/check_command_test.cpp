// The check command on the example panel, on the deliberately broken panel
// and its variants, and its exit codes for bad arguments and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

#include "emulator/commands/check_command.h"
#include "pe_builder.h"
#include "support/source_paths.h"

namespace {

const std::string kExamples = ExamplesDir();
const std::string kBroken = kExamples + "/broken-panel";

struct CheckRun {
    int exitCode;
    std::string out;
    std::string err;
};

CheckRun RunCheck(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunCheckCommand(arguments, InspectDllHeaders, out, err);
    return {exitCode, out.str(), err.str()};
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Placed as the README says, with the DLL in a gauge folder of the
// simulator: no error and no warning.
TEST(CheckCommand, TheExamplePanelHasNoError) {
    const CheckRun run = RunCheck(
        {kExamples + "/panel.cfg", "--gauges", CheckFixturesDir() + "/realistic/Gauges"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Occurrences(run.out, ": error:"), 0u) << run.out;
    EXPECT_NE(run.out.find("  00  10002          " + kExamples +
                           "/TesselPanel/window_lamps.xml:13  [Window01]  GPS"),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find(
            "check: 0 errors, 0 warnings, 1 note; 1 window watched, from the parameter text \"1\"; "
            "1 XML gauge read"),
        std::string::npos)
        << run.out;
}

// A panel written as real ones are (CRLF, Windows-1252 titles, views and
// colours, a virtual cockpit with the module, both XML schemas, macros with
// arguments, ident names, a cabinet) gives no error, and one warning: the
// module sits in a virtual cockpit only.
TEST(CheckCommand, ARealisticPanelGivesNoFalseFinding) {
    const std::string folder = CheckFixturesDir() + "/realistic";
    const CheckRun run = RunCheck({folder + "/panel/panel.cfg", "--gauges", folder + "/Gauges"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(
        run.out.find(
            "check: 0 errors, 1 warning, 5 notes; 5 windows watched, from the parameter text \"5\"; "
            "6 XML gauges read"),
        std::string::npos)
        << run.out;
    const std::string toggles = folder + "/panel/Corvalis/Window Toggles.xml:";
    for (const std::string& row :
         {"  00  225            " + toggles + "10  [Window01]  GPS \xE2\x80\x93 Moving Map",
          "  01  50             " + toggles + "11  [Window02]  Radio Stack",
          "  03  10004          " + toggles + "14  [Window04]  Pedestal  (Trim & Fuel)",
          "  04  (computed)     " + toggles + "15  (none)"}) {
        EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
    }
}

TEST(CheckCommand, TheBrokenPanelGivesEachFindingOnceAtItsLine) {
    const CheckRun run = RunCheck({kBroken + "/panel.cfg", "--addon", kBroken + "/add-on.xml", "--dll",
                                   kBroken + "/old-build/kvr_p3d_tessel_quorin_x64.dll"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string panel = kBroken + "/panel.cfg:";
    const std::string lamps = kBroken + "/BrokenPanel/lamps.xml:";
    const std::string expected[] = {
        kBroken +
            "/old-build/kvr_p3d_tessel_quorin_x64.dll: error: not a 64-bit gauge module of this kind: not a PE file",
        panel + "8: note: window 4 (\"Radios\"), ident MINIPANEL, may not be created",
        kBroken + "/add-on.xml:6: warning: the Gauges folder " + kBroken + "/Gauges does not exist",
        panel +
            "17: note: 2 gauges are not read, so no script of theirs is checked or run: 1 not found "
            "(Missing!gauge); 1 in a cabinet, which is not opened (Avionics!fms)",
        panel + "17: warning: gauge \"Missing!gauge\" is not found: it may be what writes window_id_01",
        panel + "18: warning: gauge \"Avionics!fms\" is inside the cabinet",
        panel + "19: note: the module's gauge is placed twice in [Window00]",
        panel + "24: error: the module's gauge is placed again with the parameter text \"3\", not \"2\"",
        panel + "27: note: [Window02] has ident 10002, as [Window01] has",
        panel + "30: warning: ident \"MINIPANEL\" is no name the simulator knows",
        lamps + "4: error: window_id_00 is set to 10009, which no window of the panel has as ident",
        lamps + "5: error: window_id_02 is beyond the 2 windows the module watches",
        lamps +
            "6: error: window_id_7 is never published by the module; its name for window 7 is window_id_07",
        lamps + "9: warning: tessel_quorin_01 is read, but no gauge writes window_id_01",
        lamps + "12: error: tessel_quorin_1000 is never published by the module",
        kBroken + "/BrokenPanel/radio.xml:5: note: window_id_00 is given a value the script computes",
        // --dll names the file checked, in place of the one the simulator would load.
        kBroken +
            "/old-build/kvr_p3d_tessel_quorin_x64.dll: note: given with --dll, in place of the DLL the "
            "simulator would load for this panel: none is found [module-dll-given]",
        kBroken + "/BrokenPanel/radio.xml:5: note: L:SelectedPanel is read, but no XML gauge writes it",
    };
    for (const std::string& finding : expected) {
        EXPECT_EQ(Occurrences(run.out, finding), 1u) << finding << "\n" << run.out;
    }
    EXPECT_EQ(Occurrences(run.out, "[module-dll-not-found]"), 0u) << run.out;
    EXPECT_NE(run.out.find("check: 6 errors, 5 warnings, 7 notes; 2 windows watched"), std::string::npos)
        << run.out;
}

TEST(CheckCommand, TheBrokenPanelsVariants) {
    const CheckRun x86 = RunCheck({kBroken + "/panel.x86/panel.cfg"});
    EXPECT_EQ(x86.exitCode, 1);
    EXPECT_NE(x86.out.find(
                  kBroken +
                  "/panel.x86/panel.cfg:7: error: no gauge line places "
                  "kvr_p3d_tessel_quorin_x64!tessel_quorin; this line comes nearest, "
                  "\"kvr_p3d_tessel_quorin_x86!tessel_quorin\", but that names a 32-bit module"),
              std::string::npos)
        << x86.out;
    EXPECT_NE(x86.out.find("check: 2 errors, 0 warnings, 0 notes; no window count settled"),
              std::string::npos)
        << x86.out;

    const CheckRun noCount = RunCheck({kBroken + "/panel.nocount/panel.cfg"});
    EXPECT_EQ(noCount.exitCode, 1);
    EXPECT_NE(noCount.out.find(
                  kBroken +
                  "/panel.nocount/panel.cfg:7: error: the parameter text \"all windows\" gives no "
                  "windows"),
              std::string::npos)
        << noCount.out;
}

// A folder laid out as the kit is, for the pages' commands, which are run
// from the kit's folder: its examples, and TesselQuorin/, the add-on package
// with the module and the example gauge in its Gauges folder. The examples
// and the package's files are links to the sources'; the DLL is a built
// image whose headers and records are a gauge module's, since check reads
// the DLL it finds.
std::filesystem::path KitLikeFolder() {
    namespace fs = std::filesystem;
    const fs::path examples = fs::path(kExamples);
    const fs::path kit = fs::temp_directory_path() / ("tq-kit-pages-" + std::to_string(::getpid()));
    fs::remove_all(kit);
    fs::create_directories(kit / "TesselQuorin" / "Gauges");
    fs::create_directory_symlink(examples, kit / "examples");
    fs::create_symlink(examples / "add-on.xml", kit / "TesselQuorin" / "add-on.xml");
    fs::create_directory_symlink(examples / "TesselPanel",
                                 kit / "TesselQuorin" / "Gauges" / "TesselPanel");
    WriteImageFile((kit / "TesselQuorin" / "Gauges" / "kvr_p3d_tessel_quorin_x64.dll").string(),
                   GaugeDll().Bytes());
    return kit;
}

// Each `$ tessel-emulator check ...` block of the pages that show check's
// output (the README's brief, and every finding in docs/check-and-try.md) is
// what the check prints for that command, run from the kit's folder.
TEST(CheckCommand, TheDocsShowItsRealOutput) {
    const std::filesystem::path root = std::filesystem::path(kExamples).parent_path();
    // One block may show several commands, each followed by its output.
    std::vector<std::pair<std::vector<std::string>, std::string>> blocks;  // arguments, output
    const std::string prompt = "$ tessel-emulator check ";
    for (const char* page : {"README.md", "docs/check-and-try.md"}) {
        std::ifstream text(root / page);
        ASSERT_TRUE(text) << page << " not found";
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        const std::size_t blocksBefore = blocks.size();
        std::size_t at = 0;
        while (at < lines.size()) {
            if (lines[at].rfind(prompt, 0) != 0) {
                ++at;
                continue;
            }
            std::string command = lines[at++].substr(prompt.size());
            while (!command.empty() && command.back() == '\\' && at < lines.size()) {
                command.pop_back();
                command += lines[at++];
            }
            std::vector<std::string> arguments;
            std::istringstream words(command);
            for (std::string word; words >> word;) arguments.push_back(word);
            std::string output;
            for (;
                 at < lines.size() && lines[at].rfind("```", 0) != 0 && lines[at].rfind(prompt, 0) != 0;
                 ++at)
                output += lines[at] + "\n";
            blocks.emplace_back(arguments, output);
        }
        EXPECT_GT(blocks.size(), blocksBefore) << page << " shows no check command";
    }
    ASSERT_GE(blocks.size(), 4u);
    const std::filesystem::path kit = KitLikeFolder();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(kit);
    for (const auto& [arguments, shown] : blocks) {
        const CheckRun run = RunCheck(arguments);
        EXPECT_EQ(run.out, shown) << arguments.front();
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(kit);
}

// The placement the README shows is the example panel.cfg, whole: the
// block that follows the README's words "Pasted as it is" is that file.
TEST(CheckCommand, TheReadmeShowsTheExamplePanelWhole) {
    const std::filesystem::path root = std::filesystem::path(kExamples).parent_path();
    std::ifstream readme(root / "README.md", std::ios::binary);
    std::ifstream panel(kExamples + "/panel.cfg", std::ios::binary);
    ASSERT_TRUE(readme && panel);
    std::ostringstream readmeText;
    std::ostringstream panelText;
    readmeText << readme.rdbuf();
    panelText << panel.rdbuf();
    const std::string text = readmeText.str();
    const std::size_t intro = text.find("Pasted as it is");
    ASSERT_NE(intro, std::string::npos);
    const std::size_t from = text.find("```\n", intro);
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = text.find("\n```\n", from + 4);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(text.substr(from + 4, to + 1 - (from + 4)), panelText.str());
}

// --hidden-windows takes the same two views as in try, and says which one it
// took; any other value is a usage error.
TEST(CheckCommand, TakesEitherViewOfHiddenWindows) {
    const std::string panel = kExamples + "/panel.cfg";
    for (const auto& [view, value] :
         {std::pair{HiddenWindowView::Strict, "strict"}, std::pair{HiddenWindowView::Run, "run"}}) {
        const CheckRun run = RunCheck({panel, "--hidden-windows", value});
        EXPECT_NE(run.out.find("\n" + HiddenWindowViewText(view) + "\n"), std::string::npos)
            << value << "\n"
            << run.out;
        EXPECT_EQ(run.err, "") << value;
    }
    const CheckRun refused = RunCheck({panel, "--hidden-windows", "shown"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("--hidden-windows takes strict or run, not \"shown\""), std::string::npos)
        << refused.err;
}

// Binary panels, huge lines and broken gauges give findings, never a crash.
TEST(CheckCommand, BadInputGivesFindings) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tq-check-bad-input-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Bad");
    std::string binary;
    for (int i = 0; i < 200000; ++i) binary += static_cast<char>((i * 7919) % 256);
    std::string panel = "[Window Titles]\nWindow00=Main\n[Window00]\n";
    panel += "gauge01=" + std::string(std::size_t{10} * 1024 * 1024, 'x') + "\n";
    panel += binary + "\n[Window00]\n";
    panel += "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\n";
    panel += "gauge02=Bad!deep, 0,0\ngauge03=Bad!cut, 0,0\n";
    std::ofstream(folder / "panel.cfg", std::ios::binary) << panel;
    WriteImageFile((folder / "kvr_p3d_tessel_quorin_x64.dll").string(), GaugeDll().Bytes());
    std::string deep = "<Gauge>";
    for (int i = 0; i < 50000; ++i) deep += "<Element>";
    std::ofstream(folder / "Bad" / "deep.xml", std::ios::binary) << deep;
    std::ofstream(folder / "Bad" / "cut.xml", std::ios::binary)
        << "<Gauge>\n<Update>10 (>L:window_id_00";

    const CheckRun run = RunCheck({(folder / "panel.cfg").string()});
    std::filesystem::remove_all(folder);
    // The cut script's reference is an error of the lint; the readers' faults are warnings.
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find(
                  "cut.xml:2: error: \"(>L:window_id_00\": a ( that is not closed by ) on its line "
                  "[unbalanced-parenthesis]"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("bytes; it is ignored"), std::string::npos);
    EXPECT_NE(run.out.find("deep.xml:1: warning: elements nested deeper than 256"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("cut.xml:2: warning: <Update> is never closed (the file ends first)"),
              std::string::npos);
    EXPECT_NE(run.out.find("check: 1 error"), std::string::npos) << run.out;
}

TEST(CheckCommand, ArgumentsAndFilesThatCannotBeRead) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"no panel", {}, 2, "tessel-emulator check: no panel.cfg given"},
        {"two panels", {"a.cfg", "b.cfg"}, 2, "one panel.cfg at a time: \"a.cfg\" and \"b.cfg\""},
        {"unknown option", {"a.cfg", "--gauge", "x"}, 2, "unknown option --gauge"},
        {"option without value", {"a.cfg", "--addon"}, 2, "--addon needs a value"},
        {"addon twice", {"a.cfg", "--addon", "x", "--addon", "y"}, 2, "--addon is given twice"},
        {"missing panel",
         {kBroken + "/absent.cfg"},
         2,
         "cannot read " + kBroken + "/absent.cfg: there is no such file"},
        {"missing addon",
         {kExamples + "/panel.cfg", "--addon", kBroken + "/absent.xml"},
         2,
         "cannot read"},
        {"missing dll",
         {kExamples + "/panel.cfg", "--dll", kBroken + "/absent.dll"},
         2,
         "absent.dll: there is no such file"},
        {"missing gauge folder",
         {kExamples + "/panel.cfg", "--gauges", kBroken + "/Gauges"},
         2,
         kBroken + "/Gauges: no such folder (given with --gauges)"},
        {"panel is a folder that holds one",
         {kBroken},
         2,
         "cannot read " + kBroken + ": it is a folder, not a file; give its panel.cfg: " + kBroken +
             "/panel.cfg\n"},
        {"panel is a folder without one",
         {kExamples + "/TesselPanel"},
         2,
         "cannot read " + kExamples + "/TesselPanel: it is a folder, not a file\n"},
    };
    for (const Case& c : cases) {
        const CheckRun run = RunCheck(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
    }
    const CheckRun help = RunCheck({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find(
                  "Exit codes: 0 no error, 1 errors found, 2 an argument or a file cannot be read,\n"
                  "4 the emulator's own fault (please report it)."),
              std::string::npos);
}

// An aircraft's folder given for its panel.cfg: the hint names the one in
// its panel folder, found in any case of letters.
TEST(CheckCommand, AnAircraftFolderGivenForThePanelNamesItsPanelCfg) {
    const std::filesystem::path aircraft = std::filesystem::temp_directory_path() /
                                           ("tq-aircraft-" + std::to_string(::getpid()));
    std::filesystem::create_directories(aircraft / "Panel");
    std::ofstream(aircraft / "Panel" / "PANEL.CFG") << "[Window Titles]\n";
    const CheckRun run = RunCheck({aircraft.string()});
    std::filesystem::remove_all(aircraft);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("it is a folder, not a file; give its panel.cfg: " +
                           (aircraft / "Panel" / "PANEL.CFG").string()),
              std::string::npos)
        << run.err;
}

}  // namespace

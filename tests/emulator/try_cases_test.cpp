// One table of `try` cases: each a small panel written to a folder of its
// own (a panel.cfg and one XML gauge, Cases!g), the verdict or the problem
// expected in try's output, and its exit code. Every mistake exits 1; a
// panel placed as the README says exits 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/exit_codes.h"
#include "emulator/commands/try_app.h"
#include "in_process_module.h"

namespace {

// The module on the main panel (line 7) and in a virtual cockpit; the GPS
// window (ident GPS_PANEL, hidden at load) and a radio stack (10002).
const char kPanel[] =
    "[Window Titles]\r\n"
    "Window00=Main\r\n"
    "Window01=GPS \xA9 Vendor\r\n"
    "[Window00]\r\n"
    "ident=MAIN_PANEL\r\n"
    "visible=1\r\n"
    "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\r\n"
    "gauge01=Cases!g, 0,0,10,10\r\n"
    "[Window01]\r\n"
    "ident=GPS_PANEL //(DO NOT CHANGE)\r\n"
    "visible=0\r\n"
    "[Vcockpit01]\r\n"
    "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\r\n";

// Cases!g: `update`, then `more`, then a lamp whose Visible script is `lamp`.
std::string Gauge(const std::string& update, const std::string& more = "",
                  const std::string& lamp = "(L:tessel_quorin_00) (L:tessel_quorin_01) +") {
    return "<Gauge Name=\"g\">\n<Update>\n" + update + "\n</Update>\n" + more + "<Element><Visible>" +
           lamp + "</Visible></Element>\n</Gauge>\n";
}

// Both watched windows written, as the README says.
const char kBothWritten[] = "225 (>L:window_id_00) 250 (>L:window_id_01)";

// Only the first occurrence of `from` is replaced, so callers nest calls to change both module
// lines of kPanel (main panel and virtual cockpit). `from` must occur: if find gives npos,
// std::string::replace throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// One row of the table; the test writes `panel` and `gauge` to a fresh folder and runs try on it.
struct TryCase {
    const char* name;
    std::string panel;
    std::string gauge;
    // Appended after "panel.cfg" in the argument list, for example {"--gauges", "no-such-folder"}.
    std::vector<std::string> options;  // besides the panel
    // Searched for in standard output only, not in err. An empty text is found at position 0 of
    // any output, so "" checks only the exit code.
    const char* expected;              // a part of the output
    // Compared with what RunTryAndReport returns, or with kExitUsage when the panel does not load.
    int exitCode;
};

// Rebuilt on each call and read once, when the suite is instantiated.
std::vector<TryCase> Cases() {
    const std::string panel = kPanel;
    // A second window and its ident for the rows that name 250.
    const std::string withOverhead = Replaced(panel, "Window01=GPS",
                                              "Window02=Overhead\r\nWindow01=GPS") +
                                     "[Window02]\r\nident=OVERHEAD_PANEL\r\n";
    // In CountTooSmall and NoSixthField the two nested Replaced calls change the first and then
    // the second "1,1, 2", so both module entries get the same parameter text.
    return {
        {"PlacedAsTheReadmeSays",
         withOverhead,
         Gauge(kBothWritten),
         {},
         "2 of 2 windows followed; the module watches 2",
         kExitAllFollowed},
        // A row says whether a lamp shows the window it followed.
        {"LampReadsTheRightName",
         withOverhead,
         Gauge(kBothWritten),
         {},
         "after 1 update        after 1 update        followed\n       read at ./Cases/g.xml:5",
         kExitAllFollowed},
        {"LampReadsAMisspeltName",
         withOverhead,
         Gauge(kBothWritten, "", "(L:tesel_quorin_00) (L:tessel_quorin_01) +"),
         {},
         "after 1 update        after 1 update        followed; no lamp reads it\n01 ",
         kExitNotFollowed},
        {"OneDigitName",
         withOverhead,
         Gauge(std::string(kBothWritten) + " 250 (>L:window_id_1)"),
         {},
         "./Cases/g.xml:3: error: window_id_1 is never published by the module; its name for window 1 is "
         "window_id_01",
         kExitNotFollowed},
        {"IdentWord",
         withOverhead,
         Gauge("GPS_PANEL (>L:window_id_00) 250 (>L:window_id_01)"),
         {},
         "00   -                             unknown: ./Cases/g.xml:3: the script cannot run: 3: GPS_PANEL: "
         "unknown word (GPS_PANEL is an ident name of panel.cfg, which scripts do not know: write 225 "
         "instead)",
         kExitNotFollowed},
        {"TitleComparedRuns",
         withOverhead,
         Gauge("(A:TITLE, string) 'Cessna' scmp 0 != if{ 225 (>L:window_id_00) } 250 (>L:window_id_01)"),
         {},
         "2 of 2 windows followed; the module watches 2",
         kExitAllFollowed},
        {"UnderflowGoesOnAndWarns",
         withOverhead,
         Gauge("p\n225 (>L:window_id_00) 250 (>L:window_id_01)"),
         {},
         "./Cases/g.xml:3: warning: p: takes 1 value more than the stack holds (on one path at least); "
         "what the simulator does then is not documented: runs take each missing value as 0 and go on, "
         "and the writes after it happen [stack-underflow]",
         kExitAllFollowed},
        {"UnsureWordWarnsAndRunsItsAssumedEffect",
         withOverhead,
         Gauge("225 250 1 ? (>L:window_id_00) 250 (>L:window_id_01)"),
         {},
         "./Cases/g.xml:3: warning: window_id_00 is written by a script whose effect here is not known "
         "(line 3: ?: picks one of two values",
         kExitAllFollowed},
        {"NeverWritten",
         panel,
         Gauge("225 (>L:window_id_00)"),
         {},
         "not set: no gauge writes window_id_01, which reads 0: "
         "tessel_quorin_01 follows window 0 (MAIN_PANEL)",
         kExitNotFollowed},
        {"CountTooSmall",
         Replaced(Replaced(withOverhead, "1,1, 2", "1,1, 1"), "1,1, 2", "1,1, 1"),
         Gauge(kBothWritten),
         {},
         "./Cases/g.xml:3: error: window_id_01 is beyond the 1 window the module watches (up to "
         "window_id_00, from the parameter text \"1\")",
         kExitNotFollowed},
        {"NoSixthField",
         Replaced(Replaced(withOverhead, "1,1, 2", "1,1"), "1,1, 2", "1,1"),
         Gauge(kBothWritten),
         {},
         "panel.cfg:8: warning: this line has no sixth field, the parameter text: the simulator passes the "
         "gauge either an empty text",
         kExitAllFollowed},
        {"NoSixthFieldRunsAsAnEmptyText",
         Replaced(Replaced(withOverhead, "1,1, 2", "1,1"), "1,1, 2", "1,1"),
         Gauge(kBothWritten),
         {},
         "2 of 2 windows followed; the module watches 20",
         kExitAllFollowed},
        {"GaugeNotFound",
         Replaced(panel, "Cases!g", "Vendor!writer") + "gauge01=Cases!g, 0,0\r\n",
         Gauge("(L:x)"),
         {},
         "00   -                             unknown: no gauge that was read writes window_id_00; one of "
         "those not read may (see the note above)",
         kExitAllFollowed},
        {"GaugesNotFoundInOneNote",
         Replaced(panel, "Cases!g", "Vendor!writer") + "gauge01=Cases!g, 0,0\r\n",
         Gauge("(L:x)"),
         {},
         "panel.cfg:8: note: 1 gauge is not read, so no script of it is checked or run: 1 not found "
         "(Vendor!writer); give the simulator's Gauges folder with --gauges [gauges-not-read]\n",
         kExitAllFollowed},
        {"WriteInAClickScript",
         panel,
         Gauge("225 (>L:window_id_00)", "<Mouse><Click>250 (>L:window_id_01)</Click></Mouse>\n"),
         {},
         "unknown: ./Cases/g.xml:5: a Click script runs only when the "
         "pilot acts, never by itself",
         kExitAllFollowed},
        {"GaugeOnlyInAHiddenWindow",
         Replaced(panel, "gauge01=Cases!g, 0,0,10,10\r\n", "") +
             "[Window01]\r\ngauge00=Cases!g, 0,0\r\n",
         Gauge("225 (>L:window_id_00) 225 (>L:window_id_01)"),
         {},
         "00   -                             not set: ./Cases/g.xml:3: its gauge is only in [Window01], "
         "hidden when the panel loads: under the strict view of hidden windows it runs only once that "
         "window is shown",
         kExitAllFollowed},
        {"GaugeOnlyInAHiddenWindowUnderTheOtherView",
         Replaced(panel, "gauge01=Cases!g, 0,0,10,10\r\n", "") +
             "[Window01]\r\ngauge00=Cases!g, 0,0\r\n",
         Gauge("225 (>L:window_id_00) 225 (>L:window_id_01)"),
         {"--hidden-windows", "run"},
         "hidden 2D windows: their gauges run as if shown (--hidden-windows run)",
         kExitAllFollowed},
        {"HiddenYesUpdateRunsWhileItsWindowIsHidden",
         Replaced(panel, "gauge01=Cases!g, 0,0,10,10\r\n", "") +
             "[Window01]\r\ngauge00=Cases!g, 0,0\r\n",
         Replaced(Gauge("225 (>L:window_id_00) 225 (>L:window_id_01)"), "<Update>",
                  "<Update Hidden=\"Yes\">"),
         {},
         "./Cases/g.xml:3: warning: window_id_00 is written by an <Update Hidden=\"Yes\"> in [Window01], "
         "hidden when the panel loads: it is taken as running while its window is hidden, as the FS2004 "
         "schema says; what later versions of the simulator do with the attribute is not documented "
         "[hidden-update]",
         kExitAllFollowed},
        {"ModuleOnlyInAHiddenWindow",
         Replaced(Replaced(Replaced(panel,
                                    "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\r\n",
                                    ""),
                           "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\r\n", ""),
                  "visible=0\r\n",
                  "visible=0\r\ngauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\r\n"),
         Gauge(kBothWritten),
         {},
         "panel.cfg:11: warning: the module's gauge is only in 2D windows hidden when the panel loads (no "
         "visible=1)",
         kExitAllFollowed},
        {"GaugeFolderThatDoesNotExist",
         panel,
         Gauge(kBothWritten),
         {"--gauges", "no-such-folder"},
         "",
         kExitUsage},
    };
}

// Found by gtest through argument-dependent lookup when it prints a parameter. Printing only the
// name keeps failure messages free of the whole panel and gauge text.
void PrintTo(const TryCase& c, std::ostream* os) { *os << c.name; }

// Has no setup of its own; each test makes and removes its own folder.
class TryCaseTest : public ::testing::TestWithParam<TryCase> {};

// Each case gets a folder named by process id and case name, so parallel processes and other cases
// do not share files.
TEST_P(TryCaseTest, GivesItsVerdictAndExitCode) {
    const TryCase& c = GetParam();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tq-try-" + std::to_string(::getpid()) + "-" + c.name);
    // The gauge goes to Cases/g.xml to match the panel's Cases!g entry, as the ./Cases/g.xml paths
    // in the expected messages show.
    std::filesystem::create_directories(folder / "Cases");
    std::ofstream(folder / "panel.cfg", std::ios::binary) << c.panel;
    std::ofstream(folder / "Cases" / "g.xml", std::ios::binary) << c.gauge;
    // The working directory moves into the folder. The relative argument "panel.cfg" then resolves
    // there, and the output cites "panel.cfg:" and "./Cases/g.xml" as the expected texts spell
    // them.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::vector<std::string> arguments{"panel.cfg"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    TryOptions options;
    std::string error;
    ASSERT_TRUE(ParseTryOptions(arguments, options, error)) << error;
    std::ostringstream out;
    std::ostringstream err;
    // Stays kExitUsage when LoadTryPanel gives null, so a panel that cannot be loaded still yields
    // an exit code to compare.
    int exitCode = kExitUsage;
    if (const auto panel = LoadTryPanel(options, err)) {
        ResetInProcessModule();
        // The module is reset just before the run, so each case starts from its reset state. The
        // files the load read are passed on.
        exitCode = RunTryAndReport(options, panel, panel->filesRead, "module", InProcessModule(), out,
                                   err);
    }
    // The directory is restored and the folder removed before the expectations, so a failing
    // EXPECT does not leave the process in the deleted folder.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);

    // Both streams go with the failure, since the verdict and the warnings can land in either.
    EXPECT_EQ(exitCode, c.exitCode) << out.str() << err.str();
    EXPECT_NE(out.str().find(c.expected), std::string::npos)
        << "expected: " << c.expected << "\noutput:\n"
        << out.str() << err.str();
}

// gtest builds each test name from the case name, so case names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, TryCaseTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TryCase>& caseInfo) {
                             // Copied into a std::string because the field is a plain char
                             // pointer.
                             return std::string(caseInfo.param.name);
                         });

// --addon adds the package's Gauges folders, as check's does.
TEST(TryAddon, FindsTheGaugesOfTheAddonPackage) {
    // The panel and the gauge are in separate folders, so Cases/g.xml can be reached only through
    // the Gauges folder that the add-on file names.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tq-try-addon-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "panel");
    // The Gauges folder sits beside add-on.xml, matching the relative <Path>Gauges</Path> it
    // declares.
    std::filesystem::create_directories(folder / "package" / "Gauges" / "Cases");
    // The plain kPanel is used; the gauge writes 225 to both watched windows, so no window with
    // ident 250 is needed.
    std::ofstream(folder / "panel" / "panel.cfg", std::ios::binary) << kPanel;
    std::ofstream(folder / "package" / "Gauges" / "Cases" / "g.xml", std::ios::binary)
        << Gauge("225 (>L:window_id_00) 225 (>L:window_id_01)");
    // A single Gauges component; without it the gauge could not be reached from the panel folder.
    std::ofstream(folder / "package" / "add-on.xml", std::ios::binary)
        << "<SimBase.Document Type=\"AddOnXml\" version=\"4,0\" id=\"add-on\">\n"
           "<AddOn.Component><Category>Gauges</Category><Path>Gauges</Path></AddOn.Component>\n"
           "</SimBase.Document>\n";
    TryOptions options;
    std::string error;
    // Absolute paths are given here, so unlike the table test the working directory is never
    // changed.
    ASSERT_TRUE(ParseTryOptions({(folder / "panel" / "panel.cfg").string(), "--addon",
                                 (folder / "package" / "add-on.xml").string()},
                                options, error))
        << error;
    std::ostringstream out;
    std::ostringstream err;
    // ASSERT_NE stops the test on a null panel before the panel is dereferenced.
    const auto panel = LoadTryPanel(options, err);
    ASSERT_NE(panel, nullptr) << err.str();
    // The module is reset so this run does not see state left by the table's runs.
    ResetInProcessModule();
    const int exitCode = RunTryAndReport(options, panel, panel->filesRead, "module", InProcessModule(),
                                         out, err);
    // The folder is removed before the expectations, so a failing check still cleans up.
    std::filesystem::remove_all(folder);
    // kExitAllFollowed and the summary line together show that the gauge was read from the package
    // and that both windows were followed.
    EXPECT_EQ(exitCode, kExitAllFollowed) << out.str() << err.str();
    EXPECT_NE(out.str().find("2 of 2 windows followed; the module watches 2"), std::string::npos)
        << out.str();
}

}  // namespace

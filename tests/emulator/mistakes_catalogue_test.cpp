// The catalogue of mistakes: each entry a small panel in the style of a real
// one (CRLF, a Windows-1252 title, idents by name and by number, a hidden
// GPS popup, the module in the 2D panel and in a virtual cockpit) with one
// mistake made on purpose, the rules that must find it and each tool's exit
// code. Both tools run on every entry: check through CheckPanel, try
// through RunTry with the module linked in. The test fails where either
// differs from the entry, or where they differ from each other: the same
// findings, word for word, but for the install's (check's alone) and the
// run's (try's alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/check/panel_check.h"
#include "emulator/commands/try_app.h"
#include "emulator/run/try_run.h"
#include "in_process_module.h"
#include "pe_builder.h"

namespace {

// Line 7 places the module on the main panel, line 8 the lamps' gauge;
// [Window01] is the GPS popup, hidden at load; [Window02] the radio stack,
// by number; the virtual cockpit holds the module too.
const char kPanel[] =
    "[Window Titles]\r\n"
    "Window00=Main Panel\r\n"
    "Window01=GPS \xA9 Vendor\r\n"
    "Window02=Radios\r\n"
    "[Window00]\r\n"
    "ident=MAIN_PANEL\r\n"
    "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\r\n"
    "gauge01=Lamps!g, 0,0,10,10\r\n"
    "visible=1\r\n"
    "[Window01]\r\n"
    "ident=GPS_PANEL //(DO NOT CHANGE)\r\n"
    "visible=0\r\n"
    "[Window02]\r\n"
    "ident=10002\r\n"
    "visible=0\r\n"
    "[Vcockpit01]\r\n"
    "texture=$VC01\r\n"
    "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\r\n";

const char kWrites[] = "225 (>L:window_id_00) 10002 (>L:window_id_01)";
const char kReads[] = "(L:tessel_quorin_00, bool) (L:tessel_quorin_01, bool) +";

// A gauge of the old schema: its Update and a lamp's Visible, CRLF.
std::string Gauge(const std::string& update, const std::string& visible = kReads,
                  const std::string& more = "") {
    return "<Gauge Name=\"g\" Version=\"1.0\">\r\n<Update>\r\n" + update +
           "\r\n</Update>\r\n<Element>\r\n<Visible>" + visible + "</Visible>\r\n</Element>\r\n" + more +
           "</Gauge>\r\n";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// UTF-16 little-endian, without a byte order mark.
std::string Utf16WithoutBom(const std::string& ascii) {
    std::string wide;
    for (const char c : ascii) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

struct Mistake {
    const char* name;
    std::string panel;
    std::string gauge;
    std::vector<std::string> rules;  // each must be found (by both tools, but for try's own)
    int checkExit;
    int tryExit;
    HiddenWindowView view = HiddenWindowView::Strict;
    int followed = -1;               // rows of try's table that followed, when it matters
    const char* tryTableHolds = "";  // a part of try's table, when it matters
};

std::vector<Mistake> Catalogue() {
    const std::string panel = kPanel;
    const std::string gauge = Gauge(kWrites);
    const std::string moduleLine = "gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\r\n";
    const std::string vcModuleLine = "texture=$VC01\r\n" + moduleLine;
    const std::string noVc = Replaced(panel, vcModuleLine, "texture=$VC01\r\n");
    return {
        {"PlacedAsTheReadmeSays", panel, gauge, {}, 0, 0},
        // Names the module never publishes, read or written.
        // The module follows window 0, but no lamp shows it: the row says so.
        {"StatusMissingALetter",
         panel,
         Gauge(kWrites, "(L:tesel_quorin_00, bool)"),
         {"never-published"},
         1,
         1,
         HiddenWindowView::Strict,
         2,
         "after 1 update        followed; no lamp reads it\n01 "},
        {"StatusWithoutSeparator",
         panel,
         Gauge(kWrites, "(L:tessel_quorin00, bool)"),
         {"never-published"},
         1,
         1},
        {"StatusWithSwappedLetters",
         panel,
         Gauge(kWrites, "(L:Tessel_Qourin_01, bool)"),
         {"never-published"},
         1,
         1},
        {"StatusInOtherCase", panel, Gauge(kWrites, "(L:Tessel_Quorin_01, bool)"), {}, 0, 0},
        {"StatusWithOneDigit",
         panel,
         Gauge(kWrites, "(L:tessel_quorin_1, bool)"),
         {"never-published"},
         1,
         1},
        {"WindowIdWithAnS",
         panel,
         Gauge("225 (>L:window_id_00) 10002 (>L:windows_id_01)"),
         {"never-published", "window-id-never-written"},
         1,
         1},
        {"WindowIdWithOneDigit",
         panel,
         Gauge("225 (>L:window_id_00) 10002 (>L:window_id_7)"),
         {"never-published", "window-id-never-written"},
         1,
         1},
        {"WindowIdAsASimVariable",
         panel,
         Gauge("225 (>L:window_id_00) 10002 (>A:window_id_01)"),
         {"wrong-variable-kind", "window-id-never-written"},
         1,
         1},
        {"StatusReadWithoutItsIdent",
         panel,
         Gauge("225 (>L:window_id_00)"),
         {"window-id-never-written"},
         1,
         1},
        {"IdentNoWindowHas",
         panel,
         Gauge("225 (>L:window_id_00) 10009 (>L:window_id_01)"),
         {"ident-no-window"},
         1,
         1},
        {"IdentWordInAScript",
         panel,
         Gauge("GPS_PANEL (>L:window_id_00) 10002 (>L:window_id_01)"),
         {"ident-word-in-script"},
         1,
         1},
        {"BeyondTheCount",
         panel,
         Gauge(kWrites + std::string(" 1 (>L:window_id_02)")),
         {"beyond-count"},
         1,
         1},
        // Idents with a fraction, two writes in one script.
        {"IdentWithAFraction",
         panel,
         Gauge("225.5 (>L:window_id_00) 10002 (>L:window_id_01)"),
         {"ident-not-whole"},
         0,
         0},
        {"TwoWritesInOneScriptTheLastHolds",
         panel,
         Gauge("50 (>L:window_id_00) 225 (>L:window_id_00) 10002 (>L:window_id_01)"),
         {},
         0,
         0},
        // The module's placements.
        {"ModuleMissing",
         Replaced(Replaced(panel, moduleLine, ""), moduleLine, ""),
         gauge,
         {"module-not-placed"},
         1,
         1},
        {"ModuleOf32Bits",
         Replaced(Replaced(panel, "_x64!", "_x86!"), "_x64!", "_x86!"),
         gauge,
         {"module-not-placed"},
         1,
         1},
        {"ModuleMisspeltInTheVirtualCockpitOnly",
         Replaced(panel, vcModuleLine,
                  "texture=$VC01\r\ngauge00=kvr_p3d_tessel_quorin!tessel_quorin, 0,0,1,1, 2\r\n"),
         gauge,
         {"module-line-near-miss"},
         0,
         0},
        {"TwoTextsThe2DPanelFirst",
         Replaced(panel, vcModuleLine, Replaced(vcModuleLine, ", 2\r\n", ", 3\r\n")),
         gauge,
         {"conflicting-parameter-texts"},
         1,
         1},
        {"TwoTextsTheVirtualCockpitFirst",
         Replaced(
             panel, "[Window00]\r\nident=MAIN_PANEL\r\n" + moduleLine,
             "[Window00]\r\nident=MAIN_PANEL\r\ngauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, "
             "3\r\n"),
         gauge,
         {"conflicting-parameter-texts"},
         1,
         1},
        {"ModuleOnlyInTheVirtualCockpit",
         Replaced(panel, moduleLine, ""),
         gauge,
         {"module-only-in-virtual-cockpit"},
         0,
         0},
        {"ModuleOnlyInAHiddenPopup",
         Replaced(Replaced(noVc, moduleLine, ""), "visible=0\r\n[Window02]",
                  "visible=0\r\n" + moduleLine + "[Window02]"),
         gauge,
         {"module-only-in-hidden-windows"},
         0,
         0},
        {"ModuleOnAShownForwardPanelNotWindow00",
         Replaced(Replaced(Replaced(Replaced(noVc, moduleLine, ""), "gauge01=Lamps!g, 0,0,10,10\r\n",
                                    ""),
                           "visible=1\r\n", "visible=0\r\n"),
                  "ident=10002\r\nvisible=0\r\n",
                  "ident=10002\r\nvisible=1\r\n" + moduleLine + "gauge01=Lamps!g, 0,0,10,10\r\n"),
         Replaced(gauge, "10002 (>L:window_id_01)", "0 (>L:window_id_01)"),
         {},
         0,
         0},
        {"TextLeftOut",
         Replaced(Replaced(panel, ", 2\r\n", "\r\n"), ", 2\r\n", "\r\n"),
         gauge,
         {"parameter-text-left-out"},
         0,
         0},
        {"CountOfAHalfWithAnEmptyText",
         Replaced(Replaced(panel, ", 2\r\n", ",\r\n"), ", 2\r\n", ",\r\n"),
         Gauge("0.5 (>L:TesselQuorinWindowCount) " + std::string(kWrites)),
         {"count-settles-nothing"},
         1,
         1},
        {"CountWrittenByTwoScripts",
         Replaced(Replaced(panel, ", 2\r\n", ",\r\n"), ", 2\r\n", ",\r\n"),
         Gauge("5 (>L:TesselQuorinWindowCount) " + std::string(kWrites),
               kReads + std::string(" 3 (>L:TesselQuorinWindowCount)")),
         {"count-written-twice"},
         0,
         0},
        // The panel's windows.
        {"WatchedWindowPastATitlesGap",
         Replaced(panel, "Window02=Radios", "Window04=Radios") + "[Window04]\r\nident=10002\r\n",
         Replaced(gauge, "", ""),
         {"watched-window-past-titles-gap"},
         0,
         0},
        {"TwoWindowsWithTheMainPanelsIdent",
         Replaced(panel, "Window02=Radios", "Window02=Radios\r\nWindow03=Main copy") +
             "[Window03]\r\nident=MAIN_PANEL\r\nvisible=0\r\n",
         gauge,
         {"duplicate-ident"},
         0,
         0,
         HiddenWindowView::Strict,
         2},
        {"IdentNameTheSimulatorDoesNotKnow",
         Replaced(panel, "Window02=Radios", "Window02=Radios\r\nWindow03=Mini") +
             "[Window03]\r\nident=MINIPANEL\r\n",
         gauge,
         {"unknown-ident-name"},
         0,
         0},
        // Where the writes run.
        {"WriterOnlyInTheVirtualCockpit",
         Replaced(panel, "gauge01=Lamps!g, 0,0,10,10\r\n", "") + "gauge01=Lamps!g, 0,0,10,10\r\n",
         gauge,
         {"writer-only-in-virtual-cockpit"},
         0,
         0},
        {"WriterInAValueOfAnElementNeverDrawn",
         panel,
         Gauge(
             "10002 (>L:window_id_01)", kReads,
             "<Element>\r\n<Visible>0</Visible>\r\n<Select><Value>225 (>L:window_id_00) 1</Value></Select>\r\n"
             "</Element>\r\n"),
         {"writer-in-hidden-element"},
         0,
         0},
        {"WriterOnlyInAClick",
         panel,
         Gauge("225 (>L:window_id_00)", kReads,
               "<Mouse><Click>10002 (>L:window_id_01)</Click></Mouse>\r\n"),
         {"writer-only-on-click"},
         0,
         0},
        {"WriterInAnUpdateOfFrequencyZero",
         panel,
         Replaced(Gauge(kWrites), "<Update>", "<Update Frequency=\"0\">"),
         {"writer-never-runs"},
         1,
         1},
        {"WriterOnlyInAHiddenPopup",
         Replaced(Replaced(panel, "gauge01=Lamps!g, 0,0,10,10\r\n", ""),
                  "ident=GPS_PANEL //(DO NOT CHANGE)\r\n",
                  "ident=GPS_PANEL //(DO NOT CHANGE)\r\ngauge00=Lamps!g, 0,0,10,10\r\n"),
         gauge,
         {"writer-not-at-load"},
         0,
         0},
        {"WriterOnlyInAHiddenPopupRunAsShown",
         Replaced(Replaced(panel, "gauge01=Lamps!g, 0,0,10,10\r\n", ""),
                  "ident=GPS_PANEL //(DO NOT CHANGE)\r\n",
                  "ident=GPS_PANEL //(DO NOT CHANGE)\r\ngauge00=Lamps!g, 0,0,10,10\r\n"),
         gauge,
         {},
         0,
         0,
         HiddenWindowView::Run},
        // Windows that do not follow, found by the run alone: the ident is
        // computed, so check says it cannot know it.
        {"OpensButDoesNotClose",
         panel,
         Gauge(
             "(L:tessel_quorin_00, bool) if{ 0 } els{ 225 } (>L:window_id_00) 10002 (>L:window_id_01)"),
         {"computed-ident", "not-followed"},
         0,
         1},
        // A vendor's guide sets an ident past 16 bits: the module asks for
        // 77733330's low 16 bits, 7634, which no window has, so the window
        // never reads as open and its row does not follow.
        {"IdentPastSixteenBitsNeverOpens",
         Replaced(panel, "ident=10002\r\n", "ident=77733330\r\n"),
         Gauge("225 (>L:window_id_00) 77733330 (>L:window_id_01)"),
         {"ident-out-of-range", "ident-no-window"},
         1,
         1,
         HiddenWindowView::Strict,
         1},
        {"WriteUnderAConditionThatDoesNotHold",
         panel,
         Gauge("(L:Avionics, bool) if{ 225 (>L:window_id_00) } 10002 (>L:window_id_01)"),
         {"computed-ident", "not-followed"},
         0,
         1},
        {"WriteUnderAConditionThatHolds",
         panel,
         Gauge("(L:Avionics, bool) ! if{ 225 (>L:window_id_00) } 10002 (>L:window_id_01)"),
         {"computed-ident"},
         0,
         0,
         HiddenWindowView::Strict,
         2},
        {"ComputedIdentThatFollows",
         panel,
         Gauge("(L:Base, number) 225 + (>L:window_id_00) 10002 (>L:window_id_01)"),
         {"computed-ident"},
         0,
         0},
        // Encodings.
        {"GaugeInUtf16WithoutAByteOrderMark",
         panel,
         Utf16WithoutBom(Gauge(kWrites)),
         {"file-unreadable"},
         0,
         0},
    };
}

// The rules only check reports (the install) and only try (the run).
const std::set<std::string> kCheckOnly{"module-dll-not-found", "dll-not-gauge-module",
                                       "addon-folder-missing"};
const std::set<std::string> kTryOnly{"not-followed", "computed-ident-no-window"};

std::vector<std::string> Lines(const std::vector<Finding>& findings,
                               const std::set<std::string>& leftOut) {
    std::vector<std::string> lines;
    for (const Finding& finding : findings) {
        if (finding.rule == nullptr || leftOut.count(finding.rule->name) == 0)
            lines.push_back(FormatFinding(finding));
    }
    // Each tool orders its findings for its own output: compare them as sets.
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool HasRule(const std::vector<Finding>& findings, const std::string& rule) {
    return std::any_of(findings.begin(), findings.end(), [&rule](const Finding& finding) {
        return finding.rule != nullptr && finding.rule->name == rule;
    });
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

void PrintTo(const Mistake& mistake, std::ostream* os) { *os << mistake.name; }

class MistakesCatalogue : public ::testing::TestWithParam<Mistake> {};

TEST_P(MistakesCatalogue, BothToolsGiveTheEntrysVerdict) {
    const Mistake& mistake = GetParam();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tq-catalogue-" + std::to_string(::getpid()) + "-" +
                                          mistake.name);
    std::filesystem::create_directories(folder / "Lamps");
    std::ofstream(folder / "panel.cfg", std::ios::binary) << mistake.panel;
    std::ofstream(folder / "Lamps" / "g.xml", std::ios::binary) << mistake.gauge;
    // The module's DLL beside the panel, where the simulator finds it: an
    // image whose headers and records are a gauge module's, as check reads it.
    WriteImageFile((folder / "kvr_p3d_tessel_quorin_x64.dll").string(), GaugeDll().Bytes());
    const std::string panelPath = (folder / "panel.cfg").string();

    CheckRequest request;
    request.panelPath = panelPath;
    request.hiddenWindows = mistake.view;
    CheckReport checked;
    std::string fatal;
    ASSERT_TRUE(CheckPanel(request, InspectDllHeaders, checked, fatal)) << fatal;

    TryOptions options;
    options.panelPath = panelPath;
    options.hiddenWindows = mistake.view;
    std::ostringstream err;
    const auto panel = LoadTryPanel(options, err);
    ASSERT_NE(panel, nullptr) << err.str();
    ResetInProcessModule();
    TryResult tried = RunTry(panel, RunSettings{}, InProcessModule());
    // try prints the lint's findings as check does, and fails on their errors.
    const std::vector<Finding> lintForTry = LintFindingsForTry(options, *panel);
    tried.findings.insert(tried.findings.begin(), lintForTry.begin(), lintForTry.end());
    const bool lintErrors = std::any_of(lintForTry.begin(), lintForTry.end(),
                                        [](const Finding& finding) {
                                            return finding.severity == FindingSeverity::Error;
                                        });
    std::filesystem::remove_all(folder);

    std::ostringstream checkOutput;
    PrintCheckReport(checked, checkOutput);
    const std::string tryOutput = FormatTryTable(tried);
    SCOPED_TRACE("check:\n" + checkOutput.str() + "try:\n" + tryOutput);

    EXPECT_EQ(checked.errors > 0 ? 1 : 0, mistake.checkExit);
    EXPECT_EQ(tried.Passes() && !lintErrors ? 0 : 1, mistake.tryExit);
    for (const std::string& rule : mistake.rules) {
        if (kTryOnly.count(rule) == 0) {
            EXPECT_TRUE(HasRule(checked.findings, rule)) << "check misses " << rule;
        }
        EXPECT_TRUE(HasRule(tried.findings, rule)) << "try misses " << rule;
    }
    if (mistake.rules.empty()) {
        // Placed as it should be: no error or warning about the module.
        EXPECT_EQ(checked.errors + checked.warnings, 0);
    }
    EXPECT_EQ(Joined(Lines(checked.findings, kCheckOnly)), Joined(Lines(tried.findings, kTryOnly)));
    EXPECT_EQ(checked.windowCount, tried.windowCount);
    if (mistake.followed >= 0) {
        EXPECT_EQ(std::count_if(tried.rows.begin(), tried.rows.end(),
                                [](const TryRow& row) { return row.Followed(); }),
                  mistake.followed);
    }
    EXPECT_NE(tryOutput.find(mistake.tryTableHolds), std::string::npos) << mistake.tryTableHolds;
    // Placed right, each lamp followed each window it reads.
    for (const TryRow& row : tried.rows) {
        if (!mistake.rules.empty()) break;
        EXPECT_TRUE(row.Followed()) << row.window;
        for (const TryReader& reader : row.readers) {
            if (reader.valueScript) continue;
            EXPECT_EQ(reader.shownWhileOpen, 1) << reader.label;
            EXPECT_EQ(reader.shownWhileClosed, 0) << reader.label;
        }
    }
    // The findings are printable text, whatever the files' encoding.
    for (const Finding& finding : tried.findings) {
        EXPECT_EQ(finding.message.find('\0'), std::string::npos) << finding.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MistakesCatalogue, ::testing::ValuesIn(Catalogue()),
                         [](const ::testing::TestParamInfo<Mistake>& entry) {
                             return std::string(entry.param.name);
                         });

}  // namespace

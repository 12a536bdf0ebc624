// Scenarios that name a panel: the panel's windows, parameter text and XML
// gauges come from its files; the gauges' scripts run at each update cycle
// and their elements' states show in the timeline; the panel's lines and
// windows named by ident or title are checked before anything runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/console_app.h"
#include "emulator/report/timeline_text.h"
#include "emulator/host/emulated_host.h"
#include "in_process_module.h"
#include "support/source_paths.h"

namespace {

const std::string kFixturesDir = EmulatorFixturesDir();

// A scenario written for one test, in the test's temporary folder (named
// for this process, so that tests running at once do not meet); it names
// the fixtures' panels by absolute paths.
std::string WriteScenario(const std::string& name, const std::string& text) {
    std::string path = testing::TempDir() + "tq-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// `panel "..."` and `gauges "..."` lines for a fixture panel.
std::string PanelLines(const std::string& panel, const std::string& gauges = "") {
    std::string lines;
    if (!gauges.empty()) lines += "gauges \"" + kFixturesDir + "/" + gauges + "\"\n";
    return lines + "panel \"" + kFixturesDir + "/" + panel + "\"\n";
}

Timeline RunFile(const std::string& path, std::string& errors) {
    ParsedScenario parsed;
    std::ostringstream err;
    const bool loaded = LoadScenario(path, parsed, err);
    errors = err.str();
    if (!loaded) return Timeline{};
    ResetInProcessModule();
    return RunScenario(parsed.commands, RunSettings{}, InProcessModule(), nullptr);
}

// Writes a scenario for one test, runs it in process and removes it.
Timeline RunWritten(const std::string& name, const std::string& text, std::string& errors) {
    const std::string path = WriteScenario(name, text);
    Timeline timeline = RunFile(path, errors);
    std::remove(path.c_str());
    return timeline;
}

std::vector<std::string> Lines(const Timeline& timeline, EventKind kind) {
    std::vector<std::string> lines;
    for (const TimelineEvent& event : timeline.events) {
        if (event.kind == kind) lines.push_back(FormatEvent(event));
    }
    return lines;
}

// "Element[2] shown @7": an element's changes with the update they came at.
std::vector<std::string> ElementChanges(const Timeline& timeline, const std::string& element) {
    std::vector<std::string> changes;
    for (const TimelineEvent& event : timeline.events) {
        const bool shown = event.kind == EventKind::ElementShown;
        if ((!shown && event.kind != EventKind::ElementHidden) ||
            event.detail.find(element) == std::string::npos) {
            continue;
        }
        changes.push_back(element + (shown ? " shown @" : " hidden @") + std::to_string(event.update));
    }
    return changes;
}

TEST(PanelScenario, TheExamplePanelRunsWithoutTranslation) {
    std::string errors;
    const Timeline timeline = RunFile(ExamplesDir() + "/panel.scenario", errors);
    ASSERT_EQ(errors, "");
    EXPECT_EQ(timeline.expectsFailed, 0);
    EXPECT_EQ(timeline.expectsHeld, 4);
    EXPECT_EQ(timeline.windowCount, 1);
    EXPECT_EQ(timeline.countSource, "the parameter text \"1\"");
    // The Update script runs from the first update, before the module
    // publishes, so the lamp never lights for the main panel at load: it
    // follows the GPS only, opened before update 7 and closed before 10.
    EXPECT_EQ(ElementChanges(timeline, "Element[2]"),
              (std::vector<std::string>{"Element[2] hidden @1", "Element[2] shown @7",
                                        "Element[2] hidden @10"}));
    const std::vector<std::string> reports = Lines(timeline, EventKind::ScriptReport);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(
                  "panel.cfg:26: 1 gauge is not read, so no script of it is checked or run: 1 "
                  "not found (fs9gps!gps_500)"),
              std::string::npos)
        << reports[0];
}

// A panel as airliner panels are written, its windows named by ident, by
// number and by a Windows-1252 title, its lamps placed on the main panel
// and in the virtual cockpit.
TEST(PanelScenario, AnAirlinerPanelRunsWithoutTranslation) {
    std::string errors;
    const Timeline timeline = RunFile(kFixturesDir + "/airliner.scenario", errors);
    ASSERT_EQ(errors, "");
    EXPECT_EQ(timeline.expectsFailed, 0);
    EXPECT_EQ(timeline.expectsHeld, 13);
    EXPECT_EQ(timeline.countSource, "the parameter text \"4\"");
    // Both placements of the lamps gauge follow the GPS, each under its section.
    for (const std::string lamp : {"status_lamps [Window00] Element \"GPS lamp\"",
                                   "status_lamps [Vcockpit01] Element \"GPS lamp\""}) {
        const std::vector<std::string> changes = ElementChanges(timeline, lamp);
        ASSERT_GE(changes.size(), 2u) << lamp;
        EXPECT_EQ(changes[changes.size() - 2], lamp + " shown @19");
        EXPECT_EQ(changes.back(), lamp + " hidden @20");
    }
    // The vendor's gauge DLL is not run, said once; every script runs.
    const std::vector<std::string> reports = Lines(timeline, EventKind::ScriptReport);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(
                  "panel.cfg:21: 1 gauge is not read, so no script of it is checked or run: 1 "
                  "gauge DLL, which is not run (VendorFMS!CDU)"),
              std::string::npos)
        << reports[0];
}

TEST(PanelScenario, GaugeScriptsReadOtherKindsSendEventsAndAreReportedOnce) {
    std::string errors;
    const Timeline timeline = RunWritten("kinds.scenario",
                                         PanelLines("kinds_panel/panel.cfg") +
                                             "set \"A:nav1 obs\" = 90\n"
                                             "updates start\n"
                                             "wait 5 updates\n"
                                             "expect window_id_00 = 10002\n"
                                             "expect before_fault = 1\n",
                                         errors);
    ASSERT_EQ(errors, "");
    EXPECT_EQ(timeline.expectsFailed, 0);
    EXPECT_EQ(timeline.expectsHeld, 2);
    // The event is shown at its first write; five writes of the same value
    // show as five events, one an update.
    const std::vector<std::string> writes = Lines(timeline, EventKind::ScriptWrite);
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_NE(writes[0].find("K:TOGGLE_GPS = 1"), std::string::npos) << writes[0];
    // The refused script (which uses none of the module's variables, so it
    // is counted in one note) when the panel loads, the fault at its first
    // run: each once.
    const std::vector<std::string> reports = Lines(timeline, EventKind::ScriptReport);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("1 script that uses none of the module's variables cannot run and is left "
                              "out (the first: "),
              std::string::npos)
        << reports[0];
    EXPECT_NE(reports[0].find("kinds.xml:6: (A:ATC ID, string): text values are not evaluated)"),
              std::string::npos)
        << reports[0];
    EXPECT_NE(reports[1].find("kinds.xml:8: +: takes more values than the stack holds; "
                              "the run stops there (reported once)"),
              std::string::npos)
        << reports[1];
}

// --- The panel lines' faults, with their lines ----------------------------

struct PanelLineCase {
    const char* scenario;
    int line;
    const char* message;  // a part of what must be said
};

class MalformedPanelLine : public testing::TestWithParam<PanelLineCase> {};

// Faults the parser sees in the text alone.
TEST_P(MalformedPanelLine, IsReportedWithItsLine) {
    const ParsedScenario parsed = ParseScenario(GetParam().scenario);
    ASSERT_EQ(parsed.errors.size(), 1u) << GetParam().scenario;
    EXPECT_EQ(parsed.errors[0].line, GetParam().line);
    EXPECT_NE(parsed.errors[0].message.find(GetParam().message), std::string::npos)
        << parsed.errors[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedPanelLine,
    testing::Values(
        PanelLineCase{"panel panel.cfg\n", 1,
                      "expected a quoted path (\"panel.cfg\") after \"panel\", found \"panel.cfg\""},
        PanelLineCase{"gauges\n", 1, "expected a quoted path (\"Gauges\") after \"gauges\""},
        PanelLineCase{"panel \"\"\n", 1, "expected a quoted path"},
        PanelLineCase{"panel \"a.cfg\" \"b.cfg\"\n", 1, "expected the end of the line"},
        PanelLineCase{"panel \"a.cfg\"\n\npanel \"b.cfg\"\n", 3, "a panel is already given (line 1)"},
        PanelLineCase{"panel \"a.cfg\"\ngauges \"G\"\n", 2,
                      "gauge folders come before the panel (line 1)"},
        PanelLineCase{"wait 1s\npanel \"a.cfg\"\n", 2, "expected it before the first wait or expect"},
        PanelLineCase{"expect x = 1\ngauges \"G\"\n", 2, "before the first wait or expect"},
        // Without a panel, windows are numbers as before.
        PanelLineCase{
            "show GPS_PANEL\n", 1,
            "expected a window identifier (0 to 65535; the module keeps the low 16 bits of larger ones) after \"show\""},
        PanelLineCase{"window \"GPS\" shown\n", 1, "expected a window identifier"},
        PanelLineCase{"panel \"a.cfg\"\nwindow GPS_PANEL open\n", 2,
                      "expected \"shown\" or \"hidden\" after the window identifier, found \"open\""},
        PanelLineCase{"panel \"a.cfg\"\nhide GPS_PANEL now\n", 2,
                      "expected the end of the line, found \"now\""},
        // Quoted names are for other kinds than L:, and only in `set`.
        PanelLineCase{"set \"L:window id\" = 1\n", 1, "expected a variable name after \"set\""},
        PanelLineCase{"set \"window id\" = 1\n", 1, "expected a variable name after \"set\""},
        PanelLineCase{"expect \"A:NAV1 OBS\" = 1\n", 1, "expected a variable name after \"expect\""}));

// Faults found once the panel is read: each with its line, nothing run.
TEST(PanelScenario, PanelFaultsAreReportedWithTheirLinesBeforeAnythingRuns) {
    const std::string path = WriteScenario("faulty-panel-lines.scenario",
                                           PanelLines("try_panel/panel.cfg", "try_gauges") +
                                               "show GPS_PANEL\n"
                                               "show RADIO_STACK_PANEL\n"
                                               "hide \"Radio\"\n"
                                               "show 10009\n"
                                               "show \"Radio Stack\"\n");
    ParsedScenario parsed;
    std::ostringstream err;
    EXPECT_FALSE(LoadScenario(path, parsed, err));
    std::remove(path.c_str());
    const std::string expected = path + ":4: no window of the panel has the ident RADIO_STACK_PANEL\n" +
                                 path + ":5: no window of the panel has the title \"Radio\"\n" + path +
                                 ":6: no window of the panel has the ident 10009\n" + path +
                                 ": 3 malformed lines; nothing was run\n";
    EXPECT_EQ(err.str(), expected);
}

TEST(PanelScenario, AnUnreadablePanelIsReportedWithItsLine) {
    const std::string path = WriteScenario("missing-panel.scenario",
                                           "# no such panel\npanel \"nowhere/panel.cfg\"\n");
    ParsedScenario parsed;
    std::ostringstream err;
    EXPECT_FALSE(LoadScenario(path, parsed, err));
    std::remove(path.c_str());
    EXPECT_NE(err.str().find(path + ":2: cannot read the panel: "), std::string::npos) << err.str();
}

TEST(PanelScenario, WindowsNamedByIdentOrTitleBecomeTheirIdentifiers) {
    std::string errors;
    const Timeline timeline = RunWritten("named-windows.scenario",
                                         PanelLines("try_panel/panel.cfg", "try_gauges") +
                                             "set A:NAV1 = 3\n"
                                             "updates start\n"
                                             "window GPS_PANEL shown\n"
                                             "hide \"gps\"\n"
                                             "show 10003\n"
                                             "hide MAIN_PANEL\n"
                                             "wait 3 updates\n"
                                             "expect tessel_quorin_00 = 0\n",
                                         errors);
    ASSERT_EQ(errors, "");
    EXPECT_EQ(timeline.expectsFailed, 0);
    std::vector<std::string> changes;
    changes.reserve(timeline.panelWindowChanges.size());
    for (const PanelWindowChange& change : timeline.panelWindowChanges) {
        changes.push_back(std::to_string(change.identifier) + (change.shown ? " shown" : " hidden"));
    }
    // The panel's three windows as it loads, then the lines.
    EXPECT_EQ(changes, (std::vector<std::string>{"0 shown", "225 hidden", "10003 hidden", "225 shown",
                                                 "225 hidden", "10003 shown", "0 hidden"}));
}

}  // namespace

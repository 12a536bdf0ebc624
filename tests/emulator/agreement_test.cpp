// check, try and a `panel` scenario agree on every fixture panel: the count
// the module settles, which watched windows a gauge writes, and the ident
// written into each. The three read the panel through one model; this test
// fails where any of them reads it otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/check/panel_check.h"
#include "emulator/commands/console_app.h"
#include "emulator/commands/try_app.h"
#include "emulator/run/try_run.h"
#include "emulator/text/value_text.h"
#include "in_process_module.h"
#include "support/source_paths.h"

namespace {

// The check fixtures are reached from the emulator fixtures folder by going two folders up, so
// this path depends on both folders keeping their places.
const std::string kEmulatorFixtures = EmulatorFixturesDir();
const std::string kCheckFixtures = kEmulatorFixtures + "/../../check/fixtures";

// A panel.cfg and the folders to search for its gauges; an empty list reads the panel with no
// extra gauge folders.
struct FixturePanel {
    std::string panel;
    std::vector<std::string> gaugeFolders;
};

// The example panels, including the broken ones, and the fixture panels of both the emulator and
// check, so every tool is compared on the same panels.
std::vector<FixturePanel> Panels() {
    return {
        {ExamplesDir() + "/panel.cfg", {}},
        {ExamplesDir() + "/broken-panel/panel.cfg", {}},
        {ExamplesDir() + "/broken-panel/panel.nocount/panel.cfg", {}},
        {ExamplesDir() + "/broken-panel/panel.x86/panel.cfg", {}},
        {kEmulatorFixtures + "/try_panel/panel.cfg", {kEmulatorFixtures + "/try_gauges"}},
        {kEmulatorFixtures + "/bizjet_panel/panel.cfg", {}},
        {kEmulatorFixtures + "/airliner_panel/panel.cfg", {kEmulatorFixtures + "/airliner_gauges"}},
        {kEmulatorFixtures + "/kinds_panel/panel.cfg", {}},
        {kCheckFixtures + "/realistic/panel/panel.cfg", {kCheckFixtures + "/realistic/Gauges"}},
        {kCheckFixtures + "/airliner/panel/panel.cfg", {kCheckFixtures + "/airliner/Gauges"}},
        {kCheckFixtures + "/classic/panel.IFR/panel.cfg", {kCheckFixtures + "/classic/Gauges"}},
    };
}

// What one tool says: the count, and for each watched window a gauge
// writes, the ident written ("computed" when a script computes it).
struct Reading {
    int count = 0;
    std::map<int, std::string> written;
};

// Runs check with the real DLL header inspector. A failed check is recorded but the test carries
// on with whatever report came back. Rows at or past the window count are dropped because only
// counted windows are compared. Rows never written or not run are left out so they do not count as
// writes.
Reading FromCheck(const FixturePanel& fixture) {
    CheckRequest request;
    request.panelPath = fixture.panel;
    request.gaugeFolders = fixture.gaugeFolders;
    CheckReport report;
    std::string fatal;
    EXPECT_TRUE(CheckPanel(request, InspectDllHeaders, report, fatal)) << fatal;
    Reading reading;
    reading.count = report.windowCount;
    for (const WatchedWindowRow& row : report.rows) {
        if (row.index >= report.windowCount) continue;
        if (row.identWritten == "(never written)" || row.identWritten == "(not run)") continue;
        // Several writers: the run ends with any one of their values.
        reading.written[row.index] = row.identWritten.find("(computed)") != std::string::npos
                                         ? "computed"
                                         : row.identWritten;
    }
    return reading;
}

// The idents of a run's timeline, "computed" where check cannot know them.
Reading FromTimeline(int count, const std::vector<double>& identifiers, const std::vector<bool>& written,
                     const Reading& checked) {
    // The written flags may be shorter than the count; windows past their end count as unwritten.
    // Where check calls a window's ident computed, the run's number is replaced by "computed"
    // because check cannot know what a script computes. Every other ident is formatted by
    // FormatValue, the same text check's report holds.
    Reading reading;
    reading.count = count;
    for (int index = 0; index < count; ++index) {
        const auto at = static_cast<std::size_t>(index);
        if (at >= written.size() || !written[at]) continue;
        const auto known = checked.written.find(index);
        reading.written[index] = known != checked.written.end() && known->second == "computed"
                                     ? "computed"
                                     : FormatValue(identifiers[at]);
    }
    return reading;
}

// For each panel: check's reading first, then a try run, then the same panel as a scenario, all
// compared against check.
TEST(Agreement, CheckTryAndAPanelScenarioReadEveryFixturePanelAlike) {
    for (const FixturePanel& fixture : Panels()) {
        SCOPED_TRACE(fixture.panel);
        const Reading checked = FromCheck(fixture);

        TryOptions options;
        options.panelPath = fixture.panel;
        options.gaugeFolders = fixture.gaugeFolders;
        std::ostringstream err;
        const auto panel = LoadTryPanel(options, err);
        ASSERT_NE(panel, nullptr) << err.str();
        // The module is reset before each run so that variables from the previous panel or run
        // cannot carry over.
        ResetInProcessModule();
        // tried.settleUpdates is used below so that the scenario runs exactly as many updates as
        // try needed to settle.
        const TryResult tried = RunTry(panel, RunSettings{}, InProcessModule());
        Reading fromTry;
        fromTry.count = tried.windowCount;
        for (const TryRow& row : tried.rows) {
            if (!row.written) continue;
            const auto known = checked.written.find(row.window);
            fromTry.written[row.window] = known != checked.written.end() && known->second == "computed"
                                              ? "computed"
                                              : FormatValue(row.identifier);
        }

        // The same panel as a scenario's `panel` line, run as long as try settles.
        const std::string scenario = testing::TempDir() + "tq-agreement-" + std::to_string(getpid()) +
                                     ".scenario";
        // The gauge folders come first as `gauges` lines, then the `panel` line, then "updates
        // start" and a wait of the settle count.
        std::string text;
        for (const std::string& folder : fixture.gaugeFolders) text += "gauges \"" + folder + "\"\n";
        text += "panel \"" + fixture.panel + "\"\nupdates start\nwait " +
                std::to_string(tried.settleUpdates) + " updates\n";
        // The file is named with the process id in the test temp folder so that test processes
        // running side by side never share it. Binary mode writes the "\n" line ends unchanged.
        std::ofstream(scenario, std::ios::binary) << text;
        ParsedScenario parsed;
        std::ostringstream scenarioErr;
        const bool loaded = LoadScenario(scenario, parsed, scenarioErr);
        // The file is removed right after loading and before the assertion, so a failed load still
        // leaves no file behind.
        std::remove(scenario.c_str());
        ASSERT_TRUE(loaded) << scenarioErr.str();
        ResetInProcessModule();
        const Timeline timeline = RunScenario(parsed.commands, RunSettings{}, InProcessModule(),
                                              nullptr);
        const Reading fromScenario = FromTimeline(timeline.windowCount, timeline.windowIdentifiers,
                                                  timeline.windowIdentifiersWritten, checked);

        EXPECT_EQ(checked.count, fromTry.count);
        EXPECT_EQ(checked.count, fromScenario.count);
        for (const Reading* run : std::vector<const Reading*>{&fromTry, &fromScenario}) {
            // Each run must write exactly the windows check lists, each one listed by check. Its
            // value must equal check's text or be one item of check's comma-separated list. For
            // example, check "10001, 10002" and a run's "10002" give ", 10001, 10002," containing
            // ", 10002,". The framing commas stop "1" from matching inside "10001".
            ASSERT_EQ(run->written.size(), checked.written.size());
            for (const auto& [index, value] : run->written) {
                const auto listed = checked.written.find(index);
                ASSERT_NE(listed, checked.written.end()) << "window " << index;
                EXPECT_TRUE(listed->second == value ||
                            (", " + listed->second + ",").find(", " + value + ",") != std::string::npos)
                    << "window " << index << ": check says " << listed->second << ", a run " << value;
            }
        }
    }
}

}  // namespace

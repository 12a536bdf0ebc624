// Scenarios that name a panel: the panel's windows, parameter text and XML
// gauges come from its files; the gauges' scripts run at each update cycle
// and their elements' states show in the timeline; the panel's lines and
// windows named by ident or title are checked before anything runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/console/console_app.h"
#include "emulator/console/timeline_text.h"
#include "emulator/emulated_host.h"
#include "in_process_module.h"

namespace {

Timeline RunFile(const std::string& path, std::string& errors) {
    ParsedScenario parsed;
    std::ostringstream err;
    const bool loaded = LoadScenario(path, parsed, err);
    errors = err.str();
    if (!loaded) return Timeline{};
    ResetInProcessModule();
    return RunScenario(parsed.commands, RunSettings{}, InProcessModule(), nullptr);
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
    const Timeline timeline = RunFile(std::string(TQ_EXAMPLES_DIR) + "/panel.scenario", errors);
    ASSERT_EQ(errors, "");
    EXPECT_EQ(timeline.expectsFailed, 0);
    EXPECT_EQ(timeline.expectsHeld, 4);
    EXPECT_EQ(timeline.windowCount, 1);
    EXPECT_EQ(timeline.countSource, "the parameter text \"1\"");
    // The Update script (Frequency 6) first runs at update 3: until then
    // window_id_00 is 0, the main panel, which is open, so the lamp is lit
    // for one update. Then it follows the GPS, opened before update 7 and
    // closed before update 10.
    EXPECT_EQ(ElementChanges(timeline, "Element[2]"),
              (std::vector<std::string>{"Element[2] hidden @1", "Element[2] shown @2",
                                        "Element[2] hidden @3", "Element[2] shown @7",
                                        "Element[2] hidden @10"}));
    const std::vector<std::string> reports = Lines(timeline, EventKind::ScriptReport);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("panel.cfg:30: GPS_500!GPS_500: not found"), std::string::npos) << reports[0];
}

}  // namespace

// The runner against the real monitor, linked in, on a simulated clock: the
// events it records, when, and from which source it says the count came.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/console/timeline_text.h"
#include "in_process_module.h"

namespace {

// Events of one kind, copied in the order the timeline recorded them.
std::vector<TimelineEvent> EventsOf(const Timeline& timeline, EventKind kind) {
    std::vector<TimelineEvent> found;
    for (const TimelineEvent& event : timeline.events) {
        if (event.kind == kind) found.push_back(event);
    }
    return found;
}

// "tessel_quorin_00 new 0 @2" or "tessel_quorin_00 0->1 @3": a value change
// and the update it came with.
std::vector<std::string> ChangesWithUpdates(const Timeline& timeline) {
    std::vector<std::string> changes;
    for (const TimelineEvent& event : EventsOf(timeline, EventKind::ValueChange)) {
        // existed is false the first time a variable is published, which is shown as "new"
        // followed by its first value.
        const std::string what = event.existed
                                     ? FormatValue(event.before) + "->" + FormatValue(event.after)
                                     : "new " + FormatValue(event.after);
        changes.push_back(event.name + " " + what + " @" + std::to_string(event.update));
    }
    return changes;
}

// An unreadable file gives an empty string, which the demo test refuses with ASSERT_FALSE.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The demo's count of 3 comes from its parameter text. All four of its timer ticks fall before the
// first update, so none comes after the updates take over.
TEST(ScenarioRunner, TheDemoScenarioHoldsEveryExpect) {
    const std::string demo = ReadFile(std::string(TQ_EXAMPLES_DIR) + "/demo.scenario");
    ASSERT_FALSE(demo.empty());
    const Timeline timeline = RunInProcess(demo);
    EXPECT_EQ(timeline.expectsFailed, 0);
    EXPECT_EQ(timeline.expectsHeld, 7);
    EXPECT_EQ(timeline.windowCount, 3);
    EXPECT_EQ(timeline.countSource, "the parameter text \"3\"");
    // 0.35 s of bootstrap timer, and the tick at 0.4 s before the first update.
    EXPECT_EQ(timeline.ticks, 4);
    EXPECT_EQ(timeline.ticksAfterTakeOver, 0);
}

// At 18 updates a second the count settles at update 1, at 1/18 s. Each window's variable is new
// at value 0 one update before it turns to 1, and window 1 comes one update after window 0.
TEST(ScenarioRunner, PublishedValuesFollowTheModulesUpdatesOneWindowAtATime) {
    const Timeline timeline = RunInProcess(
        "parameter \"2\"\n"
        "window 1 shown\n"
        "window 2 shown\n"
        "set window_id_00 = 1\n"
        "set window_id_01 = 2\n"
        "updates start\n"
        "wait 6 updates\n");
    // Update 1 settles the count; update 2 builds the tables and registers
    // window 0's variables (written from update 3 on), update 3 window 1's.
    const std::vector<std::string> expected = {
        "tessel_quorin_00 new 0 @2",
        "tessel_quorin_00 0->1 @3",
        "tessel_quorin_01 new 0 @3",
        "tessel_quorin_01 0->1 @4",
    };
    EXPECT_EQ(ChangesWithUpdates(timeline), expected);
    const std::vector<TimelineEvent> settled = EventsOf(timeline, EventKind::CountSettled);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].update, 1);
    EXPECT_DOUBLE_EQ(settled[0].time, 1.0 / 18.0);
    EXPECT_EQ(settled[0].count, 2);
}

// At 10 a second, update n comes at n/10 s. The show at 1.0 s is seen at update 11 and the hide at
// 1.5 s at update 16, and the two seconds of waiting give 20 updates.
TEST(ScenarioRunner, AWindowShownAndHiddenIsFollowedAtTheNextUpdate) {
    const Timeline timeline = RunInProcess(
        "parameter \"1\"\n"
        "window 9\n"
        "set window_id_00 = 9\n"
        "updates start 10/s\n"
        "wait 1s\n"
        "show 9\n"
        "wait 0.5s\n"
        "hide 9\n"
        "wait 0.5s\n");
    const std::vector<std::string> expected = {
        "tessel_quorin_00 new 0 @2",
        "tessel_quorin_00 0->1 @11",  // shown at 1.0 s, after update 10
        "tessel_quorin_00 1->0 @16",  // hidden at 1.5 s, after update 15
    };
    EXPECT_EQ(ChangesWithUpdates(timeline), expected);
    EXPECT_EQ(timeline.updates, 20);
}

// The first second gives 18 updates and the wait gives 10 more, so update n is at n/18 s up to 28.
// After the one-second stop, at 4 a second the next update is 0.25 s later, and the total is 28/18
// s plus the two one-second waits.
TEST(ScenarioRunner, UpdatesComeAtASteadyRateAndWaitsCountThem) {
    const Timeline timeline = RunInProcess(
        "updates start\n"
        "wait 1s\n"
        "wait 10 updates\n"
        "updates stop\n"
        "wait 1s\n"
        "updates start 4/s\n"
        "wait 1s\n");
    ASSERT_EQ(timeline.updates, 18 + 10 + 4);
    for (int n = 1; n <= 28; ++n) {
        EXPECT_DOUBLE_EQ(timeline.updateTimes[static_cast<std::size_t>(n - 1)], n / 18.0) << n;
    }
    // Stopped for a second after update 28, then four a second.
    EXPECT_DOUBLE_EQ(timeline.updateTimes[28], 28 / 18.0 + 1.0 + 0.25);
    EXPECT_DOUBLE_EQ(timeline.duration, 28 / 18.0 + 2.0);
}

// The bootstrap timer ticks every 0.1 s. Updates start at 0.35 s and the first comes 1/18 s later,
// about 0.406 s, so ticks 1 to 4 (0.1 to 0.4 s) come first and the take-over is recorded with tick
// 4.
TEST(ScenarioRunner, TheTimerTicksUntilTheFirstUpdateTakesOver) {
    const Timeline timeline = RunInProcess(
        "wait 0.35s\n"
        "updates start\n"
        "wait 1s\n");
    // Ticks at 0.1 to 0.4 s; the first update comes at 0.406 s.
    EXPECT_EQ(timeline.ticks, 4);
    EXPECT_EQ(timeline.ticksAfterTakeOver, 0);
    const std::vector<TimelineEvent> takeOver = EventsOf(timeline, EventKind::UpdatesTakeOver);
    ASSERT_EQ(takeOver.size(), 1u);
    EXPECT_EQ(takeOver[0].update, 1);
    EXPECT_EQ(takeOver[0].tick, 4);
    EXPECT_DOUBLE_EQ(takeOver[0].time, 0.35 + 1.0 / 18.0);
}

TEST(ScenarioRunner, CountsTicksThatOutliveTheFirstUpdate) {
    // A module whose timer never stops: the runner must not take the
    // module's word for it.
    double now = 0.0;
    ModuleDriver driver;
    driver.startClock = [&now]() { now = 0.0; };
    driver.now = [&now]() { return now; };
    driver.runUntil = [&now](double until, const std::function<void()>& afterTick) {
        // The first tick is the next tenth strictly after now: at now 0.25, floor(3.5)/10 gives
        // 0.3; at 0 it gives 0.1.
        for (double tick = std::floor(now * 10.0 + 1.0) / 10.0; tick <= until; tick += 0.1) {
            now = tick;
            afterTick();
        }
        // After the last tick the clock is set to the wait's end, so the next wait starts from the
        // right moment even between ticks.
        now = until;
    };
    driver.moduleInit = []() {};
    driver.moduleDeinit = []() {};
    driver.gaugeUpdate = []() {};
    // Updates start at 0.25 s, so the first comes at about 0.306 s. The wait runs to 0.75 s,
    // leaving ticks at 0.4 to 0.7 s, at least four, after take-over.
    const ParsedScenario parsed = ParseScenario("wait 0.25s\nupdates start\nwait 0.5s\n");
    const Timeline timeline = RunScenario(parsed.commands, RunSettings{}, driver, nullptr);
    // Ticks at 0.1, 0.2 and 0.3 s come before the first update at 0.306 s.
    EXPECT_EQ(timeline.ticksAfterTakeOver, timeline.ticks - 3);
    EXPECT_GE(timeline.ticksAfterTakeOver, 4);
    EXPECT_NE(FormatSummary(timeline).find(std::to_string(timeline.ticksAfterTakeOver) +
                                           " ticks after the updates took over"),
              std::string::npos)
        << FormatSummary(timeline);
}

// settledBy names the call that settled the count. Only the matching counter is set: the update
// number for an update, the tick number for a tick, and the other is 0.
struct CountSourceCase {
    const char* name;
    const char* scenario;
    int count;
    const char* source;
    CallSource settledBy;
    std::int64_t settledAtUpdate;
    std::int64_t settledAtTick;
};

// In TimerBeatsTheParameterText, the variable set at 0.15 s is read by tick 2 at 0.2 s, before any
// update reads "7". An empty text gives five updates of grace, so the count settles at update 6:
// with the default of 20, or with a variable set during those updates.
const CountSourceCase kCountSourceCases[] = {
    {"ParameterText", "parameter \"4\"\nupdates start\nwait 3 updates\n", 4, "the parameter text \"4\"",
     CallSource::Update, 1, 0},
    {"ParameterTextWithWords", "parameter \"12 panels\"\nupdates start\nwait 3 updates\n", 12,
     "the parameter text \"12 panels\"", CallSource::Update, 1, 0},
    {"VariableAtATick", "set TesselQuorinWindowCount = 6\nwait 0.25s\n", 6,
     "TesselQuorinWindowCount = 6, read by the bootstrap timer", CallSource::Tick, 0, 1},
    {"TimerBeatsTheParameterText",
     "parameter \"7\"\nwait 0.15s\nset TesselQuorinWindowCount = 2\nwait 0.1s\nupdates start\nwait 3 updates\n",
     2, "TesselQuorinWindowCount = 2, read by the bootstrap timer", CallSource::Tick, 0, 2},
    {"DefaultAfterFiveEmptyUpdates", "parameter \"\"\nupdates start\nwait 8 updates\n", 20,
     "the default of 20 (empty parameter text, TesselQuorinWindowCount = 0)", CallSource::Update, 6, 0},
    {"VariableAfterFiveEmptyUpdates",
     "parameter \"\"\nupdates start\nwait 2 updates\nset TesselQuorinWindowCount = 8\nwait 6 updates\n",
     8, "TesselQuorinWindowCount = 8, read after five updates with an empty parameter text",
     CallSource::Update, 6, 0},
};

void PrintTo(const CountSourceCase& c, std::ostream* os) { *os << c.name; }

class CountSource : public ::testing::TestWithParam<CountSourceCase> {};

// The timeline keeps one window identifier for each window counted.
TEST_P(CountSource, IsToldWithTheMomentItSettled) {
    const CountSourceCase& c = GetParam();
    const Timeline timeline = RunInProcess(c.scenario);
    const std::vector<TimelineEvent> settled = EventsOf(timeline, EventKind::CountSettled);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].count, c.count);
    EXPECT_EQ(settled[0].detail, c.source);
    EXPECT_EQ(settled[0].source, c.settledBy);
    EXPECT_EQ(settled[0].update, c.settledAtUpdate);
    EXPECT_EQ(settled[0].tick, c.settledAtTick);
    EXPECT_EQ(timeline.windowCount, c.count);
    EXPECT_EQ(timeline.windowIdentifiers.size(), static_cast<std::size_t>(c.count));
}

INSTANTIATE_TEST_SUITE_P(Table, CountSource, ::testing::ValuesIn(kCountSourceCases),
                         [](const ::testing::TestParamInfo<CountSourceCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// A null parameter text never settles a count, even after 20 updates, so no variable is published
// and the summary says so.
TEST(ScenarioRunner, ANullParameterTextLeavesTheCountOpen) {
    const Timeline timeline = RunInProcess("parameter null\nupdates start\nwait 20 updates\n");
    EXPECT_TRUE(EventsOf(timeline, EventKind::CountSettled).empty());
    EXPECT_TRUE(EventsOf(timeline, EventKind::ValueChange).empty());
    EXPECT_EQ(timeline.windowCount, 0);
    EXPECT_NE(FormatSummary(timeline).find("no window count settled"), std::string::npos);
}

// Lines before the first that needs the module are set-up and run before ModuleInit; the rest run
// after it, and the module stops last.
TEST(ScenarioRunner, SetUpLinesComeBeforeModuleInitAndTheRestAfter) {
    const Timeline timeline = RunInProcess(
        "window 3 shown\n"
        "set window_id_00 = 3\n"
        "expect TesselQuorinWindowCount = 0\n"
        "hide 3\n");
    std::vector<std::string> order;
    for (const TimelineEvent& event : timeline.events) {
        std::string entry;
        switch (event.kind) {
        case EventKind::Action: entry = "line " + std::to_string(event.line); break;
        case EventKind::ModuleStart: entry = "start"; break;
        case EventKind::ExpectHeld: entry = "held " + std::to_string(event.line); break;
        case EventKind::ModuleStop: entry = "stop"; break;
        default: entry = "other"; break;
        }
        order.push_back(entry + (event.beforeStart ? " (set-up)" : ""));
    }
    // The expect sees the count variable that ModuleInit registered.
    const std::vector<std::string> expected = {"line 1 (set-up)", "line 2 (set-up)", "start",
                                               "held 3",          "line 4",          "stop"};
    EXPECT_EQ(order, expected);
}

// Window 5 is never shown, so after update 5, at 5/18 = 0.278 s, tessel_quorin_00 is 0. The three
// expects are checked at that same moment, and one on a variable that does not exist fails with
// its own reason.
TEST(ScenarioRunner, FailedExpectsNameTheirLineAndWhatWasFound) {
    const Timeline timeline = RunInProcess(
        "parameter \"1\"\n"
        "window 5\n"
        "set window_id_00 = 5\n"
        "updates start\n"
        "wait 5 updates\n"
        "expect tessel_quorin_00 = 1\n"
        "expect no_such_variable = 0\n"
        "expect tessel_quorin_00 = 0\n");
    const std::vector<TimelineEvent> failed = EventsOf(timeline, EventKind::ExpectFailed);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(FormatFailure("s.scenario", failed[0]),
              "s.scenario:6: expect tessel_quorin_00 = 1 failed: it is 0 (at 0.278s, update 5)");
    EXPECT_EQ(FormatFailure("s.scenario", failed[1]),
              "s.scenario:7: expect no_such_variable = 0 failed: the variable does not exist "
              "(at 0.278s, update 5)");
    EXPECT_EQ(timeline.expectsHeld, 1);
    EXPECT_EQ(timeline.expectsFailed, 2);
}

}  // namespace

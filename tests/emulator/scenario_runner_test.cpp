// The runner against the real monitor, linked in, on a simulated clock: the
// events it records, when, and from which source it says the count came.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/report/timeline_text.h"
#include "in_process_module.h"
#include "support/source_paths.h"

namespace {

// Keeps the timeline's order, so indexes follow the order in which the events happened.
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
        // existed tells whether the variable was there before; a new one has no earlier value to
        // show.
        const std::string what = event.existed
                                     ? FormatValue(event.before) + "->" + FormatValue(event.after)
                                     : "new " + FormatValue(event.after);
        changes.push_back(event.name + " " + what + " @" + std::to_string(event.update));
    }
    return changes;
}

// An unreadable path yields an empty string, which the demo test turns into a failure with its
// ASSERT_FALSE.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// These counts depend on demo.scenario in the examples directory, so a change to that file needs
// matching numbers here.
TEST(ScenarioRunner, TheDemoScenarioHoldsEveryExpect) {
    const std::string demo = ReadFile(ExamplesDir() + "/demo.scenario");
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

// With no rate given, updates come 18 a second. Update 1 comes at 1/18 s, about 0.056 s, and
// settles the count at 2.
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

// At 10 a second, update n comes at n/10 s. The waits add up to 2 s, so there are 20 updates in
// all.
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

// At 18 a second, update n comes at n/18 s. The 1 s wait ends exactly on update 18, and "wait 10
// updates" ends on update 28. Restarted at 4 a second, the first update comes a quarter second
// after the start.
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
    // 28/18 s up to update 28, then 1 s stopped and 1 s at 4 a second.
    EXPECT_DOUBLE_EQ(timeline.duration, 28 / 18.0 + 2.0);
}

// The timer ticks every 0.1 s until an update takes over. Updates start at 0.35 s, so the first
// one comes 1/18 s later.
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
    // The lambdas share `now` by reference; it is the run's whole clock.
    driver.startClock = [&now]() { now = 0.0; };
    driver.now = [&now]() { return now; };
    // Fires afterTick at each whole tenth of a second after now, up to and including until, then
    // leaves the clock at until. From 0.25 with until 0.75, floor(2.5) + 1 gives 3, so ticks come
    // at 0.3 to 0.7.
    driver.runUntil = [&now](double until, const std::function<void()>& afterTick) {
        const auto seconds = [](long tenth) { return static_cast<double>(tenth) / 10.0; };
        for (long tenth = std::lround(std::floor(now * 10.0)) + 1; seconds(tenth) <= until; ++tenth) {
            now = seconds(tenth);
            afterTick();
        }
        now = until;
    };
    driver.moduleInit = []() {};
    driver.moduleDeinit = []() {};
    // Updates do nothing here, so nothing stops the timer and the runner has to count the ticks
    // itself.
    driver.gaugeUpdate = []() {};
    const ParsedScenario parsed = ParseScenario("wait 0.25s\nupdates start\nwait 0.5s\n");
    // Over 0.75 s this driver fires seven ticks: three before the first update and four after it,
    // at 0.4 to 0.7 s.
    const Timeline timeline = RunScenario(parsed.commands, RunSettings{}, driver, nullptr);
    // Ticks at 0.1, 0.2 and 0.3 s come before the first update at 0.306 s.
    EXPECT_EQ(timeline.ticksAfterTakeOver, timeline.ticks - 3);
    EXPECT_GE(timeline.ticksAfterTakeOver, 4);
    // The summary must state the number of ticks after take-over.
    EXPECT_NE(FormatSummary(timeline).find(std::to_string(timeline.ticksAfterTakeOver) +
                                           " ticks after the updates took over"),
              std::string::npos)
        << FormatSummary(timeline);
}

// settledAtUpdate is 0 when a tick settled the count, and settledAtTick is 0 when an update did.
struct CountSourceCase {
    const char* name;
    const char* scenario;
    int count;
    const char* source;
    CallSource settledBy;
    std::int64_t settledAtUpdate;
    std::int64_t settledAtTick;
};

// With no updates, the first tick at 0.1 s reads TesselQuorinWindowCount = 6. When 2 is set at
// 0.15 s, the second tick, at 0.2 s, settles the count before any update reads the parameter text
// "7". An empty text waits through five updates, and update 6 takes the variable or else the
// default of 20.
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

// The settled count must also be the timeline's window count and the number of window identifiers
// it lists.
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

// Unlike an empty text, a null one does not reach the default even after 20 updates, so the count
// stays open and nothing is published.
TEST(ScenarioRunner, ANullParameterTextLeavesTheCountOpen) {
    const Timeline timeline = RunInProcess("parameter null\nupdates start\nwait 20 updates\n");
    EXPECT_TRUE(EventsOf(timeline, EventKind::CountSettled).empty());
    EXPECT_TRUE(EventsOf(timeline, EventKind::ValueChange).empty());
    EXPECT_EQ(timeline.windowCount, 0);
    EXPECT_NE(FormatSummary(timeline).find("no window count settled"), std::string::npos);
}

// The window and set lines before the expect run ahead of ModuleInit and are marked beforeStart.
// Any event kind other than these four would appear as "other" and break the comparison.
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

// All three expects are checked at update 5, at 5/18 s, shown rounded as 0.278s. Window 5 was
// added hidden, so the module writes 0.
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
    // Only the last expect, the one for 0, holds.
    EXPECT_EQ(timeline.expectsHeld, 1);
    EXPECT_EQ(timeline.expectsFailed, 2);
}

// One panel window, watched as window 0; its status is first written at
// update 3 (update 1 settles, update 2 builds the tables and registers).
const char kOneWindow[] =
    "parameter \"1\"\n"
    "window 5 shown\n"
    "set L:Window_ID_00 = 5\n"
    "updates start\n";

// One row: a scenario, whether its expect must hold, and the update at which it is decided.
struct WithinCase {
    const char* name;
    std::string scenario;
    bool held;
    std::int64_t update;  // when the expect was decided
    const char* failure;  // FormatFailure of a failed one
};

// within counts updates from the point the expect is reached. From update 0, within 3 allows
// updates 1 to 3, so the write at update 3 is just in time, while within 2 fails at update 2, 2/18
// s or 0.111s. An expect that is already true holds at once, at update 4. With the window hidden,
// within 8 fails at update 8, 0.444s.
const WithinCase kWithinCases[] = {
    {"HoldsAsSoonAsReached",
     std::string(kOneWindow) + "expect L:tessel_quorin_00 = 1 within 10 updates\n", true, 3, ""},
    {"HoldsAtOnceWhenAlreadyTrue",
     std::string(kOneWindow) + "wait 4 updates\nexpect tessel_quorin_00 = 1 within 10 updates\n", true,
     4, ""},
    {"ReachedOnTheLastAllowedUpdate",
     std::string(kOneWindow) + "expect tessel_quorin_00 = 1 within 3 updates\n", true, 3, ""},
    {"NotReachedInTime", std::string(kOneWindow) + "expect tessel_quorin_00 = 1 within 2 updates\n",
     false, 2,
     "s.scenario:5: expect tessel_quorin_00 = 1 within 2 updates failed: it is 0 (at 0.111s, update 2)"},
    {"NeverReached", std::string(kOneWindow) + "hide 5\nexpect tessel_quorin_00 = 1 within 8 updates\n",
     false, 8,
     "s.scenario:6: expect tessel_quorin_00 = 1 within 8 updates failed: it is 0 (at 0.444s, update 8)"},
};

void PrintTo(const WithinCase& c, std::ostream* os) { *os << c.name; }

class ExpectWithin : public ::testing::TestWithParam<WithinCase> {};

TEST_P(ExpectWithin, HoldsAtTheFirstUpdateThatReachesTheValueOrFailsAfterTheLast) {
    const WithinCase& c = GetParam();
    const Timeline timeline = RunInProcess(c.scenario);
    // Only events of the outcome the row expects are looked for, and there must be exactly one.
    std::vector<TimelineEvent> decided = EventsOf(timeline, c.held ? EventKind::ExpectHeld
                                                                   : EventKind::ExpectFailed);
    ASSERT_EQ(decided.size(), 1u);
    EXPECT_EQ(decided[0].update, c.update);
    if (!c.held) {
        EXPECT_EQ(FormatFailure("s.scenario", decided[0]), c.failure);
    }
}

// Names each instance after its row, as the lambdas do for the other tables.
std::string WithinName(const ::testing::TestParamInfo<WithinCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, ExpectWithin, ::testing::ValuesIn(kWithinCases), WithinName);

TEST(ScenarioRunner, ReloadStopsAndStartsTheModuleAndTheVariablesStay) {
    const Timeline timeline = RunInProcess(std::string(kOneWindow) +
                                           "wait 4 updates\n"
                                           "reload\n"
                                           "expect tessel_quorin_00 = 1\n"  // kept by the host
                                           "expect window_id_00 = 5\n"
                                           "hide 5\n"
                                           "expect tessel_quorin_00 = 0 within 10 updates\n");
    EXPECT_EQ(timeline.expectsFailed, 0);
    EXPECT_EQ(timeline.expectsHeld, 3);
    const std::vector<TimelineEvent> reloads = EventsOf(timeline, EventKind::Reload);
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].line, 6);
    EXPECT_EQ(reloads[0].update, 4);
    // The fresh start settles the count again, from the first update after it.
    const std::vector<TimelineEvent> settled = EventsOf(timeline, EventKind::CountSettled);
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_EQ(settled[1].update, 5);
    EXPECT_EQ(settled[1].count, 1);
    // Update 5 settles; update 6 builds the tables and, as the variables
    // exist from the first load, polls window 0 at once.
    const std::vector<TimelineEvent> held = EventsOf(timeline, EventKind::ExpectHeld);
    // The window is hidden after the reload, so window 0's poll at update 6 writes 0 and the last
    // expect holds there.
    EXPECT_EQ(held.back().update, 6);
}

// With a null text, only the timer's reading of the variable settles the count. The host keeps the
// value 2 across the reload, and a tick after the reload settles it again to 2.
TEST(ScenarioRunner, AfterAReloadTheCountVariableStillHoldsItsValue) {
    const Timeline timeline = RunInProcess(
        "parameter null\n"
        "set TesselQuorinWindowCount = 2\n"
        "wait 0.15s\n"
        "reload\n"
        "wait 0.15s\n");
    const std::vector<TimelineEvent> settled = EventsOf(timeline, EventKind::CountSettled);
    ASSERT_EQ(settled.size(), 2u);
    for (const TimelineEvent& event : settled) {
        EXPECT_EQ(event.count, 2);
        EXPECT_EQ(event.detail, "TesselQuorinWindowCount = 2, read by the bootstrap timer");
    }
    EXPECT_GT(settled[1].time, 0.15);
}

// Code 13 changes nothing: ticks go on from 0.1 to 0.6 s, six in all, and the count stays open.
TEST(ScenarioRunner, ServiceSendsTheGaugeAnyCodeAndOnlySixTakesOverFromTheTimer) {
    const Timeline ignored = RunInProcess("parameter \"1\"\nwait 0.15s\nservice 13\nwait 0.5s\n");
    EXPECT_EQ(ignored.ticks, 6);  // the timer goes on
    EXPECT_EQ(EventsOf(ignored, EventKind::CountSettled).size(), 0u);

    const Timeline update = RunInProcess("parameter \"1\"\nwait 0.15s\nservice 6\nwait 0.5s\n");
    // The tick at 0.1 s came before the service at 0.15 s, and no tick followed it.
    EXPECT_EQ(update.ticks, 1);    // the update stopped it
    EXPECT_EQ(update.updates, 0);  // a service line is not one of the run's updates

    // What a service call publishes is told with its line.
    const Timeline publishing = RunInProcess(
        "parameter \"1\"\nwindow 3 shown\nset window_id_00 = 3\nservice 6\nservice 6\nservice 6\n");
    // No updates are started, so these events carry time 0 and update 0 and name the service's
    // scenario line instead.
    const std::vector<TimelineEvent> changes = EventsOf(publishing, EventKind::ValueChange);
    // Line 4 settles the count, line 5 builds and registers, line 6 publishes.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].source, CallSource::Service);
    EXPECT_EQ(FormatEvent(changes[0]),
              "   0.000s       0  tessel_quorin_00 = 0         (new, service line 5)");
    EXPECT_EQ(FormatEvent(changes[1]),
              "   0.000s       0  tessel_quorin_00 0 -> 1      (service line 6)");
}

// Tracing needs settings of its own, so the test resets the in-process module and passes it as the
// driver. The filter keeps update 3's calls from the gauge update and leaves out any made by
// ticks.
TEST(ScenarioRunner, TracedRunsRecordEachHostCallWithItsSource) {
    const ParsedScenario parsed = ParseScenario(std::string(kOneWindow) + "wait 3 updates\n");
    ResetInProcessModule();
    RunSettings settings;
    settings.traceHostCalls = true;
    const Timeline timeline = RunScenario(parsed.commands, settings, InProcessModule(), nullptr);
    std::vector<std::string> thirdUpdate;
    for (const TimelineEvent& event : EventsOf(timeline, EventKind::HostCall)) {
        if (event.update == 3 && event.source == CallSource::Update) thirdUpdate.push_back(event.detail);
    }
    const std::vector<std::string> expected = {"ReadVariable(Window_ID_00)", "IsPanelWindowVisible(5)",
                                               "WriteVariable(tessel_quorin_00, 1)",
                                               "RegisterVariable(window_id_00)",
                                               "RegisterVariable(tessel_quorin_00)"};
    // Within update 3: the identifier read, the visibility question for panel window 5, the write
    // of 1, then two registrations, in that order.
    EXPECT_EQ(thirdUpdate, expected);
}

// The module keeps the low 16 bits of an identifier: 70000 - 65536 = 4464, -1 becomes 65535 and
// nan 0. An identifier already in range, or a variable that is not an identifier, gets no note.
// The name is shown as written, with its L: prefix and its case.
TEST(ScenarioRunner, IdentifierLinesSayWhichWindowTheModuleAsks) {
    const Timeline timeline = RunInProcess(
        "set window_id_00 = 70000\n"
        "set L:WINDOW_ID_01 = -1\n"
        "set window_id_02 = nan\n"
        "set window_id_03 = 10002\n"
        "set tessel_quorin_00 = 70000\n");
    std::vector<std::string> details;
    for (const TimelineEvent& event : EventsOf(timeline, EventKind::Action))
        details.push_back(event.detail);
    const std::vector<std::string> expected = {
        "set window_id_00 = 70000  (the module asks panel window 4464)",
        "set L:WINDOW_ID_01 = -1  (the module asks panel window 65535)",
        "set window_id_02 = nan  (the module asks panel window 0)",
        "set window_id_03 = 10002",
        "set tessel_quorin_00 = 70000",
    };
    EXPECT_EQ(details, expected);
}

}  // namespace

// A driver without a timer whose every update takes `lag` seconds of its clock.
struct SlowUpdates {
    // The driver's clock; only runUntil and the updates move it.
    double now = 0.0;
    // Seconds each gaugeUpdate adds to the clock; 0 keeps every update on time.
    double lag = 0.0;

    // The lambdas hold `this`, so the SlowUpdates must outlive every run that uses the returned
    // driver.
    ModuleDriver Driver() {
        ModuleDriver driver;
        driver.startClock = [this]() { now = 0.0; };
        driver.now = [this]() { return now; };
        // Never moves the clock back, since a slow update may already have pushed it past until.
        // No ticks are fired.
        driver.runUntil = [this](double until, const std::function<void()>&) {
            now = std::max(now, until);
        };
        driver.moduleInit = []() {};
        driver.moduleDeinit = []() {};
        driver.gaugeUpdate = [this]() { now += lag; };
        return driver;
    }
};

// At 10 a second with 0.23 s per update: 0.1 is sent and ends at 0.33; 0.3 is sent then and ends
// at 0.56; 0.6 is waited for and ends at 0.83; 0.8 is sent then and ends at 1.06. The updates ran
// 1.06 s, and 4 / 1.06 is 3.8 a second.
TEST(ScenarioRunner, UpdatesMoreThan50MsLateAreDroppedAndTheRateDeliveredIsSaid) {
    SlowUpdates slow;
    slow.lag = 0.23;  // at 10 a second: each update passes over two moments
    const ParsedScenario parsed = ParseScenario("updates start 10/s\nwait 1s\n");
    ASSERT_TRUE(parsed.errors.empty());
    const Timeline timeline = RunScenario(parsed.commands, RunSettings{}, slow.Driver(), nullptr);
    // 0.3 is caught up at 0.33 (30 ms late) and 0.8 at 0.83; 0.2, 0.4, 0.5,
    // 0.7, 0.9 and 1.0 are further back when their turn comes.
    const std::vector<double> sentAt = {0.1, 0.33, 0.6, 0.83};
    ASSERT_EQ(timeline.updateTimes.size(), sentAt.size());
    for (std::size_t i = 0; i < sentAt.size(); ++i)
        EXPECT_NEAR(timeline.updateTimes[i], sentAt[i], 1e-9);
    EXPECT_EQ(timeline.updatesDropped, 6);
    EXPECT_NEAR(timeline.updatesRunningSeconds, 1.06, 1e-9);
    EXPECT_NE(FormatSummary(timeline).find("; 6 updates dropped for lateness, 3.8 a second delivered"),
              std::string::npos)
        << FormatSummary(timeline);
}

TEST(ScenarioRunner, EveryMomentOfTheRateIsSentOrCountedAsDropped) {
    // However slow the updates, each moment of 100 a second while they ran
    // (1 s, and the time the last ones took) is sent or counted as dropped,
    // including those still being caught up when the wait's time was over.
    // Those up to 50 ms late are sent: the wait gets its 100 when no update
    // comes later than that.
    const struct {
        double lag;
        bool allSent;
    } cases[] = {{0.0, true},   {0.004, true}, {0.015, false},
                 {0.03, false}, {0.06, false}, {0.23, false}};
    for (const auto& c : cases) {
        SlowUpdates slow;
        slow.lag = c.lag;
        const ParsedScenario parsed = ParseScenario("updates start 100/s\nwait 1s\n");
        ASSERT_TRUE(parsed.errors.empty());
        const Timeline timeline = RunScenario(parsed.commands, RunSettings{}, slow.Driver(), nullptr);
        // The 1e-9 keeps a product that falls just under a whole number, such as 99.99999999, from
        // losing a moment.
        const auto moments = static_cast<std::int64_t>(
            std::floor(timeline.updatesRunningSeconds * 100.0 + 1e-9));
        EXPECT_GE(timeline.updatesRunningSeconds, 1.0) << "lag " << c.lag;
        EXPECT_EQ(timeline.updates + timeline.updatesDropped, moments) << "lag " << c.lag;
        // Lag 0.004 fits within the 10 ms between moments. At 0.015 each update ends 5 ms later
        // than the one before, so the lateness soon passes 50 ms and moments start to be dropped.
        EXPECT_EQ(timeline.updates == 100 && timeline.updatesDropped == 0, c.allSent) << "lag " << c.lag;
    }
}

TEST(ScenarioRunner, AShortStallIsCaughtUpWithoutDroppingUpdates) {
    // At 100 a second the fifth update takes 40 ms: the four moments it
    // covers are sent at once after it, and the second holds all 100.
    double now = 0.0;
    int sent = 0;
    ModuleDriver driver;
    driver.startClock = [&now]() { now = 0.0; };
    driver.now = [&now]() { return now; };
    driver.runUntil = [&now](double until, const std::function<void()>&) { now = std::max(now, until); };
    driver.moduleInit = []() {};
    driver.moduleDeinit = []() {};
    // Captures by reference. The fifth call moves the clock from 0.05 to 0.09 s, so moments 0.06
    // to 0.09 are each at most 30 ms late and are all sent at 0.09, and update 10 comes on time at
    // 0.10.
    driver.gaugeUpdate = [&]() {
        if (++sent == 5) now += 0.04;
    };
    const ParsedScenario parsed = ParseScenario("updates start 100/s\nwait 1s\n");
    ASSERT_TRUE(parsed.errors.empty());
    const Timeline timeline = RunScenario(parsed.commands, RunSettings{}, driver, nullptr);
    EXPECT_EQ(timeline.updates, 100);
    EXPECT_EQ(timeline.updatesDropped, 0);
    ASSERT_GE(timeline.updateTimes.size(), 10u);
    // Indexes 5 to 8 are updates 6 to 9.
    for (std::size_t i = 5; i < 9; ++i)
        EXPECT_NEAR(timeline.updateTimes[i], 0.09, 1e-9) << "update " << i + 1;
    EXPECT_NEAR(timeline.updateTimes[9], 0.10, 1e-9);
}

TEST(ScenarioRunner, UpdatesOnTimeDropNothingAndTheSummarySaysNothingOfIt) {
    SlowUpdates punctual;
    const ParsedScenario parsed = ParseScenario(
        "updates start 500/s\nwait 1s\nupdates stop\nwait 0.5s\n");
    ASSERT_TRUE(parsed.errors.empty());
    const Timeline timeline = RunScenario(parsed.commands, RunSettings{}, punctual.Driver(), nullptr);
    EXPECT_EQ(timeline.updates, 500);
    EXPECT_EQ(timeline.updatesDropped, 0);
    // updatesRunningSeconds counts only the second the updates ran, not the half second stopped
    // after it.
    EXPECT_DOUBLE_EQ(timeline.updatesRunningSeconds, 1.0);
    // The summary mentions drops only when there were some.
    EXPECT_EQ(FormatSummary(timeline).find("dropped"), std::string::npos);
}

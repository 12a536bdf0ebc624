// Module start, the bootstrap timer, stop, and a new start within one load.
#include "support/monitor_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class LifecycleTest : public MonitorTest {};

// Start keeps the id the lookup found and caches the value 4 and the name in windowCountVariable.
// The registration comes only after the timer is set.
TEST_F(LifecycleTest, StartWithAnExistingCountVariableReadsItAndRegistersItOnce) {
    const VariableId existing = EmulatorSetVariable(kWindowCountVariableName, 4);
    EmulatorLogCalls(true);
    ModuleInit();
    EXPECT_THAT(TakeCallLog(), ElementsAre("LookupVariable(TesselQuorinWindowCount)",
                                           "ReadVariable(TesselQuorinWindowCount)", "SetTimer(100)",
                                           "RegisterVariable(TesselQuorinWindowCount)"));
    EXPECT_EQ(windowCountVariable.id, existing);
    EXPECT_EQ(windowCountVariable.value, 4.0);
    EXPECT_STREQ(windowCountVariable.name, "TesselQuorinWindowCount");
    // Start reads the value but settles nothing: that is the poll's job.
    EXPECT_EQ(monitorState.countKnown, 0u);
}

// When the lookup finds nothing, registration comes before the read. The id kept is the one the
// emulator now holds for the name.
TEST_F(LifecycleTest, StartWithoutTheCountVariableRegistersItBeforeReadingAndAgainAfterTheTimer) {
    EmulatorLogCalls(true);
    ModuleInit();
    EXPECT_THAT(TakeCallLog(), ElementsAre("LookupVariable(TesselQuorinWindowCount)",
                                           "RegisterVariable(TesselQuorinWindowCount)",
                                           "ReadVariable(TesselQuorinWindowCount)", "SetTimer(100)",
                                           "RegisterVariable(TesselQuorinWindowCount)"));
    EXPECT_TRUE(EmulatorHasVariable(kWindowCountVariableName));
    EXPECT_EQ(windowCountVariable.id, EmulatorVariableId(kWindowCountVariableName));
}

// This is the bootstrap timer that the first update later stops: 100 ms, TimerTick as its
// procedure, and a non-zero id kept in monitorState.
TEST_F(LifecycleTest, StartRunsAHundredMillisecondTimerThatPolls) {
    ModuleInit();
    EXPECT_TRUE(EmulatedTimerRunning());
    EXPECT_EQ(EmulatedTimerPeriod(), 100u);
    EXPECT_EQ(EmulatedTimerProcedure(), &TimerTick);
    EXPECT_NE(monitorState.timerId, 0u);
}

// Window i is watched as panel window 10 + i, and only 11 is shown. Since the count is already 4
// at the first tick, that tick alone reads, settles, builds and polls, in 23 calls. The first call
// is the read, and the last two register window 00's ident and status variables. Two more ticks
// reach windows 1 and 2, so window 1 reads 1.0 and window 2 reads 0.0.
TEST_F(LifecycleTest, FirstTickWithACountSettlesBuildsPublishesAndRefreshesWindowZero) {
    EmulatorSetVariable(kWindowCountVariableName, 4);
    for (int i = 0; i < 4; ++i) Watch(i, 10 + i);
    EmulatorSetPanelWindow(11, true);
    StartQuietly();
    EmulatorLogCalls(true);
    ASSERT_TRUE(EmulatedTimerTick());
    const std::vector<std::string> log = TakeCallLog();
    ASSERT_EQ(log.size(), 1u + 8u + 12u + 2u);
    EXPECT_EQ(log.front(), "ReadVariable(TesselQuorinWindowCount)");
    EXPECT_EQ(log[21], "RegisterVariable(window_id_00)");
    EXPECT_EQ(log[22], "RegisterVariable(tessel_quorin_00)");
    EXPECT_EQ(monitorState.windowCount, 4);
    // Window 1's status variable exists from its refresh at the second tick.
    ASSERT_TRUE(EmulatedTimerTick());
    ASSERT_TRUE(EmulatedTimerTick());
    EXPECT_EQ(Status(1), 1.0);
    EXPECT_EQ(Status(2), 0.0);
}

// Ticks keep polling while no update ever comes. With no count available, five ticks settle
// nothing. Once the variable is set, three ticks settle 2, build, and refresh window 0, whose
// panel window 3 is shown.
TEST_F(LifecycleTest, TicksKeepPollingWhileTheGaugeIsNeverUpdated) {
    StartQuietly();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(EmulatedTimerTick());
    EXPECT_EQ(monitorState.countKnown, 0u);
    EmulatorSetVariable(kWindowCountVariableName, 2);
    Watch(0, 3);
    EmulatorSetPanelWindow(3, true);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(EmulatedTimerTick());
    EXPECT_EQ(Status(0), 1.0);
}

// A stop while the bootstrap timer still runs kills it and makes no other host call.
TEST_F(LifecycleTest, StopWhileTheTimerRunsEndsIt) {
    StartQuietly();
    EmulatorLogCalls(true);
    ModuleDeinit();
    EXPECT_THAT(TakeCallLog(), ElementsAre("KillTimer"));
    EXPECT_FALSE(EmulatedTimerRunning());
}

// Once the first update has stopped the timer and zeroed timerId, stop makes no call and adds no
// second stop.
TEST_F(LifecycleTest, StopAfterTheFirstUpdateStopsNoTimer) {
    StartQuietly();
    Update();
    EmulatorLogCalls(true);
    ModuleDeinit();
    EXPECT_THAT(TakeCallLog(), IsEmpty());
    EXPECT_EQ(EmulatedTimerStops(), 1u);
}

// Stop frees the three tables and clears the built flag, the settled state and the count. It also
// forgets the count variable's id and name, leaving monitorState as it was before any start.
TEST_F(LifecycleTest, StopReleasesTheTablesAndReturnsToTheLoadState) {
    EmulatorSetParameterText("3");
    StartQuietly();
    Updates(2);
    ASSERT_NE(monitorState.names, nullptr);
    ModuleDeinit();
    EXPECT_EQ(monitorState.idVariableIds, nullptr);
    EXPECT_EQ(monitorState.statusVariableIds, nullptr);
    EXPECT_EQ(monitorState.names, nullptr);
    EXPECT_EQ(monitorState.tablesBuilt, 0u);
    EXPECT_EQ(monitorState.countKnown, 0u);
    EXPECT_EQ(monitorState.windowCount, 0);
    EXPECT_EQ(windowCountVariable.id, kNoVariableId);
    EXPECT_STREQ(windowCountVariable.name, "");
}

// With no tables built there is nothing to free. A second stop is accepted and stops no timer
// again, so the total stays at 1.
TEST_F(LifecycleTest, StopBeforeAnyTableWasBuiltReleasesNothing) {
    StartQuietly();
    ModuleDeinit();
    EXPECT_EQ(monitorState.names, nullptr);
    ModuleDeinit();  // a second stop is harmless too
    EXPECT_EQ(EmulatedTimerStops(), 1u);
}

// After a stop the module no longer answers: five updates and a direct TimerTick call make no host
// call and settle nothing.
TEST_F(LifecycleTest, UpdatesAndTicksBetweenStopAndANewStartDoNothing) {
    EmulatorSetParameterText("3");
    StartQuietly();
    Updates(3);
    ModuleDeinit();
    EmulatorLogCalls(true);
    Updates(5);
    TimerTick(nullptr, 0, 0, 0);
    EXPECT_THAT(EmulatorCallLog(), IsEmpty());
    EXPECT_EQ(monitorState.countKnown, 0u);
}

// A second start makes exactly the calls of the first. The wait for five empty-text updates starts
// over rather than carrying on from the first start's seven.
TEST_F(LifecycleTest, ASecondStartBehavesLikeTheFirstStartOfAFreshLoad) {
    // The host keeps its variables across the module's stop, so let the count
    // variable exist at both starts.
    EmulatorSetVariable(kWindowCountVariableName, 0);
    EmulatorSetParameterText("");
    EmulatorLogCalls(true);
    ModuleInit();
    const std::vector<std::string> firstStart = TakeCallLog();
    Updates(7);  // settles the default of 20 and builds
    ASSERT_EQ(monitorState.windowCount, 20);
    ModuleDeinit();
    EmulatorClearCallLog();

    ModuleInit();
    EXPECT_EQ(TakeCallLog(), firstStart);
    EXPECT_TRUE(EmulatedTimerRunning());
    // The count is sought afresh: five empty-text updates are waited out again.
    EmulatorSetVariable(kWindowCountVariableName, 2);
    Updates(5);
    EXPECT_EQ(monitorState.countKnown, 0u);
    Update();
    EXPECT_EQ(monitorState.windowCount, 2);
    Update();
    EXPECT_EQ(monitorState.tablesBuilt, 1u);
    EXPECT_EQ(Status(1), 0.0);
}

// A start over a running timer still leaves just one timer: two starts, one stop, and a timer
// running.
TEST_F(LifecycleTest, AStartWithoutAStopInBetweenLeavesOneTimerRunning) {
    StartQuietly();
    ModuleInit();
    EXPECT_EQ(EmulatedTimerStarts(), 2u);
    EXPECT_EQ(EmulatedTimerStops(), 1u);
    EXPECT_TRUE(EmulatedTimerRunning());
}

// If the timer fails to start, timerId stays 0 and updates alone drive settling, building and
// polling. No update tries a stop, and window 0, whose ident variable is set to panel window 1,
// reads 1.0 after three updates.
TEST_F(LifecycleTest, WhenTheTimerCannotStartTheGaugeUpdatesAloneDriveThePoll) {
    EmulatedTimerFailNextStart(true);
    EmulatorSetParameterText("2");
    ModuleInit();
    EXPECT_EQ(monitorState.timerId, 0u);
    EXPECT_FALSE(EmulatedTimerRunning());
    EmulatorSetVariable("window_id_00", 1);
    EmulatorSetPanelWindow(1, true);
    Updates(3);
    EXPECT_EQ(EmulatedTimerStops(), 0u);
    EXPECT_EQ(Status(0), 1.0);
}

// Without the services table, start does nothing: no timer, no call and no count variable id.
TEST_F(LifecycleTest, StartWithoutAServicesTableDoesNothing) {
    EmulatedPlatformProvideServices(false);
    EmulatorLogCalls(true);
    ModuleInit();
    EXPECT_EQ(EmulatedTimerStarts(), 0u);
    EXPECT_THAT(EmulatorCallLog(), IsEmpty());
    EXPECT_EQ(windowCountVariable.id, kNoVariableId);
}

}  // namespace

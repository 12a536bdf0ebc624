// The poll cycle: settling the count from the count variable, building the
// tables, publishing, and refreshing one window's registrations a call.
#include <cmath>
#include <limits>

#include "support/monitor_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Each test sets the emulated host's variables and panel windows, starts the module, then drives
// it one PollWindows call at a time and checks the logged host calls and the module state.
class PollTest : public MonitorTest {
protected:
    // A panel whose gauges put panel windows 5, 6 and 7 into windows 0 to 2;
    // 5 and 7 are shown. No status variable exists yet.
    static void ThreeWindowPanel() {
        // The count variable is set before start, so the first poll can settle three windows.
        EmulatorSetVariable(kWindowCountVariableName, 3);
        Watch(0, 5);
        Watch(1, 6);
        Watch(2, 7);
        EmulatorSetPanelWindow(5, true);
        EmulatorSetPanelWindow(6, false);
        EmulatorSetPanelWindow(7, true);
        // Logging starts after StartQuietly, so start-up calls stay out of the logs the tests
        // read.
        StartQuietly();
        EmulatorLogCalls(true);
    }
};

TEST_F(PollTest, FirstCallSettlesBuildsPublishesAndRefreshesWindowZero) {
    ThreeWindowPanel();
    PollWindows();
    // On the first call the module reads the count and looks up each window's ID and status
    // variables. It then publishes every window: it reads the ID, queries that panel window and
    // writes the status. Last it registers window 0's two variables. Status writes go to ID 0
    // because the look-ups found nothing yet.
    EXPECT_THAT(TakeCallLog(),
                ElementsAre("ReadVariable(TesselQuorinWindowCount)", "LookupVariable(window_id_00)",
                            "LookupVariable(tessel_quorin_00)", "LookupVariable(window_id_01)",
                            "LookupVariable(tessel_quorin_01)", "LookupVariable(window_id_02)",
                            "LookupVariable(tessel_quorin_02)",
                            // Status variables are absent until refreshed: ID 0.
                            "ReadVariable(window_id_00)", "IsPanelWindowVisible(5)",
                            "WriteVariable(#0, 1)", "ReadVariable(window_id_01)",
                            "IsPanelWindowVisible(6)", "WriteVariable(#0, 0)",
                            "ReadVariable(window_id_02)", "IsPanelWindowVisible(7)",
                            "WriteVariable(#0, 1)", "RegisterVariable(window_id_00)",
                            "RegisterVariable(tessel_quorin_00)"));
    EXPECT_EQ(monitorState.windowCount, 3);
    EXPECT_EQ(monitorState.countKnown, 1u);
    EXPECT_EQ(monitorState.tablesBuilt, 1u);
}

TEST_F(PollTest, LaterCallsPublishThenRefreshTheNextWindowInRotation) {
    ThreeWindowPanel();
    PollWindows();
    EmulatorClearCallLog();

    // Window 0 is now registered, so its status is written by name, while windows 1 and 2 still
    // write to ID 0. This call refreshes window 1.
    PollWindows();
    EXPECT_THAT(TakeCallLog(),
                ElementsAre("ReadVariable(window_id_00)", "IsPanelWindowVisible(5)",
                            "WriteVariable(tessel_quorin_00, 1)", "ReadVariable(window_id_01)",
                            "IsPanelWindowVisible(6)", "WriteVariable(#0, 0)",
                            "ReadVariable(window_id_02)", "IsPanelWindowVisible(7)",
                            "WriteVariable(#0, 1)", "RegisterVariable(window_id_01)",
                            "RegisterVariable(tessel_quorin_01)"));

    // The refresh keeps turning: window 2, then back to window 0 after the last window, then
    // window 1.
    const char* expectedRefresh[][2] =
        {{"RegisterVariable(window_id_02)", "RegisterVariable(tessel_quorin_02)"},
         {"RegisterVariable(window_id_00)", "RegisterVariable(tessel_quorin_00)"},
         {"RegisterVariable(window_id_01)", "RegisterVariable(tessel_quorin_01)"}};
    for (const auto& refresh : expectedRefresh) {
        PollWindows();
        const std::vector<std::string> log = TakeCallLog();
        // Eleven calls: three per window to publish, then two to register.
        ASSERT_EQ(log.size(), 11u);
        EXPECT_EQ(log[9], refresh[0]);
        EXPECT_EQ(log[10], refresh[1]);
    }
    EXPECT_EQ(Status(0), 1.0);
    EXPECT_EQ(Status(1), 0.0);
    EXPECT_EQ(Status(2), 1.0);
}

TEST_F(PollTest, PublishedStatusFollowsThePanelWindow) {
    ThreeWindowPanel();
    // Three calls refresh windows 0, 1 and 2 in turn, so every status is then written by name.
    for (int i = 0; i < 3; ++i) PollWindows();  // every window refreshed
    EXPECT_EQ(Status(1), 0.0);
    EmulatorSetPanelWindow(6, true);
    PollWindows();
    EXPECT_EQ(Status(1), 1.0);
    EmulatorSetPanelWindow(6, false);
    // The ID is read anew on each publish, so pointing window 1 at panel window 7 changes its
    // status on the next call.
    Watch(1, 7);  // another gauge points window 1 at a shown panel window
    PollWindows();
    EXPECT_EQ(Status(1), 1.0);
}

// With one window the rotation always lands on window 0, so each call publishes by name and
// registers the same two variables again.
TEST_F(PollTest, OneWindowPublishesAndRegistersWindowZeroEveryCall) {
    EmulatorSetVariable(kWindowCountVariableName, 1);
    Watch(0, 2);
    EmulatorSetPanelWindow(2, true);
    StartQuietly();
    PollWindows();
    // The first poll runs before logging, so only the steady calls are checked.
    EmulatorLogCalls(true);
    for (int call = 0; call < 3; ++call) {
        PollWindows();
        EXPECT_THAT(TakeCallLog(),
                    ElementsAre("ReadVariable(window_id_00)", "IsPanelWindowVisible(2)",
                                "WriteVariable(tessel_quorin_00, 1)", "RegisterVariable(window_id_00)",
                                "RegisterVariable(tessel_quorin_00)"));
    }
}

TEST_F(PollTest, UnrefreshedWindowsReadAndWriteWithTheLookUpsZeroHarmlessly) {
    EmulatorSetVariable(kWindowCountVariableName, 2);
    StartQuietly();
    PollWindows();
    // No gauge set the ID variables, so the emulator counts these reads as unknown-ID reads, yet
    // nothing faults.
    EXPECT_GT(EmulatorCallCounts().unknownIdReads, 0u);
    EXPECT_TRUE(EmulatorHasVariable("tessel_quorin_00"));
    // After one call only window 0 has been refreshed.
    EXPECT_FALSE(EmulatorHasVariable("tessel_quorin_01"));
    PollWindows();
    // From its refresh on, a window's variables exist even though no gauge
    // created them, and it publishes with their IDs.
    EXPECT_TRUE(EmulatorHasVariable("window_id_01"));
    EXPECT_TRUE(EmulatorHasVariable("tessel_quorin_01"));
    const std::uint64_t unknownBefore = EmulatorCallCounts().unknownIdReads +
                                        EmulatorCallCounts().unknownIdWrites;
    PollWindows();
    // With both windows refreshed, a third call makes no unknown-ID read or write.
    EXPECT_EQ(EmulatorCallCounts().unknownIdReads + EmulatorCallCounts().unknownIdWrites, unknownBefore);
}

struct CountCase {
    double value;
    std::int32_t windows;  // 0: the module keeps waiting
};

class PollCountTest : public PollTest, public ::testing::WithParamInterface<CountCase> {};

// Two polls run with the count taken from the parameter. A count that settles must publish every
// window on both calls.
TEST_P(PollCountTest, SettlesFromThePositiveTruncatedValueOnly) {
    EmulatorSetVariable(kWindowCountVariableName, GetParam().value);
    StartQuietly();
    PollWindows();
    PollWindows();
    // A count that truncates to zero or less settles nothing: no tables, no names and no panel
    // window queries.
    if (GetParam().windows == 0) {
        EXPECT_EQ(monitorState.countKnown, 0u);
        EXPECT_EQ(monitorState.tablesBuilt, 0u);
        EXPECT_EQ(monitorState.names, nullptr);
        EXPECT_EQ(EmulatorCallCounts().lookups, 1u);  // only ModuleInit's
        EXPECT_EQ(EmulatorCallCounts().visibilityQueries, 0u);
    } else {
        EXPECT_EQ(monitorState.windowCount, GetParam().windows);
        EXPECT_EQ(monitorState.tablesBuilt, 1u);
        // Each of the two calls publishes every window once, so 3 windows give 6 queries.
        EXPECT_EQ(EmulatorCallCounts().visibilityQueries,
                  2u * static_cast<std::uint64_t>(GetParam().windows));
    }
}

// 2.9 truncates to 2. 0.5 truncates to 0 and, like 0, -3 and NaN, keeps the module waiting. 5000
// and infinity are capped at 1000.
INSTANTIATE_TEST_SUITE_P(Values, PollCountTest,
                         ::testing::Values(CountCase{3.0, 3}, CountCase{2.9, 2}, CountCase{1.0, 1},
                                           CountCase{0.5, 0}, CountCase{0.0, 0}, CountCase{-3.0, 0},
                                           CountCase{std::numeric_limits<double>::quiet_NaN(), 0},
                                           CountCase{5000.0, 1000},
                                           CountCase{std::numeric_limits<double>::infinity(), 1000}));

// A truncated 0.5 sets windowCount to 0 for that call but leaves countKnown at 0, so the next call
// reads the count again.
TEST_F(PollTest, AFractionBelowOneSettlesZeroForTheCallThenWaitsAgain) {
    EmulatorSetVariable(kWindowCountVariableName, 0.5);
    StartQuietly();
    PollWindows();
    EXPECT_EQ(monitorState.windowCount, 0);
    EXPECT_EQ(monitorState.countKnown, 0u);
    // Sought again: a later value is taken.
    EmulatorSetVariable(kWindowCountVariableName, 2);
    PollWindows();
    EXPECT_EQ(monitorState.windowCount, 2);
    EXPECT_EQ(monitorState.tablesBuilt, 1u);
}

// Once the tables exist, a changed count and new Watch entries for windows 3 and 4 are ignored.
TEST_F(PollTest, TheCountVariableIsNotReadOnceTheTablesExist) {
    ThreeWindowPanel();
    PollWindows();
    EmulatorSetVariable(kWindowCountVariableName, 5);
    Watch(3, 5);
    Watch(4, 5);
    EmulatorClearCallLog();
    for (int i = 0; i < 6; ++i) PollWindows();
    for (const std::string& call : TakeCallLog())
        EXPECT_NE(call, "ReadVariable(TesselQuorinWindowCount)");
    EXPECT_EQ(monitorState.windowCount, 3);
    EXPECT_FALSE(EmulatorHasVariable("tessel_quorin_03"));
}

// 1234 is capped to 1000, so windows 0 to 999 are watched and none beyond.
TEST_F(PollTest, ACountAboveOneThousandWatchesWindowsZeroToNineHundredNinetyNine) {
    EmulatorSetVariable(kWindowCountVariableName, 1234);
    Watch(999, 42);
    EmulatorSetPanelWindow(42, true);
    StartQuietly();
    // Call n refreshes window n-1, so call 1000 registers window 999 and call 1001 publishes its
    // status by name.
    for (int i = 0; i < 1001; ++i) PollWindows();  // window 999 refreshed, then published
    EXPECT_EQ(monitorState.windowCount, 1000);
    EXPECT_EQ(Status(999), 1.0);
    EXPECT_FALSE(EmulatorHasVariable("tessel_quorin_1000"));
    // Names are padded to two digits, as in "_00", and grow to three digits for window 999.
    EXPECT_STREQ(monitorState.names[999].statusName, "tessel_quorin_999");
}

struct IdentifierCase {
    double value;
    const char* query;
};

class PollIdentifierTest : public PollTest, public ::testing::WithParamInterface<IdentifierCase> {};

// The ID is truncated, and only its low 16 bits name the panel window queried.
TEST_P(PollIdentifierTest, QueriesTheWindowOfTheTruncatedLowSixteenBits) {
    EmulatorSetVariable(kWindowCountVariableName, 1);
    Watch(0, GetParam().value);
    StartQuietly();
    EmulatorLogCalls(true);
    PollWindows();
    const std::vector<std::string> log = TakeCallLog();
    ASSERT_EQ(log.size(), 8u);  // count read, two look-ups, three to publish, two to refresh
    EXPECT_EQ(log[4], GetParam().query);
}

// 3.7 truncates to 3. -1 keeps its low 16 bits, 65535. 70000 - 65536 gives 4464. NaN, infinity and
// 1e19 all query panel window 0.
INSTANTIATE_TEST_SUITE_P(Values, PollIdentifierTest,
                         ::testing::Values(IdentifierCase{3.7, "IsPanelWindowVisible(3)"},
                                           IdentifierCase{-1.0, "IsPanelWindowVisible(65535)"},
                                           IdentifierCase{70000.0, "IsPanelWindowVisible(4464)"},
                                           IdentifierCase{0.0, "IsPanelWindowVisible(0)"},
                                           IdentifierCase{std::numeric_limits<double>::quiet_NaN(),
                                                          "IsPanelWindowVisible(0)"},
                                           IdentifierCase{std::numeric_limits<double>::infinity(),
                                                          "IsPanelWindowVisible(0)"},
                                           IdentifierCase{1e19, "IsPanelWindowVisible(0)"}));

// Zero is queried like any other panel window ID, not taken as "no window".
TEST_F(PollTest, WindowIdentifierZeroReportsPanelWindowZero) {
    EmulatorSetVariable(kWindowCountVariableName, 1);
    Watch(0, 0);
    EmulatorSetPanelWindow(0, true);
    StartQuietly();
    PollWindows();
    PollWindows();
    EXPECT_EQ(Status(0), 1.0);
}

struct AnswerCase {
    int answer;
    double published;
};

class PollAnswerTest : public PollTest, public ::testing::WithParamInterface<AnswerCase> {};

// The first call registers window 0, so the second publishes its status by name.
TEST_P(PollAnswerTest, PublishesTheLowSixteenBitsOfTheHostsAnswer) {
    EmulatorSetVariable(kWindowCountVariableName, 1);
    Watch(0, 9);
    EmulatorSetVisibilityAnswer(9, GetParam().answer);
    StartQuietly();
    PollWindows();
    PollWindows();
    EXPECT_EQ(Status(0), GetParam().published);
}

// The answer is not clamped to 0 or 1. 2 stays 2, 0x12345 keeps 0x2345 = 9029, -1 gives 65535 and
// 0x10000 gives 0.
INSTANTIATE_TEST_SUITE_P(Answers, PollAnswerTest,
                         ::testing::Values(AnswerCase{1, 1.0}, AnswerCase{0, 0.0}, AnswerCase{2, 2.0},
                                           AnswerCase{0x12345, 9029.0}, AnswerCase{-1, 65535.0},
                                           AnswerCase{0x10000, 0.0}));

// Without the platform's services table, a poll makes no host call and does not settle the count.
TEST_F(PollTest, NoServicesTableMeansNoHostCalls) {
    EmulatorSetVariable(kWindowCountVariableName, 3);
    StartQuietly();
    EmulatedPlatformProvideServices(false);
    EmulatorLogCalls(true);
    PollWindows();
    EXPECT_THAT(EmulatorCallLog(), IsEmpty());
    EXPECT_EQ(monitorState.countKnown, 0u);
}

}  // namespace

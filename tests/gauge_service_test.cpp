// The gauge's service callback: the timer hand-over and the settling of the
// window count from the parameter text, the count variable or the default.
#include <limits>
#include <string>

#include "support/monitor_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixture with two probes over what the emulator records. Published is read as the sign that the
// window tables were built and polled: in
// ParameterTextSettlesAtTheFirstUpdateAndPollsFromTheSecond, the first visibility queries appear
// only with the build. CountVariableRegisteredAgain looks for a new registration of the count
// variable. Start already registers it once, so the probe means something only when logging was
// switched on after the start.
class GaugeServiceTest : public MonitorTest {
protected:
    // Any visibility query ever recorded counts, so this answers whether polling has happened at
    // all, not whether the last update polled.
    static bool Published() { return EmulatorCallCounts().visibilityQueries > 0; }
    static bool CountVariableRegisteredAgain() {
        // The log entry must match exactly, parentheses included, so a registration of any other
        // variable, such as a window's, is not counted.
        for (const std::string& call : EmulatorCallLog())
            if (call == "RegisterVariable(TesselQuorinWindowCount)") return true;
        return false;
    }
};

// Service codes other than the update code, each of which must be ignored outright.
class OtherServiceCodes : public GaugeServiceTest, public ::testing::WithParamInterface<std::int32_t> {};

// With the text "4", one real update would settle four windows and stop the timer. Ten calls that
// leave the log empty, the timer running and the count unknown show that no code here takes the
// update path. The count variable is made to exist first, so start finds it already present.
TEST_P(OtherServiceCodes, ChangeNothingAndStopNoTimer) {
    EmulatorSetVariable(kWindowCountVariableName, 0);
    EmulatorSetParameterText("4");
    StartQuietly();
    // Logging starts after the start, so the start's own lookup, read, timer and registration
    // calls stay out of the log.
    EmulatorLogCalls(true);
    for (int i = 0; i < 10; ++i) OnGaugeService(EmulatorGauge(), GetParam(), 0);
    EXPECT_THAT(EmulatorCallLog(), IsEmpty());
    EXPECT_TRUE(EmulatedTimerRunning());
    EXPECT_EQ(monitorState.countKnown, 0u);
}

// Covers zero, small positive codes, negatives and both int32 extremes; every one must be ignored
// in the same way.
INSTANTIATE_TEST_SUITE_P(Codes, OtherServiceCodes,
                         ::testing::Values(0, 1, 2, 5, 7, 13, -6, -1,
                                           std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));

// The bootstrap timer is stopped at the first update, and only once: timerId drops to 0 and five
// more updates add no second stop. With no parameter text set the updates settle nothing, so the
// single KillTimer is the whole log.
TEST_F(GaugeServiceTest, FirstUpdateStopsTheTimerForGood) {
    StartQuietly();
    ASSERT_TRUE(EmulatedTimerRunning());
    EmulatorLogCalls(true);
    Update();
    EXPECT_FALSE(EmulatedTimerRunning());
    EXPECT_EQ(monitorState.timerId, 0u);
    Updates(5);
    EXPECT_EQ(EmulatedTimerStops(), 1u);
    EXPECT_THAT(EmulatorCallLog(), ElementsAre("KillTimer"));
}

// The text settles the count at the first update, but the tables are built and the windows polled
// only from the second. There each of the four windows is asked for its visibility once, giving
// exactly 4 queries.
TEST_F(GaugeServiceTest, ParameterTextSettlesAtTheFirstUpdateAndPollsFromTheSecond) {
    EmulatorSetParameterText("4");
    StartQuietly();
    Update();
    EXPECT_EQ(monitorState.windowCount, 4);
    EXPECT_EQ(monitorState.countKnown, 1u);
    EXPECT_EQ(monitorState.tablesBuilt, 0u);
    EXPECT_FALSE(Published());
    Update();
    EXPECT_EQ(monitorState.tablesBuilt, 1u);
    EXPECT_EQ(EmulatorCallCounts().visibilityQueries, 4u);
}

// Pairs a parameter text with the window count it must settle to.
struct TextCase {
    const char* text;
    std::int32_t windows;  // 0: never settles
};

class ParameterTexts : public GaugeServiceTest, public ::testing::WithParamInterface<TextCase> {};

// Twelve updates are twice the six after which an empty text falls back to the variable or the
// default. A text that never parses is thus shown to stay unsettled well past that point. The
// count variable exists at 0, so it could be read if the text were wrongly treated as empty.
TEST_P(ParameterTexts, SettleFromTheLeadingIntegerWhenItIsOneOrMore) {
    EmulatorSetVariable(kWindowCountVariableName, 0);
    EmulatorSetParameterText(GetParam().text);
    StartQuietly();
    EmulatorLogCalls(true);
    Updates(12);
    if (GetParam().windows == 0) {
        EXPECT_EQ(monitorState.countKnown, 0u);
        EXPECT_FALSE(Published());
        // The count variable is not consulted while a text is present.
        EXPECT_FALSE(CountVariableRegisteredAgain());
    } else {
        EXPECT_EQ(monitorState.windowCount, GetParam().windows);
        EXPECT_EQ(monitorState.tablesBuilt, 1u);
    }
}

// From the cases: leading spaces are skipped and anything after the number is ignored ("12
// windows" gives 12). Counts above 1000 are cut to 1000, even when the digits run far past 64
// bits. 0, negative numbers and text with no leading digit never settle.
INSTANTIATE_TEST_SUITE_P(Texts, ParameterTexts,
                         ::testing::Values(TextCase{"4", 4}, TextCase{"12 windows", 12},
                                           TextCase{" 7", 7}, TextCase{"0", 0}, TextCase{"-2", 0},
                                           TextCase{"windows", 0}, TextCase{"1001", 1000},
                                           TextCase{"999999999999999999999999999999999999999999", 1000},
                                           TextCase{"-999999999999999999999999999999999999999999", 0}));

// An empty text is counted, not acted on, for five updates. The sixth registers and reads the
// count variable and, finding 0, takes the default of 20. As with a text, the build and its 20
// visibility queries, one per window, come one update later.
TEST_F(GaugeServiceTest, EmptyTextWaitsOutFiveUpdatesThenTakesTheDefaultOfTwenty) {
    EmulatorSetVariable(kWindowCountVariableName, 0);
    EmulatorSetParameterText("");
    StartQuietly();
    EmulatorLogCalls(true);
    Updates(5);
    EXPECT_EQ(monitorState.emptyParameterUpdates, 5);
    EXPECT_EQ(monitorState.countKnown, 0u);
    // TakeCallLog hands back the log and empties it, which is why the next check sees only the
    // sixth update's two calls.
    EXPECT_THAT(TakeCallLog(), ElementsAre("KillTimer"));  // nothing but counting

    Update();
    EXPECT_THAT(TakeCallLog(), ElementsAre("RegisterVariable(TesselQuorinWindowCount)",
                                           "ReadVariable(TesselQuorinWindowCount)"));
    EXPECT_EQ(monitorState.windowCount, 20);
    EXPECT_EQ(monitorState.countKnown, 1u);
    EXPECT_FALSE(Published());

    Update();
    EXPECT_EQ(monitorState.tablesBuilt, 1u);
    EXPECT_EQ(EmulatorCallCounts().visibilityQueries, 20u);
}

struct EmptyTextCountCase {
    double value;
    std::int32_t windows;
};

class EmptyTextCountVariable : public GaugeServiceTest,
                               public ::testing::WithParamInterface<EmptyTextCountCase> {};

// The variable is set only after the five waiting updates, so the sixth is the one that reads it.
// From the cases: fractions are truncated (8.9 gives 8), while 0, negative values and minus
// infinity give the default of 20. 1e9 is cut to 1000.
TEST_P(EmptyTextCountVariable, AtTheSixthUpdateSettlesFromTheVariableOrTheDefault) {
    EmulatorSetParameterText("");
    StartQuietly();
    Updates(5);
    EmulatorSetVariable(kWindowCountVariableName, GetParam().value);
    Update();
    EXPECT_EQ(monitorState.countKnown, 1u);
    EXPECT_EQ(monitorState.windowCount, GetParam().windows);
}

INSTANTIATE_TEST_SUITE_P(Values, EmptyTextCountVariable,
                         ::testing::Values(EmptyTextCountCase{8.0, 8}, EmptyTextCountCase{8.9, 8},
                                           EmptyTextCountCase{0.0, 20}, EmptyTextCountCase{-4.0, 20},
                                           EmptyTextCountCase{1e9, 1000},
                                           EmptyTextCountCase{-std::numeric_limits<double>::infinity(),
                                                              20}));

// Unlike 0 or minus infinity, NaN takes neither the value nor the default, and the count stays
// unknown. The very next update reads the variable again and settles 3, so the fallback does not
// go back to waiting out empty updates.
TEST_F(GaugeServiceTest, ANaNCountAtTheSixthUpdateSettlesNothingAndIsAskedAgain) {
    EmulatorSetParameterText("");
    StartQuietly();
    Updates(5);
    EmulatorSetVariable(kWindowCountVariableName, std::numeric_limits<double>::quiet_NaN());
    Update();
    EXPECT_EQ(monitorState.countKnown, 0u);
    // Past the sixth update every unsettled one consults the variable again.
    EmulatorSetVariable(kWindowCountVariableName, 3);
    Update();
    EXPECT_EQ(monitorState.windowCount, 3);
    EXPECT_EQ(monitorState.countKnown, 1u);
}

// 0.5 is above zero, so it is taken rather than replaced by the default, and truncation leaves a
// settled count of 0. The next update's poll rejects a count below one and clears it. That same
// update reads the variable again and settles 3, and the build waits for the update after.
TEST_F(GaugeServiceTest, ACountBelowOneIsDroppedByThePollAndSoughtAgainInTheSameUpdate) {
    EmulatorSetParameterText("");
    StartQuietly();
    Updates(5);
    EmulatorSetVariable(kWindowCountVariableName, 0.5);
    Update();
    EXPECT_EQ(monitorState.countKnown, 1u);
    EXPECT_EQ(monitorState.windowCount, 0);
    // The next update's poll returns the count to unknown, and the same
    // update consults the variable again.
    EmulatorSetVariable(kWindowCountVariableName, 3);
    Update();
    EXPECT_EQ(monitorState.countKnown, 1u);
    EXPECT_EQ(monitorState.windowCount, 3);
    EXPECT_EQ(monitorState.tablesBuilt, 0u);
    Update();
    EXPECT_EQ(monitorState.tablesBuilt, 1u);
}

// The first tick leaves the count unknown although "3" is set, so a tick does not read the text.
// Once the variable holds 6, the next tick settles it and builds in the same tick. Later updates
// find the count known and keep 6 rather than the text's 3.
TEST_F(GaugeServiceTest, CountVariableSetBeforeTheFirstUpdateWinsOverTheText) {
    EmulatorSetParameterText("3");
    StartQuietly();
    ASSERT_TRUE(EmulatedTimerTick());
    EXPECT_EQ(monitorState.countKnown, 0u);
    EmulatorSetVariable(kWindowCountVariableName, 6);
    ASSERT_TRUE(EmulatedTimerTick());
    EXPECT_EQ(monitorState.windowCount, 6);
    EXPECT_EQ(monitorState.tablesBuilt, 1u);
    Updates(3);
    EXPECT_EQ(monitorState.windowCount, 6);
}

// With no text ever set the text is null: neither ticks nor twenty updates settle a count.
// emptyParameterUpdates stays 0, so a null text never reaches the sixth-update fallback that an
// empty one does.
TEST_F(GaugeServiceTest, NullTextNeverSettlesAndIsNotCountedAsEmpty) {
    EmulatorSetVariable(kWindowCountVariableName, 0);
    StartQuietly();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(EmulatedTimerTick());
    Updates(20);
    EXPECT_EQ(monitorState.countKnown, 0u);
    EXPECT_EQ(monitorState.emptyParameterUpdates, 0);
    EXPECT_FALSE(Published());
}

// A null gauge is handled like a null text: ten updates settle nothing and count nothing as empty,
// yet the updates still stop the bootstrap timer.
TEST_F(GaugeServiceTest, NullGaugeCountsAsNullText) {
    EmulatorSetParameterText("4");
    StartQuietly();
    for (int i = 0; i < 10; ++i) OnGaugeService(nullptr, kGaugeServiceUpdate, 0);
    EXPECT_EQ(monitorState.countKnown, 0u);
    EXPECT_EQ(monitorState.emptyParameterUpdates, 0);
    EXPECT_FALSE(EmulatedTimerRunning());  // the update still ends the timer
}

// Once tables are built from "2", a changed text and a count variable of 7 are both ignored. No
// call in the four later updates names the count variable, so the settled count stays 2.
TEST_F(GaugeServiceTest, OnceSettledNeitherTextNorVariableIsLookedAtAgain) {
    EmulatorSetParameterText("2");
    StartQuietly();
    Updates(2);
    ASSERT_EQ(monitorState.tablesBuilt, 1u);
    EmulatorSetParameterText("9");
    EmulatorSetVariable(kWindowCountVariableName, 7);
    EmulatorLogCalls(true);
    Updates(4);
    EXPECT_EQ(monitorState.windowCount, 2);
    for (const std::string& call : EmulatorCallLog())
        EXPECT_EQ(call.find("TesselQuorin"), std::string::npos);
}

// With three windows built, each later update queries every window's visibility once (10 × 3 =
// 30). It also makes two registrations (10 × 2 = 20): one pair per update, not one per window.
TEST_F(GaugeServiceTest, EachUpdateAfterTheBuildPollsOnce) {
    EmulatorSetParameterText("3");
    StartQuietly();
    Updates(2);
    const std::uint64_t queries = EmulatorCallCounts().visibilityQueries;
    const std::uint64_t registrations = EmulatorCallCounts().registrations;
    Updates(10);
    EXPECT_EQ(EmulatorCallCounts().visibilityQueries - queries, 30u);
    EXPECT_EQ(EmulatorCallCounts().registrations - registrations, 20u);
}

// Without the platform's services table an update does nothing at all, not even the timer stop
// that other updates make.
TEST_F(GaugeServiceTest, UpdatesWithoutAServicesTableDoNothing) {
    EmulatorSetParameterText("4");
    StartQuietly();
    EmulatedPlatformProvideServices(false);
    EmulatorLogCalls(true);
    Updates(3);
    EXPECT_THAT(EmulatorCallLog(), IsEmpty());
    EXPECT_EQ(monitorState.countKnown, 0u);
    EXPECT_TRUE(EmulatedTimerRunning());
}

}  // namespace

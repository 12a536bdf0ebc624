// Behaviour at the far edges of the monitor's inputs: the empty-text tally
// after two billion updates, window numbers outside 0 to 999 handed to the
// naming rule, and a bounded copy into no room at all.
#include <cstdint>
#include <cstring>
#include <limits>

#include "monitor/text.h"
#include "support/monitor_fixture.h"

namespace {

// A gauge with an empty parameter text and a count variable that never holds
// a number settles nothing, so the tally of empty-text updates keeps growing
// for as long as the flight lasts. At its ceiling it must neither wrap (a
// negative tally would count as "still waiting" and shut the count variable
// out for good) nor overflow.
TEST_F(MonitorTest, EmptyTextTallyStaysAtItsCeilingAndTheCountVariableIsStillConsulted) {
    EmulatorSetParameterText("");
    EmulatorSetVariable(kWindowCountVariableName, std::numeric_limits<double>::quiet_NaN());
    StartQuietly();
    monitorState.emptyParameterUpdates = std::numeric_limits<std::int32_t>::max();

    Update();
    EXPECT_EQ(monitorState.emptyParameterUpdates, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(monitorState.countKnown, 0u);

    EmulatorSetVariable(kWindowCountVariableName, 5.0);
    Update();
    EXPECT_EQ(monitorState.emptyParameterUpdates, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(monitorState.countKnown, 1u);
    EXPECT_EQ(monitorState.windowCount, 5);
}

// The poll names windows 0 to 999 only; any other number handed to the rule
// still gives names that keep their prefixes, digits only after them, and a
// terminator inside each field.
class NamesOutsideTheRange : public ::testing::TestWithParam<std::int32_t> {};

bool DigitsOnly(const char* text) {
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

TEST_P(NamesOutsideTheRange, StayInsideTheirFields) {
    WindowVariableNames names = {};
    ComposeWindowVariableNames(GetParam(), names);

    ASSERT_NE(std::memchr(names.idName, '\0', sizeof names.idName), nullptr);
    ASSERT_NE(std::memchr(names.statusName, '\0', sizeof names.statusName), nullptr);
    const std::size_t idPrefix = std::strlen(kIdNamePrefix);
    const std::size_t statusPrefix = std::strlen(kStatusNamePrefix);
    EXPECT_EQ(std::strncmp(names.idName, kIdNamePrefix, idPrefix), 0) << names.idName;
    EXPECT_EQ(std::strncmp(names.statusName, kStatusNamePrefix, statusPrefix), 0) << names.statusName;
    EXPECT_TRUE(DigitsOnly(names.idName + idPrefix)) << names.idName;
    EXPECT_TRUE(DigitsOnly(names.statusName + statusPrefix)) << names.statusName;
}

INSTANTIATE_TEST_SUITE_P(Indexes, NamesOutsideTheRange,
                         ::testing::Values(-1, std::numeric_limits<std::int32_t>::min(), 1000, 1005,
                                           12345, std::numeric_limits<std::int32_t>::max()));

TEST(BoundedTextEdges, CopyIntoNoRoomWritesNothing) {
    char buffer[4] = {'x', 'y', 'z', '\0'};
    CopyBounded(buffer, 0, "abc");
    EXPECT_STREQ(buffer, "xyz");
}

}  // namespace

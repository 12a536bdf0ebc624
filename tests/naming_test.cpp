// The per-window variable names and the bounded text helpers they rest on.
#include <gtest/gtest.h>

#include <cstring>

#include "monitor/state.h"
#include "monitor/text.h"

namespace {

struct NamingCase {
    int window;
    const char* idName;
    const char* statusName;
};

class WindowNames : public ::testing::TestWithParam<NamingCase> {};

TEST_P(WindowNames, FollowTheTwoDigitRule) {
    const NamingCase& expected = GetParam();
    // The record starts zeroed, so a name that is written short or left unterminated shows up as a
    // mismatch rather than as leftover bytes.
    WindowVariableNames names = {};
    ComposeWindowVariableNames(expected.window, names);
    EXPECT_STREQ(names.idName, expected.idName);
    EXPECT_STREQ(names.statusName, expected.statusName);
}

// The values straddle each change of width. 0, 7 and 9 get a leading zero. 10 to 99 print as they
// are. 100 to 999 grow to three digits with no padding, so 105 gives "window_id_105".
INSTANTIATE_TEST_SUITE_P(Windows, WindowNames,
                         ::testing::Values(NamingCase{0, "window_id_00", "tessel_quorin_00"},
                                           NamingCase{7, "window_id_07", "tessel_quorin_07"},
                                           NamingCase{9, "window_id_09", "tessel_quorin_09"},
                                           NamingCase{10, "window_id_10", "tessel_quorin_10"},
                                           NamingCase{70, "window_id_70", "tessel_quorin_70"},
                                           NamingCase{99, "window_id_99", "tessel_quorin_99"},
                                           NamingCase{100, "window_id_100", "tessel_quorin_100"},
                                           NamingCase{105, "window_id_105", "tessel_quorin_105"},
                                           NamingCase{700, "window_id_700", "tessel_quorin_700"},
                                           NamingCase{999, "window_id_999", "tessel_quorin_999"}));

TEST(WindowNamesLayout, ThreeDigitNamesFillTheirFieldsExactlyAndStayTerminated) {
    WindowVariableNames names;
    // memset clears every byte, padding included. So the checks on the last byte of each field
    // show only that composing never writes a non-zero byte there.
    std::memset(&names, 0, sizeof names);
    ComposeWindowVariableNames(999, names);
    // 999 gives the longest names: "window_id_999" has 13 characters and "tessel_quorin_999" has
    // 17. Length equal to size minus one means the fields are 14 and 18 bytes, with the text
    // filling all but the terminator.
    EXPECT_EQ(std::strlen(names.idName), sizeof names.idName - 1);
    EXPECT_EQ(std::strlen(names.statusName), sizeof names.statusName - 1);
    EXPECT_EQ(names.idName[sizeof names.idName - 1], '\0');
    EXPECT_EQ(names.statusName[sizeof names.statusName - 1], '\0');
}

TEST(WindowNamesLayout, RecordIsThirtyTwoBytesWithStatusNameAtFourteen) {
    // With the field sizes above, 14 bytes of idName followed by 18 of statusName starting at
    // offset 14 account for all 32 bytes.
    EXPECT_EQ(sizeof(WindowVariableNames), 32u);
    EXPECT_EQ(offsetof(WindowVariableNames, statusName), 14u);
}

TEST(CountVariableRecord, AtLoadHasNoIdAnEmptyNameAndZeroValue) {
    // ResetMonitorState runs first, so changes that earlier tests made to these globals cannot
    // leak into the checks below.
    ResetMonitorState();
    // The id starts with all bits set rather than zero, while every counter, flag and the names
    // pointer start at zero or null.
    EXPECT_EQ(windowCountVariable.id, 0xFFFFFFFFu);
    // ASSERT stops at the first non-zero byte, so a garbage name gives one failure, not one per
    // byte.
    for (char c : windowCountVariable.name) ASSERT_EQ(c, '\0');
    EXPECT_EQ(windowCountVariable.value, 0.0);
    EXPECT_EQ(monitorState.windowCount, 0);
    EXPECT_EQ(monitorState.countKnown, 0u);
    EXPECT_EQ(monitorState.tablesBuilt, 0u);
    EXPECT_EQ(monitorState.timerId, 0u);
    EXPECT_EQ(monitorState.names, nullptr);
}

TEST(BoundedText, CopyTruncatesAndAlwaysTerminates) {
    char buffer[6];
    // The 'x' fill makes a missing terminator show up as trailing x's. A 6-byte buffer keeps 5
    // characters, so "tessel_quorin" becomes "tesse", and the shorter "ab" then replaces it whole.
    std::memset(buffer, 'x', sizeof buffer);
    CopyBounded(buffer, sizeof buffer, "tessel_quorin");
    EXPECT_STREQ(buffer, "tesse");
    CopyBounded(buffer, sizeof buffer, "ab");
    EXPECT_STREQ(buffer, "ab");
}

TEST(BoundedText, AppendStopsAtTheBufferEnd) {
    char buffer[6] = "ab";
    // "ab" in 6 bytes leaves room for 3 more characters, so only "cde" of "cdefgh" is added. Once
    // the buffer is full, "z" adds nothing and the terminator stays.
    AppendBounded(buffer, sizeof buffer, "cdefgh");
    EXPECT_STREQ(buffer, "abcde");
    AppendBounded(buffer, sizeof buffer, "z");
    EXPECT_STREQ(buffer, "abcde");
}

TEST(BoundedText, AppendLeavesAnUnterminatedBufferAlone) {
    char buffer[4] = {'a', 'b', 'c', 'd'};
    // No terminator lies within the 4 bytes, so nothing is appended and no terminator is written;
    // all four bytes keep their values.
    AppendBounded(buffer, sizeof buffer, "e");
    EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
}

}  // namespace

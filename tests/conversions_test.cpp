// Conversions of the host's float values and of the parameter text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "monitor/conversions.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct CountValueCase {
    double value;
    bool settles;
    // Checked only when settles is true.
    std::int32_t count;
};

class CountFromVariable : public ::testing::TestWithParam<CountValueCase> {};

// Positive values, however small, settle: 0.5 and 1e-310 truncate to 0, 2.9 to 2, and anything
// from 1000 up, infinity included, gives 1000; zero of either sign, negatives and NaN do not
// settle.
TEST_P(CountFromVariable, TruncatesTowardZeroAndCapsAtOneThousand) {
    const CountValueCase& expected = GetParam();
    const CountFromValue result = WindowCountFromValue(expected.value);
    EXPECT_EQ(result.settles, expected.settles) << "value " << expected.value;
    if (expected.settles) {
        EXPECT_EQ(result.count, expected.count) << "value " << expected.value;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, CountFromVariable,
    ::testing::Values(CountValueCase{3.0, true, 3}, CountValueCase{2.9, true, 2},
                      CountValueCase{0.5, true, 0}, CountValueCase{1e-310, true, 0},
                      CountValueCase{999.99, true, 999}, CountValueCase{1000.0, true, 1000},
                      CountValueCase{1000.5, true, 1000}, CountValueCase{1e300, true, 1000},
                      CountValueCase{kInfinity, true, 1000}, CountValueCase{0.0, false, 0},
                      CountValueCase{-0.0, false, 0}, CountValueCase{-3.0, false, 0},
                      CountValueCase{-kInfinity, false, 0}, CountValueCase{kNaN, false, 0}));

struct IdentifierCase {
    double value;
    // The expected low 16 bits.
    std::uint16_t window;
};

class IdentifierFromVariable : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(IdentifierFromVariable, KeepsTheLowSixteenBitsOfTheTruncatedValue) {
    EXPECT_EQ(WindowIdentifierFromValue(GetParam().value), GetParam().window)
        << "value " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, IdentifierFromVariable,
    ::testing::Values(IdentifierCase{0.0, 0}, IdentifierCase{3.7, 3}, IdentifierCase{-0.9, 0},
                      IdentifierCase{-1.0, 65535}, IdentifierCase{-2.5, 65534},
                      IdentifierCase{65535.0, 65535}, IdentifierCase{65536.0, 0},
                      IdentifierCase{70000.0, 4464}, IdentifierCase{4294967297.0, 1},
                      // 2^62 + 3072: large, but still within the signed 64-bit range.
                      IdentifierCase{4611686018427387904.0 + 3072.0, 3072},
                      // The range's ends: -2^63 is inside (low bits 0), 2^63 is not.
                      IdentifierCase{-9223372036854775808.0, 0},
                      IdentifierCase{9223372036854775808.0, 0}, IdentifierCase{1e300, 0},
                      IdentifierCase{-1e300, 0}, IdentifierCase{kInfinity, 0},
                      IdentifierCase{-kInfinity, 0}, IdentifierCase{kNaN, 0}));

struct TextCase {
    std::string text;
    // The expected result, which may be negative: "-2" stays -2.
    std::int32_t count;
};

class CountFromText : public ::testing::TestWithParam<TextCase> {};

// Leading whitespace and one sign are skipped and digits are read up to the first other character
// ("3.9" gives 3); no digits give 0, a space after the sign counting as none; the result saturates
// at 1000 or -1000, even for digit runs far past 64 bits.
TEST_P(CountFromText, TakesTheLeadingIntegerAndSaturates) {
    EXPECT_EQ(WindowCountFromText(GetParam().text.c_str()), GetParam().count)
        << "text \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Texts, CountFromText,
                         ::testing::Values(TextCase{"4", 4}, TextCase{"12 windows", 12},
                                           TextCase{" 7", 7}, TextCase{"\t\n\v\f\r 3", 3},
                                           TextCase{"+5", 5}, TextCase{"007", 7}, TextCase{"3.9", 3},
                                           TextCase{"0", 0}, TextCase{"-2", -2}, TextCase{"windows", 0},
                                           TextCase{"-", 0}, TextCase{"- 4", 0}, TextCase{"", 0},
                                           TextCase{"1000", 1000}, TextCase{"1001", 1000},
                                           TextCase{std::string(300, '9'), 1000},
                                           TextCase{"-" + std::string(300, '9'), -1000},
                                           TextCase{"99999999999999999999 windows", 1000}));

}  // namespace

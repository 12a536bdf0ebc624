// Conversions from the host's 64-bit float values and from the gauge's
// parameter text to the monitor's integers, all free of undefined behaviour
// whatever the value.
#pragma once

#include <cmath>
#include <cstdint>

// Outcome of reading a window count from a variable's value.
struct CountFromValue {
    bool settles;        // false for 0, negatives and NaN
    std::int32_t count;  // the value truncated toward zero, capped at kMaxWindowCount
};

// A positive value settles the count: truncated toward zero and capped at
// 1000 (+infinity included). 0, negatives and NaN settle nothing.
CountFromValue WindowCountFromValue(double value);

// The window identifier a variable's value names: truncated toward zero to a
// signed 64-bit integer, of which the low 16 bits count. NaN, infinities and
// values beyond the signed 64-bit range give 0, as the x86-64 conversion
// instruction does for a plain cast. Inline: it runs once a window a poll.
inline std::uint16_t WindowIdentifierFromValue(double value) {
    // The signed 64-bit range is [-2^63, 2^63). A single test of the
    // magnitude, false for NaN, costs the poll's loop one branch instead of
    // two; it also sends -2^63 itself to 0, whose low 16 bits are 0 anyway.
    constexpr double kBeyondHighest = 9223372036854775808.0;
    const double inRange = std::fabs(value) < kBeyondHighest ? value : 0.0;
    const std::int64_t truncated = static_cast<std::int64_t>(inRange);
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(truncated) & 0xFFFFu);
}

// The leading decimal integer of a parameter text: white space skipped, an
// optional sign, then digits up to the first non-digit; no digits give 0.
// The magnitude saturates, so the result is within [-kMaxWindowCount,
// kMaxWindowCount] whatever the number of digits.
std::int32_t WindowCountFromText(const char* text);

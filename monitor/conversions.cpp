/*
 * Turns the count variable's 64-bit float value and the gauge's parameter text into window counts,
 * each kept within the kMaxWindowCount bound whatever the input.
 */
#include "monitor/conversions.h"

#include "monitor/state.h"

CountFromValue WindowCountFromValue(double value) {
    if (!(value > 0.0)) return {false, 0};  // also catches NaN
    if (value >= static_cast<double>(kMaxWindowCount)) return {true, kMaxWindowCount};
    return {true, static_cast<std::int32_t>(value)};
}

static bool IsTextSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int32_t WindowCountFromText(const char* text) {
    while (IsTextSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    std::int32_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        // Capping at each digit keeps the arithmetic within int32: the product never exceeds
        // 1000*10+9, so twenty digits still give 1000.
        if (magnitude > kMaxWindowCount) magnitude = kMaxWindowCount;  // saturate
    }
    return negative ? -magnitude : magnitude;
}

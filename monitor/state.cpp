/*
 * Holds the monitor's single state record and the count variable's record, and builds each
 * window's two variable names from a fixed prefix, a zero pad below 10 and up to three digits.
 */
#include "monitor/state.h"

#include "monitor/text.h"

MonitorState monitorState = {};

// The name starts as 260 zero bytes; the ID is "none yet" until start.
NamedVariable windowCountVariable = {kNoVariableId, {}, 0.0};

void ComposeWindowVariableNames(std::int32_t index, WindowVariableNames& names) {
    CopyBounded(names.idName, sizeof names.idName, kIdNamePrefix);
    CopyBounded(names.statusName, sizeof names.statusName, kStatusNamePrefix);
    if (index < 10) {
        AppendBounded(names.idName, sizeof names.idName, "0");
        AppendBounded(names.statusName, sizeof names.statusName, "0");
    }

    // At most three digits and the terminator.
    char digits[4] = {};
    char reversed[4] = {};
    // Reducing modulo 1000 caps the digits at three. For example, 105 gives reversed '5','0','1',
    // then digits "105". A negative index gives 0, padded to "00".
    std::int32_t remaining = index < 0 ? 0 : index % kMaxWindowCount;
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + remaining % 10);
        remaining /= 10;
    } while (remaining > 0 && count < 3);
    for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];

    AppendBounded(names.idName, sizeof names.idName, digits);
    AppendBounded(names.statusName, sizeof names.statusName, digits);
}

void NameWindowCountVariable() {
    CopyBounded(windowCountVariable.name, sizeof kWindowCountVariableName, kWindowCountVariableName);
}

void ResetMonitorState() {
    // This leaves stopped at 0; ModuleDeinit sets it to 1 afterwards.
    monitorState = MonitorState{};
    windowCountVariable = NamedVariable{kNoVariableId, {}, 0.0};
}

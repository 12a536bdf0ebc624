// Counts and values as the emulator's messages write them: "3 windows",
// "0.5", "1.250s".
#pragma once

#include <string>

// "1 window", "3 windows".
std::string Plural(long long count, const char* one, const char* many);

// A variable's value as the timeline shows it: 1, 0.5, -3, nan.
std::string FormatValue(double value);

// Seconds with three decimals: "1.250s".
std::string FormatSeconds(double seconds);

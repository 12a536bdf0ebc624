// Formats counts, values and seconds; see value_text.h.
#include "emulator/text/value_text.h"

#include <cmath>

#include "emulator/text/text_format.h"

std::string Plural(long long count, const char* one, const char* many) {
    // Only exactly 1 takes `one`; 0 and negative counts take `many`, as in "0 windows".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string FormatValue(double value) {
    // Tested first so the text is always "nan", whatever the C runtime would print for it.
    if (std::isnan(value)) return "nan";
    // %.10g keeps ten significant digits and drops trailing zeros: 0.5 gives "0.5" and 3 gives
    // "3".
    return FormatText("%.10g", value);
}

// For example 1.25 gives "1.250s".
std::string FormatSeconds(double seconds) { return FormatText("%.3fs", seconds); }

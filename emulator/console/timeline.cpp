// The names of the per-window variables, as the timeline reads and shows
// them: two digits at least, three from window 100.
#include "emulator/console/timeline.h"

#include <cctype>
#include <cstring>

namespace {

std::string WithWindowNumber(const char* prefix, int window) {
    std::string digits = std::to_string(window);
    if (window < 10) digits.insert(0, "0");
    return prefix + digits;
}

}  // namespace

std::string StatusVariableName(int window) { return WithWindowNumber(kStatusVariablePrefix, window); }

std::string IdentifierVariableName(int window) {
    return WithWindowNumber(kIdentifierVariablePrefix, window);
}

int WindowOfStatusVariable(const std::string& name) {
    const std::size_t prefixLength = std::strlen(kStatusVariablePrefix);
    if (name.compare(0, prefixLength, kStatusVariablePrefix) != 0) return -1;
    const std::string digits = name.substr(prefixLength);
    if (digits.size() < 2 || digits.size() > 3) return -1;
    for (const char c : digits) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return -1;
    }
    // Only the names the rule gives: "07" but not "007"; "70", "700".
    if (digits.size() == 3 && digits[0] == '0') return -1;
    const int window = std::stoi(digits);
    return StatusVariableName(window) == name ? window : -1;
}

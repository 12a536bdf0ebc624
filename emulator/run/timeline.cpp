// The names of the per-window variables, as the timeline reads and shows
// them: two digits at least, three from window 100.
#include "emulator/run/timeline.h"

#include <cctype>
#include <cstring>

#include "monitor/conversions.h"

namespace {

std::string WithWindowNumber(const char* prefix, int window) {
    std::string digits = std::to_string(window);
    if (window < 10) digits.insert(0, "0");
    return prefix + digits;
}

bool SameLetters(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

int WindowOfVariable(const std::string& name, const char* prefix) {
    const std::size_t prefixLength = std::strlen(prefix);
    if (name.size() < prefixLength) return -1;
    for (std::size_t i = 0; i < prefixLength; ++i) {
        if (!SameLetters(name[i], prefix[i])) return -1;
    }
    const std::string digits = name.substr(prefixLength);
    if (digits.size() < 2 || digits.size() > 3) return -1;
    for (const char c : digits) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return -1;
    }
    // Only the names the rule gives: "07" but not "007"; "70", "700".
    if (digits.size() == 3 && digits[0] == '0') return -1;
    return std::stoi(digits);
}

}  // namespace

std::string StatusVariableName(int window) { return WithWindowNumber(kStatusVariablePrefix, window); }

std::string IdentifierVariableName(int window) {
    return WithWindowNumber(kIdentifierVariablePrefix, window);
}

int WindowOfStatusVariable(const std::string& name) {
    return WindowOfVariable(name, kStatusVariablePrefix);
}

int WindowOfIdentifierVariable(const std::string& name) {
    return WindowOfVariable(name, kIdentifierVariablePrefix);
}

std::uint16_t FoldedWindowIdentifier(double value) { return WindowIdentifierFromValue(value); }

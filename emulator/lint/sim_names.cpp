// Lookups in the simulator's lists of names (see sim_names.h). The tables
// are sorted without regard to case, so a lookup is a binary search.
#include "emulator/lint/sim_names.h"

#include <algorithm>

#include "emulator/text/nearest_name.h"
#include "emulator/text/text_encoding.h"

namespace {

// A table's entry against a name, ASCII letters compared without case, a
// prefix first. The entry is walked to its end rather than measured first:
// a binary search compares a few characters of most entries it meets.
int CompareIgnoringCase(const char* entry, std::string_view key) {
    for (std::size_t i = 0;; ++i) {
        if (entry[i] == '\0') return i == key.size() ? 0 : -1;
        if (i == key.size()) return 1;
        const char x = UpperAsciiChar(entry[i]);
        const char y = UpperAsciiChar(key[i]);
        if (x != y) return x < y ? -1 : 1;
    }
}

const AircraftVariableName* FindVariable(std::string_view name) {
    const AircraftVariableName* end = kAircraftVariables + kAircraftVariableCount;
    const AircraftVariableName* found =
        std::lower_bound(kAircraftVariables, end, name,
                         [](const AircraftVariableName& entry, std::string_view key) {
                             return CompareIgnoringCase(entry.name, key) < 0;
                         });
    return found != end && CompareIgnoringCase(found->name, name) == 0 ? found : nullptr;
}

bool InSortedList(const char* const* list, std::size_t count, std::string_view name) {
    const char* const* end = list + count;
    const char* const* found = std::lower_bound(list, end, name,
                                                [](const char* entry, std::string_view key) {
                                                    return CompareIgnoringCase(entry, key) < 0;
                                                });
    return found != end && CompareIgnoringCase(*found, name) == 0;
}

// Blanks trimmed and each run of them one blank.
std::string CollapsedBlanks(std::string_view text) {
    std::string out;
    for (const char c : TrimBlanks(text)) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && !out.empty() && out.back() == ' ') continue;
        out += blank ? ' ' : c;
    }
    return out;
}

std::vector<std::string> Nearest(std::string_view name, const char* const* list, std::size_t count) {
    std::vector<std::string_view> candidates(list, list + count);
    return NearestNames(name, candidates, 3);
}

}  // namespace

AircraftVariableMatch MatchAircraftVariable(std::string_view written) {
    AircraftVariableMatch match;
    std::string_view name = TrimBlanks(written);
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view index = TrimBlanks(name.substr(colon + 1));
        if (!index.empty() && std::all_of(index.begin(), index.end(), IsAsciiDigit)) {
            match.hasIndex = true;
            name = TrimBlanks(name.substr(0, colon));
        }
    }
    const std::string base = CollapsedBlanks(name);
    match.entry = FindVariable(base);
    if (match.entry != nullptr) return match;
    // An older spelling: the number glued to a word of an indexed name.
    std::string withoutDigits;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const bool glued = IsAsciiDigit(base[i]) && i > 0 && !IsAsciiDigit(base[i - 1]) &&
                           base[i - 1] != ' ';
        if (glued) {
            while (i + 1 < base.size() && IsAsciiDigit(base[i + 1])) ++i;
            continue;
        }
        withoutDigits += base[i];
    }
    if (withoutDigits != base) {
        const AircraftVariableName* older = FindVariable(withoutDigits);
        if (older != nullptr && older->indexed) {
            match.entry = older;
            match.olderSpelling = true;
        }
    }
    return match;
}

bool IsKeyEvent(std::string_view name) {
    return InSortedList(kKeyEvents, kKeyEventCount, TrimBlanks(name));
}

bool IsKnownUnit(std::string_view unit) {
    // Nearly every unit has no run of blanks and no tab to collapse: it is
    // looked up as it is, without a copy.
    const std::string_view trimmed = TrimBlanks(unit);
    if (trimmed.find('\t') == std::string_view::npos && trimmed.find("  ") == std::string_view::npos)
        return InSortedList(kUnitNames, kUnitNameCount, trimmed);
    return InSortedList(kUnitNames, kUnitNameCount, CollapsedBlanks(unit));
}

std::vector<std::string> NearestAircraftVariables(std::string_view name) {
    std::vector<std::string_view> candidates;
    candidates.reserve(kAircraftVariableCount);
    for (std::size_t i = 0; i < kAircraftVariableCount; ++i)
        candidates.emplace_back(kAircraftVariables[i].name);
    return NearestNames(name, candidates, 3);
}

std::vector<std::string> NearestKeyEvents(std::string_view name) {
    return Nearest(name, kKeyEvents, kKeyEventCount);
}

std::vector<std::string> NearestUnits(std::string_view unit) {
    return Nearest(unit, kUnitNames, kUnitNameCount);
}

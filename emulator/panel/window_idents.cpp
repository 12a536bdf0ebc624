// The table of ident names, with the numbered families spelt out.
#include "emulator/panel/window_idents.h"

#include <limits>
#include <string>

#include "emulator/text/text_encoding.h"

namespace {

// One row of the lookup table: a name as it may appear in `ident=` and the number it stands for.
struct NamedIdent {
    const char* name;
    std::int64_t value;
};

// Both lookups scan this array from the top, so row order would decide which name IdentNameOfValue
// gives for a shared value; as listed, no two rows share a name or a value.
constexpr NamedIdent kNamedIdents[] = {
    {"MAIN_PANEL", 0},
    {"MAIN_PANEL_ALT1", 1},
    {"MAIN_PANEL_ALT2", 2},
    {"MAIN_PANEL_ALT3", 3},
    {"MAIN_PANEL_ALT4", 4},
    {"MAIN_PANEL_ALT5", 5},
    {"MAIN_PANEL_ALT6", 6},
    {"MAIN_PANEL_ALT7", 7},
    {"MAIN_PANEL_ALT8", 8},
    {"MAIN_PANEL_ALT9", 9},
    {"THROTTLE_PANEL", 10},
    {"RADIO_STACK_PANEL", 50},
    {"COMPASS_PANEL", 75},
    {"MINI_CONTROLS_PANEL", 100},
    {"ANNUNCIATOR_PANEL", 125},
    {"ANNUNCIATOR2_PANEL", 150},
    {"IFR_MAIN_PANEL", 175},
    {"COLLECTIVE_PANEL", 200},
    {"GPS_PANEL", 225},
    {"OVERHEAD_PANEL", 250},
    {"PARKING_BRAKE_PANEL", 251},
    {"FLAPS_TRIM_PANEL", 252},
    {"FUEL_PANEL", 253},
    {"ELECTRICAL_PANEL", 254},
    {"TRIM_PANEL", 255},
    {"LANDING_GEAR_PANEL", 256},
    {"WEAPONS_GAUGE", 257},
    {"MISC_POPUP_1", 260},
    {"MISC_POPUP_2", 261},
    {"MISC_POPUP_3", 262},
    {"MISC_POPUP_4", 263},
    {"MISC_POPUP_5", 264},
    {"MISC_POPUP_6", 265},
    {"MISC_POPUP_7", 266},
    {"MISC_POPUP_8", 267},
    {"MISC_POPUP_9", 268},
    {"MISC_POPUP_10", 269},
    {"USER", 10000},
    {"USER_MAX", 19999},
};

}  // namespace

// A linear scan that ignores case, so "gps_panel" and "GPS_Panel" both give 225; a name outside
// the table gives nothing, not zero.
std::optional<std::int64_t> IdentValueOfName(std::string_view name) {
    for (const NamedIdent& entry : kNamedIdents) {
        if (EqualsIgnoringCase(name, entry.name)) return entry.value;
    }
    return std::nullopt;
}

// Only an exact value matches: 224 finds no row and gives an empty view rather than the nearest
// name.
std::string_view IdentNameOfValue(std::int64_t value) {
    for (const NamedIdent& entry : kNamedIdents) {
        if (entry.value == value) return entry.name;
    }
    return {};
}

// Blanks are trimmed, then an optional sign is taken. If a digit follows, the text is read only as
// a number and is never looked up as a name.
IdentReading ReadIdent(std::string_view text) {
    IdentReading reading;
    const std::string_view trimmed = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) {
        negative = trimmed[i] == '-';
        ++i;
    }
    if (i < trimmed.size() && trimmed[i] >= '0' && trimmed[i] <= '9') {
        reading.isNumber = true;
        reading.known = true;
        constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
        std::int64_t magnitude = 0;
        for (; i < trimmed.size() && trimmed[i] >= '0' && trimmed[i] <= '9'; ++i) {
            const int digit = trimmed[i] - '0';
            // Saturates instead of overflowing. Once another digit would pass the maximum,
            // magnitude stays at the maximum, so "99999999999999999999" reads as INT64_MAX and the
            // same digits with '-' read as its negation.
            magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
        }
        reading.value = negative ? -magnitude : magnitude;
        // "0x2710" or "12abc" is neither a number nor a name: not guessed.
        if (i != trimmed.size()) {
            // Resetting clears isNumber, known and value together, so "12abc" gives a reading with
            // known false and value 0.
            reading = IdentReading{};
        }
        return reading;
    }
    // The trimmed text is looked up whole, sign included, so "-GPS_PANEL" and a lone "-" match no
    // row and stay unknown.
    if (const auto value = IdentValueOfName(trimmed)) {
        reading.known = true;
        reading.value = *value;
    }
    return reading;
}

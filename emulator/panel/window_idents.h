// The names that a window's `ident=` may give instead of a number, and
// their values (the identifier the simulator's visibility query receives).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The value of a name such as MAIN_PANEL or misc_popup_3 (case-insensitive);
// nothing for a name the simulator does not know.
std::optional<std::int64_t> IdentValueOfName(std::string_view name);

// The name that stands for `value`, or empty when none does.
std::string_view IdentNameOfValue(std::int64_t value);

// An ident as written: a decimal number (sign allowed, saturated at the
// 64-bit range) or a name from the table; anything else is not known.
struct IdentReading {
    bool isNumber = false;
    bool known = false;      // a number, or a name of the table
    std::int64_t value = 0;  // valid when known
};
IdentReading ReadIdent(std::string_view text);

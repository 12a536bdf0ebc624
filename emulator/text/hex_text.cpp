// Formats hexadecimal numbers; see hex_text.h.
#include "emulator/text/hex_text.h"

#include <cstdio>

std::string Hex(std::uint32_t value, int minDigits) {
    char text[16];
    // The `*` width takes minDigits: 31 with 2 gives "0x1F", and 15 with 2 gives "0x0F".
    const int length = std::snprintf(text, sizeof text, "0x%0*X", minDigits,
                                     static_cast<unsigned>(value));
    // Any output that would need 16 bytes or more, such as a large minDigits, gives "0x?" rather
    // than a cut number.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) return "0x?";
    return std::string(text, static_cast<std::size_t>(length));
}

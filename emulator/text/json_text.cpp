// The JSON string escaper (see json_text.h).
#include "emulator/text/json_text.h"

#include <cstdint>

#include "emulator/text/text_encoding.h"

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    // This only reserves the unescaped size plus the quotes; escapes grow the string further.
    out.reserve(text.size() + 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // This branch does not advance i, so the loop relies on NextCodePoint to move i past the
        // bytes it reads.
        if (c >= 0x80) {
            AppendUtf8(out, NextCodePoint(text, i));
            continue;
        }
        ++i;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                static const char kDigits[] = "0123456789abcdef";
                out += "\\u00";
                out += kDigits[c >> 4];
                out += kDigits[c & 0x0F];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// Cleans text into printable UTF-8; see printable_text.h.
#include "emulator/text/printable_text.h"

#include <cstdint>

#include "emulator/text/text_encoding.h"

namespace {

// Tests code points, not bytes: C0 controls below U+0020, DEL and the C1 range U+0080 to U+009F
// all count, so a C1 control that arrives as a two-byte UTF-8 sequence is caught too.
bool IsControl(std::uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

// Each malformed byte comes back from NextCodePoint as U+FFFD, which is not a control and is kept;
// for example "A\x01\xFFB" gives "A", U+FFFD, "B", with the \x01 dropped.
std::string PrintableUtf8(const std::string& bytes, bool keepLineFeeds) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint32_t codePoint = NextCodePoint(bytes, i);
        if (!IsControl(codePoint) || (keepLineFeeds && codePoint == '\n')) AppendUtf8(text, codePoint);
    }
    return text;
}

std::string EscapedUtf8(std::string_view bytes) {
    // Most texts are plain ASCII, which stays as it is.
    if (IsPlainPrintableAscii(bytes, true)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(bytes, i, codePoint);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Length 0 means a byte that starts no well-formed sequence; it is escaped alone and the
        // next byte is read afresh. For example "\xC3(" gives "\xC3(".
        if (length == 0 || (length == 1 && byte != '\n' && (byte < 0x20 || byte == 0x7F))) {
            static const char kHex[] = "0123456789ABCDEF";
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
            ++i;
            continue;
        }
        text.append(bytes.substr(i, length));
        i += length;
    }
    return text;
}

std::size_t Utf8Columns(const std::string& text) {
    std::size_t columns = 0;
    for (const char c : text) {
        // Counts every byte that is not a continuation byte (10xxxxxx); for example "É" is C3 89,
        // one column.
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++columns;
    }
    return columns;
}

// Cleans text into printable UTF-8; see printable_text.h.
#include "emulator/text/printable_text.h"

#include <cstdint>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at `i` (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0. Fills
// `codePoint`.
std::size_t SequenceAt(std::string_view bytes, std::size_t i, std::uint32_t& codePoint) {
    const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0u) != 0x80u) return 0;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < lowest || surrogate || codePoint > 0x10FFFF) return 0;
    return length;
}

bool IsControl(std::uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at) {
    std::uint32_t codePoint = 0;
    return SequenceAt(bytes, at, codePoint);
}

std::string EscapedUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = Utf8SequenceAt(bytes, i);
        const auto byte = static_cast<unsigned char>(bytes[i]);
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

std::string PrintableUtf8(const std::string& bytes, bool keepLineFeeds) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::uint32_t codePoint = 0;
        const std::size_t length = SequenceAt(bytes, i, codePoint);
        if (length == 0) {
            text += kReplacement;
            ++i;
            continue;
        }
        if (!IsControl(codePoint) || (keepLineFeeds && codePoint == '\n')) {
            text.append(bytes, i, length);
        }
        i += length;
    }
    return text;
}

std::size_t Utf8Columns(const std::string& text) {
    std::size_t columns = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++columns;
    }
    return columns;
}

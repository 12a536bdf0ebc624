// Decodes a user's text file and converts between UTF-8 and UTF-16; see
// user_text.h.
#include "emulator/text/user_text.h"

#include <cstdint>

#include "emulator/text/text_encoding.h"

namespace {

// Stands for lone surrogates in Utf8FromUtf16.
constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Text in UTF-16 without a byte order mark shows as a zero byte beside each
// of its first letters; no text of another encoding starts so.
bool LooksLikeUtf16WithoutMark(std::string_view bytes) {
    // Fewer than four bytes cannot show the pattern. Little endian looks like "P\0a\0" and big
    // endian like "\0P\0a".
    if (bytes.size() < 4) return false;
    const auto zero = [&bytes](std::size_t i) { return bytes[i] == '\0'; };
    const bool little = !zero(0) && zero(1) && !zero(2) && zero(3);
    const bool big = zero(0) && !zero(1) && zero(2) && !zero(3);
    return little || big;
}

// `bytes` is the file after its byte order mark. On failure `problem` is set and `text` may hold a
// partial result, which DecodeUserText clears.
bool DecodeUtf16(std::string_view bytes, bool littleEndian, std::string& text, std::string& problem) {
    const char* const name = littleEndian ? "UTF-16 LE" : "UTF-16 BE";
    if (bytes.size() % 2 != 0) {
        problem = std::string("it is ") + name +
                  " (it starts with that byte order mark) but holds an odd number of bytes: "
                  "the file is cut short or damaged";
        return false;
    }
    text.clear();
    text.reserve(bytes.size() / 2);
    const auto unitAt = [&bytes, littleEndian](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return littleEndian ? static_cast<std::uint32_t>(first | (second << 8))
                            : static_cast<std::uint32_t>((first << 8) | second);
    };
    // Counts line feeds only so that a lone surrogate's message can name its line.
    int line = 1;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t codePoint = unitAt(i);
        // The i + 3 check makes sure a whole second unit exists. For example D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i moves past both units.
        if (IsHighSurrogate(codePoint) && i + 3 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
            problem = std::string("it is ") + name + ", but line " + std::to_string(line) +
                      " holds a lone surrogate (a half of a character): the file is damaged";
            return false;
        }
        if (codePoint == '\n') ++line;
        AppendUtf8(text, codePoint);
    }
    return true;
}

}  // namespace

const char* TextEncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf8WithMark: return "UTF-8 with a byte order mark";
    case TextEncoding::Utf16LittleEndian: return "UTF-16 LE";
    case TextEncoding::Utf16BigEndian: return "UTF-16 BE";
    case TextEncoding::Windows1252: return "Windows-1252";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

bool DecodeUserText(std::string_view bytes, std::string& text, std::string& problem,
                    TextEncoding* encoding) {
    TextEncoding found = TextEncoding::Utf8;
    bool decoded = true;
    // Order matters. UTF-16 marks are tested before the UTF-8 mark. The UTF-16 guess comes before
    // IsValidUtf8, because "P\0a\0" is valid UTF-8 (NUL is ASCII) and would otherwise be read as
    // UTF-8.
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        // Safe because StartsWith matched two bytes.
        const bool little = bytes[0] == '\xFF';
        found = little ? TextEncoding::Utf16LittleEndian : TextEncoding::Utf16BigEndian;
        decoded = DecodeUtf16(bytes.substr(2), little, text, problem);
    } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        // A mark followed by bytes that are not UTF-8 is read as the rest
        // of the file would be without it.
        bytes.remove_prefix(3);
        // Only the reported encoding depends on this test. Windows1252ToUtf8 returns valid UTF-8
        // unchanged.
        found = IsValidUtf8(bytes) ? TextEncoding::Utf8WithMark : TextEncoding::Windows1252;
        text = Windows1252ToUtf8(bytes);
    } else if (LooksLikeUtf16WithoutMark(bytes)) {
        decoded = false;
        problem =
            "it looks like UTF-16 without a byte order mark (a zero byte beside each letter): "
            "save it again as UTF-16 with a byte order mark (\"Unicode\"), as UTF-8 or as ANSI";
    } else if (IsValidUtf8(bytes)) {
        text.assign(bytes);
    } else {
        found = TextEncoding::Windows1252;
        text = Windows1252ToUtf8(bytes);
    }
    // Set even when decoding fails, so the caller learns which encoding was tried.
    if (encoding != nullptr) *encoding = found;
    if (!decoded) text.clear();
    return decoded;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string units;
    // An upper bound: each byte yields at most one unit, and a four-byte sequence yields two.
    units.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t codePoint = NextCodePoint(text, i);
        if (codePoint >= 0x10000) {
            // For example U+1F600 becomes 0xF600, which splits into 0xD83D and 0xDE00.
            codePoint -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            units += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            units += static_cast<char16_t>(codePoint);
        }
    }
    return units;
}

// Unlike DecodeUtf16, a lone surrogate here becomes U+FFFD instead of failing.
std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t codePoint = text[i];
        if (IsHighSurrogate(codePoint) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
            codePoint = kReplacement;
        }
        AppendUtf8(out, codePoint);
    }
    return out;
}

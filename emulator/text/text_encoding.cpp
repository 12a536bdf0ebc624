// Trimming, case folding, UTF-8 reading and the Windows-1252 to UTF-8
// conversion.
#include "emulator/text/text_encoding.h"

#include "emulator/text/printable_text.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// Utf8SequenceAt rejects a three-byte sequence that decodes into this range, such as ED A0 80,
// because UTF-8 may not encode surrogates.
bool IsSurrogate(std::uint32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

// Unicode code points of bytes 0x80-0x9F in Windows-1252; 0 where the code
// page leaves the byte undefined (kept as the C1 control of the same value).
constexpr std::array<std::uint16_t, 32> kHighControls = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026,
                                                         0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
                                                         0x0152, 0,      0x017D, 0,      0,      0x2018,
                                                         0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,
                                                         0x017E, 0x0178};

}  // namespace

bool IsBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's size, so a prefix longer than the text compares unequal. An
    // empty prefix always matches.
    return text.substr(0, prefix.size()) == prefix;
}

// The callers' rule is codePoint at most U+10FFFF. The range picks 1 to 4 bytes; for example
// U+00E9 is below 0x800 and gives C3 A9.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Returns a view into `text`, so the caller's buffer must outlive it. An all-blank text ends with
// begin == end and gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlankOrLineEnd(text[begin])) ++begin;
    while (end > begin && IsBlankOrLineEnd(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    // Works byte by byte, so every byte of a multi-byte UTF-8 character (each one 0x80 or above)
    // passes through unchanged.
    for (char& c : lowered) c = LowerAsciiChar(c);
    return lowered;
}

std::string UpperAscii(std::string_view text) {
    std::string raised(text);
    for (char& c : raised) c = UpperAsciiChar(c);
    return raised;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The lengths are compared first, so the loop indexes both views within range. Non-ASCII bytes
    // must match exactly.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
    }
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Precondition: i < text.size(), since the lead byte is read unchecked. Leads 0x80 to 0xC1
// (continuation bytes and overlong two-byte leads) and 0xF5 and above start no sequence.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, std::uint32_t& codePoint) {
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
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
    // A sequence cut short by the end of the text is rejected. There is no underflow because i <
    // size.
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        // A non-continuation byte ends the check with 0; callers then step one byte, so this byte
        // is read again as a lead.
        if ((next & 0xC0u) != 0x80u) return 0;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // `lowest` rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800, so it gives 0.
    // F4 90 80 80 decodes to 0x110000, which is above U+10FFFF.
    if (codePoint < lowest || IsSurrogate(codePoint) || codePoint > 0x10FFFF) return 0;
    return length;
}

std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8SequenceAt(text, i, codePoint);
    // Always advances at least one byte, so loops that call this end on any input.
    i += length == 0 ? 1 : length;
    return length == 0 ? 0xFFFD : codePoint;
}

// Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(text, i, codePoint);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
    // Decides for the whole text: one malformed byte makes every byte at or above 0x80 be
    // converted, including bytes that formed valid sequences. For example "caf\xE9" becomes "café"
    // (E9 becomes C3 A9).
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    // An estimate only. Each high byte grows to two or three bytes, and the string grows beyond
    // this as needed.
    out.reserve(text.size() + text.size() / 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else if (byte < 0xA0) {
            const std::uint16_t mapped = kHighControls[byte - 0x80u];
            // Where the table holds 0, the byte's own value is written, which is a C1 control.
            AppendUtf8(out, mapped != 0 ? mapped : byte);
        } else {
            AppendUtf8(out, byte);  // Latin-1 and Windows-1252 agree from 0xA0
        }
    }
    return out;
}

// Empty text returns true.
bool IsPlainPrintableAscii(std::string_view text, bool lineFeeds) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte > 0x7E) && !(lineFeeds && byte == '\n')) return false;
    }
    return true;
}

std::string PrintableExcerpt(std::string_view text, std::size_t maxLength) {
    // Most names are short and plain ASCII, which stays as it is.
    if (text.size() <= maxLength && IsPlainPrintableAscii(text, false)) return std::string(text);
    // Cut at a character's start, never inside one; then escaped.
    std::size_t cut = 0;
    // Steps over whole sequences, so `cut` may pass maxLength by up to 3 bytes. For example, a
    // three-byte character starting at 79 with maxLength 80 gives cut 82.
    while (cut < text.size() && cut < maxLength) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(text, cut, codePoint);
        cut += length == 0 ? 1 : length;
    }
    // EscapedUtf8 keeps line feeds, so the loop below escapes them.
    std::string out = EscapedUtf8(text.substr(0, cut));
    // A line feed stays one line of text too.
    std::string oneLine;
    for (const char c : out) {
        if (c == '\n')
            oneLine += "\\x0A";
        else
            oneLine += c;
    }
    // Added only when bytes were left out, not when the text was merely escaped.
    if (cut < text.size()) oneLine += "...";
    return oneLine;
}

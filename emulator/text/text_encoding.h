// Small text helpers: trimming, ASCII case folding (the emulator's one,
// for names that compare without case as Windows and the simulator compare
// them), the strict UTF-8 reading, and Windows-1252 bytes to UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Blanks, tabs, CR and LF removed at both ends.
std::string_view TrimBlanks(std::string_view text);
// One of the bytes TrimBlanks removes: blank, tab, CR or LF.
bool IsBlankOrLineEnd(char c);

// '0' to '9', whatever the locale.
// Inline: called for every character of every file and script read.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// `text` starts with `prefix`, byte for byte.
bool StartsWith(std::string_view text, std::string_view prefix);

// Whether every byte of `text` is printable ASCII (0x20 to 0x7E), or a line
// feed where `lineFeeds`: text that needs no escaping to be shown.
bool IsPlainPrintableAscii(std::string_view text, bool lineFeeds);

// ASCII letters lowered (or raised); other bytes kept, whatever the locale.
inline char LowerAsciiChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char UpperAsciiChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

// Equal, or `text` starts with `prefix`, ASCII letters compared without case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Text read from a panel.cfg (Windows-1252 in practice) as UTF-8. Text that
// already is valid UTF-8 is kept as it is, so that a file saved by a modern
// editor reads the same.
std::string Windows1252ToUtf8(std::string_view text);

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence at `i` (as IsValidUtf8 takes
// it), filling `codePoint`; 0 when the bytes at `i` are not one.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, std::uint32_t& codePoint);

// The code point at `i`, moving `i` past it; a byte that does not start a
// well-formed sequence gives U+FFFD and moves `i` by one.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i);

// Appends the UTF-8 bytes of one Unicode code point (at most U+10FFFF).
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Control bytes (NUL included) shown as \xNN so that a finding stays one
// line of readable text; long texts cut with "...".
std::string PrintableExcerpt(std::string_view text, std::size_t maxLength = 80);

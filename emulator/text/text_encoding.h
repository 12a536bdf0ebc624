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

// ASCII letters lowered (or raised); other bytes kept, whatever the locale.
char LowerAsciiChar(char c);
char UpperAsciiChar(char c);
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

// Equal, or `text` starts with `prefix`, ASCII letters compared without case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Text read from a panel.cfg (Windows-1252 in practice) as UTF-8. Text that
// already is valid UTF-8 is kept as it is, so that a file saved by a modern
// editor reads the same.
std::string Windows1252ToUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), its code point in
// `codePoint`; 0 when the bytes there are not one.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, std::uint32_t& codePoint);

// Well-formed UTF-8 throughout, as Utf8SequenceAt reads it.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 bytes of one Unicode code point (at most U+10FFFF).
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Control bytes (NUL included) shown as \xNN so that a finding stays one
// line of readable text; long texts cut with "...".
std::string PrintableExcerpt(std::string_view text, std::size_t maxLength = 80);

// Small text helpers for the panel readers: trimming, ASCII case folding,
// and Windows-1252 bytes to UTF-8 for output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Blanks, tabs, CR and LF removed at both ends.
std::string_view TrimBlanks(std::string_view text);

// ASCII letters lowered; other bytes kept.
std::string LowerAscii(std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Text read from a panel.cfg (Windows-1252 in practice) as UTF-8. Text that
// already is valid UTF-8 is kept as it is, so that a file saved by a modern
// editor reads the same.
std::string Windows1252ToUtf8(std::string_view text);

bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 bytes of one Unicode code point (at most U+10FFFF).
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Control bytes (NUL included) shown as \xNN so that a finding stays one
// line of readable text; long texts cut with "...".
std::string PrintableExcerpt(std::string_view text, std::size_t maxLength = 80);

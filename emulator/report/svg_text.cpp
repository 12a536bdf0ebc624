// Estimated text widths and text cut to a width, for the timeline picture.
#include "emulator/report/svg_text.h"

#include <cstdint>
#include <vector>

#include "emulator/text/printable_text.h"
#include "emulator/text/text_encoding.h"

namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";  // U+2026

double CharacterWidth(std::uint32_t codePoint, double fontSize, bool bold) {
    // Each code point from U+1100 on counts a full font size, and every other one 0.6 of it (0.7
    // bold). At 12 px, "ab" is 14.4 px wide, or 16.8 px bold.
    if (codePoint >= 0x1100) return fontSize;
    return (bold ? 0.7 : 0.6) * fontSize;
}

// The printable text's characters: where each starts, and its width.
struct Character {
    std::size_t start;
    double width;
};

// NextCodePoint moves i past one whole code point, so each start is a byte offset at a character
// boundary, which is where substr may safely cut.
std::vector<Character> Characters(const std::string& printable, double fontSize, bool bold) {
    std::vector<Character> characters;
    for (std::size_t i = 0; i < printable.size();) {
        const std::size_t start = i;
        characters.push_back(
            Character{start, CharacterWidth(NextCodePoint(printable, i), fontSize, bold)});
    }
    return characters;
}

}  // namespace

// The text is made printable first, so control characters that would be dropped add no width.
double EstimatedTextWidth(const std::string& text, double fontSize, bool bold) {
    double width = 0.0;
    for (const Character& character : Characters(PrintableUtf8(text), fontSize, bold))
        width += character.width;
    return width;
}

std::string TextFittingWidth(const std::string& text, double maxWidth, double fontSize, bool bold) {
    std::string printable = PrintableUtf8(text);
    // Text that fits is returned whole, with no ellipsis.
    if (EstimatedTextWidth(printable, fontSize, bold) <= maxWidth) return printable;
    // The width starts with the ellipsis so that the kept text plus the ellipsis stays within
    // maxWidth. The ellipsis is U+2026, so it counts a full size. At 12 px with maxWidth 30, it
    // takes 12, and ASCII characters bring the total to 19.2, then 26.4, then 33.6 > 30, so two
    // characters are kept.
    double width = EstimatedTextWidth(kEllipsis, fontSize, bold);
    std::size_t cut = 0;  // where the first character left out starts
    for (const Character& character : Characters(printable, fontSize, bold)) {
        // cut is set before the width check, so after the break it marks the start of the first
        // character left out.
        cut = character.start;
        if (width + character.width > maxWidth) break;
        width += character.width;
    }
    return printable.substr(0, cut) + kEllipsis;
}

std::string PathFittingWidth(const std::string& path, double maxWidth, double fontSize, bool bold) {
    std::string printable = PrintableUtf8(path);
    if (EstimatedTextWidth(printable, fontSize, bold) <= maxWidth) return printable;
    const std::vector<Character> characters = Characters(printable, fontSize, bold);
    double width = EstimatedTextWidth(kEllipsis, fontSize, bold);
    std::size_t start = printable.size();
    // Walks from the last character backwards, keeping characters while they fit beside the
    // ellipsis. If not even the last one fits, start stays at size() and only the ellipsis is
    // returned.
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        if (width + it->width > maxWidth) break;
        width += it->width;
        start = it->start;
    }
    return kEllipsis + printable.substr(start);
}

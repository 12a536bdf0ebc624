// Text boxes of an SVG picture, estimated from the font size.
#include "support/svg_text_boxes.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>

#include "emulator/text/text_encoding.h"

namespace {

// Collects each name="value" pair in the tag; a repeated name keeps its last value, and
// single-quoted values are not matched.
std::map<std::string, std::string> Attributes(const std::string& tag) {
    std::map<std::string, std::string> attributes;
    static const std::regex attribute("([A-Za-z][A-Za-z0-9_:-]*)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attribute); it != std::sregex_iterator();
         ++it) {
        attributes[(*it)[1]] = (*it)[2];
    }
    return attributes;
}

// XML character data with its references resolved.
std::string Unescaped(const std::string& data) {
    static const std::map<std::string, std::string> named = {{"amp", "&"},
                                                             {"lt", "<"},
                                                             {"gt", ">"},
                                                             {"quot", "\""},
                                                             {"apos", "'"}};
    std::string text;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Only an ampersand followed somewhere later by a semicolon opens a reference; a lone '&'
        // is copied as it is.
        const std::size_t end = data[i] == '&' ? data.find(';', i) : std::string::npos;
        if (end == std::string::npos) {
            text += data[i];
            continue;
        }
        const std::string name = data.substr(i + 1, end - i - 1);
        // &#65; reads decimal and &#x41; reads hex after the x; strtoul stops at the first
        // non-digit, and a reference with no digits gives code point 0.
        if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            AppendUtf8(text, static_cast<std::uint32_t>(
                                 std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10)));
        } else {
            const auto known = named.find(name);
            // An unknown name is put back unchanged, ampersand and semicolon included.
            text += known != named.end() ? known->second : "&" + name + ";";
        }
        // Jumps to the semicolon; the loop's increment then moves past it.
        i = end;
    }
    return text;
}

// Characters that fonts draw a whole em wide: Hangul Jamo, CJK and its
// punctuation, Hangul syllables, compatibility ideographs, full-width forms,
// the pictographs and the supplementary ideographic planes.
bool IsWide(std::uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || c >= 0x20000;
}

// strtod reads only the leading number, so "12px" gives 12 and a value with no number gives 0.
double Number(const std::map<std::string, std::string>& attributes, const std::string& name,
              double fallback) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? fallback : std::strtod(found->second.c_str(), nullptr);
}

}  // namespace

std::vector<SvgTextBox> SvgTextBoxes(const std::string& svg) {
    std::vector<SvgTextBox> boxes;
    // Searching again from open + 1 finds each opening tag once; a <text> with no space after the
    // name is not found.
    for (std::size_t open = svg.find("<text "); open != std::string::npos;
         open = svg.find("<text ", open + 1)) {
        const std::size_t tagEnd = svg.find('>', open);
        const std::size_t close = svg.find("</text>", tagEnd);
        // An unclosed tag ends the scan, so it and any later element give no box.
        if (tagEnd == std::string::npos || close == std::string::npos) break;
        const auto attributes = Attributes(svg.substr(open, tagEnd - open));
        SvgTextBox box;
        box.text = Unescaped(svg.substr(tagEnd + 1, close - tagEnd - 1));
        const double size = Number(attributes, "font-size", 16.0);
        const auto weight = attributes.find("font-weight");
        // Only the exact value "bold" widens characters; "700" keeps 0.6.
        const double perCharacter = weight != attributes.end() && weight->second == "bold" ? 0.7 : 0.6;
        double width = 0.0;
        // NextCodePoint moves i past one UTF-8 character, so width counts characters, not bytes:
        // "ab中" at size 10 gives 6 + 6 + 10 = 22.
        for (std::size_t i = 0; i < box.text.size();) {
            width += (IsWide(NextCodePoint(box.text, i)) ? 1.0 : perCharacter) * size;
        }
        const double x = Number(attributes, "x", 0.0);
        const double y = Number(attributes, "y", 0.0);
        const auto anchor = attributes.find("text-anchor");
        const std::string anchoring = anchor == attributes.end() ? "start" : anchor->second;
        // For x = 100 and width 22: "end" gives left 78, "middle" gives 89, and any other anchor
        // gives 100.
        box.left = anchoring == "end" ? x - width : anchoring == "middle" ? x - width / 2 : x;
        box.right = box.left + width;
        // y is the baseline: at size 10 the box spans y - 8 to y + 2.5.
        box.top = y - 0.8 * size;
        box.bottom = y + 0.25 * size;
        boxes.push_back(box);
    }
    return boxes;
}

bool SvgCanvasSize(const std::string& svg, double& width, double& height) {
    // Matches only a viewBox starting "0 0" with plain non-negative decimals; otherwise the
    // function returns false and leaves width and height untouched.
    static const std::regex viewBox("<svg [^>]*viewBox=\"0 0 ([0-9.]+) ([0-9.]+)\"");
    std::smatch match;
    if (!std::regex_search(svg, match, viewBox)) return false;
    width = std::stod(match[1]);
    height = std::stod(match[2]);
    return true;
}

bool SvgBoxesOverlap(const SvgTextBox& a, const SvgTextBox& b) {
    // Boxes count as overlapping only when they share more than half a unit on both axes, so
    // touching edges count as apart.
    constexpr double kHair = 0.5;
    return a.left < b.right - kHair && b.left < a.right - kHair && a.top < b.bottom - kHair &&
           b.top < a.bottom - kHair;
}

// The boxes that an SVG picture's text elements cover, estimated from their
// font size, for the tests that check that no label lies on another or
// leaves the picture. Reads only what the emulator's pictures use: <text>
// with x, y, font-size, font-weight and text-anchor attributes, its content
// escaped with XML's five entities and numeric references.
#pragma once

#include <string>
#include <vector>

struct SvgTextBox {
    std::string text;  // the content, entities resolved
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};

// Every <text> element's box, in document order. The width is a generous
// estimate: 0.6 of the font size a character (0.7 bold), a whole font size
// for a wide character (CJK, full-width forms); the box reaches from 0.8 of
// the font size above the baseline to 0.25 below it.
std::vector<SvgTextBox> SvgTextBoxes(const std::string& svg);

// The picture's width and height, from the root element's viewBox.
bool SvgCanvasSize(const std::string& svg, double& width, double& height);

// Whether two boxes share more than a hair's breadth of area.
bool SvgBoxesOverlap(const SvgTextBox& a, const SvgTextBox& b);

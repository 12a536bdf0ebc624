// Text in the timeline picture: its width estimated from the font size, and
// cut to a width, so that the picture can place its labels without drawing
// one on another or past its edges.
#pragma once

#include <string>

// A generous estimate of the width of printable UTF-8 `text` at `fontSize`
// pixels: 0.6 of the size a character (0.7 bold), a whole size for each
// character from U+1100 on (CJK and other wide scripts, symbols).
double EstimatedTextWidth(const std::string& text, double fontSize, bool bold = false);

// `text` as printable UTF-8, cut at a character boundary and ended with an
// ellipsis where it would be wider than `maxWidth`.
std::string TextFittingWidth(const std::string& text, double maxWidth, double fontSize,
                             bool bold = false);

// A path as printable UTF-8, cut at the front behind an ellipsis where it
// would be wider than `maxWidth`, so that the file's name and the folders
// nearest to it stay in view.
std::string PathFittingWidth(const std::string& path, double maxWidth, double fontSize,
                             bool bold = false);

// The timeline as a picture, drawn like a logic analyser: one row a watched
// window, high with a bar while its published status is 1; below them, one
// row a panel gauge element, with a bar while it is shown; the timer ticks
// and gauge updates above; marks where the count settled and where the
// updates took over from the timer; the expects; a time axis in seconds. All
// text is valid UTF-8 without control characters, whatever the names hold.
#pragma once

#include <string>

#include "emulator/run/timeline.h"

// A self-contained SVG document (no external fonts, styles or images). It
// draws the first kMaxRows watched windows and says how many it left out.
std::string TimelineSvg(const Timeline& timeline);

// Geometry of the picture, shared with the tests that measure it.
namespace svg_layout {
constexpr double kWidth = 980.0;
constexpr double kPlotLeft = 210.0;
constexpr double kPlotRight = 940.0;
constexpr double kRowHeight = 36.0;
constexpr int kMaxRows = 64;
}  // namespace svg_layout

// The x coordinate of `seconds` on a plot that spans `duration` seconds.
double SvgTimeX(double seconds, double duration);

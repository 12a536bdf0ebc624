// The timeline as a picture, drawn like a logic analyser: one row a watched
// window that a gauge names, high with a bar while its published status is 1
// over a band while the panel window is shown; the windows that no gauge
// names folded into one row; below them, one row a panel gauge element,
// with a bar while it is shown; the timer ticks, gauge updates and expects
// above; marks where the count settled, where the updates took over from the
// timer and where the module was reloaded; a time axis in seconds. Labels
// are placed in lanes, shortened or left to the marks' tooltips, so that no
// label lies on another or leaves the picture. All text is valid UTF-8
// without control characters, whatever the names hold.
#pragma once

#include <string>

#include "emulator/run/timeline.h"

// A self-contained SVG document (no external fonts, styles or images). It
// draws the first kMaxRows named watched windows and says how many it left
// out.
std::string TimelineSvg(const Timeline& timeline);

// Geometry of the picture, shared with the tests that measure it.
namespace svg_layout {
constexpr double kWidth = 980.0;
constexpr double kMargin = 8.0;  // no text comes nearer to the edges
constexpr double kPlotLeft = 250.0;
constexpr double kPlotRight = 940.0;
constexpr double kRowHeight = 36.0;
constexpr double kFoldedRowHeight = 50.0;
constexpr int kMaxRows = 64;
}  // namespace svg_layout

// The x coordinate of `seconds` on a plot that spans `duration` seconds.
double SvgTimeX(double seconds, double duration);

// Draws the timeline as an SVG document; see svg_writer.h for what it shows.
#include "emulator/report/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "emulator/text/printable_text.h"
#include "emulator/report/timeline_text.h"
#include "emulator/text/text_format.h"
#include "emulator/text/module_variable_names.h"

namespace {

using namespace svg_layout;

constexpr double kTitleY = 28.0;
constexpr std::size_t kMaxTitleBytes = 100;  // at 16 px, bold, across the width
constexpr std::size_t kMaxLineBytes = 150;   // at 11 px
constexpr double kTakeOverLabelY = 78.0;     // above the lanes it concerns
constexpr double kTickLaneY = 100.0;
constexpr double kUpdateLaneY = 120.0;
constexpr double kExpectLaneY = 140.0;
constexpr double kLaneHeight = 18.0;
constexpr double kSettledLabelY = 178.0;  // above the rows it concerns
constexpr double kRowsTop = 186.0;

constexpr char kStatusColour[] = "#2a9d8f";
constexpr char kOtherValueColour[] = "#e9c46a";
constexpr char kWindowShownColour[] = "#dcefe9";
constexpr char kSettledColour[] = "#e76f51";
constexpr char kTakeOverColour[] = "#6d597a";
constexpr char kHeldColour[] = "#2a9d8f";
constexpr char kFailedColour[] = "#d62828";
constexpr char kInkColour[] = "#264653";
constexpr char kFaintColour[] = "#8d99ae";
constexpr char kElementColour[] = "#f4a261";

std::string Number(double value) { return FormatText("%.1f", value); }

// Printable UTF-8 with XML's special characters escaped.
std::string Escape(const std::string& text) {
    std::string escaped;
    for (const char c : PrintableUtf8(text)) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string Text(double x, double y, const std::string& content, const std::string& attributes) {
    return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" " + attributes + ">" +
           Escape(content) + "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& attributes) {
    return "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" +
           Number(y2) + "\" " + attributes + "/>\n";
}

// A rectangle; with a title, which viewers show as its tooltip.
std::string Rect(double x, double y, double width, double height, const std::string& attributes,
                 const std::string& title = "") {
    const std::string open = "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" +
                             Number(width) + "\" height=\"" + Number(height) + "\" " + attributes;
    if (title.empty()) return open + "/>\n";
    return open + "><title>" + Escape(title) + "</title></rect>\n";
}

// One stretch of a row's value: [start, end) seconds.
struct Segment {
    double start;
    double end;
    bool exists;
    double value;
};

// The windows to draw: the watched ones, or, when no count was settled, those
// whose status variable appeared.
std::vector<int> RowWindows(const Timeline& timeline) {
    std::set<int> windows;
    for (int window = 0; window < timeline.windowCount; ++window) windows.insert(window);
    if (windows.empty()) {
        for (const TimelineEvent& event : timeline.events) {
            if (event.kind != EventKind::ValueChange) continue;
            const int window = PublishedWindowOf(event.name, ModuleVariableFamily::Status);
            if (window >= 0) windows.insert(window);
        }
    }
    return std::vector<int>(windows.begin(), windows.end());
}

std::vector<Segment> ValueSegments(const Timeline& timeline, const std::string& name) {
    std::vector<Segment> segments;
    Segment current{0.0, 0.0, false, 0.0};
    for (const TimelineEvent& event : timeline.events) {
        if (event.kind != EventKind::ValueChange || event.name != name) continue;
        current.end = event.time;
        if (current.end > current.start) segments.push_back(current);
        current = Segment{event.time, 0.0, true, event.after};
    }
    current.end = timeline.duration;
    if (current.end > current.start || segments.empty()) segments.push_back(current);
    return segments;
}

// Stretches during which the panel window `identifier` was shown.
std::vector<Segment> ShownSegments(const Timeline& timeline, std::uint32_t identifier) {
    std::vector<Segment> shown;
    bool isShown = false;
    double since = 0.0;
    for (const PanelWindowChange& change : timeline.panelWindowChanges) {
        if (change.identifier != identifier) continue;
        if (change.shown && !isShown) since = change.time;
        if (!change.shown && isShown) shown.push_back(Segment{since, change.time, true, 1.0});
        isShown = change.shown;
    }
    if (isShown) shown.push_back(Segment{since, timeline.duration, true, 1.0});
    return shown;
}

double AxisStep(double duration) {
    const double steps[] = {0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600};
    for (const double step : steps) {
        if (duration / step <= 10.0) return step;
    }
    return std::ceil(duration / 10.0 / 3600.0) * 3600.0;
}

double PlotDuration(const Timeline& timeline) { return std::max(timeline.duration, 0.1); }

std::string DrawRow(const Timeline& timeline, int window, std::size_t rowIndex) {
    const double duration = PlotDuration(timeline);
    const double top = kRowsTop + static_cast<double>(rowIndex) * kRowHeight;
    const double high = top + 8.0;
    const double low = top + 28.0;
    std::string svg;
    if (rowIndex % 2 == 0) svg += Rect(0, top, kWidth, kRowHeight, "fill=\"#f6f8f9\"");

    const std::string name = StatusName(window);
    svg += Text(14, top + 16, name,
                "font-family=\"monospace\" font-size=\"13\" fill=\"" + std::string(kInkColour) + "\"");
    const std::size_t index = static_cast<std::size_t>(window);
    const double identifier = index < timeline.windowIdentifiers.size()
                                  ? timeline.windowIdentifiers[index]
                                  : std::nan("");
    // The module asks about the folded identifier; an unset window_id_NN
    // reads as 0, the main panel.
    const std::uint16_t asked = FoldedWindowIdentifier(identifier);
    std::string shownLabel;
    if (std::isnan(identifier)) {
        shownLabel = "window_id unset: asks window 0 (main panel)";
    } else if (static_cast<double>(asked) != identifier) {
        shownLabel = "panel window " + FormatValue(identifier) + ", asked as " + std::to_string(asked);
    } else {
        shownLabel = "panel window " + std::to_string(asked);
    }
    svg += Text(14, top + 30, shownLabel, "font-size=\"11\" fill=\"" + std::string(kFaintColour) + "\"");

    for (const Segment& segment : ShownSegments(timeline, asked)) {
        const double x1 = SvgTimeX(segment.start, duration);
        svg += Rect(x1, high, SvgTimeX(segment.end, duration) - x1, low - high,
                    "fill=\"" + std::string(kWindowShownColour) + "\"");
    }

    std::string wave;
    for (const Segment& segment : ValueSegments(timeline, name)) {
        const double x1 = SvgTimeX(segment.start, duration);
        const double x2 = SvgTimeX(segment.end, duration);
        if (!segment.exists) {
            svg += Line(x1, (high + low) / 2, x2, (high + low) / 2,
                        "stroke=\"" + std::string(kFaintColour) + "\" stroke-dasharray=\"2 4\"");
            continue;
        }
        const bool on = segment.value == 1.0;
        const bool other = !on && segment.value != 0.0;
        if (on || other) {
            svg += Rect(x1, high, x2 - x1, low - high,
                        "class=\"status-bar\" fill=\"" +
                            std::string(on ? kStatusColour : kOtherValueColour) +
                            "\" fill-opacity=\"0.85\"",
                        name + " = " + FormatValue(segment.value) + " from " +
                            FormatSeconds(segment.start) + " to " + FormatSeconds(segment.end));
        }
        const double y = on || other ? high : low;
        wave += (wave.empty() ? "M" : " L") + Number(x1) + " " + Number(y) + " L" + Number(x2) + " " +
                Number(y);
        if (other) svg += Text(x1 + 3, high + 14, FormatValue(segment.value), "font-size=\"11\"");
    }
    if (!wave.empty()) {
        svg += "<path d=\"" + wave + "\" fill=\"none\" stroke=\"" + std::string(kInkColour) +
               "\" stroke-width=\"1.5\"/>\n";
    }
    return svg;
}

// The panel gauges' elements whose Visible scripts were evaluated, in the
// order they first appeared, as many as the rows left allow.
std::vector<std::string> ElementLabels(const Timeline& timeline, std::size_t rowsLeft) {
    std::vector<std::string> labels;
    for (const ElementChange& change : timeline.elementChanges) {
        if (labels.size() >= rowsLeft) break;
        if (std::find(labels.begin(), labels.end(), change.label) == labels.end()) {
            labels.push_back(change.label);
        }
    }
    return labels;
}

// An element's row: a bar while its Visible script says shown.
std::string DrawElementRow(const Timeline& timeline, const std::string& label, std::size_t rowIndex) {
    const double duration = PlotDuration(timeline);
    const double top = kRowsTop + static_cast<double>(rowIndex) * kRowHeight;
    std::string svg;
    if (rowIndex % 2 == 0) svg += Rect(0, top, kWidth, kRowHeight, "fill=\"#f6f8f9\"");
    svg += Text(14, top + 16, label, "font-size=\"12\" fill=\"" + std::string(kInkColour) + "\"");
    svg += Text(14, top + 30, "gauge element (Visible)",
                "font-size=\"11\" fill=\"" + std::string(kFaintColour) + "\"");
    bool shown = false;
    double since = 0.0;
    const auto bar = [&](double end) {
        const double x1 = SvgTimeX(since, duration);
        svg += Rect(x1, top + 12, SvgTimeX(end, duration) - x1, 12,
                    "class=\"element-bar\" fill=\"" + std::string(kElementColour) + "\"",
                    label + " shown from " + FormatSeconds(since) + " to " + FormatSeconds(end));
    };
    for (const ElementChange& change : timeline.elementChanges) {
        if (change.label != label) continue;
        if (change.shown && !shown) since = change.time;
        if (!change.shown && shown) bar(change.time);
        shown = change.shown;
    }
    if (shown) bar(timeline.duration);
    return svg;
}

// A vertical mark from its label down to `bottom`, the label beside it
// (before it when the mark is near the right edge).
std::string DrawMark(double x, double labelY, double bottom, const std::string& label,
                     const char* colour) {
    const bool nearRight = x > kPlotRight - 260.0;
    std::string svg = Line(x, labelY - 10, x, bottom,
                           "stroke=\"" + std::string(colour) +
                               "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"");
    svg += Text(nearRight ? x - 5 : x + 5, labelY, label,
                "font-size=\"12\" fill=\"" + std::string(colour) + "\"" +
                    (nearRight ? " text-anchor=\"end\"" : ""));
    return svg;
}

// Expects checked with no call into the module between them share one
// marker, labelled with their lines.
struct ExpectGroup {
    std::int64_t update;
    std::int64_t tick;
    double time;
    bool allHeld;
    std::string lines;   // "27, 28, 29"
    std::string titles;  // escaped, one line an expect
};

std::vector<ExpectGroup> GroupExpects(const Timeline& timeline) {
    std::vector<ExpectGroup> groups;
    for (const TimelineEvent& event : timeline.events) {
        const bool held = event.kind == EventKind::ExpectHeld;
        if (!held && event.kind != EventKind::ExpectFailed) continue;
        const std::string title = Escape("line " + std::to_string(event.line) + ": " + event.detail +
                                         (held ? " held" : " failed"));
        if (groups.empty() || groups.back().update != event.update || groups.back().tick != event.tick) {
            groups.push_back(ExpectGroup{event.update, event.tick, event.time, held,
                                         std::to_string(event.line), title});
        } else {
            ExpectGroup& group = groups.back();
            group.allHeld = group.allHeld && held;
            group.lines += ", " + std::to_string(event.line);
            group.titles += "&#10;" + title;
        }
    }
    return groups;
}

std::string DrawLanes(const Timeline& timeline) {
    const double duration = PlotDuration(timeline);
    const std::string label = "font-size=\"12\" fill=\"" + std::string(kInkColour) + "\"";
    std::string svg;
    svg += Text(14, kTickLaneY + 13, "timer ticks", label);
    svg += Text(14, kUpdateLaneY + 13, "gauge updates", label);
    svg += Text(14, kExpectLaneY + 13, "expects", label);
    for (const double time : timeline.tickTimes) {
        const double x = SvgTimeX(time, duration);
        svg += Line(x, kTickLaneY + 3, x, kTickLaneY + kLaneHeight - 3,
                    "stroke=\"" + std::string(kTakeOverColour) + "\" stroke-width=\"2\"");
    }
    for (const double time : timeline.updateTimes) {
        const double x = SvgTimeX(time, duration);
        svg += Line(x, kUpdateLaneY + 3, x, kUpdateLaneY + kLaneHeight - 3,
                    "stroke=\"" + std::string(kFaintColour) + "\" stroke-width=\"1\"");
    }
    for (const ExpectGroup& group : GroupExpects(timeline)) {
        const double x = SvgTimeX(group.time, duration);
        const double y = kExpectLaneY + kLaneHeight / 2;
        const std::string colour = group.allHeld ? kHeldColour : kFailedColour;
        svg += "<g class=\"" + std::string(group.allHeld ? "expect-held" : "expect-failed") +
               "\"><title>" + group.titles + "</title>";
        svg += "<path d=\"M" + Number(x) + " " + Number(y - 6) + " L" + Number(x + 6) + " " + Number(y) +
               " L" + Number(x) + " " + Number(y + 6) + " L" + Number(x - 6) + " " + Number(y) +
               " Z\" fill=\"" + colour + "\"/></g>\n";
        const bool nearRight = x > kPlotRight - 60.0;
        svg += Text(nearRight ? x - 9 : x + 9, y + 4, group.lines,
                    "font-size=\"10\" fill=\"" + colour + "\"" +
                        (nearRight ? " text-anchor=\"end\"" : ""));
    }
    return svg;
}

std::string DrawAxis(double duration, double y) {
    std::string svg = Line(kPlotLeft, y, kPlotRight, y, "stroke=\"" + std::string(kInkColour) + "\"");
    const double step = AxisStep(duration);
    const int marks = static_cast<int>(std::floor(duration / step + 1e-9));
    for (int i = 0; i <= marks; ++i) {
        const double seconds = step * i;
        const double x = SvgTimeX(seconds, duration);
        svg += Line(x, kTickLaneY, x, y, "stroke=\"#e3e7ea\"");
        svg += Line(x, y, x, y + 5, "stroke=\"" + std::string(kInkColour) + "\"");
        svg += Text(x, y + 18, FormatText("%g s", seconds),
                    "font-size=\"11\" text-anchor=\"middle\" fill=\"" + std::string(kInkColour) + "\"");
    }
    svg += Text(kPlotRight, y + 34, "time since ModuleInit",
                "font-size=\"11\" text-anchor=\"end\" fill=\"" + std::string(kFaintColour) + "\"");
    return svg;
}

std::string DrawLegend(double y) {
    std::string svg;
    double x = 14;
    const auto entry = [&svg, &x, y](const std::string& swatch, const std::string& label) {
        svg += swatch;
        svg += Text(x + 22, y + 10, label, "font-size=\"11\" fill=\"" + std::string(kInkColour) + "\"");
        x += 30 + 6.2 * static_cast<double>(label.size());
    };
    entry(Rect(x, y, 16, 12, "fill=\"" + std::string(kStatusColour) + "\""), "tessel_quorin_NN = 1");
    entry(Rect(x, y, 16, 12, "fill=\"" + std::string(kWindowShownColour) + "\""),
          "panel window shown (scenario)");
    entry(Line(x, y + 6, x + 16, y + 6,
               "stroke=\"" + std::string(kFaintColour) + "\" stroke-dasharray=\"2 4\""),
          "no variable yet");
    entry(Line(x + 8, y - 2, x + 8, y + 14,
               "stroke=\"" + std::string(kSettledColour) + "\" stroke-width=\"2\""),
          "count settled (inferred)");
    entry(Line(x + 8, y - 2, x + 8, y + 14,
               "stroke=\"" + std::string(kTakeOverColour) + "\" stroke-width=\"2\""),
          "updates take over");
    return svg;
}

// At most `maxBytes` of printable text, cut at a character boundary and
// marked with an ellipsis, so that a long path or parameter text stays
// within the picture's width.
std::string Shortened(const std::string& text, std::size_t maxBytes) {
    std::string printable = PrintableUtf8(text);
    if (printable.size() <= maxBytes) return printable;
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(printable[cut]) & 0xC0u) == 0x80u) --cut;
    return printable.substr(0, cut) + "\xE2\x80\xA6";  // U+2026
}

// A path in at most `maxBytes` of printable text: cut at the front, at a
// character boundary, behind an ellipsis, so that the file's name and the
// folders nearest to it stay in view.
std::string PathKeepingItsEnd(const std::string& path, std::size_t maxBytes) {
    const std::string ellipsis = "\xE2\x80\xA6";  // U+2026
    std::string printable = PrintableUtf8(path);
    if (printable.size() <= maxBytes) return printable;
    std::size_t start = printable.size() - (maxBytes - ellipsis.size());
    while (start < printable.size() && (static_cast<unsigned char>(printable[start]) & 0xC0u) == 0x80u)
        ++start;
    return ellipsis + printable.substr(start);
}

std::string Subtitle(const Timeline& timeline) {
    std::string text = timeline.windowCount > 0
                           ? Plural(timeline.windowCount, "window", "windows") + " watched"
                           : std::string("no window count settled");
    text += "  |  " + Plural(timeline.updates, "update", "updates") + ", " +
            Plural(timeline.ticks, "timer tick", "timer ticks") + " in " +
            FormatSeconds(timeline.duration);
    text += "  |  expects: " + std::to_string(timeline.expectsHeld) + " held, " +
            std::to_string(timeline.expectsFailed) + " failed";
    return text;
}

}  // namespace

double SvgTimeX(double seconds, double duration) {
    const double clamped = std::min(std::max(seconds, 0.0), duration);
    return kPlotLeft + clamped / duration * (kPlotRight - kPlotLeft);
}

std::string TimelineSvg(const Timeline& timeline) {
    std::vector<int> rows = RowWindows(timeline);
    const std::size_t leftOut = rows.size() > static_cast<std::size_t>(kMaxRows)
                                    ? rows.size() - static_cast<std::size_t>(kMaxRows)
                                    : 0;
    const int firstLeftOut = leftOut > 0 ? rows[static_cast<std::size_t>(kMaxRows)] : 0;
    const int lastLeftOut = leftOut > 0 ? rows.back() : 0;
    if (leftOut > 0) rows.resize(static_cast<std::size_t>(kMaxRows));
    // The gauges' elements take the rows that the windows leave.
    const std::vector<std::string> elements =
        ElementLabels(timeline, static_cast<std::size_t>(kMaxRows) - rows.size());
    const std::size_t rowCount = rows.size() + elements.size();
    const double rowsBottom = kRowsTop +
                              kRowHeight * static_cast<double>(std::max<std::size_t>(rowCount, 1)) +
                              (leftOut > 0 ? kRowHeight : 0.0);
    const double axisY = rowsBottom + 10.0;
    const double height = axisY + 80.0;
    const double duration = PlotDuration(timeline);

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth) + "\" height=\"" +
           Number(height) + "\" viewBox=\"0 0 " + Number(kWidth) + " " + Number(height) +
           "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
    svg += Rect(0, 0, kWidth, height, "fill=\"#ffffff\"");
    std::string title = "tessel_quorin timeline";
    if (!timeline.scenarioName.empty())
        title += ": " + PathKeepingItsEnd(timeline.scenarioName, kMaxTitleBytes - title.size() - 2);
    svg += Text(14, kTitleY, title,
                "font-size=\"16\" font-weight=\"bold\" fill=\"" + std::string(kInkColour) + "\"");
    svg += Text(14, kTitleY + 18, Subtitle(timeline),
                "font-size=\"12\" fill=\"" + std::string(kFaintColour) + "\"");
    if (timeline.windowCount > 0) {
        svg += Text(14, kTitleY + 34, Shortened("count from " + timeline.countSource, kMaxLineBytes),
                    "font-size=\"11\" fill=\"" + std::string(kFaintColour) + "\"");
    }

    svg += DrawAxis(duration, axisY);
    svg += DrawLanes(timeline);
    for (std::size_t i = 0; i < rows.size(); ++i) svg += DrawRow(timeline, rows[i], i);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        svg += DrawElementRow(timeline, elements[i], rows.size() + i);
    }
    if (rows.empty()) {
        svg += Text(kPlotLeft, kRowsTop + 22, "no tessel_quorin_NN variable appeared",
                    "font-size=\"12\" fill=\"" + std::string(kFaintColour) + "\"");
    }
    if (leftOut > 0) {
        const double top = kRowsTop + kRowHeight * static_cast<double>(rowCount);
        svg += Text(14, top + 22,
                    Plural(static_cast<long long>(leftOut), "more watched window",
                           "more watched windows") +
                        " not drawn: " + StatusName(firstLeftOut) + " to " + StatusName(lastLeftOut) +
                        " (the CSV holds every change)",
                    "class=\"left-out\" font-size=\"12\" fill=\"" + std::string(kInkColour) + "\"");
    }

    for (const TimelineEvent& event : timeline.events) {
        if (event.kind == EventKind::CountSettled) {
            svg += DrawMark(SvgTimeX(event.time, duration), kSettledLabelY, rowsBottom,
                            "count settled (inferred from the host calls): " +
                                Plural(event.count, "window", "windows") + " (update " +
                                std::to_string(event.update) + ")",
                            kSettledColour);
        } else if (event.kind == EventKind::UpdatesTakeOver) {
            svg += DrawMark(SvgTimeX(event.time, duration), kTakeOverLabelY, kUpdateLaneY + kLaneHeight,
                            "updates take over from the timer (update 1)", kTakeOverColour);
        } else if (event.kind == EventKind::Fault) {
            svg += DrawMark(SvgTimeX(event.time, duration), kTakeOverLabelY - 18, rowsBottom,
                            Shortened("the run ended here: " + event.detail, 110), kFailedColour);
        }
    }
    svg += DrawLegend(axisY + 48);
    svg += "</svg>\n";
    return svg;
}

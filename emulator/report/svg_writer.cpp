// Draws the timeline as an SVG document; see svg_writer.h for what it shows.
#include "emulator/report/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "emulator/report/label_lanes.h"
#include "emulator/report/svg_text.h"
#include "emulator/report/timeline_text.h"
#include "emulator/text/module_variable_names.h"
#include "emulator/text/printable_text.h"
#include "emulator/text/text_format.h"

namespace {

using namespace svg_layout;

using Spans = std::vector<std::pair<double, double>>;

constexpr double kLeft = 14.0;  // where the left column's text starts
// The width that row labels are cut to: from kLeft up to kMargin short of the plot's left edge.
constexpr double kRowLabelWidth = kPlotLeft - kLeft - kMargin;
constexpr double kTextRight = kWidth - kMargin;
constexpr double kTitleY = 28.0;
constexpr double kFirstMarkLabelY = 78.0;  // the lanes of the marks above the ticks
constexpr double kMarkLaneHeight = 16.0;
// Mark labels get at most four lanes; a mark whose label finds room in none of them keeps only its
// tooltip.
constexpr std::size_t kMaxMarkLanes = 4;
constexpr double kMarkFontSize = 12.0;
constexpr double kLaneHeight = 18.0;
constexpr double kExpectFontSize = 10.0;
constexpr double kExpectLabelLaneHeight = 13.0;
// Expect labels get at most three lanes: lane 0 beside the diamonds, then the lanes below it.
constexpr std::size_t kMaxExpectLabelLanes = 3;
// Expect markers closer than two of these plus one pixel (13 px) share one diamond.
constexpr double kDiamondHalfWidth = 6.0;
constexpr double kLegendFontSize = 11.0;
constexpr double kLegendLineHeight = 18.0;

constexpr char kStatusColour[] = "#2a9d8f";
constexpr char kOtherValueColour[] = "#e9c46a";
constexpr char kWindowShownColour[] = "#dcefe9";
constexpr char kSettledColour[] = "#e76f51";
constexpr char kTakeOverColour[] = "#6d597a";
constexpr char kReloadColour[] = "#264653";
constexpr char kHeldColour[] = "#2a9d8f";
constexpr char kFailedColour[] = "#d62828";
constexpr char kInkColour[] = "#264653";
constexpr char kFaintColour[] = "#8d99ae";
constexpr char kElementColour[] = "#f4a261";
constexpr char kShadeColour[] = "#f6f8f9";

// Every coordinate and size in the SVG is written with one decimal place.
std::string Number(double value) { return FormatText("%.1f", value); }

std::string Fill(const char* colour) { return "fill=\"" + std::string(colour) + "\""; }

// Printable UTF-8 with XML's special characters escaped.
std::string Escape(const std::string& text) {
    std::string escaped;
    // Control characters are dropped before escaping. All four characters are escaped, so the
    // result can sit in element text or in a double-quoted attribute.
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

// The content is escaped here, but attributes are passed in as written. x is the text's start
// unless the attributes set a text-anchor.
std::string Text(double x, double y, const std::string& content, const std::string& attributes) {
    return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" " + attributes + ">" +
           Escape(content) + "</text>\n";
}

// An element that opens with `open` ("<line x1=..."); with a title, which
// viewers show as its tooltip.
std::string WithTitle(const std::string& open, const char* tag, const std::string& title) {
    // Without a title the element closes itself; with one, it gets a title child and a closing tag
    // named by tag.
    if (title.empty()) return open + "/>\n";
    return open + "><title>" + Escape(title) + "</title></" + tag + ">\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& attributes,
                 const std::string& title = "") {
    return WithTitle("<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) +
                         "\" y2=\"" + Number(y2) + "\" " + attributes,
                     "line", title);
}

std::string Rect(double x, double y, double width, double height, const std::string& attributes,
                 const std::string& title = "") {
    return WithTitle("<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
                         "\" height=\"" + Number(height) + "\" " + attributes,
                     "rect", title);
}

// One stretch of a row's value: [start, end) seconds.
struct Segment {
    double start;
    double end;
    bool exists;
    double value;
};

// Durations below 0.1 s are raised to 0.1 s, so SvgTimeX never divides by zero and a run of no
// length still gets an axis.
double PlotDuration(const Timeline& timeline) { return std::max(timeline.duration, 0.1); }

// The rows of the picture.
struct RowPlan {
    std::vector<int> named;    // watched windows a gauge names, drawn one a row
    std::vector<int> leftOut;  // named too, beyond kMaxRows: not drawn
    std::vector<int> folded;   // watched windows no gauge names: one row
    // The labels of the element rows, which only take the rows the windows leave free.
    std::vector<std::string> elements;
};

// Whether a scenario line or a gauge names the watched window (the list is
// sorted).
bool NamedByAGauge(const Timeline& timeline, int window) {
    // binary_search gives a correct answer only because windowsNamed is sorted ascending.
    return std::binary_search(timeline.windowsNamed.begin(), timeline.windowsNamed.end(), window);
}

// The panel gauges' elements whose Visible scripts were evaluated, in the
// order they first appeared, as many as the rows left allow.
std::vector<std::string> ElementLabels(const Timeline& timeline, std::size_t rowsLeft) {
    std::vector<std::string> labels;
    for (const ElementChange& change : timeline.elementChanges) {
        // Stops as soon as rowsLeft labels are kept; with rowsLeft 0, none are.
        if (labels.size() >= rowsLeft) break;
        // The linear search drops repeats while keeping the order in which labels first appeared.
        if (std::find(labels.begin(), labels.end(), change.label) == labels.end()) {
            labels.push_back(change.label);
        }
    }
    return labels;
}

// The watched windows, or, when no count was settled, those whose status
// variable appeared; two or more that no gauge names share one row.
RowPlan PlanRows(const Timeline& timeline) {
    RowPlan plan;
    // With a settled count, every window from 0 to windowCount - 1 gets placed; without one, only
    // windows whose status variable changed during the run.
    if (timeline.windowCount > 0) {
        for (int window = 0; window < timeline.windowCount; ++window)
            (NamedByAGauge(timeline, window) ? plan.named : plan.folded).push_back(window);
        // A single unnamed window gets a row of its own rather than a folded row of one.
        // Re-sorting puts it back among the named windows in window order.
        if (plan.folded.size() == 1) {
            plan.named.push_back(plan.folded.front());
            std::sort(plan.named.begin(), plan.named.end());
            plan.folded.clear();
        }
    } else {
        // The set drops repeated windows and keeps them ascending.
        std::set<int> appeared;
        for (const TimelineEvent& event : timeline.events) {
            if (event.kind != EventKind::ValueChange) continue;
            const int window = PublishedWindowOf(event.name, ModuleVariableFamily::Status);
            // A negative result means the name is not a status variable, and the event is skipped.
            if (window >= 0) appeared.insert(window);
        }
        plan.named.assign(appeared.begin(), appeared.end());
    }
    const auto maxRows = static_cast<std::size_t>(kMaxRows);
    // Named windows beyond kMaxRows move to leftOut, which is shown as one line of text instead of
    // rows.
    if (plan.named.size() > maxRows) {
        plan.leftOut.assign(plan.named.begin() + kMaxRows, plan.named.end());
        plan.named.resize(maxRows);
    }
    // named.size() is at most maxRows here, so the subtraction cannot wrap. The folded row and the
    // left-out line are not counted against maxRows.
    plan.elements = ElementLabels(timeline, maxRows - plan.named.size());
    return plan;
}

// Splits the run into stretches between the variable's changes; the stretch before the first
// change has exists false. With changes to 1 at 1 s and to 0 at 3 s, and a 5 s run, the stretches
// are [0, 1) unset, [1, 3) at 1, and [3, 5) at 0.
std::vector<Segment> ValueSegments(const Timeline& timeline, const std::string& name) {
    std::vector<Segment> segments;
    Segment current{0.0, 0.0, false, 0.0};
    for (const TimelineEvent& event : timeline.events) {
        if (event.kind != EventKind::ValueChange || event.name != name) continue;
        current.end = event.time;
        // Zero-length stretches are dropped, such as those from two changes at the same time or
        // from a change at 0 s.
        if (current.end > current.start) segments.push_back(current);
        current = Segment{event.time, 0.0, true, event.after};
    }
    current.end = timeline.duration;
    // A variable that never changed still gets one unset stretch over the whole run, even when the
    // duration is 0.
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
        // Only transitions count. A repeated shown event keeps the first time, and a repeated
        // hidden event adds nothing.
        if (change.shown && !isShown) since = change.time;
        if (!change.shown && isShown) shown.push_back(Segment{since, change.time, true, 1.0});
        isShown = change.shown;
    }
    // A window still shown when the run ends is closed at the run's duration.
    if (isShown) shown.push_back(Segment{since, timeline.duration, true, 1.0});
    return shown;
}

// The band while the panel window is shown, taller than the status bar
// drawn over it, so that it shows above and below the bar.
std::string DrawShownBand(const Timeline& timeline, std::uint32_t identifier, double top,
                          double height) {
    const double duration = PlotDuration(timeline);
    std::string svg;
    for (const Segment& segment : ShownSegments(timeline, identifier)) {
        const double x1 = SvgTimeX(segment.start, duration);
        svg += Rect(x1, top, SvgTimeX(segment.end, duration) - x1, height,
                    "class=\"shown-band\" " + Fill(kWindowShownColour));
    }
    return svg;
}

// Picks the smallest listed step that gives at most ten steps. For 7 s the step is 1; for 25 s, 2
// gives 12.5 steps, so the step is 5. Past 36000 s, whole hours are used: 50000 s gives ceil(1.39)
// = 2, so 7200.
double AxisStep(double duration) {
    const double steps[] = {0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600};
    for (const double step : steps) {
        if (duration / step <= 10.0) return step;
    }
    return std::ceil(duration / 10.0 / 3600.0) * 3600.0;
}

std::string RowShade(double top, double height, std::size_t rowIndex) {
    // Even-numbered rows, starting with the first, are shaded across the whole width; odd rows get
    // nothing.
    return rowIndex % 2 == 0 ? Rect(0, top, kWidth, height, Fill(kShadeColour)) : std::string();
}

// The row label's two lines, each cut to the left column.
std::string DrawRowLabels(const std::string& name, const std::string& monospace, double top,
                          const std::string& detail) {
    // A monospaced name is drawn one pixel larger than a plain one.
    const double nameSize = monospace.empty() ? 12.0 : 13.0;
    std::string svg = Text(kLeft, top + 16, TextFittingWidth(name, kRowLabelWidth, nameSize),
                           monospace + "font-size=\"" + Number(nameSize) + "\" " + Fill(kInkColour));
    svg += Text(kLeft, top + 30, TextFittingWidth(detail, kRowLabelWidth, 11.0),
                "font-size=\"11\" " + Fill(kFaintColour));
    return svg;
}

std::string DrawRow(const Timeline& timeline, int window, double top, std::size_t rowIndex) {
    const double duration = PlotDuration(timeline);
    // The status bar runs from 8 to 28 px below the row's top. A value of 0 draws only the wave's
    // line, along low.
    const double high = top + 8.0;
    const double low = top + 28.0;
    std::string svg = RowShade(top, kRowHeight, rowIndex);

    const std::string name = StatusName(window);
    const std::size_t index = static_cast<std::size_t>(window);
    // A window past the end of windowIdentifiers gets NaN, which is labelled as unset below.
    const double identifier = index < timeline.windowIdentifiers.size()
                                  ? timeline.windowIdentifiers[index]
                                  : std::nan("");
    // The module asks about the folded identifier; an unset window_id_NN
    // reads as 0, the main panel.
    const std::uint16_t asked = FoldedWindowIdentifier(identifier);
    std::string shownLabel;
    if (std::isnan(identifier)) {
        shownLabel = "window_id unset: asks window 0";
    } else if (static_cast<double>(asked) != identifier) {
        shownLabel = "panel window " + FormatValue(identifier) + ", asked as " + std::to_string(asked);
    } else {
        shownLabel = "panel window " + std::to_string(asked);
    }
    svg += DrawRowLabels(name, "font-family=\"monospace\" ", top, shownLabel);
    // The band is inset 3 px from each edge of the row, so it extends beyond the 20 px bar above
    // and below.
    svg += DrawShownBand(timeline, asked, top + 3, kRowHeight - 6);

    std::string wave;
    for (const Segment& segment : ValueSegments(timeline, name)) {
        const double x1 = SvgTimeX(segment.start, duration);
        const double x2 = SvgTimeX(segment.end, duration);
        // Before the variable exists, a dashed line is drawn at mid-height, and the wave path
        // skips that stretch.
        if (!segment.exists) {
            svg += Line(x1, (high + low) / 2, x2, (high + low) / 2,
                        "stroke=\"" + std::string(kFaintColour) + "\" stroke-dasharray=\"2 4\"");
            continue;
        }
        // Exactly 1 counts as on. Any other nonzero value is drawn in the second colour, and 0
        // draws no bar.
        const bool on = segment.value == 1.0;
        const bool other = !on && segment.value != 0.0;
        if (on || other) {
            svg += Rect(x1, high, x2 - x1, low - high,
                        "class=\"status-bar\" " + Fill(on ? kStatusColour : kOtherValueColour) +
                            " fill-opacity=\"0.85\"",
                        name + " = " + FormatValue(segment.value) + " from " +
                            FormatSeconds(segment.start) + " to " + FormatSeconds(segment.end));
        }
        const double y = on || other ? high : low;
        // Each stretch adds a level run at high (nonzero) or low (0). Joining runs with L draws
        // the vertical edge between two levels.
        wave += (wave.empty() ? "M" : " L") + Number(x1) + " " + Number(y) + " L" + Number(x2) + " " +
                Number(y);
        // The value itself where the bar has room for it; its tooltip else.
        const std::string value = FormatValue(segment.value);
        // The value is written only for the other colour, since an on bar always means 1. It needs
        // 3 px of room on the left and 2 px on the right.
        if (other && x1 + 3 + EstimatedTextWidth(value, 11.0) <= x2 - 2)
            svg += Text(x1 + 3, high + 14, value, "font-size=\"11\"");
    }
    if (!wave.empty()) {
        svg += "<path d=\"" + wave + "\" fill=\"none\" stroke=\"" + std::string(kInkColour) +
               "\" stroke-width=\"1.5\"/>\n";
    }
    return svg;
}

// "tessel_quorin_64 to _999", or "among tessel_quorin_03 to _999" when
// named windows lie between.
std::string FoldedRange(const std::vector<int>& folded) {
    // folded is never empty here, since DrawFoldedRow is only called with a non-empty list.
    const std::string last = StatusName(folded.back());
    const std::string first = StatusName(folded.front());
    // prefix is StatusName(0) up to its last underscore; cutting it from the last name leaves only
    // the part from that underscore on.
    const std::string prefix = StatusName(0).substr(0, StatusName(0).rfind('_'));
    const std::string range = first + " to " + last.substr(prefix.size());
    // The range is contiguous when the windows fill every number from first to last. {3, 5, 6}
    // covers four numbers but holds three, so its label starts with "among".
    const bool contiguous = folded.back() - folded.front() + 1 == static_cast<int>(folded.size());
    return contiguous ? range : "among " + range;
}

// The status of the folded windows at each moment, in four degrees: none of
// them exists yet, none is 1, some are, all are.
std::vector<Segment> FoldedSegments(const Timeline& timeline, const std::vector<int>& folded) {
    const std::set<int> windows(folded.begin(), folded.end());
    // Vectors indexed by window number; folded is ascending, so back() is the largest index
    // needed.
    std::vector<double> values(static_cast<std::size_t>(folded.back()) + 1, 0.0);
    std::vector<bool> exists(values.size(), false);
    std::size_t existing = 0;
    std::size_t ones = 0;
    // The degree is 0 when none exist, 1 when some exist but none is 1, 2 when some are 1, and 3
    // when all of them are. Degree 3 needs every folded window to exist.
    const auto degree = [&]() {
        if (existing == 0) return 0.0;
        if (ones == 0) return 1.0;
        return ones < folded.size() ? 2.0 : 3.0;
    };
    std::vector<Segment> segments;
    Segment current{0.0, 0.0, false, 0.0};
    for (const TimelineEvent& event : timeline.events) {
        if (event.kind != EventKind::ValueChange) continue;
        const int window = PublishedWindowOf(event.name, ModuleVariableFamily::Status);
        if (windows.count(window) == 0) continue;
        const auto at = static_cast<std::size_t>(window);
        if (!exists[at]) ++existing;
        // A window that was 1 leaves the count before its new value is stored, so ones always
        // equals the number of folded windows now at 1.
        if (exists[at] && values[at] == 1.0) --ones;
        exists[at] = true;
        values[at] = event.after;
        if (values[at] == 1.0) ++ones;
        // A new stretch starts only when the degree changes, so changes that keep the degree
        // extend the current stretch.
        if (degree() == current.value) continue;
        current.end = event.time;
        if (current.end > current.start) segments.push_back(current);
        // value holds the degree rather than a variable's value, and exists says whether any
        // folded window exists yet.
        current = Segment{event.time, 0.0, existing > 0, degree()};
    }
    current.end = timeline.duration;
    if (current.end > current.start || segments.empty()) segments.push_back(current);
    return segments;
}

// One row for the watched windows that no gauge names: each asks window 0,
// the main panel.
std::string DrawFoldedRow(const Timeline& timeline, const std::vector<int>& folded, double top,
                          std::size_t rowIndex) {
    const double duration = PlotDuration(timeline);
    const double high = top + 10.0;
    // The folded bar is 30 px tall, against 20 px in a named row, because this row is deeper.
    const double low = top + 40.0;
    const std::string count = std::to_string(folded.size());
    std::string svg = RowShade(top, kFoldedRowHeight, rowIndex);
    svg += Text(kLeft, top + 16,
                TextFittingWidth(Plural(static_cast<long long>(folded.size()), "window", "windows") +
                                     " watched,",
                                 kRowLabelWidth, 12.0),
                "class=\"folded\" font-size=\"12\" " + Fill(kInkColour));
    svg += Text(kLeft, top + 30, "none named by a gauge", "font-size=\"11\" " + Fill(kFaintColour));
    svg += Text(kLeft, top + 44, TextFittingWidth(FoldedRange(folded), kRowLabelWidth, 11.0),
                "font-size=\"11\" " + Fill(kFaintColour));
    // Every folded window asks about window 0, so the band follows panel window 0.
    svg += DrawShownBand(timeline, 0, top + 4, kFoldedRowHeight - 8);
    // This prefix opens every tooltip in the row.
    const std::string what = FoldedRange(folded) + " (window_id unset, each asks window 0): ";
    for (const Segment& segment : FoldedSegments(timeline, folded)) {
        const double x1 = SvgTimeX(segment.start, duration);
        const double x2 = SvgTimeX(segment.end, duration);
        const std::string when = " from " + FormatSeconds(segment.start) + " to " +
                                 FormatSeconds(segment.end);
        // Degree 0 draws a dashed line, 1 a line along low, 2 half a bar, and 3 a whole bar.
        if (segment.value == 0.0) {
            svg += Line(x1, (high + low) / 2, x2, (high + low) / 2,
                        "stroke=\"" + std::string(kFaintColour) + "\" stroke-dasharray=\"2 4\"");
        } else if (segment.value == 1.0) {
            svg += Line(x1, low, x2, low,
                        "stroke=\"" + std::string(kInkColour) + "\" stroke-width=\"1.5\"",
                        FormatText("%snone 1%s", what.c_str(), when.c_str()));
        } else {
            // All of them 1: a whole bar; some: half a bar.
            const bool all = segment.value == 3.0;
            const double barTop = all ? high : (high + low) / 2;
            const std::string state = all ? "all " + count + " are 1" : "some are 1";
            svg += Rect(x1, barTop, x2 - x1, low - barTop,
                        "class=\"folded-bar\" " + Fill(kStatusColour) + " fill-opacity=\"0.85\"",
                        FormatText("%s%s%s", what.c_str(), state.c_str(), when.c_str()));
        }
    }
    return svg;
}

// An element's row: a bar while its Visible script says shown.
std::string DrawElementRow(const Timeline& timeline, const std::string& label, double top,
                           std::size_t rowIndex) {
    const double duration = PlotDuration(timeline);
    std::string svg = RowShade(top, kRowHeight, rowIndex);
    svg += DrawRowLabels(label, "", top, "gauge element (Visible)");
    bool shown = false;
    double since = 0.0;
    // Draws the stretch from since up to end and appends it to svg.
    const auto bar = [&](double end) {
        const double x1 = SvgTimeX(since, duration);
        svg += Rect(x1, top + 12, SvgTimeX(end, duration) - x1, 12,
                    "class=\"element-bar\" " + Fill(kElementColour),
                    label + " shown from " + FormatSeconds(since) + " to " + FormatSeconds(end));
    };
    for (const ElementChange& change : timeline.elementChanges) {
        if (change.label != label) continue;
        // Counts only transitions, as ShownSegments does; an element still shown at the end is
        // closed at the duration.
        if (change.shown && !shown) since = change.time;
        if (!change.shown && shown) bar(change.time);
        shown = change.shown;
    }
    if (shown) bar(timeline.duration);
    return svg;
}

// A dashed vertical mark with its label: the label's variants from the
// longest, the first that finds room in a lane wins; with none, the mark
// keeps only its tooltip.
struct Mark {
    double x = 0.0;
    std::vector<std::string> labels;
    const char* colour = kInkColour;
    std::string tooltip;
    bool downToRows = true;  // else down to the gauge updates' lane
    // Where its label went.
    bool placed = false;
    std::size_t lane = 0;
    double labelLeft = 0.0;
    std::string label;
};

// Places `label` beside `mark`, right of it where it fits, else left of it,
// in the first lane of `clear` where it finds room; takes its span in
// `other` too.
bool PlaceMarkLabel(Mark& mark, const std::string& label, LabelLanes& clear, LabelLanes& other) {
    // Right of the mark is tried first, then left. A side is dropped where the text would pass
    // kTextRight or kMargin; with both dropped, spans is empty and Place fails in every lane.
    const double width = EstimatedTextWidth(label, kMarkFontSize);
    // Where the text may start; its span keeps 2 pixels more on either
    // side, so that two labels stay 5 pixels apart.
    std::vector<double> lefts;
    if (mark.x + 5 + width <= kTextRight) lefts.push_back(mark.x + 5);
    if (mark.x - 5 - width >= kMargin) lefts.push_back(mark.x - 5 - width);
    Spans spans;
    for (const double left : lefts) spans.emplace_back(left - 2, left + width + 2);
    std::size_t span = 0;
    for (std::size_t lane = 0; lane < clear.Lanes(); ++lane) {
        if (!clear.Place(lane, spans, span)) continue;
        // The span is taken in other as well, so both lane sets know about this label whichever
        // one placed it.
        other.Take(lane, spans[span].first, spans[span].second);
        mark.placed = true;
        mark.lane = lane;
        // lefts and spans share indices, so span picks the text's starting x.
        mark.labelLeft = lefts[span];
        mark.label = label;
        return true;
    }
    return false;
}

// Places each mark's label: clear of every line that crosses the lanes
// (`crossing`, the marks' own among them), the longest variant that finds
// room; else across lines, the shortest, which crosses the fewest.
void PlaceMarkLabels(std::vector<Mark>& marks, const std::vector<double>& crossing) {
    // labels records only placed labels. labelsAndLines also gets a 2 px span for each crossing
    // line in every lane.
    LabelLanes labels(kMaxMarkLanes, 1.0);
    LabelLanes labelsAndLines(kMaxMarkLanes, 1.0);
    for (std::size_t lane = 0; lane < labelsAndLines.Lanes(); ++lane) {
        for (const double x : crossing) labelsAndLines.Take(lane, x - 1, x + 1);
    }
    for (Mark& mark : marks) {
        bool placed = false;
        // First pass: variants from longest to shortest, each kept clear of lines as well as
        // labels.
        for (auto it = mark.labels.begin(); it != mark.labels.end() && !placed; ++it)
            placed = PlaceMarkLabel(mark, *it, labelsAndLines, labels);
        // Second pass: from the shortest variant, kept clear of labels only, so it may lie across
        // lines.
        for (auto it = mark.labels.rbegin(); it != mark.labels.rend() && !placed; ++it)
            placed = PlaceMarkLabel(mark, *it, labels, labelsAndLines);
    }
}

std::size_t LanesUsed(const std::vector<Mark>& marks) {
    // The count starts at 1, so the layout keeps one label lane even when no label was placed.
    std::size_t used = 1;
    for (const Mark& mark : marks) {
        if (mark.placed) used = std::max(used, mark.lane + 1);
    }
    return used;
}

std::string DrawMarks(const std::vector<Mark>& marks, double firstLabelY, double rowsBottom,
                      double updatesBottom) {
    std::string svg;
    for (const Mark& mark : marks) {
        const double labelY = firstLabelY + kMarkLaneHeight * static_cast<double>(mark.lane);
        // The line starts 10 px above the first lane's baseline and ends at rowsBottom or at
        // updatesBottom.
        svg += Line(mark.x, firstLabelY - 10, mark.x, mark.downToRows ? rowsBottom : updatesBottom,
                    "stroke=\"" + std::string(mark.colour) +
                        "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"",
                    mark.tooltip);
        if (mark.placed) {
            svg += Text(mark.labelLeft, labelY, mark.label,
                        "font-size=\"" + Number(kMarkFontSize) + "\" " + Fill(mark.colour));
        }
    }
    return svg;
}

std::string UpdateNumber(std::int64_t update) { return "(update " + std::to_string(update) + ")"; }

std::string AtWhen(const TimelineEvent& event) {
    return " at " + FormatSeconds(event.time) + ", update " + std::to_string(event.update);
}

// The marks above the ticks (the updates taking over, reloads, a fault that
// ended the run) and those above the rows (the count settled).
void CollectMarks(const Timeline& timeline, std::vector<Mark>& aboveTicks,
                  std::vector<Mark>& aboveRows) {
    const double duration = PlotDuration(timeline);
    for (const TimelineEvent& event : timeline.events) {
        Mark mark;
        mark.x = SvgTimeX(event.time, duration);
        const std::string update = UpdateNumber(event.update);
        // Variants are listed from longest to shortest, the order that PlaceMarkLabels tries them
        // in.
        if (event.kind == EventKind::CountSettled) {
            const std::string windows = Plural(event.count, "window", "windows");
            mark.labels = {FormatText("count settled: %s %s", windows.c_str(), update.c_str()),
                           "settled " + update};
            mark.colour = kSettledColour;
            mark.tooltip = "window count settled (inferred from the host calls): " + windows +
                           ", from " + event.detail + AtWhen(event);
            aboveRows.push_back(mark);
        } else if (event.kind == EventKind::UpdatesTakeOver) {
            mark.labels = {"updates take over after " + Plural(event.count, "tick", "ticks") + " " +
                               update,
                           "take-over " + update};
            mark.colour = kTakeOverColour;
            mark.tooltip = "gauge updates take over from the bootstrap timer after " +
                           Plural(event.count, "tick", "ticks") + AtWhen(event);
            // The take-over line ends at the bottom of the gauge updates lane.
            mark.downToRows = false;
            aboveTicks.push_back(mark);
        } else if (event.kind == EventKind::Reload) {
            mark.labels = {"reload, line " + std::to_string(event.line) + " " + update,
                           "reload " + update};
            mark.colour = kReloadColour;
            mark.tooltip = "line " + std::to_string(event.line) +
                           ": reload: ModuleDeinit, then ModuleInit (variables kept)" + AtWhen(event);
            aboveTicks.push_back(mark);
        } else if (event.kind == EventKind::Fault) {
            mark.labels = {"the run ended here: " + event.detail, "the run ended here " + update,
                           "ended " + update};
            mark.colour = kFailedColour;
            mark.tooltip = "the run ended here: " + event.detail + AtWhen(event);
            aboveTicks.push_back(mark);
        }
    }
    // Every mark above the ticks crosses their lanes; the reloads' marks go
    // on down through the lanes above the rows.
    std::vector<double> reloads;
    std::vector<double> crossingTicks;
    for (const Mark& mark : aboveTicks) {
        crossingTicks.push_back(mark.x);
        // downToRows is false only for take-over marks, so reload and fault lines continue into
        // the lanes above the rows.
        if (mark.downToRows) reloads.push_back(mark.x);
    }
    // Settled labels avoid those lines as well as their own marks' lines.
    std::vector<double> crossingRows = reloads;
    for (const Mark& mark : aboveRows) crossingRows.push_back(mark.x);
    PlaceMarkLabels(aboveTicks, crossingTicks);
    PlaceMarkLabels(aboveRows, crossingRows);
}

// Expects checked with no call into the module between them, or so close in
// time that their markers would touch, share one marker, labelled with
// their lines.
struct ExpectMarker {
    double x = 0.0;
    bool allHeld = true;
    std::vector<int> lines;
    std::string titles;  // escaped, one line an expect
    // Where its label went.
    bool placed = false;
    std::size_t lane = 0;
    double labelLeft = 0.0;
    std::string label;
};

std::vector<ExpectMarker> ExpectMarkers(const Timeline& timeline) {
    const double duration = PlotDuration(timeline);
    std::vector<ExpectMarker> markers;
    // Both start at -1, so the first expect is never treated as part of the same call.
    std::int64_t update = -1;
    std::int64_t tick = -1;
    for (const TimelineEvent& event : timeline.events) {
        const bool held = event.kind == EventKind::ExpectHeld;
        if (!held && event.kind != EventKind::ExpectFailed) continue;
        const std::string title = Escape("line " + std::to_string(event.line) + ": " + event.detail +
                                         (held ? " held" : " failed"));
        const double x = SvgTimeX(event.time, duration);
        const bool sameCall = event.update == update && event.tick == tick;
        update = event.update;
        tick = event.tick;
        // A new marker starts unless the expect is in the same call as the previous one or lies
        // under 13 px from the last marker's x (its first expect, not its latest).
        if (markers.empty() || (!sameCall && x - markers.back().x >= 2 * kDiamondHalfWidth + 1)) {
            ExpectMarker marker;
            marker.x = x;
            marker.allHeld = held;
            marker.lines = {event.line};
            marker.titles = title;
            markers.push_back(marker);
            continue;
        }
        ExpectMarker& marker = markers.back();
        marker.allHeld = marker.allHeld && held;
        marker.lines.push_back(event.line);
        // &#10; is a line break inside the title. It is added as written because the titles are
        // already escaped.
        marker.titles += "&#10;" + title;
    }
    return markers;
}

// "27, 28, 29", then "27…29".
std::vector<std::string> ExpectLabels(const std::vector<int>& lines) {
    std::string all;
    for (const int line : lines) all += (all.empty() ? "" : ", ") + std::to_string(line);
    // With fewer than three lines, only the full list is offered; with three or more, the shorter
    // first…last form is the fallback.
    if (lines.size() < 3) return {all};
    return {all, std::to_string(lines.front()) + "\xE2\x80\xA6" + std::to_string(lines.back())};
}

// Each marker's label beside it, in the markers' lane; else under it, in
// the lanes below.
void PlaceExpectLabels(std::vector<ExpectMarker>& markers, double laneLabelWidth,
                       const std::vector<Mark>& aboveTicks) {
    LabelLanes lanes(kMaxExpectLabelLanes, 4.0);
    // Lane 0 starts with the "expects" lane label, so no expect label is placed over it.
    lanes.Take(0, kLeft, kLeft + laneLabelWidth);
    for (const Mark& mark : aboveTicks) {
        // Lines that go down to the rows take their x in every expect label lane.
        for (std::size_t lane = 0; mark.downToRows && lane < lanes.Lanes(); ++lane)
            lanes.Take(lane, mark.x - 1, mark.x + 1);
    }
    // All diamonds are taken in lane 0 before any label is placed, so a label placed beside one
    // marker never covers a later diamond.
    for (const ExpectMarker& marker : markers)
        lanes.Take(0, marker.x - kDiamondHalfWidth, marker.x + kDiamondHalfWidth);
    for (ExpectMarker& marker : markers) {
        for (const std::string& label : ExpectLabels(marker.lines)) {
            const double width = EstimatedTextWidth(label, kExpectFontSize);
            const double x = marker.x;
            for (std::size_t lane = 0; lane < lanes.Lanes() && !marker.placed; ++lane) {
                Spans spans;
                // In lane 0 a label goes only beside the marker, 9 px out to clear the 6 px
                // half-diamond. The lower lanes try centring it under the marker first.
                if (lane > 0) spans.emplace_back(x - width / 2, x + width / 2);
                spans.emplace_back(x + 9, x + 9 + width);
                spans.emplace_back(x - 9 - width, x - 9);
                // Spans that would leave the text area are removed before Place sees them.
                spans.erase(std::remove_if(spans.begin(), spans.end(),
                                           [](const std::pair<double, double>& span) {
                                               return span.first < kMargin || span.second > kTextRight;
                                           }),
                            spans.end());
                std::size_t span = 0;
                if (!lanes.Place(lane, spans, span)) continue;
                marker.placed = true;
                marker.lane = lane;
                marker.labelLeft = spans[span].first;
                marker.label = label;
            }
            // Once a variant is placed, the shorter ones are not tried.
            if (marker.placed) break;
        }
    }
}

std::string DrawExpects(const std::vector<ExpectMarker>& markers, double laneY) {
    std::string svg;
    // The diamond is centred in the 18 px lane, and its 6 px half-width matches kDiamondHalfWidth.
    const double y = laneY + kLaneHeight / 2;
    for (const ExpectMarker& marker : markers) {
        const double x = marker.x;
        const char* colour = marker.allHeld ? kHeldColour : kFailedColour;
        svg += "<g class=\"" + std::string(marker.allHeld ? "expect-held" : "expect-failed") +
               "\"><title>" + marker.titles + "</title>";
        svg += "<path d=\"M" + Number(x) + " " + Number(y - 6) + " L" + Number(x + 6) + " " + Number(y) +
               " L" + Number(x) + " " + Number(y + 6) + " L" + Number(x - 6) + " " + Number(y) +
               " Z\" " + Fill(colour) + "/></g>\n";
        if (marker.placed) {
            // A lane-0 label sits 4 px below the diamond's centre; each lower lane adds 13 px.
            svg += Text(marker.labelLeft,
                        y + 4 + kExpectLabelLaneHeight * static_cast<double>(marker.lane), marker.label,
                        "font-size=\"" + Number(kExpectFontSize) + "\" " + Fill(colour));
        }
    }
    return svg;
}

std::size_t LanesUsed(const std::vector<ExpectMarker>& markers) {
    std::size_t used = 1;
    for (const ExpectMarker& marker : markers) {
        if (marker.placed) used = std::max(used, marker.lane + 1);
    }
    return used;
}

std::string DrawTicksAndUpdates(const Timeline& timeline, double tickLaneY, double updateLaneY) {
    const double duration = PlotDuration(timeline);
    std::string svg;
    for (const double time : timeline.tickTimes) {
        const double x = SvgTimeX(time, duration);
        // Tick and update strokes are inset 3 px from the top and bottom of their 18 px lanes.
        svg += Line(x, tickLaneY + 3, x, tickLaneY + kLaneHeight - 3,
                    "stroke=\"" + std::string(kTakeOverColour) + "\" stroke-width=\"2\"");
    }
    for (const double time : timeline.updateTimes) {
        const double x = SvgTimeX(time, duration);
        svg += Line(x, updateLaneY + 3, x, updateLaneY + kLaneHeight - 3,
                    "stroke=\"" + std::string(kFaintColour) + "\" stroke-width=\"1\"");
    }
    return svg;
}

std::string DrawAxis(double duration, double top, double y) {
    std::string svg = Line(kPlotLeft, y, kPlotRight, y, "stroke=\"" + std::string(kInkColour) + "\"");
    const double step = AxisStep(duration);
    // The small epsilon keeps rounding error from dropping the last mark. For 0.3 s the step is
    // 0.1, and 0.3 / 0.1 evaluates to 2.9999999999999996, which would floor to 2 without it.
    const int marks = static_cast<int>(std::floor(duration / step + 1e-9));
    for (int i = 0; i <= marks; ++i) {
        const double seconds = step * i;
        const double x = SvgTimeX(seconds, duration);
        // A light grid line runs from the tick lane down to the axis.
        svg += Line(x, top, x, y, "stroke=\"#e3e7ea\"");
        svg += Line(x, y, x, y + 5, "stroke=\"" + std::string(kInkColour) + "\"");
        // %g writes 0.5 as "0.5 s" and 10 as "10 s", with no trailing zeros.
        svg += Text(x, y + 18, FormatText("%g s", seconds),
                    "font-size=\"11\" text-anchor=\"middle\" " + Fill(kInkColour));
    }
    svg += Text(kPlotRight, y + 34, "time since ModuleInit",
                "font-size=\"11\" text-anchor=\"end\" " + Fill(kFaintColour));
    return svg;
}

// The legend's entries, side by side, on as many lines as they need.
// Gives the height it takes.
double DrawLegend(const Timeline& timeline, const RowPlan& rows, double y, std::string& svg) {
    using Swatch = std::function<std::string(double x, double y)>;
    std::vector<std::pair<Swatch, std::string>> entries;
    // A box swatch is bottom-aligned 12 px below the entry's top, so the 6 px folded swatch looks
    // like the folded half-bar.
    const auto box = [](const char* colour, double height) {
        return [colour, height](double x, double top) {
            return Rect(x, top + 12 - height, 16, height, Fill(colour) + " fill-opacity=\"0.85\"");
        };
    };
    const auto stroke = [](const char* colour) {
        return [colour](double x, double top) {
            return Line(x + 8, top - 2, x + 8, top + 14,
                        "stroke=\"" + std::string(colour) + "\" stroke-width=\"2\"");
        };
    };
    entries.emplace_back(box(kStatusColour, 12), "tessel_quorin_NN = 1");
    // Entries for folded rows, element rows and reloads appear only when the picture holds them.
    if (!rows.folded.empty())
        entries.emplace_back(box(kStatusColour, 6), "some of the folded windows = 1");
    entries.emplace_back(box(kWindowShownColour, 12), timeline.kind == RunKind::Try
                                                          ? "panel window shown (opened by try)"
                                                          : "panel window shown (by the scenario)");
    entries.emplace_back(
        [](double x, double top) {
            return Line(x, top + 6, x + 16, top + 6,
                        "stroke=\"" + std::string(kFaintColour) + "\" stroke-dasharray=\"2 4\"");
        },
        "no variable yet");
    if (!rows.elements.empty()) entries.emplace_back(box(kElementColour, 12), "gauge element shown");
    entries.emplace_back(stroke(kSettledColour), "count settled (inferred)");
    entries.emplace_back(stroke(kTakeOverColour), "updates take over");
    const bool reloaded = std::any_of(timeline.events.begin(), timeline.events.end(),
                                      [](const TimelineEvent& e) {
                                          return e.kind == EventKind::Reload;
                                      });
    if (reloaded) entries.emplace_back(stroke(kReloadColour), "reload");

    double x = kLeft;
    double top = y;
    for (const auto& entry : entries) {
        const double width = EstimatedTextWidth(entry.second, kLegendFontSize);
        // Wraps to a new line when the entry would pass kTextRight, unless it is already first on
        // its line; an entry too wide for any line is still drawn.
        if (x > kLeft && x + 22 + width > kTextRight) {
            x = kLeft;
            top += kLegendLineHeight;
        }
        svg += entry.first(x, top);
        svg += Text(x + 22, top + 10, entry.second, "font-size=\"11\" " + Fill(kInkColour));
        // 22 px covers the swatch and its gap, and 16 px separates one entry from the next.
        x += 22 + width + 16;
    }
    // The height includes the last line of entries.
    return top + kLegendLineHeight - y;
}

std::string Title(const Timeline& timeline) {
    std::string prefix = timeline.kind == RunKind::Try ? "tessel-emulator try"
                                                       : "tessel_quorin timeline";
    if (timeline.scenarioName.empty()) return prefix;
    constexpr double size = 16.0;
    // The room left after the bold prefix at 16 px; the scenario path is cut at the front to fit
    // it.
    const double room = kTextRight - kLeft - EstimatedTextWidth(prefix + ": ", size, true);
    return prefix + ": " + PathFittingWidth(timeline.scenarioName, room, size, true);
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
    // Cut to the full text width with an ellipsis, since the subtitle's three parts can run long.
    return TextFittingWidth(text, kTextRight - kLeft, 12.0);
}

}  // namespace

// Times are clamped to [0, duration] and mapped linearly. With a 10 s duration, 5 s lands midway,
// while -1 s and 12 s are pinned to the plot's edges. duration must be positive, which
// PlotDuration ensures.
double SvgTimeX(double seconds, double duration) {
    const double clamped = std::min(std::max(seconds, 0.0), duration);
    return kPlotLeft + clamped / duration * (kPlotRight - kPlotLeft);
}

std::string TimelineSvg(const Timeline& timeline) {
    // Marks and expect labels are placed before anything is drawn, because the number of lanes
    // they use sets the y of every lane below.
    const RowPlan rows = PlanRows(timeline);
    const double duration = PlotDuration(timeline);

    // The lanes from the top down, each as deep as its labels need.
    std::vector<Mark> aboveTicks;
    std::vector<Mark> aboveRows;
    CollectMarks(timeline, aboveTicks, aboveRows);
    const std::string laneLabel = "font-size=\"12\" " + Fill(kInkColour);
    std::vector<ExpectMarker> expects = ExpectMarkers(timeline);
    PlaceExpectLabels(expects, EstimatedTextWidth("expects", 12.0), aboveTicks);
    // The tick lane sits 22 px below the first mark lane, plus 16 px for each further lane that
    // the tick marks used.
    const double tickLaneY = kFirstMarkLabelY + 22 +
                             kMarkLaneHeight * static_cast<double>(LanesUsed(aboveTicks) - 1);
    const double updateLaneY = tickLaneY + 20;
    const double expectLaneY = updateLaneY + 20;
    // The settled labels start 38 px below the expect lane, plus 13 px for each further expect
    // label lane.
    const double settledLabelY = expectLaneY + 38 +
                                 kExpectLabelLaneHeight * static_cast<double>(LanesUsed(expects) - 1);
    // The rows start 8 px below the first settled lane, plus 16 px for each further settled lane.
    const double rowsTop = settledLabelY + 8 +
                           kMarkLaneHeight * static_cast<double>(LanesUsed(aboveRows) - 1);

    std::string body;
    body += Text(kLeft, kTitleY, Title(timeline),
                 "font-size=\"16\" font-weight=\"bold\" " + Fill(kInkColour));
    body += Text(kLeft, kTitleY + 18, Subtitle(timeline), "font-size=\"12\" " + Fill(kFaintColour));
    if (timeline.windowCount > 0) {
        body += Text(kLeft, kTitleY + 34,
                     TextFittingWidth("count from " + timeline.countSource, kTextRight - kLeft, 11.0),
                     "font-size=\"11\" " + Fill(kFaintColour));
    }
    body += Text(kLeft, tickLaneY + 13, "timer ticks", laneLabel);
    body += Text(kLeft, updateLaneY + 13, "gauge updates", laneLabel);
    body += Text(kLeft, expectLaneY + 13, "expects", laneLabel);

    std::string drawnRows;
    double top = rowsTop;
    std::size_t rowIndex = 0;
    for (const int window : rows.named) {
        drawnRows += DrawRow(timeline, window, top, rowIndex++);
        top += kRowHeight;
    }
    // With no window row of either kind, a single line of text takes one row's height instead.
    if (rows.named.empty() && rows.folded.empty()) {
        drawnRows += Text(kPlotLeft, top + 22, "no tessel_quorin_NN variable appeared",
                          "font-size=\"12\" " + Fill(kFaintColour));
        top += kRowHeight;
    }
    if (!rows.leftOut.empty()) {
        drawnRows += Text(kLeft, top + 22,
                          TextFittingWidth(Plural(static_cast<long long>(rows.leftOut.size()),
                                                  "more watched window", "more watched windows") +
                                               " not drawn: " + StatusName(rows.leftOut.front()) +
                                               " to " + StatusName(rows.leftOut.back()) +
                                               " (the CSV holds every change)",
                                           kTextRight - kLeft, 12.0),
                          "class=\"left-out\" font-size=\"12\" " + Fill(kInkColour));
        top += kRowHeight;
    }
    if (!rows.folded.empty()) {
        drawnRows += DrawFoldedRow(timeline, rows.folded, top, rowIndex++);
        top += kFoldedRowHeight;
    }
    for (const std::string& element : rows.elements) {
        drawnRows += DrawElementRow(timeline, element, top, rowIndex++);
        top += kRowHeight;
    }
    // top has advanced past every row drawn, so it marks where the axis and the lower ends of the
    // mark lines go.
    const double rowsBottom = top;
    const double axisY = rowsBottom + 10.0;

    // Strings drawn later paint over earlier ones, so the marks, added after the rows, lie on top
    // of the bars.
    body += DrawAxis(duration, tickLaneY, axisY);
    body += DrawTicksAndUpdates(timeline, tickLaneY, updateLaneY);
    body += DrawExpects(expects, expectLaneY);
    body += drawnRows;
    // Take-over marks stop at the bottom of the gauge updates lane; the others reach rowsBottom.
    body += DrawMarks(aboveTicks, kFirstMarkLabelY, rowsBottom, updateLaneY + kLaneHeight);
    // Settled marks end at rowsBottom whatever downToRows says.
    body += DrawMarks(aboveRows, settledLabelY, rowsBottom, rowsBottom);
    const double legendHeight = DrawLegend(timeline, rows, axisY + 48, body);
    // The height follows the content: the axis, its labels and the legend, plus a 14 px bottom
    // margin.
    const double height = axisY + 48 + legendHeight + 14;

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth) + "\" height=\"" +
           Number(height) + "\" viewBox=\"0 0 " + Number(kWidth) + " " + Number(height) +
           "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
    // A white rectangle under everything gives the picture a background in viewers that draw none.
    svg += Rect(0, 0, kWidth, height, "fill=\"#ffffff\"");
    return svg + body + "</svg>\n";
}

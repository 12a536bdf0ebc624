// The timeline as it is shown: console lines, the summary, CSV cells and the
// SVG picture's bars and marks, from a timeline built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "emulator/console/csv_writer.h"
#include "emulator/console/svg_writer.h"
#include "emulator/console/timeline_text.h"

namespace {

// Builds a value-change event raised during an update call; existed false marks the variable's
// first appearance, which the CSV writes with an empty before cell (row 2 below) and the console
// writes as "= value" with "new".
TimelineEvent Change(double time, std::int64_t update, const std::string& name, bool existed,
                     double before, double after) {
    TimelineEvent event;
    event.kind = EventKind::ValueChange;
    event.time = time;
    event.update = update;
    event.source = CallSource::Update;
    event.name = name;
    event.existed = existed;
    event.before = before;
    event.after = after;
    return event;
}

// One watched window, panel window 10001: it appears at 0.5 s, is 1 from
// 1.0 s to 1.5 s; the count settled at 0.25 s; a failed expect at 1.75 s.
Timeline OneWindowTimeline() {
    Timeline timeline;
    timeline.scenarioName = "a&b.scenario";
    timeline.duration = 2.0;
    timeline.windowCount = 1;
    timeline.countSource = "the parameter text \"1\"";
    timeline.windowIdentifiers = {10001.0};
    timeline.updates = 36;
    timeline.ticks = 2;
    timeline.tickTimes = {0.1, 0.2};
    // Each entry is time, panel window and shown flag: hidden at 0.0 s, shown at 0.9 s and hidden
    // again at 1.4 s, which the SVG test expects as one box from 0.9 s to 1.4 s.
    timeline.panelWindowChanges = {{0.0, 10001, false}, {0.9, 10001, true}, {1.4, 10001, false}};
    TimelineEvent settled;
    settled.kind = EventKind::CountSettled;
    settled.time = 0.25;
    settled.update = 1;
    settled.count = 1;
    // The detail repeats countSource, so the console line ends with "from the parameter text
    // \"1\"", the same wording the summary uses for the count source.
    settled.detail = timeline.countSource;
    timeline.events.push_back(settled);
    timeline.events.push_back(Change(0.5, 5, "tessel_quorin_00", false, 0.0, 0.0));
    timeline.events.push_back(Change(1.0, 14, "tessel_quorin_00", true, 0.0, 1.0));
    timeline.events.push_back(Change(1.5, 23, "tessel_quorin_00", true, 1.0, 0.0));
    TimelineEvent failed;
    failed.kind = EventKind::ExpectFailed;
    failed.time = 1.75;
    failed.update = 27;
    failed.line = 12;
    failed.name = "tessel_quorin_00";
    // The console line reports "failed: it is 0" for this event, while after holds the 1 that the
    // expect's detail asks for.
    failed.before = 0.0;
    failed.after = 1.0;
    failed.detail = "expect tessel_quorin_00 = 1";
    timeline.events.push_back(failed);
    // Set to match the single ExpectFailed event above, so the summary's "0 held, 1 failed" agrees
    // with the events.
    timeline.expectsFailed = 1;
    return timeline;
}

// Each line starts with the time to three decimals, right-aligned, then the update number,
// right-aligned, then what changed and, in parentheses, which call it came from; a set-up action
// shows "set-up" in place of a time.
TEST(TimelineText, EventLinesShowTimeUpdateAndWhatChanged) {
    EXPECT_EQ(FormatEvent(Change(1.0, 14, "tessel_quorin_00", true, 0.0, 1.0)),
              "   1.000s      14  tessel_quorin_00 0 -> 1      (update)");
    TimelineEvent appeared = Change(0.4, 0, "tessel_quorin_02", false, 0.0, 0.0);
    // A tick event names its tick in the parentheses, and existed false prints "= 0" and "new"
    // rather than "0 -> 0".
    appeared.source = CallSource::Tick;
    appeared.tick = 4;
    EXPECT_EQ(FormatEvent(appeared),
              "   0.400s       0  tessel_quorin_02 = 0         (new, timer tick 4)");
    TimelineEvent setUp;
    setUp.kind = EventKind::Action;
    setUp.beforeStart = true;
    setUp.line = 3;
    setUp.detail = "window 10001 shown";
    EXPECT_EQ(FormatEvent(setUp), "   set-up          line 3: window 10001 shown");
    EXPECT_EQ(FormatEvent(OneWindowTimeline().events[0]),
              "   0.250s       1  window count settled: 1 window, from the parameter text \"1\"");
    EXPECT_EQ(FormatEvent(OneWindowTimeline().events.back()),
              "   1.750s      27  line 12: expect tessel_quorin_00 = 1  FAILED, failed: it is 0");
}

TEST(TimelineText, SummaryCountsWindowsCallsAndExpects) {
    // The summary combines windowCount, countSource, updates, ticks and duration (three decimals,
    // as in event lines) with the expect tallies on one line.
    EXPECT_EQ(FormatSummary(OneWindowTimeline()),
              "summary: 1 window watched, count from the parameter text \"1\"; 36 updates and "
              "2 timer ticks in 2.000s; expects: 0 held, 1 failed");
}

TEST(TimelineCsv, HasAHeaderAndARowAnEventWithQuotedCells) {
    const std::string csv = TimelineCsv(OneWindowTimeline());
    std::vector<std::string> rows;
    std::size_t start = 0;
    // Only text ended by a newline becomes a row, so six rows means the header plus one row per
    // event; text after the last newline would be dropped here.
    for (std::size_t end = csv.find('\n'); end != std::string::npos; end = csv.find('\n', start)) {
        rows.push_back(csv.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "time_s,update,tick,event,line,source,name,before,after,count,detail");
    // The detail holds quotes, so the cell is wrapped in quotes and each inner quote is doubled;
    // empty columns such as line, name, before and after stay as bare commas.
    EXPECT_EQ(rows[1], "0.250000,1,0,count_settled,,scenario,,,,1,\"the parameter text \"\"1\"\"\"");
    // The first appearance leaves before empty while after shows 0; times are written with six
    // decimals.
    EXPECT_EQ(rows[2], "0.500000,5,0,value,,update,tessel_quorin_00,,0,,");
    EXPECT_EQ(rows[3], "1.000000,14,0,value,,update,tessel_quorin_00,0,1,,");
    // Row 4, the 1 -> 0 change at 1.5 s, is not checked; an expect row leaves source empty and
    // puts 12 in line.
    EXPECT_EQ(rows[5],
              "1.750000,27,0,expect_failed,12,,tessel_quorin_00,0,1,,expect tessel_quorin_00 = 1");
}

TEST(TimelineCsv, QuotesOnlyCellsThatNeedIt) {
    // A cell is quoted only when it holds a comma, a quote or a newline; a newline stays raw
    // inside the quotes.
    EXPECT_EQ(CsvCell("plain text"), "plain text");
    EXPECT_EQ(CsvCell("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvCell("say \"3\""), "\"say \"\"3\"\"\"");
    EXPECT_EQ(CsvCell("two\nlines"), "\"two\nlines\"");
}

// The x and width attributes of every element of `svg` with `marker` in it.
std::vector<std::pair<double, double>> Boxes(const std::string& svg, const std::string& marker) {
    std::vector<std::pair<double, double>> boxes;
    // The pattern needs x, y and width in that order at the start of a rect tag, and [^>]* keeps
    // the marker inside that same tag; only unsigned plain decimals match, so a negative or
    // exponent value would be skipped.
    const std::regex rect("<rect x=\"([0-9.]+)\" y=\"[0-9.]+\" width=\"([0-9.]+)\"[^>]*" + marker);
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
         ++it) {
        boxes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    return boxes;
}

TEST(TimelineSvg, DrawsABarWhileTheStatusIsOne) {
    const std::string svg = TimelineSvg(OneWindowTimeline());
    // One status bar is expected, for the 1.0 s to 1.5 s stretch when the value was 1; the end is
    // x plus width, two parsed numbers added together, so it gets the looser tolerance.
    const auto bars = Boxes(svg, "class=\"status-bar\"");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].first, SvgTimeX(1.0, 2.0), 0.06);
    EXPECT_NEAR(bars[0].first + bars[0].second, SvgTimeX(1.5, 2.0), 0.1);
    // The panel window itself was shown from 0.9 s to 1.4 s.
    const auto shown = Boxes(svg, "fill=\"#dcefe9\"/>");
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shown[0].first, SvgTimeX(0.9, 2.0), 0.06);
    EXPECT_NEAR(shown[0].first + shown[0].second, SvgTimeX(1.4, 2.0), 0.1);
}

TEST(TimelineSvg, MarksTheSettlingTheTakeOverAndTheExpects) {
    Timeline timeline = OneWindowTimeline();
    TimelineEvent takeOver;
    takeOver.kind = EventKind::UpdatesTakeOver;
    takeOver.time = 0.3;
    takeOver.update = 1;
    timeline.events.push_back(takeOver);
    // Checked right after the failed one, with no call into the module
    // between them: the two share a marker, red since one failed.
    TimelineEvent held = timeline.events[4];
    held.kind = EventKind::ExpectHeld;
    held.time += 0.0004;
    held.line = 13;
    held.detail = "expect tessel_quorin_00 = 0";
    // Inserted at index 5, it sits between the failed expect and the take-over event pushed above,
    // so nothing separates the two expects.
    timeline.events.insert(timeline.events.begin() + 5, held);
    const std::string svg = TimelineSvg(timeline);
    EXPECT_NE(svg.find("count settled: 1 windows (update 1)"), std::string::npos);
    EXPECT_NE(svg.find("updates take over from the timer"), std::string::npos);
    // The shared marker's title lists both expects one per line, each with FAILED or held, and its
    // text label joins the line numbers as "12, 13".
    EXPECT_NE(svg.find("<g class=\"expect-failed\"><title>line 12: expect tessel_quorin_00 = 1 FAILED\n"
                       "line 13: expect tessel_quorin_00 = 0 held</title>"),
              std::string::npos);
    EXPECT_NE(svg.find(">12, 13</text>"), std::string::npos);
    // No separate held marker exists, so the held expect was folded into the failed expect's
    // group.
    EXPECT_EQ(svg.find("expect-held"), std::string::npos);
    // The settling mark stands at 0.25 s.
    const std::regex settledMark("<line x1=\"([0-9.]+)\"[^>]*stroke=\"#e76f51\" stroke-width=\"1.5\"");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(svg, match, settledMark));
    EXPECT_NEAR(std::stod(match[1]), SvgTimeX(0.25, 2.0), 0.06);
}

TEST(TimelineSvg, EscapesTextAndLabelsRowsWithTheirWindow) {
    const std::string svg = TimelineSvg(OneWindowTimeline());
    // The ampersand in the scenario name is escaped in the title and appears raw nowhere in the
    // output.
    EXPECT_NE(svg.find("tessel_quorin timeline: a&amp;b.scenario"), std::string::npos);
    EXPECT_EQ(svg.find("a&b"), std::string::npos);
    EXPECT_NE(svg.find(">tessel_quorin_00</text>"), std::string::npos);
    EXPECT_NE(svg.find(">panel window 10001</text>"), std::string::npos);
}

TEST(TimelineSvg, TimeAxisSpansTheRun) {
    // SvgTimeX maps 0 to the plot's left edge and the run's duration to its right edge; 5 s in a 2
    // s run is clamped to the right edge.
    EXPECT_DOUBLE_EQ(SvgTimeX(0.0, 2.0), svg_layout::kPlotLeft);
    EXPECT_DOUBLE_EQ(SvgTimeX(2.0, 2.0), svg_layout::kPlotRight);
    EXPECT_DOUBLE_EQ(SvgTimeX(5.0, 2.0), svg_layout::kPlotRight);
    const std::string svg = TimelineSvg(OneWindowTimeline());
    // Two seconds in steps of 0.2 s.
    for (const char* label : {">0 s<", ">0.2 s<", ">1 s<", ">1.8 s<", ">2 s<"}) {
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
}

}  // namespace

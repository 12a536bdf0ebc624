// The timeline as it is shown: console lines, the summary, CSV cells and the
// SVG picture's bars and marks, from a timeline built by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "emulator/report/csv_writer.h"
#include "emulator/text/printable_text.h"
#include "emulator/report/svg_writer.h"
#include "emulator/report/timeline_text.h"
#include "emulator/text/module_variable_names.h"
#include "support/svg_text_boxes.h"
#include "timeline_events.h"

namespace {

// Builds a ValueChange event as an update call reports it. When existed is false the variable
// first appeared, so FormatEvent prints "= after" with "(new ...)" and the CSV leaves the before
// cell empty, instead of the "before -> after" form.
TimelineEvent Change(double time, std::int64_t update, const std::string& name, bool existed,
                     double before, double after) {
    // EventAt sets kind, time and update; the source is then forced to Update, which FormatEvent
    // shows as "(update)" and the CSV as "update".
    TimelineEvent event = EventAt(EventKind::ValueChange, time, update);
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
    // Later tests trace these numbers. The duration 2.0 fixes the time axis at 0 to 2 s, so
    // SvgTimeX(t, 2.0) gives the x of any mark. The 36 updates and 2 ticks reach the summary as
    // given.
    Timeline timeline;
    // The "&" must come out as "&amp;" in the SVG title, and never raw.
    timeline.scenarioName = "a&b.scenario";
    timeline.duration = 2.0;
    timeline.windowCount = 1;
    // The embedded quotes test CSV doubling ("" inside a quoted cell) and SVG escaping (&quot;).
    timeline.countSource = "the parameter text \"1\"";
    // A single identifier, 10001, which the row label reads as "panel window 10001" because it
    // needs no conversion.
    timeline.windowIdentifiers = {10001.0};
    timeline.updates = 36;
    timeline.ticks = 2;
    timeline.tickTimes = {0.1, 0.2};
    // Each entry is {time, window, shown}: hidden at 0, shown at 0.9 s, hidden at 1.4 s. This
    // gives the one shown band from 0.9 to 1.4 s that the SVG tests measure.
    timeline.panelWindowChanges = {{0.0, 10001, false}, {0.9, 10001, true}, {1.4, 10001, false}};
    TimelineEvent settled;
    settled.kind = EventKind::CountSettled;
    settled.time = 0.25;
    settled.update = 1;
    settled.count = 1;
    // The detail repeats countSource, so the console line ends in "from the parameter text "1""
    // and the CSV detail cell needs quoting.
    settled.detail = timeline.countSource;
    timeline.events.push_back(settled);
    // Appearance at 0.5 s with value 0 (existed false). It draws no bar, since the status is not
    // 1.
    timeline.events.push_back(Change(0.5, 5, "tessel_quorin_00", false, 0.0, 0.0));
    // The 0 -> 1 at 1.0 s and the 1 -> 0 at 1.5 s are the two edges of the single status bar.
    timeline.events.push_back(Change(1.0, 14, "tessel_quorin_00", true, 0.0, 1.0));
    timeline.events.push_back(Change(1.5, 23, "tessel_quorin_00", true, 1.0, 0.0));
    TimelineEvent failed;
    failed.kind = EventKind::ExpectFailed;
    failed.time = 1.75;
    failed.update = 27;
    failed.line = 12;
    failed.name = "tessel_quorin_00";
    failed.before = 0.0;
    // For an expect, before holds the value found and after the value wanted. FormatEvent prints
    // "failed: it is 0" from before, and the CSV writes "0,1".
    failed.after = 1.0;
    failed.detail = "expect tessel_quorin_00 = 1";
    timeline.events.push_back(failed);
    // Kept in step with the one ExpectFailed event, so the summary's "1 failed" agrees with the
    // events.
    timeline.expectsFailed = 1;
    return timeline;
}

// The columns are fixed width: the time takes 9 characters ("   1.000s"), the update 8
// right-aligned, then two spaces. The change text is padded so the parenthesised source starts at
// one column: 23 + 6 spaces here, 20 + 9 for "= 0", and 16 + 13 for the script write, all 29.
TEST(TimelineText, EventLinesShowTimeUpdateAndWhatChanged) {
    EXPECT_EQ(FormatEvent(Change(1.0, 14, "tessel_quorin_00", true, 0.0, 1.0)),
              "   1.000s      14  tessel_quorin_00 0 -> 1      (update)");
    // A Tick source names its tick number in the parenthesis, next to "new" for a first
    // appearance.
    TimelineEvent appeared = Change(0.4, 0, "tessel_quorin_02", false, 0.0, 0.0);
    appeared.source = CallSource::Tick;
    appeared.tick = 4;
    EXPECT_EQ(FormatEvent(appeared),
              "   0.400s       0  tessel_quorin_02 = 0         (new, timer tick 4)");
    // A beforeStart event has no time or update. "set-up" fills the 9-character time column and
    // the 8-character update column stays blank.
    TimelineEvent setUp;
    setUp.kind = EventKind::Action;
    setUp.beforeStart = true;
    setUp.line = 3;
    setUp.detail = "window 10001 shown";
    EXPECT_EQ(FormatEvent(setUp), "   set-up          line 3: window 10001 shown");
    // The settling line writes "1 window" in the singular, and the detail after "from".
    EXPECT_EQ(
        FormatEvent(OneWindowTimeline().events[0]),
        "   0.250s       1  window count settled (inferred from the host calls): 1 window, from the parameter text \"1\"");
    EXPECT_EQ(FormatEvent(OneWindowTimeline().events.back()),
              "   1.750s      27  line 12: expect tessel_quorin_00 = 1  failed: it is 0");
}

// An event at 0.5 s and update 9, from scenario line `line`.
TimelineEvent AtLine(EventKind kind, int line, const std::string& detail) {
    // Every event made here sits at 0.5 s after update 9, so only kind, line and detail differ.
    TimelineEvent event = EventAt(kind, 0.5, 9);
    event.line = line;
    event.detail = detail;
    return event;
}

// The console text of a reload adds a fixed explanation after the detail. A host call is indented
// with "  host:" and names its source and line. In the CSV the tick column reads 0 by default and
// the source cell stays empty for the reload.
TEST(TimelineText, ReloadsAndHostCallsHaveTheirLinesAndRows) {
    const TimelineEvent reload = AtLine(EventKind::Reload, 14, "reload");
    TimelineEvent call = AtLine(EventKind::HostCall, 16, "ReadVariable(window_id_00)");
    call.source = CallSource::Service;
    EXPECT_EQ(
        FormatEvent(reload),
        "   0.500s       9  line 14: reload: ModuleDeinit returned, ModuleInit follows (variables kept)");
    EXPECT_EQ(FormatEvent(call),
              "   0.500s       9    host: ReadVariable(window_id_00) (service line 16)");
    Timeline timeline;
    timeline.events = {reload, call};
    // Eleven columns, and each row fills all eleven, with empty cells for fields the kind does not
    // use.
    EXPECT_EQ(TimelineCsv(timeline),
              "time_s,update,tick,event,line,source,name,before,after,count,detail\n"
              "0.500000,9,0,reload,14,,,,,,reload\n"
              "0.500000,9,0,host_call,16,service,,,,,ReadVariable(window_id_00)\n");
}

// An ElementShown event prints its detail followed by ": shown". A ScriptWrite prints name =
// after, padded like a value change.
TEST(TimelineText, GaugeEventsReadPlainly) {
    TimelineEvent shown;
    shown.kind = EventKind::ElementShown;
    shown.time = 0.5;
    shown.update = 9;
    shown.detail = "lamps Element \"GPS lamp\"";
    EXPECT_EQ(FormatEvent(shown), "   0.500s       9  lamps Element \"GPS lamp\": shown");
    TimelineEvent written;
    written.kind = EventKind::ScriptWrite;
    written.time = 0.5;
    written.update = 9;
    written.name = "K:TOGGLE_GPS";
    written.after = 1;
    EXPECT_EQ(FormatEvent(written),
              "   0.500s       9  K:TOGGLE_GPS = 1             (written by a gauge script)");
}

// The run's counts come in one line, with the duration given to three decimals and the singular
// "window" for a count of 1.
TEST(TimelineText, SummaryCountsWindowsCallsAndExpects) {
    EXPECT_EQ(FormatSummary(OneWindowTimeline()),
              "summary: 1 window watched, count from the parameter text \"1\"; 36 updates and "
              "2 timer ticks in 2.000s; expects: 0 held, 1 failed");
}

// Splits on '\n', so any text after the last newline would be dropped. The row for the 1 -> 0
// change is not checked.
TEST(TimelineCsv, HasAHeaderAndARowAnEventWithQuotedCells) {
    const std::string csv = TimelineCsv(OneWindowTimeline());
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end = csv.find('\n'); end != std::string::npos; end = csv.find('\n', start)) {
        rows.push_back(csv.substr(start, end - start));
        start = end + 1;
    }
    // The header plus one row for each of the five events.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "time_s,update,tick,event,line,source,name,before,after,count,detail");
    // Times carry six decimals. The detail cell is quoted and its inner quotes doubled: the
    // parameter text "1" becomes "the parameter text ""1""".
    EXPECT_EQ(rows[1], "0.250000,1,0,count_settled,,scenario,,,,1,\"the parameter text \"\"1\"\"\"");
    // The appearance row leaves the before cell empty and writes after as 0.
    EXPECT_EQ(rows[2], "0.500000,5,0,value,,update,tessel_quorin_00,,0,,");
    EXPECT_EQ(rows[3], "1.000000,14,0,value,,update,tessel_quorin_00,0,1,,");
    // The failed expect fills the line column (12) but leaves source empty. Before and after keep
    // their expect meaning: found 0, wanted 1.
    EXPECT_EQ(rows[5],
              "1.750000,27,0,expect_failed,12,,tessel_quorin_00,0,1,,expect tessel_quorin_00 = 1");
}

TEST(TimelineCsv, QuotesOnlyCellsThatNeedIt) {
    // Quotes are added only for a comma or a quote; plain text passes as it is.
    EXPECT_EQ(CsvCell("plain text"), "plain text");
    EXPECT_EQ(CsvCell("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvCell("say \"3\""), "\"say \"\"3\"\"\"");
    // Control characters, line breaks included, are dropped; bytes that are
    // not UTF-8 become U+FFFD.
    EXPECT_EQ(CsvCell("two\nlines\x01"), "twolines");
    // The lone byte becomes the replacement character, and the comma still forces quotes around
    // the whole cell.
    EXPECT_EQ(CsvCell("caf\xE9, 1"), "\"caf\xEF\xBF\xBD, 1\"");
}

// A rectangle's position and size, read back from the attribute values of the SVG.
struct RectBox {
    double x;
    double y;
    double width;
    double height;
};

// The box of every rectangle of `svg` with `marker` in it.
std::vector<RectBox> Boxes(const std::string& svg, const std::string& marker) {
    // The pattern needs x, y, width and height in that order, each an unsigned decimal (no sign or
    // exponent). The marker must follow inside the same tag, because [^>]* cannot cross '>'. The
    // marker is pasted into the pattern without escaping, so it is read as regex syntax.
    std::vector<RectBox> boxes;
    const std::regex rect(
        "<rect x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\"[^>]*" + marker);
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
         ++it) {
        boxes.push_back(
            RectBox{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    }
    return boxes;
}

// The bar spans the time the status held 1 (1.0 to 1.5 s). Tolerances are in SVG units, a little
// wider at the right edge.
TEST(TimelineSvg, DrawsABarWhileTheStatusIsOne) {
    const std::string svg = TimelineSvg(OneWindowTimeline());
    const auto bars = Boxes(svg, "class=\"status-bar\"");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].x, SvgTimeX(1.0, 2.0), 0.06);
    EXPECT_NEAR(bars[0].x + bars[0].width, SvgTimeX(1.5, 2.0), 0.1);
    // The panel window itself was shown from 0.9 s to 1.4 s.
    const auto shown = Boxes(svg, "fill=\"#dcefe9\"/>");
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shown[0].x, SvgTimeX(0.9, 2.0), 0.06);
    EXPECT_NEAR(shown[0].x + shown[0].width, SvgTimeX(1.4, 2.0), 0.1);
}

// Element changes are {time, label, shown}. The element is shown twice, and the last showing at
// 1.8 s is never hidden.
TEST(TimelineSvg, DrawsAGaugeElementsRowWithABarWhileShown) {
    Timeline timeline = OneWindowTimeline();
    timeline.elementChanges = {{0.1, "lamps Element \"GPS lamp\"", false},
                               {1.0, "lamps Element \"GPS lamp\"", true},
                               {1.5, "lamps Element \"GPS lamp\"", false},
                               {1.8, "lamps Element \"GPS lamp\"", true}};
    const std::string svg = TimelineSvg(timeline);
    EXPECT_NE(svg.find(">lamps Element &quot;GPS lamp&quot;</text>"), std::string::npos);
    const auto bars = Boxes(svg, "class=\"element-bar\"");
    ASSERT_EQ(bars.size(), 2u);  // 1.0 to 1.5 s, and 1.8 s to the end
    EXPECT_NEAR(bars[0].x, SvgTimeX(1.0, 2.0), 0.06);
    EXPECT_NEAR(bars[0].x + bars[0].width, SvgTimeX(1.5, 2.0), 0.1);
    // An element still shown at the end runs to SvgTimeX(2.0, 2.0), the right edge of the plot.
    EXPECT_NEAR(bars[1].x + bars[1].width, SvgTimeX(2.0, 2.0), 0.1);
}

// The takeover event's count of 2 becomes "after 2 ticks" in its label.
TEST(TimelineSvg, MarksTheSettlingTheTakeOverAndTheExpects) {
    Timeline timeline = OneWindowTimeline();
    TimelineEvent takeOver;
    takeOver.kind = EventKind::UpdatesTakeOver;
    takeOver.time = 0.3;
    takeOver.update = 1;
    takeOver.count = 2;
    timeline.events.push_back(takeOver);
    // Checked right after the failed one, with no call into the module
    // between them: the two share a marker, red since one failed.
    TimelineEvent held = timeline.events[4];
    // A copy of the failed expect keeps its name and update 27, which is why no module call lies
    // between the two.
    held.kind = EventKind::ExpectHeld;
    held.time += 0.0004;
    held.line = 13;
    held.detail = "expect tessel_quorin_00 = 0";
    // Inserted right after the failed expect and ahead of the takeover pushed just before.
    timeline.events.insert(timeline.events.begin() + 5, held);
    const std::string svg = TimelineSvg(timeline);
    // The settling gets a short label on the plot. Its tooltip is the console text plus " at
    // 0.250s, update 1", with the quotes escaped.
    EXPECT_NE(svg.find(">count settled: 1 window (update 1)</text>"), std::string::npos);
    EXPECT_NE(svg.find("<title>window count settled (inferred from the host calls): 1 window, from "
                       "the parameter text &quot;1&quot; at 0.250s, update 1</title>"),
              std::string::npos);
    EXPECT_NE(svg.find(">updates take over after 2 ticks (update 1)</text>"), std::string::npos);
    // The shared marker takes the class of its worst expect. Its tooltip joins one line per expect
    // with &#10;, and its label lists the lines "12, 13".
    EXPECT_NE(svg.find(
                  "<g class=\"expect-failed\"><title>line 12: expect tessel_quorin_00 = 1 failed&#10;"
                  "line 13: expect tessel_quorin_00 = 0 held</title>"),
              std::string::npos);
    EXPECT_NE(svg.find(">12, 13</text>"), std::string::npos);
    // No separate held marker is drawn for the expect that was merged.
    EXPECT_EQ(svg.find("expect-held"), std::string::npos);
    // The settling mark stands at 0.25 s.
    const std::regex settledMark("<line x1=\"([0-9.]+)\"[^>]*stroke=\"#e76f51\" stroke-width=\"1.5\"");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(svg, match, settledMark));
    EXPECT_NEAR(std::stod(match[1]), SvgTimeX(0.25, 2.0), 0.06);
}

// The title escapes the scenario name. The rows are labelled with the status variable's name and
// with the panel window the module asks.
TEST(TimelineSvg, EscapesTextAndLabelsRowsWithTheirWindow) {
    const std::string svg = TimelineSvg(OneWindowTimeline());
    EXPECT_NE(svg.find("tessel_quorin timeline: a&amp;b.scenario"), std::string::npos);
    EXPECT_EQ(svg.find("a&b"), std::string::npos);
    EXPECT_NE(svg.find(">tessel_quorin_00</text>"), std::string::npos);
    EXPECT_NE(svg.find(">panel window 10001</text>"), std::string::npos);
}

// Counts are separated by "  |  ", and a count of one takes the singular, so "1 windows" must not
// appear anywhere.
TEST(TimelineSvg, NamesCountsInTheSingularOrPlural) {
    const std::string one = TimelineSvg(OneWindowTimeline());
    EXPECT_NE(
        one.find(
            ">1 window watched  |  36 updates, 2 timer ticks in 2.000s  |  expects: 0 held, 1 failed</text>"),
        std::string::npos);
    EXPECT_NE(one.find(">count from the parameter text &quot;1&quot;</text>"), std::string::npos);
    EXPECT_EQ(one.find("1 windows"), std::string::npos);
}

TEST(TimelineSvg, IsPrintableUtf8WhateverBytesTheNamesHold) {
    Timeline timeline = OneWindowTimeline();
    // The name holds control bytes, an escape sequence, a byte that is not UTF-8, and a two-byte
    // é.
    timeline.scenarioName = "run\x01\x1b[31m\xFF\xC3\xA9.scenario";
    timeline.countSource = "the parameter text \"3\x7F\xE2\x82\"";
    const std::string svg = TimelineSvg(timeline);
    // The \x01 and ESC bytes are dropped, which leaves "[31m" as plain text. The stray byte
    // becomes one replacement character and the é is kept.
    EXPECT_NE(svg.find("tessel_quorin timeline: run[31m\xEF\xBF\xBD\xC3\xA9.scenario</text>"),
              std::string::npos);
    // DEL is dropped. The two trailing bytes of an unfinished sequence each become a replacement,
    // as in the Truncated case of the table below.
    EXPECT_NE(svg.find("count from the parameter text &quot;3\xEF\xBF\xBD\xEF\xBF\xBD&quot;"),
              std::string::npos);
    // Bytes of 0x80 and above pass, because multibyte UTF-8 is allowed. Only control bytes other
    // than the newline fail.
    for (const char c : svg) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || c == '\n') << "control byte " << static_cast<int>(byte);
    }
}

TEST(TimelineSvg, LongNamesAreCutAtACharacterBoundaryWithinTheWidth) {
    Timeline timeline = OneWindowTimeline();
    std::string longName;
    // 200 of them, 400 bytes in all, far wider than the picture.
    for (int i = 0; i < 200; ++i) longName += "\xC3\xA9";  // é, two bytes
    timeline.scenarioName = longName;
    timeline.countSource = "the parameter text \"" + std::string(990, '7') + "\"";
    const std::string svg = TimelineSvg(timeline);
    // The name keeps its end behind an ellipsis; the count's line keeps its
    // start before one.
    EXPECT_TRUE(
        std::regex_search(svg,
                          std::regex(">tessel_quorin timeline: \xE2\x80\xA6(\xC3\xA9){40,}</text>")))
        << svg.substr(0, 800);
    // The count's text of 990 sevens keeps at least 100 of them before the ellipsis.
    EXPECT_TRUE(
        std::regex_search(svg,
                          std::regex(">count from the parameter text &quot;7{100,}\xE2\x80\xA6</text>")))
        << svg.substr(0, 800);
    // No replacement character anywhere, so no é was split between its two bytes.
    EXPECT_EQ(svg.find("\xEF\xBF\xBD"), std::string::npos);  // no character split
    // Every text element's measured right edge must stay within the picture's width.
    for (const SvgTextBox& box : SvgTextBoxes(svg)) EXPECT_LE(box.right, svg_layout::kWidth) << box.text;
}

TEST(TimelineSvg, AVeryLongScenarioPathKeepsOnlyItsEnd) {
    Timeline timeline = OneWindowTimeline();
    // A 120-character folder in the middle of the path forces the cut to land inside it.
    timeline.scenarioName = "C:\\Users\\pilot\\Documents\\" + std::string(120, 'x') +
                            "\\J\xC3\xBCrgen dir\\demo.scenario";
    const std::string svg = TimelineSvg(timeline);
    // The kept end starts with an 'x' right after the ellipsis, so the cut fell inside the long
    // folder and the drive and first folders are gone.
    EXPECT_NE(svg.find("timeline: \xE2\x80\xA6x"), std::string::npos) << svg.substr(0, 600);
    EXPECT_NE(svg.find("x\\J\xC3\xBCrgen dir\\demo.scenario</text>"), std::string::npos)
        << svg.substr(0, 600);
    EXPECT_EQ(svg.find("C:\\Users"), std::string::npos);
}

// Here the cut removes the path's start, but the last folders and the file name survive intact.
TEST(TimelineSvg, ALongScenarioPathKeepsItsFileName) {
    Timeline timeline = OneWindowTimeline();
    timeline.scenarioName =
        "C:\\Users\\J\xC3\xBCrgen\\Documents\\Prepar3D v5 Add-ons\\Tessel Quorin\\"
        "scenarios for the long-range cockpit\\gps and radios\\demo.scenario";
    const std::string svg = TimelineSvg(timeline);
    EXPECT_NE(svg.find("tessel_quorin timeline: \xE2\x80\xA6"), std::string::npos) << svg;
    EXPECT_NE(svg.find("\\gps and radios\\demo.scenario</text>"), std::string::npos) << svg;
}

// 100 windows, all named. Windows 00 to 63 are drawn and 64 is not, so 100 - 64 = 36 are named as
// left out.
TEST(TimelineSvg, DrawsTheFirstRowsAndSaysHowManyItLeftOut) {
    Timeline timeline = OneWindowTimeline();
    timeline.windowCount = 100;
    for (int window = 0; window < 100; ++window) timeline.windowsNamed.push_back(window);
    const std::string svg = TimelineSvg(timeline);
    EXPECT_NE(svg.find(">tessel_quorin_63</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">tessel_quorin_64</text>"), std::string::npos);
    EXPECT_NE(svg.find(">36 more watched windows not drawn: tessel_quorin_64 to tessel_quorin_99 "
                       "(the CSV holds every change)</text>"),
              std::string::npos);
    // With the count at kMaxRows, nothing is left out, though windowsNamed still lists 100;
    // windows beyond the count are ignored.
    timeline.windowCount = svg_layout::kMaxRows;
    EXPECT_EQ(TimelineSvg(timeline).find("left-out"), std::string::npos);
    // One more than kMaxRows names _64 as the only window left out. This agrees with the 64 rows
    // drawn above and uses the singular "window".
    timeline.windowCount = svg_layout::kMaxRows + 1;
    EXPECT_NE(TimelineSvg(timeline).find(
                  ">1 more watched window not drawn: tessel_quorin_64 to tessel_quorin_64"),
              std::string::npos);
}

// A window count, the windows a gauge names, and the windows expected to get a row of their own.
struct FoldCase {
    const char* name;
    int count;
    std::vector<int> named;
    const char* foldedRange;  // the folded row's third line; null: no folded row
    std::vector<int> ownRows;
};

// Unnamed windows share one folded row. Its range reads "X to _Y" when they run on after the named
// ones, and "among X to _Y" when named ones break the run. One unnamed window keeps its own row,
// and no folded row is drawn.
const FoldCase kFoldCases[] = {
    {"TheRestAfterTheNamed", 10, {0, 1, 2}, "tessel_quorin_03 to _09", {0, 1, 2}},
    {"GapsAmongTheNamed", 10, {0, 5}, "among tessel_quorin_01 to _09", {0, 5}},
    {"OneUnnamedKeepsItsRow", 3, {0, 2}, nullptr, {0, 1, 2}},
    {"NoneNamed", 20, {}, "tessel_quorin_00 to _19", {}},
};

class FoldedRow : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldedRow, WindowsThatNothingNamesShareOneRow) {
    const FoldCase& c = GetParam();
    Timeline timeline = OneWindowTimeline();
    timeline.windowCount = c.count;
    timeline.windowsNamed = c.named;
    const std::string svg = TimelineSvg(timeline);
    // Each window either has its own row label or none; nothing else is allowed.
    for (int window = 0; window < c.count; ++window) {
        const bool own = std::find(c.ownRows.begin(), c.ownRows.end(), window) != c.ownRows.end();
        EXPECT_EQ(svg.find(">" + StatusName(window) + "</text>") != std::string::npos, own) << window;
    }
    // The windows in the folded row. In GapsAmongTheNamed, 10 - 2 = 8 gives ">8 windows watched,".
    const std::size_t folded = static_cast<std::size_t>(c.count) - c.ownRows.size();
    if (c.foldedRange == nullptr) {
        EXPECT_EQ(svg.find("none named by a gauge"), std::string::npos);
        return;
    }
    // The folded row's label takes three text lines: the count, "none named by a gauge", and the
    // range.
    EXPECT_NE(svg.find(">" + std::to_string(folded) + " windows watched,</text>"), std::string::npos)
        << svg;
    EXPECT_NE(svg.find(">none named by a gauge</text>"), std::string::npos);
    EXPECT_NE(svg.find(">" + std::string(c.foldedRange) + "</text>"), std::string::npos) << svg;
}

// Names each instance after its case, so a failure reads as e.g.
// Table/FoldedRow.WindowsThatNothingNamesShareOneRow/GapsAmongTheNamed.
std::string FoldCaseName(const ::testing::TestParamInfo<FoldCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, FoldedRow, ::testing::ValuesIn(kFoldCases), FoldCaseName);

TEST(TimelineSvg, TheShownBandShowsAboveAndBelowTheStatusBarDrawnOverIt) {
    const std::string svg = TimelineSvg(OneWindowTimeline());
    const auto bands = Boxes(svg, "class=\"shown-band\"");
    const auto bars = Boxes(svg, "class=\"status-bar\"");
    ASSERT_EQ(bands.size(), 1u);
    ASSERT_EQ(bars.size(), 1u);
    // The band reaches at least 3 units above and below the status bar.
    EXPECT_LE(bands[0].y + 3, bars[0].y);
    EXPECT_GE(bands[0].y + bands[0].height, bars[0].y + bars[0].height + 3);
    // The band comes earlier in the document, so the bar is painted over it.
    EXPECT_LT(svg.find("class=\"shown-band\""), svg.find("class=\"status-bar\""));
}

TEST(TimelineSvg, SaysWhetherAScenarioOrTryDroveTheRun) {
    Timeline timeline = OneWindowTimeline();
    // "panel.cfg" contains neither "try" nor "scenario", so the absence checks below test only the
    // generated labels.
    timeline.scenarioName = "panel.cfg";
    const std::string scenario = TimelineSvg(timeline);
    EXPECT_NE(scenario.find(">tessel_quorin timeline: panel.cfg</text>"), std::string::npos);
    EXPECT_NE(scenario.find(">panel window shown (by the scenario)</text>"), std::string::npos);
    EXPECT_EQ(scenario.find("try"), std::string::npos);
    timeline.kind = RunKind::Try;
    const std::string tried = TimelineSvg(timeline);
    EXPECT_NE(tried.find(">tessel-emulator try: panel.cfg</text>"), std::string::npos);
    EXPECT_NE(tried.find(">panel window shown (opened by try)</text>"), std::string::npos);
    EXPECT_EQ(tried.find("scenario"), std::string::npos);
}

TEST(TimelineSvg, ExpectMarkersCloseInTimeShareOneAndNeverTouch) {
    Timeline timeline = OneWindowTimeline();
    const TimelineEvent failed = timeline.events.back();
    for (int i = 0; i < 30; ++i) {
        TimelineEvent expect = failed;
        expect.kind = EventKind::ExpectHeld;
        // 30 held expects 0.003 s apart span about 0.09 s, so they crowd the plot.
        expect.time = 1.76 + 0.003 * i;  // about one pixel apart
        expect.update = 28 + i;          // each after its own update
        expect.line = 20 + i;
        timeline.events.push_back(expect);
    }
    const std::string svg = TimelineSvg(timeline);
    std::vector<double> xs;
    const std::regex marker("<g class=\"expect-[a-z]+\"><title>[^<]*</title><path d=\"M([0-9.]+) ");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), marker); it != std::sregex_iterator();
         ++it) {
        xs.push_back(std::stod((*it)[1]));
    }
    // The expects must merge into fewer markers than one per expect, yet not all into one.
    ASSERT_GE(xs.size(), 2u);
    ASSERT_LT(xs.size(), 31u);
    // Neighbouring marker starts stay at least 12 units apart.
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 12.0) << i;
    // Every expect stays in a marker's tooltip.
    for (int line = 12; line < 50; line += line == 12 ? 8 : 1) {
        EXPECT_NE(svg.find("line " + std::to_string(line) + ": expect"), std::string::npos) << line;
    }
}

// identifier is the value window_id_00 holds at the end of the run, label the row label expected,
// and bandWindow the panel window the module is taken to ask.
struct RowLabelCase {
    double identifier;  // window_id_00 at the end of the run
    const char* label;
    std::uint32_t bandWindow;  // the panel window whose shown band the row gets
};

// The asked window agrees with the value being cut to 16 bits after dropping any fraction: 70000 -
// 65536 = 4464, -1 wraps to 65535, and 3.7 becomes 3. NaN reads as unset and asks window 0.
const RowLabelCase kRowLabelCases[] = {
    {10001.0, "panel window 10001", 10001},
    {70000.0, "panel window 70000, asked as 4464", 4464},
    {3.7, "panel window 3.7, asked as 3", 3},
    {-1.0, "panel window -1, asked as 65535", 65535},
    {std::nan(""), "window_id unset: asks window 0", 0},
};

class RowLabel : public ::testing::TestWithParam<RowLabelCase> {};

TEST_P(RowLabel, ShowsTheWindowAsTheModuleAsksIt) {
    const RowLabelCase& c = GetParam();
    Timeline timeline = OneWindowTimeline();
    timeline.windowIdentifiers = {c.identifier};
    // A neighbour window, bandWindow + 1, is shown from 0.2 to 0.4 s. Its band must not be drawn
    // on this row.
    timeline.panelWindowChanges = {{0.9, c.bandWindow, true},
                                   {1.4, c.bandWindow, false},
                                   {0.2, c.bandWindow + 1, true},
                                   {0.4, c.bandWindow + 1, false}};
    const std::string svg = TimelineSvg(timeline);
    EXPECT_NE(svg.find(">" + std::string(c.label) + "</text>"), std::string::npos) << svg;
    // The band of the asked window, not of its neighbour (the legend's
    // swatch lies left of the plot).
    std::vector<RectBox> bands;
    for (const RectBox& box : Boxes(svg, "fill=\"#dcefe9\"/>")) {
        if (box.x >= svg_layout::kPlotLeft) bands.push_back(box);
    }
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_NEAR(bands[0].x, SvgTimeX(0.9, 2.0), 0.06);
}

// gtest prints the label for a failing case instead of the struct's bytes.
void PrintTo(const RowLabelCase& c, std::ostream* os) { *os << c.label; }

// No name generator here, so the instances are numbered.
INSTANTIATE_TEST_SUITE_P(Table, RowLabel, ::testing::ValuesIn(kRowLabelCases));

struct PrintableCase {
    const char* name;
    std::string bytes;
    std::string printable;
};

// Tab, CR, LF, DEL, ESC and the C1 control are dropped. Each byte of a sequence that is not valid
// UTF-8 becomes one replacement character, so 2, 2, 3 and 4 bytes give 2, 2, 3 and 4 replacements.
// Valid multibyte text is kept.
const PrintableCase kPrintableCases[] = {
    {"Ascii", "tessel_quorin_00 = 1", "tessel_quorin_00 = 1"},
    {"ControlsDropped",
     "a\tb\r\n\x7F"
     "c\x1B",
     "abc"},
    {"C1ControlsDropped",
     "a\xC2\x85"
     "b",
     "ab"},
    {"MultiByteKept", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
    {"LoneByte", "caf\xE9", "caf\xEF\xBF\xBD"},
    {"Truncated", "\xE6\x97", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"Overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"Surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"ZeroByte", std::string("a\0b", 3), "ab"},
};

class Printable : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, TextIsValidUtf8WithoutControlCharacters) {
    EXPECT_EQ(PrintableUtf8(GetParam().bytes), GetParam().printable);
}

// With the second argument true the line feed survives, but the CR is still dropped.
TEST(Printable, LineFeedsCanBeKept) { EXPECT_EQ(PrintableUtf8("a\n\rb", true), "a\nb"); }

std::string PrintableName(const ::testing::TestParamInfo<PrintableCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Printable, ::testing::ValuesIn(kPrintableCases), PrintableName);

TEST(TimelineSvg, TimeAxisSpansTheRun) {
    // Time 0 maps to the plot's left edge and the run's duration to its right edge.
    EXPECT_DOUBLE_EQ(SvgTimeX(0.0, 2.0), svg_layout::kPlotLeft);
    EXPECT_DOUBLE_EQ(SvgTimeX(2.0, 2.0), svg_layout::kPlotRight);
    // Times past the duration are clamped to the right edge rather than drawn outside the plot.
    EXPECT_DOUBLE_EQ(SvgTimeX(5.0, 2.0), svg_layout::kPlotRight);
    const std::string svg = TimelineSvg(OneWindowTimeline());
    // Two seconds in steps of 0.2 s.
    for (const char* label : {">0 s<", ">0.2 s<", ">1 s<", ">1.8 s<", ">2 s<"}) {
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
}

}  // namespace

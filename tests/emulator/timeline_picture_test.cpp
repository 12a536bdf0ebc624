// The timeline pictures of whole runs, drawn as the command line draws them
// (the scenario runner and try with the module in process): no label lies on
// another or leaves the picture, whatever the run holds, and the picture's
// update numbers are those of the console's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/console_app.h"
#include "emulator/commands/try_app.h"
#include "emulator/report/svg_writer.h"
#include "emulator/text/module_variable_names.h"
#include "emulator/text/text_format.h"
#include "in_process_module.h"
#include "timeline_events.h"
#include "support/source_paths.h"
#include "support/svg_text_boxes.h"

namespace {

struct DrawnRun {
    std::string svg;
    std::string out;  // the console's lines
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string PicturePath(const std::string& name) {
    return testing::TempDir() + "tq-picture-" + std::to_string(getpid()) + "-" + name + ".svg";
}

// The picture at `path`, taken away, and what the run printed.
DrawnRun Drawn(const std::string& path, const std::ostringstream& out, const std::ostringstream& err) {
    DrawnRun run;
    run.svg = ReadFile(path);
    std::remove(path.c_str());
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A scenario file run as `tessel-emulator FILE --svg PICTURE` runs it.
DrawnRun RunScenarioFile(const std::string& scenarioPath, const std::string& name) {
    ParsedScenario parsed;
    std::ostringstream loadErr;
    EXPECT_TRUE(LoadScenario(scenarioPath, parsed, loadErr)) << loadErr.str();
    EmulatorOptions options;
    options.scenarioPath = scenarioPath;
    options.svgPath = PicturePath(name);
    ResetInProcessModule();
    std::ostringstream out;
    std::ostringstream err;
    RunAndReport(options, parsed, {}, "kvr_p3d_tessel_quorin_x64.dll", InProcessModule(), out, err);
    return Drawn(options.svgPath, out, err);
}

// A panel of 64 windows whose idents a gauge sets, watched by a module that
// counts 1000: 936 windows are watched that no gauge names.
std::string ThousandWindowScenario() {
    std::string text = "parameter \"1000\"\nwindow 0 shown\n";
    for (int i = 0; i < 64; ++i) {
        text += FormatText("window %d %s\n", 20000 + i, i % 3 == 0 ? "shown" : "hidden");
        text += FormatText("set %s = %d\n", WindowIdName(i).c_str(), 20000 + i);
    }
    text += "updates start\nwait 1010 updates\n";
    for (int i = 1; i < 64; i += 7) {
        const std::string status = StatusName(i);
        text += FormatText(
            "show %d\nexpect %s = 1 within 2 updates\nhide %d\nexpect %s = 0 within 2 updates\n",
            20000 + i, status.c_str(), 20000 + i, status.c_str());
    }
    return text + "expect tessel_quorin_999 = 1\nupdates stop\n";
}

DrawnRun RunThousandWindows() {
    const std::string path = testing::TempDir() + "tq-picture-" + std::to_string(getpid()) +
                             "-thousand.scenario";
    std::ofstream(path, std::ios::binary) << ThousandWindowScenario();
    DrawnRun run = RunScenarioFile(path, "thousand");
    std::remove(path.c_str());
    return run;
}

// `tessel-emulator try examples/panel.cfg --svg PICTURE`.
DrawnRun RunTryOnTheExample() {
    TryOptions options;
    options.panelPath = ExamplesDir() + "/panel.cfg";
    options.svgPath = PicturePath("try");
    std::ostringstream out;
    std::ostringstream err;
    const auto panel = LoadTryPanel(options, err);
    EXPECT_NE(panel, nullptr) << err.str();
    if (panel == nullptr) return DrawnRun{};
    ResetInProcessModule();
    RunTryAndReport(options, panel, {}, "kvr_p3d_tessel_quorin_x64.dll", InProcessModule(), out, err);
    return Drawn(options.svgPath, out, err);
}

// A run crowded beyond what a picture can label: a long path in Chinese,
// identifiers the module folds, values other than 0 and 1 for a moment,
// twelve reloads in a third of a second with their take-overs and
// settlings, two hundred expects, gauge elements with long names.
Timeline CrowdedTimeline() {
    Timeline timeline;
    timeline.scenarioName = "C:\\Users\\\xE9\xA3\x9E\xE8\xA1\x8C\\";
    for (int i = 0; i < 40; ++i) timeline.scenarioName += "\xE6\xB5\x8B\xE8\xAF\x95";  // 测试
    timeline.scenarioName += "\\demo.scenario";
    timeline.duration = 2.0;
    timeline.windowCount = 5;
    timeline.countSource = "the parameter text \"" + std::string(300, '5') + "\"";
    timeline.windowIdentifiers = {1e15, -123456789.25, std::nan(""), 10001, 70000};
    timeline.windowsNamed = {0, 1, 2, 3, 4};
    for (int window = 0; window < 5; ++window) {
        const std::string name = StatusName(window);
        TimelineEvent appeared = EventAt(EventKind::ValueChange, 0.01 * window, window);
        appeared.name = name;
        appeared.existed = false;
        timeline.events.push_back(appeared);
        for (int i = 0; i < 20; ++i) {
            TimelineEvent change = EventAt(EventKind::ValueChange, 0.1 + 0.09 * i + 0.001 * window,
                                           10 + i);
            change.name = name;
            change.after = i % 3 == 0 ? 0.5 : i % 3 == 1 ? 123456.75 : 1.0;
            timeline.events.push_back(change);
        }
    }
    for (int i = 0; i < 12; ++i) {
        const double at = 0.3 + 0.025 * i;
        TimelineEvent reload = EventAt(EventKind::Reload, at, 100 + i);
        reload.line = 1000 + i;
        timeline.events.push_back(reload);
        TimelineEvent takeOver = EventAt(EventKind::UpdatesTakeOver, at + 0.01, 101 + i);
        takeOver.count = 3;
        timeline.events.push_back(takeOver);
        TimelineEvent settled = EventAt(EventKind::CountSettled, at + 0.02, 10000 + i);
        settled.count = 1000;
        settled.detail = timeline.countSource;
        timeline.events.push_back(settled);
    }
    for (int i = 0; i < 200; ++i) {
        TimelineEvent expect = EventAt(i % 7 == 0 ? EventKind::ExpectFailed : EventKind::ExpectHeld,
                                       0.0099 * i, 20000 + i / 3);
        expect.line = 10000 + i;
        expect.detail = "expect tessel_quorin_00 = 1";
        timeline.events.push_back(expect);
    }
    for (int i = 0; i < 3; ++i) {
        const std::string label = "\xE4\xB8\xAD\xE6\x96\x87 gauge with a very long name indeed " +
                                  std::to_string(i) + " Element \"" + std::string(60, 'W') + "\"";
        timeline.elementChanges.push_back(ElementChange{0.2 * i, label, true});
        timeline.elementChanges.push_back(ElementChange{0.2 * i + 0.5, label, false});
    }
    return timeline;
}

struct PictureCase {
    const char* name;
    DrawnRun (*draw)();
};

const PictureCase kPictureCases[] = {
    {"Demo", []() { return RunScenarioFile(ExamplesDir() + "/demo.scenario", "demo"); }},
    {"Reload", []() { return RunScenarioFile(ExamplesDir() + "/reload.scenario", "reload"); }},
    {"TryOnTheExamplePanel", RunTryOnTheExample},
    {"Crowded",
     []() {
         return DrawnRun{TimelineSvg(CrowdedTimeline()), "", ""};
     }},
};

class Picture : public ::testing::TestWithParam<PictureCase> {};

std::string Describe(const SvgTextBox& box) {
    std::ostringstream text;
    text << "\"" << box.text << "\" [" << box.left << ", " << box.right << "] x [" << box.top << ", "
         << box.bottom << "]";
    return text.str();
}

// Fails for each text box that lies on another or leaves the canvas, and
// then keeps the picture in the temporary folder, named after `name`.
void ExpectEveryTextApartAndInside(const std::string& svg, const std::string& name) {
    double width = 0.0;
    double height = 0.0;
    ASSERT_TRUE(SvgCanvasSize(svg, width, height));
    const std::vector<SvgTextBox> boxes = SvgTextBoxes(svg);
    ASSERT_GT(boxes.size(), 10u);
    int faults = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const SvgTextBox& box = boxes[i];
        if (box.left < 0.0 || box.right > width || box.top < 0.0 || box.bottom > height) {
            ADD_FAILURE() << "leaves the " << width << " x " << height << " canvas: " << Describe(box);
            ++faults;
        }
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (!SvgBoxesOverlap(box, boxes[j])) continue;
            ADD_FAILURE() << "overlap: " << Describe(box) << " and " << Describe(boxes[j]);
            ++faults;
        }
    }
    if (faults > 0) {
        const std::string kept = PicturePath("failed-" + name);
        std::ofstream(kept, std::ios::binary) << svg;
        ADD_FAILURE() << "the picture is kept at " << kept;
    }
}

TEST_P(Picture, NoTextLiesOnAnotherOrLeavesTheCanvas) {
    const DrawnRun run = GetParam().draw();
    ASSERT_FALSE(run.svg.empty()) << run.err;
    ExpectEveryTextApartAndInside(run.svg, GetParam().name);
}

std::string CaseName(const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Runs, Picture, ::testing::ValuesIn(kPictureCases), CaseName);

// The update column of the console's event lines that hold `what`.
std::vector<int> TextUpdates(const std::string& out, const std::string& what) {
    std::vector<int> updates;
    std::istringstream lines(out);
    static const std::regex event("^ +[0-9.]+s +([0-9]+)  (.*)$");
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, match, event) && match[2].str().find(what) != std::string::npos)
            updates.push_back(std::stoi(match[1]));
    }
    return updates;
}

// The N of "(update N)" in the picture's labels that `label` matches, and
// of "update N" at the end of the marks' tooltips that `tooltip` matches.
std::vector<int> PictureUpdates(const std::string& svg, const std::string& element,
                                const std::string& pattern) {
    std::vector<int> updates;
    const std::regex labelled(">(" + pattern + "[^<]*update ([0-9]+)\\)?)</" + element + ">");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), labelled); it != std::sregex_iterator();
         ++it) {
        updates.push_back(std::stoi((*it)[2]));
    }
    return updates;
}

struct MarkCase {
    const char* consoleText;  // in the console's event line
    const char* label;        // how the picture's label starts
    const char* tooltip;      // how the mark's tooltip starts
};

// Every mark of the reload example, on the console and in the picture: the
// same updates in the same order, in the labels and in the tooltips.
TEST(PictureOfTheReloadExample, SaysTheUpdatesThatTheConsoleSays) {
    const DrawnRun run = RunScenarioFile(ExamplesDir() + "/reload.scenario", "reload-updates");
    const MarkCase marks[] = {
        {"window count settled", "(?:count )?settled", "window count settled"},
        {"gauge updates take over", "(?:updates take over|take-over)", "gauge updates take over"},
        {": reload:", "reload", "line [0-9]+: reload"},
    };
    for (const MarkCase& mark : marks) {
        SCOPED_TRACE(mark.consoleText);
        const std::vector<int> console = TextUpdates(run.out, mark.consoleText);
        ASSERT_FALSE(console.empty()) << run.out;
        EXPECT_EQ(PictureUpdates(run.svg, "text", mark.label), console) << run.out << run.svg;
        EXPECT_EQ(PictureUpdates(run.svg, "title", mark.tooltip), console) << run.out << run.svg;
    }
    // The reload comes between two settlings and two take-overs.
    EXPECT_EQ(TextUpdates(run.out, "window count settled").size(), 2u);
    EXPECT_EQ(TextUpdates(run.out, "gauge updates take over").size(), 2u);
}

// A run long enough for the module to publish all 1000 windows: it takes a
// while, so one test looks at all of its picture.
TEST(PictureOfAThousandWindows, DrawsTheNamedOnesAndFoldsTheOthersIntoOneRowEveryTextApart) {
    const DrawnRun run = RunThousandWindows();
    const std::string& svg = run.svg;
    ASSERT_FALSE(svg.empty()) << run.err;
    ExpectEveryTextApartAndInside(svg, "thousand");
    const std::regex rowName(">(tessel_quorin_[0-9]+)</text>");
    std::vector<std::string> rows;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rowName); it != std::sregex_iterator();
         ++it) {
        rows.push_back((*it)[1]);
    }
    ASSERT_EQ(rows.size(), 64u) << svg.substr(0, 2000);
    EXPECT_EQ(rows.front(), "tessel_quorin_00");
    EXPECT_EQ(rows.back(), "tessel_quorin_63");
    EXPECT_NE(svg.find(">936 windows watched,</text>"), std::string::npos);
    EXPECT_NE(svg.find(">tessel_quorin_64 to _999</text>"), std::string::npos);
    EXPECT_EQ(svg.find("not drawn"), std::string::npos);
    // By the end every folded window follows window 0, which is shown.
    EXPECT_NE(svg.find("each asks window 0): all 936 are 1 from "), std::string::npos);
}

}  // namespace

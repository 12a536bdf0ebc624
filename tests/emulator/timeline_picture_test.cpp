// The timeline pictures of whole runs, drawn as the command line draws them
// (the scenario runner and try with the module in process): no label lies on
// another or leaves the picture, whatever the run holds, and the picture's
// update numbers are those of the console's lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/console_app.h"
#include "emulator/commands/try_app.h"
#include "in_process_module.h"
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
        text += "window " + std::to_string(20000 + i) + (i % 3 == 0 ? " shown\n" : " hidden\n");
        text += "set window_id_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " = " +
                std::to_string(20000 + i) + "\n";
    }
    text += "updates start\nwait 1010 updates\n";
    for (int i = 1; i < 64; i += 7) {
        const std::string window = std::to_string(20000 + i);
        const std::string status = "tessel_quorin_" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        text += "show " + window + "\nexpect " + status + " = 1 within 2 updates\nhide " + window +
                "\nexpect " + status + " = 0 within 2 updates\n";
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

struct PictureCase {
    const char* name;
    DrawnRun (*draw)();
};

const PictureCase kPictureCases[] = {
    {"Demo", []() { return RunScenarioFile(ExamplesDir() + "/demo.scenario", "demo"); }},
    {"Reload", []() { return RunScenarioFile(ExamplesDir() + "/reload.scenario", "reload"); }},
    {"ThousandWindows", RunThousandWindows},
    {"TryOnTheExamplePanel", RunTryOnTheExample},
};

class Picture : public ::testing::TestWithParam<PictureCase> {};

std::string Describe(const SvgTextBox& box) {
    std::ostringstream text;
    text << "\"" << box.text << "\" [" << box.left << ", " << box.right << "] x [" << box.top << ", "
         << box.bottom << "]";
    return text.str();
}

TEST_P(Picture, NoTextLiesOnAnotherOrLeavesTheCanvas) {
    const DrawnRun run = GetParam().draw();
    ASSERT_FALSE(run.svg.empty()) << run.err;
    double width = 0.0;
    double height = 0.0;
    ASSERT_TRUE(SvgCanvasSize(run.svg, width, height));
    const std::vector<SvgTextBox> boxes = SvgTextBoxes(run.svg);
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
        const std::string kept = PicturePath(std::string("failed-") + GetParam().name);
        std::ofstream(kept, std::ios::binary) << run.svg;
        ADD_FAILURE() << "the picture is kept at " << kept;
    }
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

}  // namespace

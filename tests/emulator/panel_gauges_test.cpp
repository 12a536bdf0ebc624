// When an Update script runs: its Frequency against the cycle's rate; what
// the scripts' runs report, and how often.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/run/panel_gauges.h"

namespace {

// One row of the table: whether the script has a Frequency at all, its value, the cycle rate in
// cycles a second, and the cycles out of 1 to 18 at which the script is expected to run.
struct FrequencyCase {
    const char* name;
    bool hasFrequency;
    double frequency;
    double rate;
    std::vector<int> runs;  // the cycles, 1 to 18, at which it runs
};

class UpdateFrequency : public testing::TestWithParam<FrequencyCase> {};

// Cycles are counted from 1, not 0, over 18 cycles, which is one second at rate 18. In the "Four"
// row the runs are spaced 18 / 4 = 4.5 cycles apart, and the expected cycles 4.5, 9, 13.5 and 18
// are rounded up to 5, 9, 14 and 18.
TEST_P(UpdateFrequency, RunsFTimesASecondOutOfTheCycles) {
    const FrequencyCase& c = GetParam();
    std::vector<int> runs;
    for (int update = 1; update <= 18; ++update) {
        if (UpdateScriptDue(c.hasFrequency, c.frequency, update, c.rate)) runs.push_back(update);
    }
    EXPECT_EQ(runs, c.runs);
}

// Expected whenever there is no Frequency, or the Frequency is at or above the rate, as in the 18
// and 30 rows at rate 18.
const std::vector<int> kEveryCycle = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

INSTANTIATE_TEST_SUITE_P(Table, UpdateFrequency,
                         testing::Values(FrequencyCase{"Absent", false, 0.0, 18.0, kEveryCycle},
                                         FrequencyCase{"AtTheRate", true, 18.0, 18.0, kEveryCycle},
                                         FrequencyCase{"AboveTheRate", true, 30.0, 18.0, kEveryCycle},
                                         FrequencyCase{"Six", true, 6.0, 18.0, {3, 6, 9, 12, 15, 18}},
                                         FrequencyCase{"Four", true, 4.0, 18.0, {5, 9, 14, 18}},
                                         FrequencyCase{"One", true, 1.0, 18.0, {18}},
                                         FrequencyCase{"SixAtThirtySix", true, 6.0, 36.0, {6, 12, 18}},
                                         FrequencyCase{"Zero", true, 0.0, 18.0, {}},
                                         FrequencyCase{"Negative", true, -6.0, 18.0, {}}),
                         [](const testing::TestParamInfo<FrequencyCase>& param) {
                             // The row's name becomes the test's suffix, so each name must be
                             // distinct and made only of letters, digits or underscores.
                             return std::string(param.param.name);
                         });

// One gauge file placed on three gauge lines: each placement runs its own
// copy of the file's scripts, but a fault of the file is told once.
PanelScriptSetup PlacedScript(const std::string& section, int placementLine, const char* text, int line,
                              bool hasFrequency = false, double frequency = 0.0) {
    // Every placement gets the same gauge, file and script lines; only the section and the
    // placement line differ, so three placements give three copies of each fault.
    PanelScriptSetup script;
    script.gauge = "MyGauges!lights";
    script.label = "lights";
    // The length of the label, so 6 for "lights".
    script.gaugeNameLength = script.label.size();
    script.section = section;
    script.placementLine = placementLine;
    script.file = "./MyGauges/lights.xml";
    script.line = line;
    script.kind = ScriptKind::Update;
    script.hasFrequency = hasFrequency;
    script.frequency = frequency;
    script.text = text;
    return script;
}

TEST(PanelGaugeReports, AGaugePlacedOnSeveralLinesIsReportedOnceAFault) {
    PanelSetup setup;
    for (const auto& [section, line] :
         {std::pair<const char*, int>{"Window00", 14}, {"Window00", 15}, {"VCockpit01", 40}}) {
        // The script starts with "+", which needs two values from an empty stack, so it fails at
        // each run.
        setup.scripts.push_back(PlacedScript(section, line, "+ 1 (>L:Sum, number)", 5));
        // A Frequency of 0 never runs, as in the "Zero" row, yet it is still reported.
        setup.scripts.push_back(PlacedScript(section, line, "1 (>L:Never, number)", 9, true, 0.0));
        setup.scripts.push_back(PlacedScript(section, line, "frobnicate", 12));
    }
    PanelGauges gauges;
    gauges.Load(setup);
    // Two runs, so that a fault met at both runs must still appear only once.
    gauges.RunUpdateScripts(1, 18.0);
    gauges.RunUpdateScripts(2, 18.0);
    const std::vector<std::string> reports = gauges.TakeReports();
    ASSERT_EQ(reports.size(), 3u) << testing::PrintToString(reports);
    EXPECT_NE(reports[0].find("./MyGauges/lights.xml:9: Frequency 0 or less"), std::string::npos)
        << reports[0];
    EXPECT_NE(reports[1].find("./MyGauges/lights.xml:12: frobnicate: unknown word"), std::string::npos)
        << reports[1];
    EXPECT_NE(reports[2].find("./MyGauges/lights.xml:5: +: takes more values than the stack holds"),
              std::string::npos)
        << reports[2];
    // Reported, the fault is not told again at later runs.
    gauges.RunUpdateScripts(3, 18.0);
    EXPECT_TRUE(gauges.TakeReports().empty());
}

}  // namespace

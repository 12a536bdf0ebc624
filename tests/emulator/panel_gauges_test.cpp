// When an Update script runs: its Frequency against the cycle's rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/run/panel_gauges.h"

namespace {

struct FrequencyCase {
    const char* name;
    bool hasFrequency;
    double frequency;
    double rate;
    std::vector<int> runs;  // the cycles, 1 to 18, at which it runs
};

class UpdateFrequency : public testing::TestWithParam<FrequencyCase> {};

TEST_P(UpdateFrequency, RunsFTimesASecondOutOfTheCycles) {
    const FrequencyCase& c = GetParam();
    std::vector<int> runs;
    for (int update = 1; update <= 18; ++update) {
        if (UpdateScriptDue(c.hasFrequency, c.frequency, update, c.rate)) runs.push_back(update);
    }
    EXPECT_EQ(runs, c.runs);
}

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
                             return std::string(param.param.name);
                         });

}  // namespace

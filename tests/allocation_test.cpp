// Heap use of the poll: the tables are allocated once, at the build, and a
// poll after the build allocates nothing.
#include "support/allocation_probe.h"
#include "support/monitor_fixture.h"

namespace {

class AllocationTest : public MonitorTest, public ::testing::WithParamInterface<int> {
protected:
    // A panel whose gauges created every window's variables, so that the
    // host itself has nothing to create during the polls measured.
    static void PanelWithWindows(int count) {
        for (int i = 0; i < count; ++i) {
            Watch(i, i);
            EmulatorSetVariable(StatusName(i).c_str(), 0);
            EmulatorSetPanelWindow(static_cast<std::uint32_t>(i), i % 2 == 0);
        }
    }
};

TEST_P(AllocationTest, HundredUpdatesAfterTheBuildAllocateNothing) {
    const int windows = GetParam();
    PanelWithWindows(windows);
    const std::string text = std::to_string(windows);
    EmulatorSetParameterText(text.c_str());
    StartQuietly();
    Updates(2);
    ASSERT_EQ(monitorState.tablesBuilt, 1u);

    const std::uint64_t before = AllocationCount();
    Updates(100);
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_EQ(Status(windows - 1), (windows - 1) % 2 == 0 ? 1.0 : 0.0);
}

TEST_P(AllocationTest, HundredTicksAfterTheBuildAllocateNothing) {
    const int windows = GetParam();
    PanelWithWindows(windows);
    EmulatorSetVariable(kWindowCountVariableName, windows);
    StartQuietly();
    ASSERT_TRUE(EmulatedTimerTick());
    ASSERT_EQ(monitorState.tablesBuilt, 1u);

    const std::uint64_t before = AllocationCount();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(EmulatedTimerTick());
    EXPECT_EQ(AllocationCount() - before, 0u);
}

INSTANTIATE_TEST_SUITE_P(Windows, AllocationTest, ::testing::Values(1, 20, 1000));

TEST_F(MonitorTest, TheBuildAllocatesTheThreeTablesOnce) {
    EmulatorSetVariable(kWindowCountVariableName, 5);
    for (int i = 0; i < 5; ++i) Watch(i, i);
    StartQuietly();
    const std::uint64_t before = AllocationCount();
    PollWindows();
    // Three tables; the host creates the refreshed window's status variable.
    EXPECT_LE(AllocationCount() - before, 3u + 4u);
    EXPECT_GE(AllocationCount() - before, 3u);
}

}  // namespace

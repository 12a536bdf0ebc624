// Memory running out while the per-window tables are built: whichever of the
// build's allocations fails, the module keeps no table, publishes nothing,
// leaks nothing (the sanitizer build checks) and builds at a later poll.
#include <functional>
#include <string>

#include "support/allocation_probe.h"
#include "support/monitor_fixture.h"

namespace {

constexpr int kWindows = 4;
// What other gauges left in the status variables before the module's first
// publication; the module never writes such a value.
constexpr double kUntouched = -7.0;

// The poll that builds the tables, reached by one of the two routes the
// module polls through, with everything before it already done.
struct BuildRoute {
    const char* name;
    std::function<void()> prepare;  // start the module and settle the count
    std::function<void()> poll;     // the poll that builds
};

class AllocationFailureTest : public MonitorTest, public ::testing::WithParamInterface<BuildRoute> {
protected:
    // A panel whose gauges created every window's variables, so that the
    // host allocates nothing during the build and only the module's
    // allocations are counted and failed.
    static void PanelWithWindows() {
        for (int i = 0; i < kWindows; ++i) {
            Watch(i, 10 + i);
            EmulatorSetVariable(StatusName(i).c_str(), kUntouched);
            EmulatorSetPanelWindow(static_cast<std::uint32_t>(10 + i), i % 2 == 0);
        }
    }

    // Back to a fresh load with the panel in place, up to the building poll.
    static void FreshLoadBeforeBuild() {
        ModuleDeinit();
        ResetMonitorState();
        EmulatorReset();
        EmulatedPlatformReset();
        PanelWithWindows();
        GetParam().prepare();
        ASSERT_EQ(monitorState.tablesBuilt, 0u);
    }

    static std::uint64_t AllocationsOfTheBuild() {
        FreshLoadBeforeBuild();
        const std::uint64_t before = AllocationCount();
        GetParam().poll();
        EXPECT_EQ(monitorState.tablesBuilt, 1u);
        return AllocationCount() - before;
    }

    static void ExpectNothingBuiltOrPublished() {
        EXPECT_EQ(monitorState.tablesBuilt, 0u);
        EXPECT_EQ(monitorState.idVariableIds, nullptr);
        EXPECT_EQ(monitorState.statusVariableIds, nullptr);
        EXPECT_EQ(monitorState.names, nullptr);
        EXPECT_EQ(EmulatorCallCounts().writes, 0u);
        for (int i = 0; i < kWindows; ++i) EXPECT_EQ(Status(i), kUntouched) << StatusName(i);
        // The count stays settled, so the next poll tries the build again.
        EXPECT_EQ(monitorState.countKnown, 1u);
        EXPECT_EQ(monitorState.windowCount, kWindows);
    }

    static void ExpectBuiltAndPublished() {
        ASSERT_EQ(monitorState.tablesBuilt, 1u);
        EXPECT_NE(monitorState.idVariableIds, nullptr);
        EXPECT_NE(monitorState.statusVariableIds, nullptr);
        EXPECT_NE(monitorState.names, nullptr);
        for (int i = 0; i < kWindows; ++i) EXPECT_EQ(Status(i), i % 2 == 0 ? 1.0 : 0.0) << StatusName(i);
    }
};

TEST_P(AllocationFailureTest, FailingAnyAllocationOfTheBuildDefersItToALaterPoll) {
    const std::uint64_t allocations = AllocationsOfTheBuild();
    ASSERT_GE(allocations, 1u) << "the build allocates its tables";

    for (std::uint64_t k = 0; k < allocations; ++k) {
        SCOPED_TRACE("failing allocation " + std::to_string(k) + " of the build");
        FreshLoadBeforeBuild();
        FailAllocationAfter(static_cast<std::int64_t>(k));
        GetParam().poll();
        FailAllocationAfter(-1);
        ExpectNothingBuiltOrPublished();

        GetParam().poll();
        ExpectBuiltAndPublished();
    }
}

TEST_P(AllocationFailureTest, ExhaustedMemoryKeepsTheModuleWaitingUntilMemoryReturns) {
    FreshLoadBeforeBuild();
    FailEveryAllocation(true);
    for (int i = 0; i < 10; ++i) GetParam().poll();
    FailEveryAllocation(false);
    ExpectNothingBuiltOrPublished();

    GetParam().poll();
    ExpectBuiltAndPublished();
}

TEST_P(AllocationFailureTest, AStopAfterAFailedBuildReleasesNothingAndARestartBuilds) {
    FreshLoadBeforeBuild();
    FailEveryAllocation(true);
    GetParam().poll();
    FailEveryAllocation(false);
    ModuleDeinit();
    EXPECT_EQ(monitorState.names, nullptr);

    GetParam().prepare();
    GetParam().poll();
    ExpectBuiltAndPublished();
}

INSTANTIATE_TEST_SUITE_P(
    Routes, AllocationFailureTest,
    ::testing::Values(
        // The count variable, settled by the bootstrap timer's first tick,
        // which also builds.
        BuildRoute{"BootstrapTick",
                   [] {
                       EmulatorSetVariable(kWindowCountVariableName, kWindows);
                       ModuleInit();
                   },
                   [] { ASSERT_TRUE(EmulatedTimerTick()); }},
        // The parameter text, settled at the gauge's first update; the
        // second builds.
        BuildRoute{"GaugeUpdate",
                   [] {
                       EmulatorSetParameterText(std::to_string(kWindows).c_str());
                       ModuleInit();
                       OnGaugeService(EmulatorGauge(), kGaugeServiceUpdate, 0);
                   },
                   [] { OnGaugeService(EmulatorGauge(), kGaugeServiceUpdate, 0); }}),
    [](const ::testing::TestParamInfo<BuildRoute>& route) { return std::string(route.param.name); });

}  // namespace

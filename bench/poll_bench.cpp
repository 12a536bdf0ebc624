// The cost of one gauge update, for the module and for its two yardsticks,
// all against the same fast services table:
//   ModuleUpdate/N  the module's update (service code 6) once its tables exist
//   BareUpdate/N    the host calls that any update must make, and nothing else
//   NaiveUpdate/N   a poll that finds every variable by name on each update
//   BuildingPoll/N  the module's one update that builds its tables
// Each records the heap allocations made while it was timed ("allocations")
// and fails when its updates did not publish every window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "bench/bare_poll.h"
#include "bench/naive_poll.h"
#include "bench/panel_scenario.h"
#include "host/gauge_header.h"
#include "monitor/gauge_service.h"
#include "monitor/lifecycle.h"
#include "monitor/state.h"
#include "support/allocation_probe.h"

namespace {

// The placed gauge, whose parameter text settles the window count.
GaugeHeader gauge = {};
char parameterText[8] = {};

void UpdateGauge() { OnGaugeService(&gauge, kGaugeServiceUpdate, 0); }

std::int32_t WindowCountOf(const benchmark::State& state) {
    return static_cast<std::int32_t>(state.range(0));
}

// A fresh start of the module, and the first update, which settles the count
// from the parameter text. The next update builds the tables.
bool StartModuleWithCount(std::int32_t count) {
    ModuleDeinit();
    ModuleInit();
    const int length = std::snprintf(parameterText, sizeof parameterText, "%d", static_cast<int>(count));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof parameterText) return false;
    gauge.parameterText = parameterText;
    UpdateGauge();
    return monitorState.countKnown == 1 && monitorState.windowCount == count &&
           monitorState.tablesBuilt == 0;
}

// Runs `update` once per iteration and records the allocations it made.
template <typename Update>
void MeasureUpdates(benchmark::State& state, std::int32_t count, Update update) {
    ClearStatuses(count);
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) update();
    const std::uint64_t allocations = AllocationCount() - allocationsBefore;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (!StatusesPublished(count)) state.SkipWithError("the updates did not publish every window");
}

void ModuleUpdate(benchmark::State& state) {
    const std::int32_t count = WindowCountOf(state);
    PreparePanel(count);
    if (!StartModuleWithCount(count)) {
        state.SkipWithError("the parameter text did not settle the window count");
        return;
    }
    UpdateGauge();
    if (monitorState.tablesBuilt != 1) {
        state.SkipWithError("the second update did not build the tables");
        return;
    }
    MeasureUpdates(state, count, UpdateGauge);
}

void BareUpdate(benchmark::State& state) {
    const std::int32_t count = WindowCountOf(state);
    PreparePanel(count);
    PrepareBarePoll(count);
    MeasureUpdates(state, count, BarePoll);
}

void NaiveUpdate(benchmark::State& state) {
    const std::int32_t count = WindowCountOf(state);
    PreparePanel(count);
    MeasureUpdates(state, count, [count] { NaivePoll(count); });
}

// Each iteration restarts the module untimed and times the one update that
// composes the names, looks up 2N IDs, allocates the tables and publishes.
void BuildingPoll(benchmark::State& state) {
    const std::int32_t count = WindowCountOf(state);
    PreparePanel(count);
    ClearStatuses(count);
    std::uint64_t allocations = 0;
    // The loop variable of Google Benchmark is never read: it only counts.
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (!StartModuleWithCount(count)) {
            state.SkipWithError("the parameter text did not settle the window count");
            break;
        }
        const std::uint64_t allocationsBefore = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        UpdateGauge();
        const auto end = std::chrono::steady_clock::now();
        allocations += AllocationCount() - allocationsBefore;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (monitorState.tablesBuilt != 1 || !StatusesPublished(count))
        state.SkipWithError("the building update did not publish every window");
}

void WindowCounts(benchmark::internal::Benchmark* benchmark) {
    for (const int count : {1, 20, 100, 1000}) benchmark->Arg(count);
}

}  // namespace

BENCHMARK(ModuleUpdate)->Apply(WindowCounts);
BENCHMARK(BareUpdate)->Apply(WindowCounts);
BENCHMARK(NaiveUpdate)->Apply(WindowCounts);
BENCHMARK(BuildingPoll)->Arg(1000)->UseManualTime();

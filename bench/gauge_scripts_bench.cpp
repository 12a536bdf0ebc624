// The cost of one update cycle of a panel's XML gauges in the emulator:
//   GaugeScriptsCycle/N  N gauges, each with an Update script that writes its
//                        window's ident into window_id_NN and two Visible
//                        scripts that read tessel_quorin_NN, all against the
//                        emulated host; every script runs at every cycle.
// Records the heap allocations made while it was timed ("allocations").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/run/panel_gauges.h"
#include "emulator/host/emulated_host.h"
#include "support/allocation_probe.h"

namespace {

// "07" for 7, "105" for 105, as the module names its variables.
std::string TwoDigits(int number) {
    const std::string digits = std::to_string(number);
    return digits.size() < 2 ? "0" + digits : digits;
}

PanelSetup PanelOfGauges(int count) {
    PanelSetup setup;
    for (int gauge = 0; gauge < count; ++gauge) {
        PanelScriptSetup update;
        update.kind = ScriptKind::Update;
        update.label = "lamps";
        const std::string nn = TwoDigits(gauge);
        update.text = std::to_string(gauge);
        update.text += " 10000 + (>L:window_id_" + nn;
        update.text += ", number) (L:window_id_" + nn;
        update.text += ") 0 > if{ 1 } els{ 0 } p";
        setup.scripts.push_back(update);
        PanelScriptSetup visible;
        visible.kind = ScriptKind::Visible;
        visible.label = "lamp";
        visible.showsChanges = true;
        visible.text = "(L:tessel_quorin_" + nn;
        visible.text += ", number) 1 == (L:tessel_quorin_" + nn;
        visible.text += ") 0 != and";
        setup.scripts.push_back(visible);
        visible.text = "(L:tessel_quorin_" + nn + ", number) !";
        setup.scripts.push_back(visible);
    }
    return setup;
}

void GaugeScriptsCycle(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    EmulatorReset();
    const PanelSetup setup = PanelOfGauges(count);
    PanelGauges gauges;
    gauges.Load(setup);
    if (!gauges.TakeReports().empty() || gauges.UpdateScriptCount() != static_cast<std::size_t>(count)) {
        state.SkipWithError("a script was refused");
        return;
    }
    std::vector<ElementVisibilityChange> changes;
    changes.reserve(static_cast<std::size_t>(count) * 2);
    std::int64_t update = 0;
    const std::uint64_t allocationsBefore = AllocationCount();
    // The loop variable of Google Benchmark is never read: it only counts.
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        gauges.RunUpdateScripts(++update, 18.0);
        gauges.EvaluateVisibility(changes);
        benchmark::DoNotOptimize(changes.data());
    }
    state.counters["allocations"] = static_cast<double>(AllocationCount() - allocationsBefore);
    const std::string last = "window_id_" + TwoDigits(count - 1);
    if (EmulatorVariable(last.c_str()) != 10000.0 + (count - 1)) {
        state.SkipWithError("the Update scripts did not write their idents");
    }
    EmulatorReset();
}

}  // namespace

BENCHMARK(GaugeScriptsCycle)->Arg(300);

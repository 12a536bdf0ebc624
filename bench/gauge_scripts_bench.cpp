// The cost of one update cycle of a panel's XML gauges in the emulator:
//   GaugeScriptsCycle/N  N gauges, each with an Update script that writes its
//                        window's ident into window_id_NN and two Visible
//                        scripts that read tessel_quorin_NN, all against the
//                        emulated host; every script runs at every cycle.
// Records the heap allocations made while it was timed ("allocations").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "emulator/console/panel_gauges.h"
#include "emulator/emulated_host.h"
#include "support/allocation_probe.h"

namespace {

std::string Numbered(const char* format, int number) {
    char text[160];
    const int length = std::snprintf(text, sizeof text, format, number, number, number);
    return length > 0 ? std::string(text) : std::string();
}

PanelSetup PanelOfGauges(int count) {
    PanelSetup setup;
    for (int gauge = 0; gauge < count; ++gauge) {
        PanelScriptSetup update;
        update.kind = ScriptKind::Update;
        update.label = "lamps";
        update.text = Numbered("%d 10000 + (>L:window_id_%02d, number) (L:window_id_%02d) 0 > if{ 1 } els{ 0 } p",
                               gauge);
        setup.scripts.push_back(update);
        PanelScriptSetup visible;
        visible.kind = ScriptKind::Visible;
        visible.label = "lamp";
        visible.text = Numbered("(L:tessel_quorin_%02d, number) 1 == (L:tessel_quorin_%02d) 0 != and", gauge);
        setup.scripts.push_back(visible);
        visible.text = Numbered("(L:tessel_quorin_%02d, number) ! ", gauge);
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
    for (auto _ : state) {
        gauges.RunUpdateScripts(++update, 18.0);
        gauges.EvaluateVisibility(changes);
        benchmark::DoNotOptimize(changes.data());
    }
    state.counters["allocations"] = static_cast<double>(AllocationCount() - allocationsBefore);
    const std::string last = Numbered("window_id_%02d", count - 1);
    if (EmulatorVariable(last.c_str()) != 10000.0 + (count - 1)) {
        state.SkipWithError("the Update scripts did not write their idents");
    }
    EmulatorReset();
}

}  // namespace

BENCHMARK(GaugeScriptsCycle)->Arg(300);

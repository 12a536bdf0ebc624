// Many whole loads in one process: load, start, timer polls, gauge updates,
// stop, unload. The process's memory after the last cycle must be no larger
// than after the first 50 beyond a small margin; the DLL leaks nothing per
// load, neither its own tables nor its runtime's.
//
// TQ_LOAD_CYCLES sets the number of cycles (make soak runs 1000).
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/message_pump.h"
#include "support/module_fixture.h"

namespace {

constexpr int kDefaultCycles = 150;
constexpr int kSettlingCycles = 50;
constexpr unsigned kTimerWaitMilliseconds = 10000;
constexpr int kGaugeUpdatesPerCycle = 3;
constexpr SIZE_T kMarginBytes = SIZE_T{256} * 1024;

int CycleCount() {
    const char* text = std::getenv("TQ_LOAD_CYCLES");
    char* end = nullptr;
    const long asked = text != nullptr ? std::strtol(text, &end, 10) : 0;
    const bool given = text != nullptr && end != text && *end == '\0' && asked > 0 && asked <= 1000000;
    const int cycles = given ? static_cast<int>(asked) : kDefaultCycles;
    return cycles > kSettlingCycles ? cycles : kSettlingCycles + 1;
}

struct MemoryFigures {
    SIZE_T privateBytes;
    SIZE_T workingSet;
};

// Private bytes are the process's commit charge, PagefileUsage; Wine leaves
// PrivateUsage at 0 but keeps PagefileUsage, as Windows does.
MemoryFigures ProcessMemory() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return MemoryFigures{counters.PagefileUsage, counters.WorkingSetSize};
}

double KiB(SIZE_T bytes) { return static_cast<double>(bytes) / 1024.0; }

// One load of the module from LoadLibrary to FreeLibrary, the timer ticking
// at least once and the gauge updated a few times.
void RunOneLoad(int cycle) {
    LoadedModule module = LoadGaugeModule();
    ASSERT_NE(module.handle, nullptr) << "cycle " << cycle;
    ProvideServices(module, EmulatorServices());
    StartModule(module);

    const std::uint64_t writesAtStart = EmulatorCallCounts().writes;
    const bool polled =
        PumpMessagesUntil([writesAtStart] { return EmulatorCallCounts().writes > writesAtStart; },
                          kTimerWaitMilliseconds);
    for (int update = 0; update < kGaugeUpdatesPerCycle; ++update) {
        ServeGauge(module, EmulatorGauge(), 6);
    }

    StopModule(module);
    const bool unloaded = UnloadGaugeModule(module);
    ASSERT_TRUE(polled) << "no timer poll in cycle " << cycle;
    ASSERT_TRUE(unloaded) << "still mapped after cycle " << cycle;
}

}  // namespace

TEST(LoadCycles, MemoryStaysFlatOverManyLoads) {
    EmulatorReset();
    // The host keeps its variables across loads, as the simulator does.
    EmulatorSetVariable("TesselQuorinWindowCount", 20);
    for (int window = 0; window < 20; ++window)
        EmulatorSetPanelWindow(static_cast<std::uint32_t>(window), true);

    const int cycles = CycleCount();
    MemoryFigures settled = {};
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        RunOneLoad(cycle);
        if (HasFatalFailure()) return;
        if (cycle == kSettlingCycles) settled = ProcessMemory();
        if (cycle == kSettlingCycles || cycle % 100 == 0) {
            const MemoryFigures now = ProcessMemory();
            std::printf("after %4d cycles: private bytes %.0f KiB, working set %.0f KiB\n", cycle,
                        KiB(now.privateBytes), KiB(now.workingSet));
        }
    }
    const MemoryFigures last = ProcessMemory();

    std::printf("load cycles: %d\n", cycles);
    std::printf("private bytes after %d cycles: %.0f KiB, after %d: %.0f KiB (%+.0f KiB)\n",
                kSettlingCycles, KiB(settled.privateBytes), cycles, KiB(last.privateBytes),
                KiB(last.privateBytes) - KiB(settled.privateBytes));
    std::printf("working set after %d cycles: %.0f KiB, after %d: %.0f KiB (%+.0f KiB)\n",
                kSettlingCycles, KiB(settled.workingSet), cycles, KiB(last.workingSet),
                KiB(last.workingSet) - KiB(settled.workingSet));
    RecordProperty("cycles", cycles);
    RecordProperty("private_bytes_settled", std::to_string(settled.privateBytes));
    RecordProperty("private_bytes_last", std::to_string(last.privateBytes));

    ASSERT_GT(settled.privateBytes, 0u) << "the process reports no private bytes";
    EXPECT_LE(last.privateBytes, settled.privateBytes + kMarginBytes);
}

// The in-process module driver: the monitor, the emulated platform timer and
// a simulated clock behind the runner's ModuleDriver seam.
#include "in_process_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "emulator/host/emulated_host.h"
#include "emulator/host/emulated_platform.h"
#include "monitor/gauge_service.h"
#include "monitor/lifecycle.h"
#include "monitor/poll.h"
#include "monitor/state.h"

namespace {

// Tick times are derived from moduleInitAt and a count rather than by adding the period to the
// current time, so rounding error never builds up over a long run.
struct SimulatedClock {
    double now = 0.0;
    double moduleInitAt = 0.0;        // the timer is set in ModuleInit, a reload's too
    std::int64_t ticksDelivered = 0;  // since then; ticks are due at (n + 1) periods
};

SimulatedClock simulatedClock;

// The period is divided by 1000 to get the clock's unit; for example, with moduleInitAt 2.0, a
// period of 50 and 3 ticks delivered, the next tick falls at 2.0 + 4 × 0.05 = 2.2.
double NextTickTime() {
    const double period = EmulatedTimerPeriod() / 1000.0;
    return simulatedClock.moduleInitAt + static_cast<double>(simulatedClock.ticksDelivered + 1) * period;
}

// Ticks are delivered in order, and one falling exactly at `until` is included; the loop stops
// early once the timer is no longer running, and afterward the clock is set to `until` even if no
// tick fell in the span.
void RunUntil(double until, const std::function<void()>& afterTick) {
    while (EmulatedTimerRunning() && NextTickTime() <= until) {
        simulatedClock.now = NextTickTime();
        // The count is raised before the tick so that NextTickTime moves on even when
        // EmulatedTimerTick returns false; otherwise the loop would keep delivering the same tick.
        ++simulatedClock.ticksDelivered;
        if (EmulatedTimerTick()) afterTick();
    }
    simulatedClock.now = until;
}

}  // namespace

void ResetInProcessModule() {
    ReleaseWindowTables();
    ResetMonitorState();
    EmulatorReset();
    EmulatedPlatformReset();
    // The clock is cleared along with everything else, so the next scenario starts again at time
    // zero.
    simulatedClock = SimulatedClock{};
}

ModuleDriver InProcessModule() {
    ModuleDriver driver;
    driver.startClock = []() { simulatedClock = SimulatedClock{}; };
    driver.now = []() { return simulatedClock.now; };
    driver.runUntil = RunUntil;
    // The current time becomes the base for the tick count, so the first tick comes one period
    // after ModuleInit, and a reload restarts the count from there.
    driver.moduleInit = []() {
        simulatedClock.moduleInitAt = simulatedClock.now;
        simulatedClock.ticksDelivered = 0;
        ModuleInit();
    };
    driver.moduleDeinit = []() { ModuleDeinit(); };
    driver.gaugeService = [](std::int32_t code) { OnGaugeService(EmulatorGauge(), code, 0); };
    driver.gaugeUpdate = []() { OnGaugeService(EmulatorGauge(), kGaugeServiceUpdate, 0); };
    return driver;
}

Timeline RunInProcess(const std::string& text) {
    const ParsedScenario parsed = ParseScenario(text);
    // EXPECT_TRUE evaluates the streamed message only on failure, so errors.front() is called only
    // when there are errors; the scenario still runs after such a failure.
    EXPECT_TRUE(parsed.errors.empty())
        << "the test's scenario is malformed: line " << parsed.errors.front().line << ": "
        << parsed.errors.front().message;
    ResetInProcessModule();
    return RunScenario(parsed.commands, RunSettings{}, InProcessModule(), nullptr);
}

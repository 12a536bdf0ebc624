/*
 * Stands in for the monitor's platform functions with one file-scope EmulatedPlatform record that
 * the start, stop and tick functions share, and that the test-only setters and getters read or
 * change. A start logs, counts and, unless a one-shot failure is armed, stores the period and
 * procedure under a fresh identifier. A stop clears them only for the identifier that is running.
 * Ticks come only from EmulatedTimerTick, which calls the stored procedure by hand, and a reset
 * puts every field back to its default between tests.
 */
#include "emulator/host/emulated_platform.h"

#include <string>

#include "emulator/host/emulated_host.h"
#include "monitor/platform.h"

namespace {

struct EmulatedPlatform {
    bool provideServices = true;
    bool failNextStart = false;
    std::uintptr_t runningTimer = 0;  // 0 when none runs
    // Only grows between resets, so each successful start returns an identifier no earlier start
    // returned.
    std::uintptr_t lastTimerId = 0;
    std::uint32_t period = 0;
    TimerProcedure procedure = nullptr;
    std::uint64_t starts = 0;
    std::uint64_t stops = 0;
};

EmulatedPlatform platform;

}  // namespace

HostPanelServices* CurrentPanelServices() {
    return platform.provideServices ? EmulatorServices() : nullptr;
}

std::uintptr_t StartThreadTimer(std::uint32_t periodMilliseconds, TimerProcedure procedure) {
    ++platform.starts;
    EmulatorLogEvent("SetTimer(" + std::to_string(periodMilliseconds) + ")");
    // The failure is one-shot and still counts as a start, but it leaves any running timer's
    // identifier, period and procedure as they were.
    if (platform.failNextStart) {
        platform.failNextStart = false;
        return 0;
    }
    // Identifiers like Windows' thread timers: non-zero and new each time.
    platform.runningTimer = ++platform.lastTimerId + 0x7000;
    platform.period = periodMilliseconds;
    platform.procedure = procedure;
    return platform.runningTimer;
}

void StopThreadTimer(std::uintptr_t timerId) {
    ++platform.stops;
    EmulatorLogEvent("KillTimer");
    // A stale or unknown identifier is still counted and logged as a stop but leaves the running
    // timer alone; the period survives a stop.
    if (timerId == platform.runningTimer) {
        platform.runningTimer = 0;
        platform.procedure = nullptr;
    }
}

void EmulatedPlatformReset() { platform = EmulatedPlatform{}; }

void EmulatedPlatformProvideServices(bool provide) { platform.provideServices = provide; }

void EmulatedTimerFailNextStart(bool fail) { platform.failNextStart = fail; }

bool EmulatedTimerRunning() { return platform.runningTimer != 0; }

std::uint32_t EmulatedTimerPeriod() { return platform.period; }

std::uint64_t EmulatedTimerStarts() { return platform.starts; }

std::uint64_t EmulatedTimerStops() { return platform.stops; }

TimerProcedure EmulatedTimerProcedure() { return platform.procedure; }

bool EmulatedTimerTick() {
    // Both checks are needed because a stop clears the identifier and the procedure together,
    // while a reset or start could leave a null procedure.
    if (platform.runningTimer == 0 || platform.procedure == nullptr) return false;
    platform.procedure(nullptr, 0x0113 /* WM_TIMER */, platform.runningTimer, 0);
    return true;
}

// The monitor's platform seam over the emulated host, with a bootstrap timer
// that ticks only when the test says so. Linked into the native tests,
// benchmarks and fuzzer in place of the DLL's Windows platform.
#pragma once

#include <cstdint>

#include "monitor/platform.h"

// Whether the monitor sees a services table (the host "filled ImportTable").
// On after a reset.
void EmulatedPlatformReset();
void EmulatedPlatformProvideServices(bool provide);

// Makes the next StartThreadTimer fail (give 0) when on.
void EmulatedTimerFailNextStart(bool fail);
bool EmulatedTimerRunning();
std::uint32_t EmulatedTimerPeriod();
std::uint64_t EmulatedTimerStarts();
// The procedure the running timer calls; null when none runs.
TimerProcedure EmulatedTimerProcedure();
std::uint64_t EmulatedTimerStops();
// Delivers one tick to the running timer's procedure; false when none runs.
bool EmulatedTimerTick();

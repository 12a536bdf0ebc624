// Module start, bootstrap timer and stop.
#pragma once

#include <cstdint>

// Period of the bootstrap timer that polls until the gauge's first update.
constexpr std::uint32_t kBootstrapPeriodMilliseconds = 100;

// Registers the window-count variable and starts the bootstrap timer. A start
// after a stop behaves exactly like the first start of a fresh load. Does
// nothing while the host has not filled ImportTable.
void ModuleInit();

// Stops a timer that still runs, releases the per-window tables and returns
// the monitor to its state at load; gauge updates and ticks then do nothing
// until the next start.
void ModuleDeinit();

// The bootstrap timer's procedure: runs one poll. Ignores its arguments.
void TimerTick(void* window, std::uint32_t message, std::uintptr_t eventId, std::uint32_t time);

// The invariants the fuzzer holds the monitor to, after every event.
#pragma once

#include <cstdint>

#include "emulator/host/emulated_host.h"
#include "monitor/state.h"

// Reports a broken invariant and aborts, so that libFuzzer saves the input.
void Require(bool holds, const char* what);

// The expected name of window `index`'s identifier or status variable:
// `prefix` followed by the index with at least two digits.
struct WindowName {
    char text[32];
};
WindowName ExpectedWindowName(const char* prefix, std::int32_t index);

// Checks the monitor's state against the emulated host and platform:
// no tables without tablesBuilt and none missing with it, nextRefresh within
// range, at most kMaxWindowCount windows, intact names, table IDs that the
// host handed out for those names (or 0 before a window's refresh), a timer
// exactly when timerId says so, and, once `stopped` (by ModuleDeinit, with no
// start since), the state at load.
void CheckMonitorInvariants(bool stopped);

// What an event that must change nothing is compared on.
struct MonitorSnapshot {
    MonitorState state;
    NamedVariable countVariable;
    HostCallCounts calls;
    std::uint64_t timerStarts;
    std::uint64_t timerStops;
};
MonitorSnapshot TakeMonitorSnapshot();
void RequireUnchanged(const MonitorSnapshot& before, const char* what);

// The host thread's clock and message loop. The module's bootstrap timer is
// a thread timer: its ticks arrive as messages of this thread, and reach the
// module only while the loop dispatches them, as in the simulator.
#pragma once

#include <functional>

// Time 0 is now.
void StartHostClock();
double HostClockSeconds();

// Dispatches the thread's messages until `until` seconds; calls `afterTick`
// after each tick of the module's timer that it delivered.
void RunMessageLoopUntil(double until, const std::function<void()>& afterTick);

// The real clock: the host thread's clock and message loop. The module's
// bootstrap timer is a thread timer: its ticks arrive as messages of this
// thread, and reach the module only while the loop runs, as in the
// simulator. Waits use a high-resolution timer, so that updates come at the
// asked rate rather than at the standard 15.6 ms timer's steps.
#pragma once

#include <windows.h>

#include <functional>

// SetTimer and KillTimer for the DLL's thread timers: Windows' own timer
// posts the ticks, and the loop calls the procedure itself.
UINT_PTR SetHostThreadTimer(UINT_PTR identifier, UINT milliseconds, TIMERPROC procedure);
bool KillHostThreadTimer(UINT_PTR identifier);

// Time 0 is now.
void StartHostClock();
double HostClockSeconds();

// Runs the message loop until `until` seconds; calls `afterTick` after each
// tick of the module's timer that it delivered.
void RunMessageLoopUntil(double until, const std::function<void()>& afterTick);

// "a high-resolution waitable timer" or what the loop falls back to.
const char* HostWaitMethod();

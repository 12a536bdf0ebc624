// The monitor's platform seam inside the gauge DLL: the services table is the
// one the host wrote into ImportTable, and the bootstrap timer is a Windows
// thread timer (SetTimer without a window), whose ticks the host's thread
// delivers through its message dispatch.
#include <windows.h>

#include "host/module_declaration.h"
#include "monitor/platform.h"

namespace {

// A thread timer carries no context of ours, so the procedure of the one
// timer the monitor runs is kept here.
TimerProcedure runningTimerProcedure = nullptr;

VOID CALLBACK DispatchTimerTick(HWND window, UINT message, UINT_PTR eventId, DWORD time) {
    if (runningTimerProcedure != nullptr) runningTimerProcedure(window, message, eventId, time);
}

}  // namespace

HostPanelServices* CurrentPanelServices() { return ImportedPanelServices(); }

std::uintptr_t StartThreadTimer(std::uint32_t periodMilliseconds, TimerProcedure procedure) {
    runningTimerProcedure = procedure;
    return SetTimer(nullptr, 0, periodMilliseconds, DispatchTimerTick);
}

void StopThreadTimer(std::uintptr_t timerId) {
    KillTimer(nullptr, timerId);
    // A tick already posted before KillTimer then reaches no procedure.
    runningTimerProcedure = nullptr;
}

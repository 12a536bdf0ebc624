// The two clocks. Either way the DLL's imports of SetTimer and KillTimer
// (plain, delay-loaded, or answered by GetProcAddress) point at the routines
// below: with the real clock its thread timers go to
// the message loop's table over Windows' timers, with the virtual clock to
// VirtualClock. Timers of a window (and thread timers without a procedure,
// which only post messages) stay with Windows: a gauge module has no window
// of its own.
#include "emulator/win32/host_clocks.h"

#include <cstdint>
#include <iostream>

#include "emulator/win32/crash_guard.h"
#include "emulator/win32/message_loop.h"
#include "emulator/win32/timer_imports.h"
#include "emulator/run/virtual_clock.h"

namespace {

VirtualClock virtualClock;

UINT_PTR WINAPI RealClockSetTimer(HWND window, UINT_PTR identifier, UINT milliseconds,
                                  TIMERPROC procedure) {
    if (window != nullptr || procedure == nullptr)
        return SetTimer(window, identifier, milliseconds, procedure);
    return SetHostThreadTimer(identifier, milliseconds, procedure);
}

BOOL WINAPI RealClockKillTimer(HWND window, UINT_PTR identifier) {
    if (window != nullptr) return KillTimer(window, identifier);
    return KillHostThreadTimer(identifier) ? TRUE : FALSE;
}

UINT_PTR WINAPI VirtualSetTimer(HWND window, UINT_PTR identifier, UINT milliseconds,
                                TIMERPROC procedure) {
    if (window != nullptr || procedure == nullptr)
        return SetTimer(window, identifier, milliseconds, procedure);
    return virtualClock.SetTimer(identifier, milliseconds, reinterpret_cast<std::uintptr_t>(procedure));
}

BOOL WINAPI VirtualKillTimer(HWND window, UINT_PTR identifier) {
    if (window != nullptr) return KillTimer(window, identifier);
    return virtualClock.KillTimer(identifier) || KillTimer(nullptr, identifier) ? TRUE : FALSE;
}

void RunVirtualClockUntil(double until, const std::function<void()>& afterTick) {
    virtualClock.RunUntil(until, [&afterTick](const TimerFiring& firing) {
        DllCallArguments arguments;
        arguments.values[1] = WM_TIMER;
        arguments.values[2] = firing.identifier;
        arguments.values[3] = firing.milliseconds;
        CallIntoDll(kCallTimerTick, reinterpret_cast<const void*>(firing.procedure), arguments);
        afterTick();
    });
}

void NameUndrivenTimer(const char* routine) {
    std::cerr << "tessel-emulator: note: the DLL uses " << routine
              << ", a timer the emulator does not drive: its callbacks follow neither the virtual clock "
                 "nor the crash guard\n";
}

// A DLL that imports no timer routine simply gets no ticks.
bool TakeOverTimerImports(HMODULE module, const void* setTimer, const void* killTimer,
                          std::string& problem) {
    const TimerImportsRedirected redirected = RedirectTimerImports(module, setTimer, killTimer);
    for (const std::string& routine : redirected.undriven) NameUndrivenTimer(routine.c_str());
    SetUndrivenTimerListener(NameUndrivenTimer);
    if (redirected.failed == 0) return true;
    problem =
        "its imports of SetTimer and KillTimer cannot be taken over (its import table cannot be written)";
    return false;
}

}  // namespace

bool UseRealClock(ModuleDriver& driver, HMODULE module, std::string& problem) {
    if (!TakeOverTimerImports(module, reinterpret_cast<const void*>(&RealClockSetTimer),
                              reinterpret_cast<const void*>(&RealClockKillTimer), problem)) {
        return false;
    }
    driver.startClock = StartHostClock;
    driver.now = HostClockSeconds;
    driver.runUntil = RunMessageLoopUntil;
    return true;
}

bool UseVirtualClock(ModuleDriver& driver, HMODULE module, std::string& problem) {
    if (!TakeOverTimerImports(module, reinterpret_cast<const void*>(&VirtualSetTimer),
                              reinterpret_cast<const void*>(&VirtualKillTimer), problem)) {
        return false;
    }
    driver.startClock = []() { virtualClock.Start(); };
    driver.now = []() { return virtualClock.Seconds(); };
    driver.runUntil = RunVirtualClockUntil;
    return true;
}

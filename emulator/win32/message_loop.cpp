// A message loop that sleeps until the next message or the deadline and
// calls the module's timer procedures itself. DispatchMessage would call
// them, but Windows wraps that call in a handler that may swallow a crash
// (and the lParam of a WM_TIMER need not be the procedure's address). So the
// DLL's SetTimer lands in SetHostThreadTimer, which sets a Windows timer
// without a procedure and keeps the procedure in a table; each WM_TIMER of
// such a timer calls it through the crash guard's frame, where a crash in a
// tick is seen. A WM_TIMER of a timer set past the emulator carries its
// procedure in lParam: when that lies in a loaded module, it is called the
// same way rather than through DispatchMessage; when it does not (Wine puts
// a handle there), the message is dispatched under the crash guard's watch.
//
// The wait: a high-resolution waitable timer (Windows 10 1803 and later)
// until shortly before the deadline, then a spin for the rest; where that
// timer is missing, a plain waitable timer with the system timer at 1 ms
// (timeBeginPeriod) and a longer spin.
#include "emulator/win32/message_loop.h"

#include <windows.h>

#include <mmsystem.h>

#include <cmath>
#include <cstdint>
#include <map>

#include "emulator/win32/crash_guard.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr double kSpinWithHighResolution = 0.0005;
constexpr double kSpinWithFallback = 0.002;

struct HostClock {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    HANDLE waitTimer = nullptr;
    bool highResolution = false;
    double spinSeconds = kSpinWithFallback;
};

HostClock hostClock;
std::map<UINT_PTR, TIMERPROC> threadTimers;

void CreateWaitTimer() {
    if (hostClock.waitTimer != nullptr) return;
    hostClock.waitTimer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                                 TIMER_ALL_ACCESS);
    hostClock.highResolution = hostClock.waitTimer != nullptr;
    if (hostClock.highResolution) {
        hostClock.spinSeconds = kSpinWithHighResolution;
        return;
    }
    timeBeginPeriod(1);
    hostClock.waitTimer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    hostClock.spinSeconds = kSpinWithFallback;
}

// Sleeps until a message comes or `seconds` pass.
void WaitForMessageOrTimeout(double seconds) {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(seconds * 1e7);  // relative, in 100 ns
    if (hostClock.waitTimer != nullptr &&
        SetWaitableTimer(hostClock.waitTimer, &due, 0, nullptr, nullptr, FALSE)) {
        MsgWaitForMultipleObjectsEx(1, &hostClock.waitTimer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        CancelWaitableTimer(hostClock.waitTimer);
        return;
    }
    // No handles, only messages: a null handle list is valid with a count of 0.
    // cppcheck-suppress nullPointer
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(seconds * 1000.0), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}

// The procedure a WM_TIMER message is for: the one in the table for the
// emulator's own thread timers, else its lParam when that is code of a
// loaded module; null when it has none.
const void* TimerProcedureOf(const MSG& message) {
    if (message.message != WM_TIMER) return nullptr;
    if (message.hwnd == nullptr) {
        const auto timer = threadTimers.find(message.wParam);
        if (timer != threadTimers.end()) return reinterpret_cast<const void*>(timer->second);
    }
    HMODULE holder = nullptr;
    const auto* procedure = reinterpret_cast<const wchar_t*>(message.lParam);
    if (procedure == nullptr || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                    procedure, &holder)) {
        return nullptr;
    }
    return procedure;
}

void DeliverMessages(const std::function<void()>& afterTick) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        const void* procedure = TimerProcedureOf(message);
        if (procedure == nullptr && message.message == WM_TIMER) {
            DispatchUnderWatch(kCallTimerTick, message);
            afterTick();
            continue;
        }
        if (procedure == nullptr) {
            DispatchMessageW(&message);
            continue;
        }
        DllCallArguments arguments;
        arguments.values[0] = reinterpret_cast<std::uintptr_t>(message.hwnd);
        arguments.values[1] = WM_TIMER;
        arguments.values[2] = static_cast<std::uintptr_t>(message.wParam);
        arguments.values[3] = GetTickCount();
        CallIntoDll(kCallTimerTick, procedure, arguments);
        afterTick();
    }
}

}  // namespace

UINT_PTR SetHostThreadTimer(UINT_PTR identifier, UINT milliseconds, TIMERPROC procedure) {
    const UINT_PTR timer = SetTimer(nullptr, identifier, milliseconds, nullptr);
    if (timer != 0) threadTimers[timer] = procedure;
    return timer;
}

bool KillHostThreadTimer(UINT_PTR identifier) {
    threadTimers.erase(identifier);
    return KillTimer(nullptr, identifier) != FALSE;
}

void StartHostClock() {
    CreateWaitTimer();
    QueryPerformanceFrequency(&hostClock.frequency);
    QueryPerformanceCounter(&hostClock.start);
}

double HostClockSeconds() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - hostClock.start.QuadPart) /
           static_cast<double>(hostClock.frequency.QuadPart);
}

void RunMessageLoopUntil(double until, const std::function<void()>& afterTick) {
    for (;;) {
        DeliverMessages(afterTick);
        const double now = HostClockSeconds();
        if (now >= until) return;
        if (!std::isfinite(until)) {
            // No handles to wait on, only messages: a null handle list is
            // valid with a count of 0.
            // cppcheck-suppress nullPointer
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        } else if (until - now > hostClock.spinSeconds) {
            WaitForMessageOrTimeout(until - now - hostClock.spinSeconds);
        } else {
            YieldProcessor();
        }
    }
}

const char* HostWaitMethod() {
    CreateWaitTimer();
    return hostClock.highResolution ? "a high-resolution waitable timer"
                                    : "a waitable timer with the system timer at 1 ms";
}

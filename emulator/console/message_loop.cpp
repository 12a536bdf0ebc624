// A message loop that sleeps until the next message or the deadline, and
// delivers timer ticks under the crash guard.
#include "emulator/console/message_loop.h"

#include <windows.h>

#include <cmath>

#include "emulator/console/crash_guard.h"

namespace {

struct HostClock {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
};

HostClock hostClock;

}  // namespace

void StartHostClock() {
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
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A thread timer's tick: no window, WM_TIMER.
            const bool tick = message.message == WM_TIMER && message.hwnd == nullptr;
            if (tick) BeginDllCall(kCallTimerTick);
            DispatchMessageA(&message);
            if (tick) {
                EndDllCall();
                afterTick();
            }
        }
        const double now = HostClockSeconds();
        if (now >= until) return;
        const double milliseconds = std::ceil((until - now) * 1000.0);
        // No handles to wait on, only messages: a null handle list is valid
        // with a count of 0.
        // cppcheck-suppress nullPointer
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(milliseconds), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

// Dispatching the test thread's messages, as the simulator's thread does.
#include "support/message_pump.h"

#include <windows.h>

namespace {

// Gives the number of timer messages among those dispatched.
unsigned DispatchWaitingMessages() {
    unsigned timerMessages = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_TIMER) ++timerMessages;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return timerMessages;
}

unsigned Pump(const std::function<bool()>& done, unsigned timeoutMilliseconds, bool& doneHeld) {
    unsigned timerMessages = 0;
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        timerMessages += DispatchWaitingMessages();
        doneHeld = done();
        const ULONGLONG now = GetTickCount64();
        if (doneHeld || now >= deadline) return timerMessages;
        // Sleeps until a message arrives (a timer's WM_TIMER among them).
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    }
}

}  // namespace

bool PumpMessagesUntil(const std::function<bool()>& done, unsigned timeoutMilliseconds) {
    bool doneHeld = false;
    Pump(done, timeoutMilliseconds, doneHeld);
    return doneHeld;
}

unsigned PumpMessagesFor(unsigned milliseconds) {
    bool doneHeld = false;
    return Pump([] { return false; }, milliseconds, doneHeld);
}

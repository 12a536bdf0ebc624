// The host thread's message dispatch, which delivers the module's thread
// timer ticks.
#pragma once

#include <functional>

// Dispatches this thread's messages until `done` holds or `timeoutMilliseconds`
// have passed; gives whether `done` held.
bool PumpMessagesUntil(const std::function<bool()>& done, unsigned timeoutMilliseconds);

// Dispatches this thread's messages for `milliseconds`; gives how many of them
// were timer messages (WM_TIMER), so that a test sees a timer still running
// even where its procedure does nothing.
unsigned PumpMessagesFor(unsigned milliseconds);

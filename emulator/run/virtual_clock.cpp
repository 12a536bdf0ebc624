// The virtual clock's timer table and its stepping through time.
#include "emulator/run/virtual_clock.h"

#include <algorithm>
#include <cmath>

// Shifts each timer's start back by the current time, so a timer keeps its place relative to the
// clock: set at 0.5 s with a 100 ms period and restarted at 0.5 s, its start becomes 0 and it is
// next due at 0.1 s.
void VirtualClock::Start() {
    for (auto& entry : timers_) entry.second.start -= now_;
    now_ = 0.0;
}

std::uintptr_t VirtualClock::SetTimer(std::uintptr_t identifier, std::uint32_t periodMilliseconds,
                                      std::uintptr_t procedure) {
    // Identifier 0, or one that names no running timer, gets a fresh number, so the identifier
    // asked for is not kept; a running one is restarted in place.
    if (identifier == 0 || timers_.count(identifier) == 0) identifier = ++lastIdentifier_;
    Timer& timer = timers_[identifier];
    timer.procedure = procedure;
    timer.start = now_;
    // A period of 0 becomes 10 ms.
    timer.periodMilliseconds = std::clamp(periodMilliseconds, kTimerMinimumMilliseconds,
                                          kTimerMaximumMilliseconds);
    timer.fired = 0;
    // Breaks ties between timers due at the same moment: the one set earlier fires first.
    timer.order = ++setCount_;
    return identifier;
}

bool VirtualClock::KillTimer(std::uintptr_t identifier) { return timers_.erase(identifier) > 0; }

void VirtualClock::RunUntil(double until, const std::function<void(const TimerFiring&)>& fire) {
    for (;;) {
        auto next = timers_.end();
        for (auto entry = timers_.begin(); entry != timers_.end(); ++entry) {
            if (next == timers_.end() || entry->second.NextDue() < next->second.NextDue() ||
                (entry->second.NextDue() == next->second.NextDue() &&
                 entry->second.order < next->second.order)) {
                next = entry;
            }
        }
        // A timer due exactly at `until` still fires, because only a due time strictly past it
        // stops the loop.
        if (next == timers_.end() || next->second.NextDue() > until) break;
        Timer& timer = next->second;
        now_ = std::max(now_, timer.NextDue());
        ++timer.fired;
        TimerFiring firing;
        firing.identifier = next->first;
        firing.procedure = timer.procedure;
        // For example, 0.1234 s rounds to 123 ms; going through 64 bits, the value wraps when
        // narrowed to 32 bits, as a tick count does.
        firing.milliseconds = static_cast<std::uint32_t>(
            static_cast<std::uint64_t>(std::llround(now_ * 1000.0)));
        fire(firing);  // may change the table: `next` is not used after this
    }
    // With `until` infinite, time stays at the last firing.
    if (std::isfinite(until)) now_ = std::max(now_, until);
}

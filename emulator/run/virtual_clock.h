// The virtual clock: simulated time for a run, and the thread timers that the
// DLL sets through SetTimer and KillTimer, which the emulator takes over.
// Time moves only when the runner lets it, straight to the next timer due or
// the next moment the runner asks for, so that a scenario runs as fast as
// the machine allows and gives the same timeline on every run. Portable: the
// Windows program patches the DLL's imports so that its calls land here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

// Windows' bounds on a timer's period, in milliseconds.
constexpr std::uint32_t kTimerMinimumMilliseconds = 10;
constexpr std::uint32_t kTimerMaximumMilliseconds = 0x7FFFFFFF;

struct TimerFiring {
    std::uintptr_t identifier = 0;
    std::uintptr_t procedure = 0;    // the TIMERPROC given to SetTimer
    std::uint32_t milliseconds = 0;  // the clock in whole milliseconds, as a tick reports it
};

class VirtualClock {
public:
    // Time 0 is now; timers set before are kept, counted from 0.
    void Start();
    double Seconds() const { return now_; }

    // SetTimer(NULL, identifier, period, procedure): a new timer with a new
    // identifier, unless `identifier` names a running one, which is started
    // afresh with the new period and procedure. Gives the timer's identifier.
    std::uintptr_t SetTimer(std::uintptr_t identifier, std::uint32_t periodMilliseconds,
                            std::uintptr_t procedure);
    // KillTimer(NULL, identifier): false when no such timer runs.
    bool KillTimer(std::uintptr_t identifier);
    std::size_t RunningTimers() const { return timers_.size(); }

    // Moves time to `until` seconds, stopping at each timer due on the way
    // (the earliest first; at one moment, the one set first) to call `fire`,
    // which may set and kill timers. The clock then reads `until` exactly.
    // With `until` infinite and no timer running, time stays.
    void RunUntil(double until, const std::function<void(const TimerFiring&)>& fire);

private:
    struct Timer {
        std::uintptr_t procedure = 0;
        double start = 0.0;  // when it was set
        std::uint32_t periodMilliseconds = 0;
        std::uint64_t fired = 0;  // ticks so far
        std::uint64_t order = 0;  // when it was set, among the others

        // Due times are computed afresh from the start, so rounding does not add up.
        double NextDue() const {
            return start +
                   static_cast<double>(fired + 1) * static_cast<double>(periodMilliseconds) / 1000.0;
        }
    };

    double now_ = 0.0;
    std::uintptr_t lastIdentifier_ = 0;
    std::uint64_t setCount_ = 0;
    std::map<std::uintptr_t, Timer> timers_;
};

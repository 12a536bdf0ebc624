// The virtual clock's timers: when they fire, in which order, and how
// SetTimer and KillTimer change them, as Windows' thread timers behave.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "emulator/run/virtual_clock.h"

namespace {

// One delivered tick: the timer's identifier and the clock's reading taken inside the callback,
// which is the moment the tick was delivered at.
struct Fired {
    std::uintptr_t identifier;
    double seconds;
};

// Runs the clock up to `until` and returns the ticks in the order they were delivered; a run that
// reaches no due tick returns an empty vector.
std::vector<Fired> RunAndRecord(VirtualClock& clock, double until) {
    std::vector<Fired> fired;
    clock.RunUntil(until, [&](const TimerFiring& firing) {
        fired.push_back({firing.identifier, clock.Seconds()});
    });
    return fired;
}

// A 100 ms timer run to 0.35 s is due at 0.1, 0.2 and 0.3 s, so three firings whose milliseconds
// read 100, 200 and 300; the tick at 0.4 s waits for the next run.
TEST(VirtualClock, ATimerFiresEveryPeriodAndTheClockEndsWhereAsked) {
    VirtualClock clock;
    clock.Start();
    const std::uintptr_t timer = clock.SetTimer(0, 100, 0x1234);
    EXPECT_NE(timer, 0u);
    std::vector<TimerFiring> firings;
    clock.RunUntil(0.35, [&](const TimerFiring& firing) { firings.push_back(firing); });
    ASSERT_EQ(firings.size(), 3u);
    for (std::size_t i = 0; i < firings.size(); ++i) {
        EXPECT_EQ(firings[i].identifier, timer);
        EXPECT_EQ(firings[i].procedure, 0x1234u);
        EXPECT_EQ(firings[i].milliseconds, 100u * (i + 1));
    }
    EXPECT_DOUBLE_EQ(clock.Seconds(), 0.35);
    // A tick due exactly at the end is delivered.
    EXPECT_EQ(RunAndRecord(clock, 0.4).size(), 1u);
}

// A 1 ms period counts as 10 ms: ticks at 10, 20, 30, 40 and 50 ms make five by 0.05 s, the last
// one due exactly at the end of the run.
TEST(VirtualClock, PeriodsBelowTenMillisecondsAreRaisedToTen) {
    VirtualClock clock;
    clock.Start();
    clock.SetTimer(0, 1, 1);
    EXPECT_EQ(RunAndRecord(clock, 0.05).size(), 5u);
}

// A 30 ms and a 50 ms timer up to 0.15 s: both are due at 0.15, and a, set first, is delivered
// before b.
TEST(VirtualClock, TimersFireInTimeOrderAndAtOneMomentInTheOrderTheyWereSet) {
    VirtualClock clock;
    clock.Start();
    const std::uintptr_t a = clock.SetTimer(0, 30, 1);
    const std::uintptr_t b = clock.SetTimer(0, 50, 2);
    const std::vector<Fired> fired = RunAndRecord(clock, 0.15);
    const std::vector<std::uintptr_t> order = {a, b, a, a, b, a, a, b};
    const std::vector<double> times = {0.03, 0.05, 0.06, 0.09, 0.10, 0.12, 0.15, 0.15};
    ASSERT_EQ(fired.size(), order.size());
    for (std::size_t i = 0; i < fired.size(); ++i) {
        EXPECT_EQ(fired[i].identifier, order[i]) << "firing " << i;
        EXPECT_NEAR(fired[i].seconds, times[i], 1e-12) << "firing " << i;
    }
}

// After the restart at 0.15 s with 200 ms, ticks fall at 0.35 and 0.55 s, and 0.75 lies past 0.6.
// The identifier timer + 100 was never handed out, so this SetTimer makes a second running timer.
TEST(VirtualClock, SetTimerWithARunningIdentifierRestartsItAndAnUnknownOneGetsANewIdentifier) {
    VirtualClock clock;
    clock.Start();
    const std::uintptr_t timer = clock.SetTimer(0, 100, 1);
    RunAndRecord(clock, 0.15);
    EXPECT_EQ(clock.SetTimer(timer, 200, 2), timer);  // counted afresh from 0.15
    const std::vector<Fired> fired = RunAndRecord(clock, 0.6);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_NEAR(fired[0].seconds, 0.35, 1e-12);
    EXPECT_NEAR(fired[1].seconds, 0.55, 1e-12);
    const std::uintptr_t other = clock.SetTimer(timer + 100, 100, 3);
    EXPECT_NE(other, timer + 100);
    EXPECT_NE(other, timer);
    EXPECT_EQ(clock.RunningTimers(), 2u);
}

// Each tick kills its own timer, so each timer fires once: the first at 0.1 s, and the one set
// from that tick 250 ms later, at 0.35 s. Nothing runs afterwards.
TEST(VirtualClock, KillTimerStopsATimerEvenFromItsOwnTick) {
    VirtualClock clock;
    clock.Start();
    const std::uintptr_t timer = clock.SetTimer(0, 100, 1);
    std::uintptr_t started = 0;
    int ticks = 0;
    clock.RunUntil(1.0, [&](const TimerFiring& firing) {
        ++ticks;
        EXPECT_TRUE(clock.KillTimer(firing.identifier));
        if (ticks == 1) started = clock.SetTimer(0, 250, 2);  // counted from this tick, 0.1 s
    });
    EXPECT_EQ(ticks, 2);  // the first timer at 0.1, the second at 0.35
    EXPECT_NE(started, timer);
    EXPECT_FALSE(clock.KillTimer(timer));
    EXPECT_EQ(clock.RunningTimers(), 0u);
}

// With nothing due, an endless end must not move the clock, so it stays at 2.0 s.
TEST(VirtualClock, WithoutTimersAnEndlessRunLeavesTimeWhereItIs) {
    VirtualClock clock;
    clock.Start();
    RunAndRecord(clock, 2.0);
    EXPECT_TRUE(RunAndRecord(clock, std::numeric_limits<double>::infinity()).empty());
    EXPECT_DOUBLE_EQ(clock.Seconds(), 2.0);
}

// 1080 steps of 1/18 s reach 60 s. Each end is computed from the step count rather than summed,
// and 600 ticks of 100 ms, the 300th at 30 s, show that the inexact steps cause no drift.
TEST(VirtualClock, TicksStayOnTheirPeriodOverALongRunInSmallSteps) {
    VirtualClock clock;
    clock.Start();
    clock.SetTimer(0, 100, 1);
    std::vector<Fired> fired;
    for (int step = 1; step <= 18 * 60; ++step) {
        const std::vector<Fired> part = RunAndRecord(clock, static_cast<double>(step) / 18.0);
        fired.insert(fired.end(), part.begin(), part.end());
    }
    ASSERT_EQ(fired.size(), 600u);
    EXPECT_NEAR(fired.back().seconds, 60.0, 1e-9);
    EXPECT_NEAR(fired[299].seconds, 30.0, 1e-9);
}

}  // namespace

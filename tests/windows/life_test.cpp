// Whole loads of the module as the simulator drives them: start, the real
// thread timer polling while the thread dispatches its messages, gauge
// updates taking over, stop and unload; and a second load in the same
// process that starts from nothing the first one left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/message_pump.h"
#include "support/module_fixture.h"

namespace {

// Generous, for a busy machine: the timer period is 100 ms.
constexpr unsigned kTimerWaitMilliseconds = 10000;
constexpr std::int32_t kGaugeUpdate = 6;

std::uint64_t Writes() { return EmulatorCallCounts().writes; }

using CallLog = std::vector<std::string>;

// The first entries of the host's call log, as many as `expected` has.
CallLog FirstLogEntries(const CallLog& expected) {
    const CallLog& log = EmulatorCallLog();
    return CallLog(log.begin(),
                   log.begin() + static_cast<std::ptrdiff_t>(std::min(log.size(), expected.size())));
}

bool PumpUntilLogHolds(std::size_t entries) {
    return PumpMessagesUntil([entries] { return EmulatorCallLog().size() >= entries; },
                             kTimerWaitMilliseconds);
}

}  // namespace

TEST_F(GaugeModuleTest, TimerPollsUntilTheFirstGaugeUpdateThenUpdatesPoll) {
    ProvideServices(module, EmulatorServices());
    EmulatorSetVariable("window_id_00", 5);
    EmulatorSetVariable("window_id_01", 6);
    EmulatorSetPanelWindow(5, true);
    EmulatorSetPanelWindow(6, false);
    EmulatorLogCalls(true);

    StartModule(module);
    EXPECT_EQ(EmulatorCallLog(), (CallLog{"LookupVariable(TesselQuorinWindowCount)",
                                          "RegisterVariable(TesselQuorinWindowCount)",
                                          "ReadVariable(TesselQuorinWindowCount)",
                                          "RegisterVariable(TesselQuorinWindowCount)"}));
    EmulatorLogCalls(false);

    // Another gauge sets the count; the timer's polls settle it and publish,
    // two windows a poll, each window's variables registered in turn.
    EmulatorSetVariable("TesselQuorinWindowCount", 2);
    ULONGLONG firstPoll = 0;
    const bool polled = PumpMessagesUntil(
        [&firstPoll] {
            if (firstPoll == 0 && Writes() >= 2) firstPoll = GetTickCount64();
            return Writes() >= 8;
        },
        kTimerWaitMilliseconds);
    ASSERT_TRUE(polled) << "the timer polled " << Writes() / 2 << " times";
    // Three periods of 100 ms lie between the first and the fourth poll. A late
    // first tick shortens the span, but by less than one period; 180 ms leaves
    // room for the clock's granularity.
    EXPECT_GE(GetTickCount64() - firstPoll, 180u) << "the timer runs faster than every 100 ms";
    EXPECT_EQ(EmulatorVariable("tessel_quorin_00"), 1.0);
    EXPECT_EQ(EmulatorVariable("tessel_quorin_01"), 0.0);
    EXPECT_TRUE(EmulatorHasVariable("tessel_quorin_01"));

    EmulatorSetPanelWindow(5, false);
    EXPECT_TRUE(PumpMessagesUntil([] { return EmulatorVariable("tessel_quorin_00") == 0.0; },
                                  kTimerWaitMilliseconds))
        << "the timer stopped publishing";

    // The gauge's first update stops the timer and polls in its place.
    const std::uint64_t beforeUpdates = Writes();
    ServeGauge(module, EmulatorGauge(), kGaugeUpdate);
    EXPECT_EQ(Writes(), beforeUpdates + 2);
    EXPECT_EQ(PumpMessagesFor(500), 0u) << "the timer still runs after the gauge's first update";
    EXPECT_EQ(Writes(), beforeUpdates + 2) << "the timer still polls after the gauge's first update";

    EmulatorSetPanelWindow(6, true);
    ServeGauge(module, EmulatorGauge(), kGaugeUpdate);
    EXPECT_EQ(Writes(), beforeUpdates + 4);
    EXPECT_EQ(EmulatorVariable("tessel_quorin_01"), 1.0);

    StopModule(module);
    EXPECT_TRUE(UnloadGaugeModule(module)) << "the DLL is still mapped after FreeLibrary";
}

TEST_F(GaugeModuleTest, ASecondLoadStartsFresh) {
    ProvideServices(module, EmulatorServices());
    EmulatorSetVariable("TesselQuorinWindowCount", 3);
    StartModule(module);
    ASSERT_TRUE(PumpMessagesUntil([] { return Writes() >= 3; }, kTimerWaitMilliseconds));

    // Stopped with the timer still running: the stop must end it, or its
    // ticks would go on into the unloaded DLL.
    StopModule(module);
    ASSERT_TRUE(UnloadGaugeModule(module));
    EXPECT_EQ(PumpMessagesFor(300), 0u) << "the stop left the timer running";

    module = LoadGaugeModule();
    ASSERT_NE(module.handle, nullptr);
    EXPECT_EQ(ReadPointer(module.importTable, kImportTableServicesOffset), nullptr)
        << "the new load kept the host's address from the last";

    // A new host session whose count is 1: the first load's count of 3, its
    // tables and its timer are gone, so the start and the first tick run as
    // on a first load.
    EmulatorReset();
    ProvideServices(module, EmulatorServices());
    EmulatorSetVariable("TesselQuorinWindowCount", 1);
    EmulatorSetVariable("window_id_00", 5);
    EmulatorSetPanelWindow(5, true);
    EmulatorLogCalls(true);
    StartModule(module);

    const CallLog expected = {
        "LookupVariable(TesselQuorinWindowCount)",
        "ReadVariable(TesselQuorinWindowCount)",
        "RegisterVariable(TesselQuorinWindowCount)",
        // The first tick: the count read, the table built, window 0 published
        // (its status variable does not exist yet) and registered.
        "ReadVariable(TesselQuorinWindowCount)",
        "LookupVariable(window_id_00)",
        "LookupVariable(tessel_quorin_00)",
        "ReadVariable(window_id_00)",
        "IsPanelWindowVisible(5)",
        "WriteVariable(#0, 1)",
        "RegisterVariable(window_id_00)",
        "RegisterVariable(tessel_quorin_00)",
    };
    ASSERT_TRUE(PumpUntilLogHolds(expected.size())) << "the timer did not tick";
    EXPECT_EQ(FirstLogEntries(expected), expected);

    ASSERT_TRUE(PumpMessagesUntil([] { return EmulatorVariable("tessel_quorin_00") == 1.0; },
                                  kTimerWaitMilliseconds));
    StopModule(module);
    const std::size_t callsAtStop = EmulatorCallLog().size();
    ASSERT_TRUE(UnloadGaugeModule(module));
    EXPECT_EQ(PumpMessagesFor(300), 0u) << "the stop left the timer running";
    EXPECT_EQ(EmulatorCallLog().size(), callsAtStop) << "the module polled after its stop";
}

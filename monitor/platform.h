// The monitor's seam toward its platform.
//
// The monitor reaches the simulator only through the services table and the
// timer only through these three routines. The gauge DLL defines them over
// ImportTable and the Windows thread timer; the emulated platform of the tests
// defines them over the emulated host and a timer that the test fires by hand.
#pragma once

#include <cstdint>

#include "host/panel_services.h"

// Timer procedure in the shape of a Windows timer callback; the monitor's
// TimerTick ignores all four arguments.
using TimerProcedure = void (*)(void* window, std::uint32_t message, std::uintptr_t eventId,
                                std::uint32_t time);

// The services table that the host wrote into ImportTable, or null while the
// host has not written it.
HostPanelServices* CurrentPanelServices();

// Starts a thread timer without a window (event identifier 0) that calls
// `procedure` every `periodMilliseconds`. Gives its identifier, 0 on failure.
std::uintptr_t StartThreadTimer(std::uint32_t periodMilliseconds, TimerProcedure procedure);

// Stops the thread timer with that identifier.
void StopThreadTimer(std::uintptr_t timerId);

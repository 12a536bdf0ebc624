// The monitor's platform seam for the benchmarks: the fast services table and
// a timer that never ticks (the benchmarks drive the gauge's updates).
#include "monitor/platform.h"

#include "bench/fast_host.h"

HostPanelServices* CurrentPanelServices() { return FastHostServices(); }

std::uintptr_t StartThreadTimer(std::uint32_t /*periodMilliseconds*/, TimerProcedure /*procedure*/) {
    return 1;
}

void StopThreadTimer(std::uintptr_t /*timerId*/) {}

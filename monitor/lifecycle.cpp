#include "monitor/lifecycle.h"

#include "monitor/platform.h"
#include "monitor/poll.h"
#include "monitor/state.h"

void ModuleInit() {
    const HostPanelServices* host = CurrentPanelServices();
    if (host == nullptr) return;
    monitorState.stopped = 0;

    NameWindowCountVariable();
    windowCountVariable.id = host->LookupVariable(windowCountVariable.name);
    if (windowCountVariable.id == 0)
        windowCountVariable.id = host->RegisterVariable(windowCountVariable.name);
    windowCountVariable.value = host->ReadVariable(windowCountVariable.id);
    // A start without a stop in between must not leave a timer behind.
    if (monitorState.timerId != 0) StopThreadTimer(monitorState.timerId);
    monitorState.timerId = StartThreadTimer(kBootstrapPeriodMilliseconds, TimerTick);
    // Registered whatever the look-up gave, so that other gauges can set it.
    windowCountVariable.id = host->RegisterVariable(windowCountVariable.name);
}

void ModuleDeinit() {
    if (monitorState.timerId != 0) StopThreadTimer(monitorState.timerId);
    ReleaseWindowTables();
    // Back to the state at load, so that tables released here are never used
    // and a new start within the same load begins afresh; until that start,
    // updates and ticks do nothing.
    ResetMonitorState();
    monitorState.stopped = 1;
}

void TimerTick(void* /*window*/, std::uint32_t /*message*/, std::uintptr_t /*eventId*/,
               std::uint32_t /*time*/) {
    if (monitorState.stopped != 0) return;
    PollWindows();
}

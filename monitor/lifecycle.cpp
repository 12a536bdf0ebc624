#include "monitor/lifecycle.h"

#include "monitor/platform.h"
#include "monitor/poll.h"
#include "monitor/state.h"
#include "monitor/text.h"

void ModuleInit() {
    const HostPanelServices* host = CurrentPanelServices();
    if (host == nullptr || monitorState.started != 0) return;

    CopyBounded(windowCountVariable.name, sizeof kWindowCountVariableName, kWindowCountVariableName);
    windowCountVariable.id = host->LookupVariable(windowCountVariable.name);
    if (windowCountVariable.id == 0) windowCountVariable.id = host->RegisterVariable(windowCountVariable.name);
    windowCountVariable.value = host->ReadVariable(windowCountVariable.id);
    monitorState.timerId = StartThreadTimer(kBootstrapPeriodMilliseconds, TimerTick);
    // Registered whatever the look-up gave, so that other gauges can set it.
    windowCountVariable.id = host->RegisterVariable(windowCountVariable.name);
    monitorState.started = 1;
}

void ModuleDeinit() {
    if (monitorState.timerId != 0) StopThreadTimer(monitorState.timerId);
    ReleaseWindowTables();
    // Back to the state at load, so that tables released here are never used
    // and a new start within the same load begins afresh.
    ResetMonitorState();
}

void TimerTick(void* /*window*/, std::uint32_t /*message*/, std::uintptr_t /*eventId*/,
               std::uint32_t /*time*/) {
    if (monitorState.started == 0) return;
    PollWindows();
}

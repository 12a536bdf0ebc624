#include "monitor/gauge_service.h"

#include <cstdint>

#include "monitor/conversions.h"
#include "monitor/platform.h"
#include "monitor/poll.h"
#include "monitor/state.h"

// Registers the count variable again and settles the count from it, or from
// the default when it holds 0 or less. NaN settles nothing. The name is put
// in place first: an update served before any start finds it still empty.
static void SettleCountFromVariableOrDefault(const HostPanelServices& host) {
    NameWindowCountVariable();
    windowCountVariable.id = host.RegisterVariable(windowCountVariable.name);
    windowCountVariable.value = host.ReadVariable(windowCountVariable.id);
    const double value = windowCountVariable.value;
    const CountFromValue fromVariable = WindowCountFromValue(value);
    if (fromVariable.settles) {
        monitorState.windowCount = fromVariable.count;
        monitorState.countKnown = 1;
    } else if (value <= 0.0) {
        monitorState.windowCount = kDefaultWindowCount;
        monitorState.countKnown = 1;
    }
}

void OnGaugeService(GaugeHeader* gauge, std::int32_t serviceId, std::uintptr_t /*extraData*/) {
    if (serviceId != kGaugeServiceUpdate) return;
    // Between stop and a new start, or before the host filled ImportTable,
    // there is nothing to serve.
    const HostPanelServices* host = CurrentPanelServices();
    if (monitorState.stopped != 0 || host == nullptr) return;

    // The gauge is updated: from now on it drives the poll, not the timer.
    if (monitorState.timerId != 0) {
        StopThreadTimer(monitorState.timerId);
        monitorState.timerId = 0;
    }

    if (monitorState.countKnown == 1) PollWindows();
    if (monitorState.countKnown != 0) return;

    const char* text = gauge != nullptr ? gauge->parameterText : nullptr;
    if (text == nullptr) return;

    if (text[0] != '\0') {
        const std::int32_t count = WindowCountFromText(text);
        monitorState.windowCount = count;
        if (count >= 1) monitorState.countKnown = 1;
        return;
    }

    // The tally only grows; it stops short of overflowing.
    if (monitorState.emptyParameterUpdates < INT32_MAX) ++monitorState.emptyParameterUpdates;
    if (monitorState.emptyParameterUpdates <= kEmptyParameterUpdatesWaited) return;
    SettleCountFromVariableOrDefault(*host);
}

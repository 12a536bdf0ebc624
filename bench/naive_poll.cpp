// The naive poll: names composed and found again on every update. It uses the
// module's own name composition, the cheapest at hand, so the figures show
// the cost of the look-ups rather than of a slower formatter.
#include "bench/naive_poll.h"

#include "monitor/conversions.h"
#include "monitor/platform.h"
#include "monitor/state.h"

void NaivePoll(std::int32_t count) {
    const HostPanelServices* host = CurrentPanelServices();
    for (std::int32_t i = 0; i < count; ++i) {
        WindowVariableNames names = {};
        ComposeWindowVariableNames(i, names);
        const VariableId idId = host->LookupVariable(names.idName);
        const std::uint16_t window = WindowIdentifierFromValue(host->ReadVariable(idId));
        const auto status = static_cast<std::uint16_t>(host->IsPanelWindowVisible(window));
        const VariableId statusId = host->RegisterVariable(names.statusName);
        host->WriteVariable(statusId, static_cast<double>(status));
    }
}

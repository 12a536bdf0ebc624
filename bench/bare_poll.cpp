// The baseline poll: exactly the host calls of one update, through the same
// function pointers as the module, with only the conversions that the
// services' types force (value to window identifier, answer to value).
//
// Kept in its own translation unit, away from the services' definitions, so
// that the compiler cannot see through the function pointers any more than it
// can in the module.
#include "bench/bare_poll.h"

#include <cstddef>

#include "monitor/platform.h"
#include "monitor/state.h"

namespace {

// The tables live on the heap, allocated like the module's, so that neither
// side gains from a luckier memory layout.
struct BarePollState {
    std::int32_t count;
    std::int32_t nextRefresh;
    VariableId* idIds;
    VariableId* statusIds;
    WindowVariableNames* names;
};

BarePollState bare;

}  // namespace

void PrepareBarePoll(std::int32_t count) {
    const HostPanelServices* host = CurrentPanelServices();
    const auto entries = static_cast<std::size_t>(count);
    bare.count = count;
    bare.nextRefresh = 0;
    delete[] bare.idIds;
    delete[] bare.statusIds;
    delete[] bare.names;
    bare.idIds = new VariableId[entries];
    bare.statusIds = new VariableId[entries];
    bare.names = new WindowVariableNames[entries]();
    for (std::int32_t i = 0; i < count; ++i) {
        ComposeWindowVariableNames(i, bare.names[i]);
        bare.idIds[i] = host->LookupVariable(bare.names[i].idName);
        bare.statusIds[i] = host->LookupVariable(bare.names[i].statusName);
    }
}

void BarePoll() {
    const HostPanelServices* host = CurrentPanelServices();
    const std::int32_t count = bare.count;
    const VariableId* idIds = bare.idIds;
    const VariableId* statusIds = bare.statusIds;
    for (std::int32_t i = 0; i < count; ++i) {
        // The panel's identifiers are within range, so the plain truncation
        // is defined here; the module must also guard against other values.
        const double value = host->ReadVariable(idIds[i]);
        const auto window = static_cast<std::uint32_t>(static_cast<std::int64_t>(value) & 0xFFFF);
        const auto status = static_cast<std::uint16_t>(host->IsPanelWindowVisible(window));
        host->WriteVariable(statusIds[i], static_cast<double>(status));
    }
    const std::int32_t j = bare.nextRefresh;
    bare.idIds[j] = host->RegisterVariable(bare.names[j].idName);
    bare.statusIds[j] = host->RegisterVariable(bare.names[j].statusName);
    bare.nextRefresh = j + 1 < count ? j + 1 : 0;
}

#include "monitor/poll.h"

#include <cstring>
#include <new>

#include "monitor/conversions.h"
#include "monitor/platform.h"
#include "monitor/state.h"

// Allocates the three tables, composes every window's names and looks up
// their IDs (0 for a variable that does not exist yet). Gives false, with no
// table left allocated, when memory runs out; a later poll tries again.
static bool BuildWindowTables(const HostPanelServices& host) {
    const std::int32_t count = monitorState.windowCount;
    const std::size_t entries = static_cast<std::size_t>(count);

    VariableId* idIds = new (std::nothrow) VariableId[entries];
    VariableId* statusIds = idIds ? new (std::nothrow) VariableId[entries] : nullptr;
    WindowVariableNames* names = statusIds ? new (std::nothrow) WindowVariableNames[entries] : nullptr;
    if (names == nullptr) {
        delete[] statusIds;
        delete[] idIds;
        return false;
    }
    std::memset(names, 0, entries * sizeof *names);

    for (std::int32_t i = 0; i < count; ++i) {
        ComposeWindowVariableNames(i, names[i]);
        idIds[i] = host.LookupVariable(names[i].idName);
        statusIds[i] = host.LookupVariable(names[i].statusName);
    }

    monitorState.idVariableIds = idIds;
    monitorState.statusVariableIds = statusIds;
    monitorState.names = names;
    monitorState.nextRefresh = 0;
    return true;
}

// Reads each window's identifier, asks the host whether that panel window is
// shown and writes the answer (its low 16 bits) into the window's status.
static void PublishWindows(const HostPanelServices& host) {
    const std::int32_t count = monitorState.windowCount;
    const VariableId* idIds = monitorState.idVariableIds;
    const VariableId* statusIds = monitorState.statusVariableIds;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint16_t window = WindowIdentifierFromValue(host.ReadVariable(idIds[i]));
        const auto status = static_cast<std::uint16_t>(host.IsPanelWindowVisible(window));
        host.WriteVariable(statusIds[i], static_cast<double>(status));
    }
}

// Registers the two variables of one window, so that they exist even when no
// other gauge created them and their IDs follow the host's; one window a
// call, in rotation.
static void RefreshNextWindow(const HostPanelServices& host) {
    const std::int32_t j = monitorState.nextRefresh;
    monitorState.idVariableIds[j] = host.RegisterVariable(monitorState.names[j].idName);
    monitorState.statusVariableIds[j] = host.RegisterVariable(monitorState.names[j].statusName);
    monitorState.nextRefresh = j + 1 < monitorState.windowCount ? j + 1 : 0;
}

void PollWindows() {
    const HostPanelServices* host = CurrentPanelServices();
    if (host == nullptr) return;

    if (monitorState.countKnown == 0) {
        windowCountVariable.value = host->ReadVariable(windowCountVariable.id);
        const CountFromValue fromVariable = WindowCountFromValue(windowCountVariable.value);
        if (fromVariable.settles) {
            monitorState.windowCount = fromVariable.count;
            monitorState.countKnown = 1;
        }
    }

    if (monitorState.tablesBuilt == 0) {
        if (monitorState.countKnown != 1) return;
        if (monitorState.windowCount < 1) {
            monitorState.countKnown = 0;  // sought again later
            return;
        }
        if (!BuildWindowTables(*host)) return;
        monitorState.tablesBuilt = 1;
    }

    PublishWindows(*host);
    RefreshNextWindow(*host);
}

void ReleaseWindowTables() {
    delete[] monitorState.idVariableIds;
    monitorState.idVariableIds = nullptr;
    delete[] monitorState.statusVariableIds;
    monitorState.statusVariableIds = nullptr;
    delete[] monitorState.names;
    monitorState.names = nullptr;
}

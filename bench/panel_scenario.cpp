// The benchmarks' panel: identifier and status variables of N windows in the
// fast host, and the panel windows they name.
#include "bench/panel_scenario.h"

#include "bench/fast_host.h"
#include "monitor/state.h"

namespace {

constexpr double kUnpublished = -1.0;

// Window i watches panel window 1000 + 17 i: distinct, and spread like
// identifiers that panel designers pick.
std::uint16_t PanelWindowOf(std::int32_t index) { return static_cast<std::uint16_t>(1000 + 17 * index); }

int VisibilityOf(std::uint16_t panelWindow) { return panelWindow % 3 == 0 ? 1 : 0; }

WindowVariableNames NamesOf(std::int32_t index) {
    WindowVariableNames names = {};
    ComposeWindowVariableNames(index, names);
    return names;
}

}  // namespace

void PreparePanel(std::int32_t count) {
    FastHostReset();
    for (std::int32_t i = 0; i < count; ++i) {
        const WindowVariableNames names = NamesOf(i);
        const std::uint16_t panelWindow = PanelWindowOf(i);
        FastHostSetVariable(names.idName, panelWindow);
        FastHostSetVariable(names.statusName, kUnpublished);
        FastHostSetPanelWindow(panelWindow, VisibilityOf(panelWindow));
    }
}

void ClearStatuses(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) FastHostSetVariable(NamesOf(i).statusName, kUnpublished);
}

bool StatusesPublished(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const double expected = VisibilityOf(PanelWindowOf(i));
        if (FastHostValueOf(NamesOf(i).statusName) != expected) return false;
    }
    return true;
}

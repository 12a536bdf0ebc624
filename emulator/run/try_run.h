// `tessel-emulator try`: runs a panel with the module and checks, window by
// window, that tessel_quorin_NN follows the panel window that window_id_NN
// names. A first run lets the panel settle (18 updates) to learn the count
// and the identifiers its gauges write; a second run, from a fresh start,
// opens each such window, waits up to 18 updates for tessel_quorin_NN to
// become 1, closes it and waits for 0. A window shown when the panel loads
// is closed first, and opened again after its turn.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "emulator/run/panel_setup.h"
#include "emulator/run/scenario_runner.h"

// Updates to wait for the panel to settle, and at most for a window to follow.
constexpr int kTrySettleUpdates = 18;

struct TryRow {
    int window = 0;           // NN
    double identifier = 0.0;  // window_id_NN after the settling
    std::string windowText;   // `10002 "GPS"`, or the number alone
    bool panelHasWindow = false;
    int openedAfter = -1;  // updates until tessel_quorin_NN became 1; -1 never
    int closedAfter = -1;  // updates until it became 0 again; -1 never
    bool Followed() const { return panelHasWindow && openedAfter >= 0 && closedAfter >= 0; }
};

struct TryResult {
    int windowCount = 0;       // the module's settled count
    std::vector<TryRow> rows;  // the watched windows whose window_id_NN exists
    Timeline timeline;         // the second run
    bool AllFollowed() const;
};

TryResult RunTry(const std::shared_ptr<const PanelSetup>& panel, const RunSettings& settings,
                 const ModuleDriver& driver);

// The table: one line per watched window, and a closing line.
std::string FormatTryTable(const TryResult& result);

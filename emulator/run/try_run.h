// `tessel-emulator try`: runs a panel with the module and checks, window by
// window, that tessel_quorin_NN follows the panel window that window_id_NN
// names. A first run lets the panel settle, long enough for every rule of
// the count (an empty parameter text settles at the sixth update, and the
// module registers one window's variables an update) and for every
// Update script that writes a window_id_NN to have run; a second run, from
// a fresh start, opens each window a gauge named, waits up to 18 updates for
// tessel_quorin_NN to become 1, closes it and waits for 0. A window shown
// when the panel loads is closed first, and opened again after its turn.
//
// Verdicts track writes, not values: a window_id_NN that no gauge wrote
// reads 0 all the same, and the module then watches window 0 in its place.
//
// The findings are check's own about the module (panel_findings.h), plus
// those only a run can make: a window that did not follow while the
// module's gauge is updated at load, a computed ident that named no
// window. The run passes exactly when no finding is an error.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "emulator/panel/panel_findings.h"
#include "emulator/run/panel_setup.h"
#include "emulator/run/scenario_runner.h"

// Updates to wait at most for a window to follow, and at least to settle.
constexpr int kTrySettleUpdates = 18;

enum class TryVerdict {
    Followed,      // written, and tessel_quorin_NN followed its window both ways
    NotFollowed,   // written, but tessel_quorin_NN did not follow
    NoSuchWindow,  // written with an ident no window of the panel has
    NotSet,        // no gauge wrote it: the module watches window 0 in its place
    Unknown,       // the script that would write it cannot run
};

// A lamp that reads tessel_quorin_NN (a Visible script): whether it was
// shown at the end of the window's opening and of its closing; -1 when the
// run showed no state of it.
struct TryReader {
    SourceLocation where;  // the read
    std::string label;     // the element, as the timeline names it
    int shownWhileOpen = -1;
    int shownWhileClosed = -1;
    bool valueScript = false;  // a Value script: the run draws nothing of it
};

struct TryRow {
    int window = 0;           // NN
    bool written = false;     // a gauge wrote window_id_NN during the settling
    double identifier = 0.0;  // window_id_NN after the settling
    std::string windowText;   // `10002 "GPS"`, or the number alone
    bool panelHasWindow = false;
    int openedAfter = -1;            // updates until tessel_quorin_NN became 1; -1 never
    int closedAfter = -1;            // updates until it became 0 again; -1 never
    std::vector<TryReader> readers;  // the scripts that read tessel_quorin_NN
    TryVerdict verdict = TryVerdict::NotSet;
    std::string reason;  // for NotSet and Unknown
    bool Followed() const { return verdict == TryVerdict::Followed; }
};

struct TryResult {
    int windowCount = 0;       // the module's settled count
    int settleUpdates = 0;     // how long the settling ran
    std::vector<TryRow> rows;  // the watched windows a gauge writes or reads
    // check's findings about the module, then the run's own, sorted.
    std::vector<Finding> findings;
    // What the run's scripts reported (a script stopped, say), one a line.
    std::vector<std::string> runNotes;
    Timeline timeline;  // the second run
    // No finding is an error.
    bool Passes() const;
};

TryResult RunTry(const std::shared_ptr<const PanelSetup>& panel, const RunSettings& settings,
                 const ModuleDriver& driver);

// The findings, the run's notes, the table (one line per watched window)
// and a closing line.
std::string FormatTryTable(const TryResult& result);

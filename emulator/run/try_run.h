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
    Interrupted,   // a fault of the DLL ended the run before the window was tried through
};

// One opening or closing of a window in the second run, on its scenario line.
struct TryStep {
    int line = 0;
    std::size_t row = 0;
    bool opens = false;
    bool measured = false;
};

// A lamp that reads tessel_quorin_NN (a Visible script): whether it was
// shown at the end of the window's opening and of its closing; -1 when the
// run showed no state of it, kLampStepNotRun when a fault ended the run
// before that opening or closing.
constexpr int kLampStepNotRun = -2;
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
    Timeline timeline;           // the second run
    std::vector<TryStep> steps;  // the second run's openings and closings
    bool settled = false;        // the first run is done: the rows are known
    // No finding is an error.
    bool Passes() const;
};

// Runs both runs. With `settings.record` set, each run records its timeline
// there as it goes, and `progress`, when given, holds the result as far as
// it is known (check's findings at once, the rows once the first run settled
// them), not yet judged, for a fault that ends the program in the middle.
TryResult RunTry(const std::shared_ptr<const PanelSetup>& panel, const RunSettings& settings,
                 const ModuleDriver& driver, TryResult* progress = nullptr);

// The verdicts of the windows the panel has and the lamps' states, from
// `timeline`, the second run's, then the findings and notes only the run
// gives. When the run `ended` early through a fault, a window not followed
// both ways is Interrupted rather than NotFollowed.
void JudgeTriedWindows(const PanelModel& model, TryResult& result, const Timeline& timeline, bool ended);

// Makes `timeline` one of try's: titled so, with the windows that the
// panel's scripts use but did not write among those named.
void TitleAsTry(const TryResult& result, Timeline& timeline);

// The findings, the run's notes, the table (one line per watched window)
// and a closing line.
std::string FormatTryTable(const TryResult& result);

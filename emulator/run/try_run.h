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
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

struct TryRow {
    int window = 0;           // NN
    bool written = false;     // a gauge wrote window_id_NN during the settling
    double identifier = 0.0;  // window_id_NN after the settling
    std::string windowText;   // `10002 "GPS"`, or the number alone
    bool panelHasWindow = false;
    int openedAfter = -1;  // updates until tessel_quorin_NN became 1; -1 never
    int closedAfter = -1;  // updates until it became 0 again; -1 never
    TryVerdict verdict = TryVerdict::NotSet;
    std::string reason;  // for NotSet and Unknown
    bool Followed() const { return verdict == TryVerdict::Followed; }
};

struct TryResult {
    int windowCount = 0;       // the module's settled count
    int settleUpdates = 0;     // how long the settling ran
    std::vector<TryRow> rows;  // the watched windows a gauge writes or reads
    // What is wrong besides the rows: writes at or beyond the count or to
    // names the module never publishes, a sixth field left out, no count.
    std::vector<std::string> problems;
    // What may stop the module in the simulator although the run followed:
    // its gauge not on the main panel. Printed; the exit code ignores it.
    std::vector<std::string> warnings;
    Timeline timeline;           // the second run
    std::vector<TryStep> steps;  // the second run's openings and closings
    bool settled = false;        // the first run is done: the rows are known
    bool AllFollowed() const;
};

// Runs both runs. With `settings.record` set, each run records its timeline
// there as it goes, and `progress`, when given, holds the result as far as
// it is known (the rows once the first run settled them), for a fault that
// ends the program in the middle.
TryResult RunTry(const std::shared_ptr<const PanelSetup>& panel, const RunSettings& settings,
                 const ModuleDriver& driver, TryResult* progress = nullptr);

// The verdicts of the windows the panel has, from how each followed in
// `timeline`, the second run's. When the run `ended` early through a fault,
// a window not followed both ways is Interrupted rather than NotFollowed.
void JudgeTriedWindows(TryResult& result, const Timeline& timeline, bool ended);

// Makes `timeline` one of try's: titled so, with the windows that the
// panel's scripts use but did not write among those named.
void TitleAsTry(const TryResult& result, Timeline& timeline);

// The problems, the table (one line per watched window) and a closing line.
std::string FormatTryTable(const TryResult& result);

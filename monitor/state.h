// The monitor's process-wide state and the naming rule of the per-window
// variables.
//
// Everything lives in one static MonitorState and one NamedVariable for the
// whole time the module is loaded. The three per-window tables exist from the
// poll that builds them until the module stops.
#pragma once

#include <cstdint>

#include "host/panel_services.h"

// The naming rule gives each window at most three digits, so windows 0 to 999.
constexpr std::int32_t kMaxWindowCount = 1000;

constexpr char kWindowCountVariableName[] = "TesselQuorinWindowCount";
constexpr char kIdNamePrefix[] = "window_id_";
constexpr char kStatusNamePrefix[] = "tessel_quorin_";

constexpr VariableId kNoVariableId = 0xFFFFFFFFu;

// A host variable known by name.
struct NamedVariable {
    VariableId id;   // ID last obtained from the host; kNoVariableId before any
    char name[260];  // set at module start
    double value;    // value last read from the host
};

// The two variable names of one window: 32 bytes, zero-filled before the
// names are written.
struct WindowVariableNames {
    char idName[14];      // "window_id_NN", at most 13 characters
    char statusName[18];  // "tessel_quorin_NN", at most 17 characters
};
static_assert(sizeof(WindowVariableNames) == 32, "32 bytes a window");

struct MonitorState {
    std::int32_t windowCount;            // number of watched windows, N
    std::uint32_t countKnown;            // 1 once N is settled
    std::int32_t emptyParameterUpdates;  // gauge updates seen with an empty parameter text
    std::uint32_t tablesBuilt;           // 1 once the three per-window tables exist
    std::int32_t nextRefresh;            // next window whose IDs are registered again
    std::uintptr_t timerId;              // bootstrap timer, 0 when none runs
    std::uint32_t stopped;               // 1 from ModuleDeinit until the next ModuleInit
    VariableId* idVariableIds;           // N entries
    VariableId* statusVariableIds;       // N entries
    WindowVariableNames* names;          // N entries
};

extern MonitorState monitorState;
extern NamedVariable windowCountVariable;

// Writes the two names of window `index` (0 to 999) into `names`, which must
// be zero-filled: "window_id_07" / "tessel_quorin_07", "window_id_105" / ...
void ComposeWindowVariableNames(std::int32_t index, WindowVariableNames& names);

// Puts "TesselQuorinWindowCount" into the count variable's record, with a
// copy bound of its 23 characters and the terminator.
void NameWindowCountVariable();

// Returns the state and the count variable's record to their values at load.
// The per-window tables must already be released. Leaves `stopped` at 0.
void ResetMonitorState();

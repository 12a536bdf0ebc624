// The fuzzer's checks of the monitor's state after each event.
#include "fuzz/invariants.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator/host/emulated_platform.h"
#include "fuzz/checking_services.h"

// Printing before std::abort puts the broken invariant's words next to the saved input, and the
// abort stops any further check from running on a state already known to be wrong.
void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "monitor invariant broken: %s\n", what);
    std::abort();
}

WindowName ExpectedWindowName(const char* prefix, std::int32_t index) {
    WindowName name = {};
    // "%02d" pads to at least two digits, so index 7 gives the prefix then "07" and index 123
    // gives "123"; the index is never cut to two digits.
    const int length = std::snprintf(name.text, sizeof name.text, "%s%02d", prefix,
                                     static_cast<int>(index));
    // A result of 32 or more would mean snprintf cut the name short, and a negative one an
    // encoding error; either aborts here rather than yield a name that matches nothing.
    Require(length > 0 && static_cast<std::size_t>(length) < sizeof name.text,
            "a window's name fits its buffer");
    return name;
}

namespace {

// Comparing bytes rather than with == makes a NaN equal to the same NaN and tells -0.0 apart from
// 0.0.
bool SameBits(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

// Every scalar of the state is zero, every table pointer null, and the count variable has
// kNoVariableId, an all-zero name buffer and a value whose bits are those of +0.0, so a stored
// -0.0 or NaN fails.
bool IsLoadState() {
    const MonitorState& s = monitorState;
    const bool stateAtLoad = s.windowCount == 0 && s.countKnown == 0 && s.emptyParameterUpdates == 0 &&
                             s.tablesBuilt == 0 && s.nextRefresh == 0 && s.timerId == 0 &&
                             s.idVariableIds == nullptr && s.statusVariableIds == nullptr &&
                             s.names == nullptr;
    const char emptyName[sizeof windowCountVariable.name] = {};
    const double zero = 0.0;
    return stateAtLoad && windowCountVariable.id == kNoVariableId &&
           SameBits(windowCountVariable.name, emptyName, sizeof emptyName) &&
           SameBits(&windowCountVariable.value, &zero, sizeof zero);
}

// A table ID is the one the host gives for the window's name, or 0 while the
// window has not been refreshed and no such variable existed at the build.
void CheckWindowId(VariableId id, const char* name, bool refreshed) {
    const VariableId hostId = EmulatorVariableId(name);
    if (refreshed) {
        Require(id != 0 && id == hostId, "a refreshed window without its registered ID");
    } else {
        Require(id == 0 || id == hostId, "a window ID that no look-up of its name gave");
    }
}

void CheckTables() {
    const MonitorState& s = monitorState;
    Require(s.countKnown == 1, "tables without a settled count");
    // This range check must come before the modulo below, which would divide by zero for a count
    // of 0.
    Require(s.windowCount >= 1 && s.windowCount <= kMaxWindowCount, "tables for a count out of range");
    Require(s.nextRefresh >= 0 && s.nextRefresh < s.windowCount, "nextRefresh out of range");
    Require(s.idVariableIds != nullptr && s.statusVariableIds != nullptr && s.names != nullptr,
            "tablesBuilt with a table missing");
    const std::int32_t refreshed = RefreshedWindows();
    // nextRefresh has to cycle with the refreshes: with 3 windows and 7 refreshes since the build
    // it must be 7 % 3 = 1.
    Require(static_cast<std::uint64_t>(s.nextRefresh) ==
                RefreshesSinceBuild() % static_cast<std::uint64_t>(s.windowCount),
            "nextRefresh does not follow the refreshes");
    // Each window's names are rebuilt from its index and compared, so an overwritten byte in any
    // name or a swapped entry aborts.
    for (std::int32_t i = 0; i < s.windowCount; ++i) {
        const WindowVariableNames& names = s.names[i];
        Require(std::strcmp(names.idName, ExpectedWindowName(kIdNamePrefix, i).text) == 0,
                "a damaged identifier name");
        Require(std::strcmp(names.statusName, ExpectedWindowName(kStatusNamePrefix, i).text) == 0,
                "a damaged status name");
        // Windows below the refreshed count must hold the host's ID; the rest may still hold 0.
        CheckWindowId(s.idVariableIds[i], names.idName, i < refreshed);
        CheckWindowId(s.statusVariableIds[i], names.statusName, i < refreshed);
    }
}

}  // namespace

void CheckMonitorInvariants(bool stopped) {
    const MonitorState& s = monitorState;
    Require(s.countKnown <= 1 && s.tablesBuilt <= 1, "a flag other than 0 or 1");
    // Checked whether or not tables exist, so a count over the limit aborts even before any table
    // is built.
    Require(s.windowCount <= kMaxWindowCount, "more than 1000 windows");
    // timerId must be nonzero exactly while the emulated timer runs: a stale ID after a stop, or a
    // running timer with no ID, both abort.
    Require((s.timerId != 0) == EmulatedTimerRunning(), "timerId and the running timer disagree");
    if (stopped) Require(IsLoadState(), "stopped, yet not in the state at load");
    if (s.tablesBuilt == 1) {
        CheckTables();
    } else {
        // Without tablesBuilt all three pointers must be null, so a build that fails partway has
        // to release what it allocated.
        Require(s.idVariableIds == nullptr && s.statusVariableIds == nullptr && s.names == nullptr,
                "a table without tablesBuilt");
    }
}

MonitorSnapshot TakeMonitorSnapshot() {
    // The state is copied by value, so its table pointers are kept but not the tables they point
    // to.
    return MonitorSnapshot{monitorState, windowCountVariable, EmulatorCallCounts(),
                           EmulatedTimerStarts(), EmulatedTimerStops()};
}

void RequireUnchanged(const MonitorSnapshot& before, const char* what) {
    const MonitorSnapshot after = TakeMonitorSnapshot();
    const MonitorState& a = before.state;
    const MonitorState& b = after.state;
    // The table fields are compared as pointers; this catches a reallocation but not a write into
    // an existing table.
    const bool sameState = a.windowCount == b.windowCount && a.countKnown == b.countKnown &&
                           a.emptyParameterUpdates == b.emptyParameterUpdates &&
                           a.tablesBuilt == b.tablesBuilt && a.nextRefresh == b.nextRefresh &&
                           a.timerId == b.timerId && a.idVariableIds == b.idVariableIds &&
                           a.statusVariableIds == b.statusVariableIds && a.names == b.names;
    const NamedVariable& c = before.countVariable;
    const NamedVariable& d = after.countVariable;
    const bool sameCountVariable = c.id == d.id && SameBits(c.name, d.name, sizeof c.name) &&
                                   SameBits(&c.value, &d.value, sizeof c.value);
    const HostCallCounts& e = before.calls;
    const HostCallCounts& f = after.calls;
    // Any host call, even a read that changes nothing, counts as a change here.
    const bool noHostCalls = e.registrations == f.registrations && e.lookups == f.lookups &&
                             e.reads == f.reads && e.writes == f.writes &&
                             e.visibilityQueries == f.visibilityQueries;
    const bool sameTimer = before.timerStarts == after.timerStarts &&
                           before.timerStops == after.timerStops;
    Require(sameState && sameCountVariable && noHostCalls && sameTimer, what);
}

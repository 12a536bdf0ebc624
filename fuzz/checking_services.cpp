// The checking layer over the emulated host's services: checks each call of
// the monitor, pauses planned allocation failures while the host works, then
// passes the call on.
#include "fuzz/checking_services.h"

#include <cstring>
#include <string>
#include <vector>

#include "emulator/host/emulated_host.h"
#include "emulator/text/text_encoding.h"
#include "fuzz/invariants.h"
#include "fuzz/module_allocations.h"
#include "monitor/state.h"

namespace {

// One state shared by every checked service and by the event calls; InstallCheckingServices
// replaces it whole, and BeginCheckedEvent resets its per-event parts.
struct CheckingLayer {
    HostPanelServices host = {};            // the emulated host's own services
    // Kept across events once tables exist, so it counts registrations since the build;
    // RefreshesSinceBuild halves it.
    std::uint64_t windowRegistrations = 0;  // since the current tables were built
    std::uint64_t windowLookups = 0;        // in the current event
    bool requireKnownIds = false;           // every window was refreshed when the event began
    // Set by a visibility query and cleared by the write of its status; a second query, a read or
    // the end of the event while it is set fails a check.
    bool answerPending = false;             // a visibility answer not yet written
    std::int32_t pendingAnswer = 0;
    std::vector<std::string> namesById;  // index ID - 1; refreshed when a new ID shows up
};

CheckingLayer layer;

bool IsKnownOrAbsent(VariableId id) { return id == 0 || EmulatorIsKnownId(id); }

void RequireUsableId(VariableId id) {
    Require(IsKnownOrAbsent(id), "a variable ID the host never handed out");
    if (layer.requireKnownIds) Require(id != 0, "ID 0 used after every window was refreshed");
}

// Called only with a nonzero, known ID, taken as its 1-based position in EmulatorVariables' order;
// the name table is rebuilt whenever an ID beyond its end appears.
const std::string& NameOfKnownId(VariableId id) {
    if (id > layer.namesById.size()) {
        layer.namesById.clear();
        for (const auto& variable : EmulatorVariables()) layer.namesById.push_back(variable.first);
    }
    return layer.namesById[id - 1];
}

// The name the monitor's `ordinal`-th look-up or registration of window
// variables should carry: windows in turn, identifier before status.
WindowName ExpectedNameInTurn(std::uint64_t ordinal) {
    // For 2 windows, ordinals 0 to 3 give window 0's identifier, window 0's status, window 1's
    // identifier and window 1's status; ordinal 4 wraps back to window 0.
    const auto window = static_cast<std::int32_t>(ordinal / 2 %
                                                  static_cast<std::uint64_t>(monitorState.windowCount));
    return ExpectedWindowName(ordinal % 2 == 0 ? kIdNamePrefix : kStatusNamePrefix, window);
}

bool IsCountVariableName(const char* name) { return std::strcmp(name, kWindowCountVariableName) == 0; }

int CheckedIsPanelWindowVisible(std::uint32_t identifier) {
    HostCallScope hostCall;
    Require(identifier <= 0xFFFFu, "a visibility query for a window beyond 65535");
    Require(!layer.answerPending, "a visibility answer that was never written");
    layer.pendingAnswer = layer.host.IsPanelWindowVisible(identifier);
    layer.answerPending = true;
    return layer.pendingAnswer;
}

void CheckedWriteVariable(VariableId id, double value) {
    HostCallScope hostCall;
    Require(layer.answerPending, "a status written without asking the host");
    layer.answerPending = false;
    // Only the low 16 bits count: an answer of 65537 expects 1, and -1 expects 65535.
    const auto expected = static_cast<std::uint16_t>(static_cast<std::uint32_t>(layer.pendingAnswer) &
                                                     0xFFFFu);
    Require(value == static_cast<double>(expected),
            "a status other than the low 16 bits of the host's answer");
    RequireUsableId(id);
    // ID 0 has no name to check; RequireUsableId has already decided whether it is allowed.
    if (id != 0)
        Require(StartsWith(NameOfKnownId(id), kStatusNamePrefix),
                "a write into a variable that is no status");
    layer.host.WriteVariable(id, value);
}

double CheckedReadVariable(VariableId id) {
    HostCallScope hostCall;
    Require(!layer.answerPending, "a visibility answer that was never written");
    RequireUsableId(id);
    return layer.host.ReadVariable(id);
}

VariableId CheckedLookupVariable(const char* name) {
    HostCallScope hostCall;
    // The window-count variable is exempt; every other look-up comes before the build, names the
    // next variable in turn and stops at two per window.
    if (!IsCountVariableName(name)) {
        Require(monitorState.tablesBuilt == 0, "a window look-up after the build");
        Require(monitorState.windowCount >= 1 && monitorState.windowCount <= kMaxWindowCount,
                "a window look-up without a valid count");
        Require(std::strcmp(name, ExpectedNameInTurn(layer.windowLookups).text) == 0,
                "window look-ups out of order");
        // Checked before counting, so with 3 windows the seventh look-up fails.
        Require(layer.windowLookups < 2u * static_cast<std::uint64_t>(monitorState.windowCount),
                "more window look-ups than windows");
        ++layer.windowLookups;
    }
    return layer.host.LookupVariable(name);
}

VariableId CheckedRegisterVariable(const char* name) {
    HostCallScope hostCall;
    if (!IsCountVariableName(name)) {
        Require(monitorState.tablesBuilt == 1, "a window registered without tables");
        Require(std::strcmp(name, ExpectedNameInTurn(layer.windowRegistrations).text) == 0,
                "window registrations out of turn");
        ++layer.windowRegistrations;
    }
    return layer.host.RegisterVariable(name);
}

}  // namespace

void InstallCheckingServices() {
    HostPanelServices* services = EmulatorServices();
    // Copying the host's table before overwriting its entries keeps the host's own functions to
    // forward to; a fresh layer drops counts from before a reset.
    layer = CheckingLayer{};
    layer.host = *services;
    services->IsPanelWindowVisible = CheckedIsPanelWindowVisible;
    services->WriteVariable = CheckedWriteVariable;
    services->ReadVariable = CheckedReadVariable;
    services->LookupVariable = CheckedLookupVariable;
    services->RegisterVariable = CheckedRegisterVariable;
}

void BeginCheckedEvent() {
    // Registrations reset every event only while no tables exist, so after the build they
    // accumulate across events.
    if (monitorState.tablesBuilt == 0) layer.windowRegistrations = 0;
    layer.windowLookups = 0;
    layer.answerPending = false;
    // Once tables exist and every window has registered its two variables, no window can still be
    // using ID 0.
    layer.requireKnownIds = monitorState.tablesBuilt == 1 &&
                            RefreshedWindows() >= monitorState.windowCount;
}

void EndCheckedEvent() { Require(!layer.answerPending, "a visibility answer that was never written"); }

// Two registrations per refresh: 5 registrations give 2.
std::uint64_t RefreshesSinceBuild() { return layer.windowRegistrations / 2; }

std::int32_t RefreshedWindows() {
    if (monitorState.tablesBuilt == 0 || monitorState.windowCount < 1) return 0;
    const std::uint64_t windows = RefreshesSinceBuild();
    const auto count = static_cast<std::uint64_t>(monitorState.windowCount);
    // Capped at the window count: 7 refreshes over 3 windows give 3.
    return static_cast<std::int32_t>(windows < count ? windows : count);
}

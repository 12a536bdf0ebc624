// The fast services table: hash-indexed names, flat arrays of values and
// panel window visibility.
#include "bench/fast_host.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// IDs 1 to kVariableCapacity - 1; 0 means "no variable". Room for the
// window-count variable and two variables for each of 1000 windows.
constexpr std::size_t kVariableCapacity = 4096;
// A power of two at least twice the variable capacity, so that probing always
// meets an empty slot.
constexpr std::size_t kHashSlots = 8192;
constexpr std::size_t kNameCapacity = 32;
constexpr std::size_t kPanelWindows = 65536;

struct FastHostState {
    std::uint32_t variableCount;   // IDs in use: 1..variableCount
    VariableId slots[kHashSlots];  // 0: empty slot
    char names[kVariableCapacity][kNameCapacity];
    double values[kVariableCapacity];
    std::uint8_t visible[kPanelWindows];
};

FastHostState fastHost;
HostPanelServices fastServices;

// 32-bit FNV-1a over the name's bytes.
std::uint32_t HashName(const char* name) {
    std::uint32_t hash = 2166136261u;
    for (; *name != '\0'; ++name) {
        hash ^= static_cast<unsigned char>(*name);
        hash *= 16777619u;
    }
    return hash;
}

// The slot that holds `name`'s ID, or the empty slot where it would go.
std::size_t SlotOf(const char* name) {
    std::size_t slot = HashName(name) & (kHashSlots - 1);
    for (;;) {
        const VariableId id = fastHost.slots[slot];
        if (id == 0 || std::strcmp(fastHost.names[id], name) == 0) return slot;
        slot = (slot + 1) & (kHashSlots - 1);
    }
}

bool IsKnownId(VariableId id) { return id != 0 && id <= fastHost.variableCount; }

VariableId LookupVariable(const char* name) { return fastHost.slots[SlotOf(name)]; }

VariableId RegisterVariable(const char* name) {
    const std::size_t slot = SlotOf(name);
    if (fastHost.slots[slot] != 0) return fastHost.slots[slot];
    if (fastHost.variableCount + 1 >= kVariableCapacity) return 0;
    if (std::strlen(name) >= kNameCapacity) return 0;
    const VariableId id = ++fastHost.variableCount;
    std::memcpy(fastHost.names[id], name, std::strlen(name) + 1);
    fastHost.values[id] = 0.0;
    fastHost.slots[slot] = id;
    return id;
}

// ID 0 and IDs never handed out read as 0 and ignore writes, without harm.
double ReadVariable(VariableId id) { return IsKnownId(id) ? fastHost.values[id] : 0.0; }

void WriteVariable(VariableId id, double value) {
    if (IsKnownId(id)) fastHost.values[id] = value;
}

int IsPanelWindowVisible(std::uint32_t window) { return fastHost.visible[window & 0xFFFFu]; }

}  // namespace

void FastHostReset() {
    fastHost.variableCount = 0;
    std::fill(std::begin(fastHost.slots), std::end(fastHost.slots), VariableId{0});
    std::memset(fastHost.names, 0, sizeof fastHost.names);
    std::fill(std::begin(fastHost.values), std::end(fastHost.values), 0.0);
    std::fill(std::begin(fastHost.visible), std::end(fastHost.visible), std::uint8_t{0});
    fastServices = HostPanelServices{};
    fastServices.IsPanelWindowVisible = IsPanelWindowVisible;
    fastServices.RegisterVariable = RegisterVariable;
    fastServices.LookupVariable = LookupVariable;
    fastServices.ReadVariable = ReadVariable;
    fastServices.WriteVariable = WriteVariable;
}

HostPanelServices* FastHostServices() { return &fastServices; }

VariableId FastHostSetVariable(const char* name, double value) {
    const VariableId id = RegisterVariable(name);
    WriteVariable(id, value);
    return id;
}

double FastHostValueOf(const char* name) {
    const VariableId id = LookupVariable(name);
    return id != 0 ? fastHost.values[id] : std::numeric_limits<double>::quiet_NaN();
}

void FastHostSetPanelWindow(std::uint16_t window, int visible) {
    fastHost.visible[window] = visible != 0 ? 1 : 0;
}

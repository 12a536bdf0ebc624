// The simulator's table of panel services, as this module sees it.
//
// The host writes the address of its table into the module's ImportTable when
// it loads the module. The table is 736 bytes: a 32-byte header, then 88
// pointer slots. Only the slots the module calls are named; the rest are kept
// as reserved pointers so that every named slot sits at the host's offset.
#pragma once

#include <cstddef>
#include <cstdint>

// Identifier of a simulator named variable. A look-up that finds nothing
// gives 0.
using VariableId = std::uint32_t;

using IsPanelWindowVisibleService = int (*)(std::uint32_t windowIdentifier);
using ElementListService = void (*)(void* firstElement);
using ElementListInstallService = void (*)(void* firstElement, void* resourceHandle);
using ElementListGenerateService = void (*)(void* firstElement, std::uint32_t phase);
using RegisterVariableService = VariableId (*)(const char* name);
using LookupVariableService = VariableId (*)(const char* name);
using ReadVariableService = double (*)(VariableId id);
using WriteVariableService = void (*)(VariableId id, double value);

struct HostPanelServices {
    unsigned char header[32];
    void* reserved32[5];
    IsPanelWindowVisibleService IsPanelWindowVisible;  // 72
    void* reserved80[12];
    ElementListService ElementListQuery;             // 176
    ElementListInstallService ElementListInstall;    // 184
    ElementListService ElementListInitialize;        // 192
    ElementListService ElementListUpdate;            // 200
    ElementListGenerateService ElementListGenerate;  // 208
    ElementListService ElementListDraw;              // 216
    void* reserved224[1];
    ElementListService ElementListKill;  // 232
    void* reserved240[19];
    RegisterVariableService RegisterVariable;  // 392
    LookupVariableService LookupVariable;      // 400
    ReadVariableService ReadVariable;          // 408
    void* reserved416[1];
    WriteVariableService WriteVariable;  // 424
    void* reserved432[38];
};

// The slot offsets are those of the host's 64-bit table; a 32-bit build of
// the portable logic has no binary contract to keep.
#if UINTPTR_MAX == UINT64_MAX
static_assert(offsetof(HostPanelServices, IsPanelWindowVisible) == 72, "slot offset");
static_assert(offsetof(HostPanelServices, ElementListQuery) == 176, "slot offset");
static_assert(offsetof(HostPanelServices, ElementListInstall) == 184, "slot offset");
static_assert(offsetof(HostPanelServices, ElementListInitialize) == 192, "slot offset");
static_assert(offsetof(HostPanelServices, ElementListUpdate) == 200, "slot offset");
static_assert(offsetof(HostPanelServices, ElementListGenerate) == 208, "slot offset");
static_assert(offsetof(HostPanelServices, ElementListDraw) == 216, "slot offset");
static_assert(offsetof(HostPanelServices, ElementListKill) == 232, "slot offset");
static_assert(offsetof(HostPanelServices, RegisterVariable) == 392, "slot offset");
static_assert(offsetof(HostPanelServices, LookupVariable) == 400, "slot offset");
static_assert(offsetof(HostPanelServices, ReadVariable) == 408, "slot offset");
static_assert(offsetof(HostPanelServices, WriteVariable) == 424, "slot offset");
static_assert(sizeof(HostPanelServices) == 736, "the host's table is 736 bytes");
#endif

// The host's gauge header, version 800, in its packed 64-bit layout.
//
// The module declares one such header for its gauge (module_declaration),
// and the host passes the header of each placed instance to the gauge's
// service callback, which reads the parameter text from it. Fields that the
// module neither sets nor reads are kept as reserved bytes of the host's
// widths, so that nothing the host writes lands outside the record.
#pragma once

#include <cstddef>
#include <cstdint>

struct GaugeHeader;

using GaugeRoutine = void (*)();
using GaugeInstallRoutine = void (*)(void* resourceHandle);
using GaugeGenerateRoutine = void (*)(std::uint32_t phase);
using GaugeServiceRoutine = void (*)(GaugeHeader* gauge, std::int32_t serviceId,
                                     std::uintptr_t extraData);

constexpr std::uint32_t kGaugeHeaderVersion = 800;

#pragma pack(push, 4)
struct GaugeHeader {
    std::uint32_t version;                // 0
    const char* name;                     // 4
    void* const* elementListCell;         // 12: cell holding the first element's address
    GaugeRoutine query;                   // 20
    GaugeInstallRoutine install;          // 28
    GaugeRoutine initialize;              // 36
    GaugeRoutine update;                  // 44
    GaugeGenerateRoutine generate;        // 52
    GaugeRoutine draw;                    // 60
    GaugeRoutine kill;                    // 68
    void* reserved76;                     // 76
    std::uint32_t sizeXMillimetres;       // 84
    std::uint32_t sizeYMillimetres;       // 88
    unsigned char reserved92[48];         // 92
    GaugeServiceRoutine serviceCallback;  // 140
    std::uint64_t userData;               // 148
    const char* parameterText;            // 156: filled by the host, may be null
    const char* usage;                    // 164
    unsigned char reserved172[12];        // 172
    unsigned char size[8];                // 184
    double userArea[10];                  // 192
    std::uint32_t flags;                  // 272
    unsigned char reserved276[8];         // 276
    unsigned char guid[16];               // 284
    unsigned char reserved300[52];        // 300
};
#pragma pack(pop)

#if UINTPTR_MAX == UINT64_MAX
static_assert(offsetof(GaugeHeader, name) == 4, "gauge header layout");
static_assert(offsetof(GaugeHeader, elementListCell) == 12, "gauge header layout");
static_assert(offsetof(GaugeHeader, query) == 20, "gauge header layout");
static_assert(offsetof(GaugeHeader, install) == 28, "gauge header layout");
static_assert(offsetof(GaugeHeader, initialize) == 36, "gauge header layout");
static_assert(offsetof(GaugeHeader, update) == 44, "gauge header layout");
static_assert(offsetof(GaugeHeader, generate) == 52, "gauge header layout");
static_assert(offsetof(GaugeHeader, draw) == 60, "gauge header layout");
static_assert(offsetof(GaugeHeader, kill) == 68, "gauge header layout");
static_assert(offsetof(GaugeHeader, sizeXMillimetres) == 84, "gauge header layout");
static_assert(offsetof(GaugeHeader, sizeYMillimetres) == 88, "gauge header layout");
static_assert(offsetof(GaugeHeader, serviceCallback) == 140, "gauge header layout");
static_assert(offsetof(GaugeHeader, userData) == 148, "gauge header layout");
static_assert(offsetof(GaugeHeader, parameterText) == 156, "gauge header layout");
static_assert(offsetof(GaugeHeader, usage) == 164, "gauge header layout");
static_assert(offsetof(GaugeHeader, size) == 184, "gauge header layout");
static_assert(offsetof(GaugeHeader, userArea) == 192, "gauge header layout");
static_assert(offsetof(GaugeHeader, flags) == 272, "gauge header layout");
static_assert(offsetof(GaugeHeader, guid) == 284, "gauge header layout");
static_assert(sizeof(GaugeHeader) == 352, "the host's version-800 header is 352 bytes");
#endif

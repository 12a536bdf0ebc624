// The records by which the simulator finds this module, in its packed 64-bit
// layout: the exported ImportTable and Linkage, and behind Linkage the header
// of the gauge tessel_quorin, its element-list cell and its static-image
// element (defined in module_declaration.cpp).
//
// This is the only code that knows the host's binary layout of these records.
// All of them are statically initialised, writable data: the host writes the
// address of its services table into ImportTable, and its own fields into the
// gauge header and the element.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/gauge_header.h"
#include "host/panel_services.h"

constexpr std::uint32_t kPanelServicesImportId = 0x0F;
constexpr std::uint32_t kModuleLinkageId = 0x13;
constexpr std::uint32_t kLinkageVersion = 0x0900;

constexpr char kGaugeName[] = "tessel_quorin";
constexpr std::uint32_t kGaugeSizeXMillimetres = 15;

constexpr std::uint32_t kStaticImageElementType = 0;
constexpr std::uint32_t kGaugeBitmapResourceId = 256;
constexpr std::uint32_t kStaticImageFlags = 0x83;

using ModuleRoutine = void (*)();

#pragma pack(push, 4)

// The host writes its services table's address into `panelServices` before it
// starts the module; the second entry ends the table.
struct ModuleImportTable {
    std::uint32_t panelServicesId;     // 0
    HostPanelServices* panelServices;  // 4
    std::uint32_t endId;               // 12
    void* endPointer;                  // 16
};

struct ModuleLinkage {
    std::uint32_t moduleId;      // 0
    ModuleRoutine moduleInit;    // 4
    ModuleRoutine moduleDeinit;  // 12
    std::uint32_t flags;         // 20
    std::uint32_t priority;      // 24
    std::uint32_t version;       // 28
    GaugeHeader* gauges[2];      // 32: the one gauge, then null ending the list
};

struct ElementPoint {
    std::int32_t x;
    std::int32_t y;
};

// The host's static-image element. From byte 76 the host keeps the image's
// data and drawing handles there.
struct StaticImageElement {
    std::uint32_t elementType;        // 0
    std::uint32_t resourceId;         // 4
    ElementPoint position;            // 8
    ElementPoint previousPosition;    // 16
    ElementPoint offset;              // 24
    GaugeHeader* gauge;               // 32: owning gauge
    void* previousElement;            // 40
    void* nextElements;               // 48
    void* failureRecords;             // 56
    std::uint32_t imageFlags;         // 64
    unsigned char reserved68[8];      // 68
    unsigned char hostImageData[72];  // 76
};

#pragma pack(pop)

static_assert(offsetof(ModuleImportTable, panelServices) == 4, "import table layout");
static_assert(offsetof(ModuleImportTable, endId) == 12, "import table layout");
static_assert(offsetof(ModuleImportTable, endPointer) == 16, "import table layout");
static_assert(sizeof(ModuleImportTable) == 24, "the import table is 24 bytes");

static_assert(offsetof(ModuleLinkage, moduleInit) == 4, "linkage layout");
static_assert(offsetof(ModuleLinkage, moduleDeinit) == 12, "linkage layout");
static_assert(offsetof(ModuleLinkage, flags) == 20, "linkage layout");
static_assert(offsetof(ModuleLinkage, priority) == 24, "linkage layout");
static_assert(offsetof(ModuleLinkage, version) == 28, "linkage layout");
static_assert(offsetof(ModuleLinkage, gauges) == 32, "linkage layout");
static_assert(sizeof(ModuleLinkage) == 48, "the linkage is 48 bytes");

static_assert(offsetof(StaticImageElement, resourceId) == 4, "element layout");
static_assert(offsetof(StaticImageElement, position) == 8, "element layout");
static_assert(offsetof(StaticImageElement, previousPosition) == 16, "element layout");
static_assert(offsetof(StaticImageElement, offset) == 24, "element layout");
static_assert(offsetof(StaticImageElement, gauge) == 32, "element layout");
static_assert(offsetof(StaticImageElement, previousElement) == 40, "element layout");
static_assert(offsetof(StaticImageElement, nextElements) == 48, "element layout");
static_assert(offsetof(StaticImageElement, failureRecords) == 56, "element layout");
static_assert(offsetof(StaticImageElement, imageFlags) == 64, "element layout");
static_assert(offsetof(StaticImageElement, hostImageData) == 76, "element layout");
static_assert(sizeof(StaticImageElement) == 148, "the host's static-image element is 148 bytes");

// The gauge header's offsets and its 352 bytes are asserted in gauge_header.h.
static_assert(offsetof(GaugeHeader, version) == 0, "gauge header layout");

// The names the simulator looks for in the module's exports.
extern "C" {
extern ModuleImportTable ImportTable;
extern ModuleLinkage Linkage;
}

// The services table that the host wrote into ImportTable, read afresh on
// each call; null while the host has not written it.
HostPanelServices* ImportedPanelServices();

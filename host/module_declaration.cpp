// The module's exported records, the gauge tessel_quorin's header, element-list
// cell and static-image element, and the gauge's seven forwarding routines.
//
// Every record is initialised with constants and addresses only, so it is in
// place in the DLL's data before any code runs. Fields the host owns are zero.
#include "host/module_declaration.h"

#include "monitor/gauge_service.h"
#include "monitor/lifecycle.h"

namespace {

// The gauge's life-cycle routines hand each call back to the host's
// element-list service of the same name, with the gauge's first element.
void ForwardQuery();
void ForwardInstall(void* resourceHandle);
void ForwardInitialize();
void ForwardUpdate();
void ForwardGenerate(std::uint32_t phase);
void ForwardDraw();
void ForwardKill();

extern GaugeHeader tesselQuorinGauge;

StaticImageElement tesselQuorinImage = {
    kStaticImageElementType,
    kGaugeBitmapResourceId,
    {0, 0},  // position
    {0, 0},  // previous position
    {0, 0},  // offset
    &tesselQuorinGauge,
    nullptr,  // previous element
    nullptr,  // next elements
    nullptr,  // failure records
    kStaticImageFlags,
    {},
    {},
};

// The cell whose address the header carries: it holds the first element.
void* tesselQuorinElementList = &tesselQuorinImage;

GaugeHeader tesselQuorinGauge = {
    kGaugeHeaderVersion,
    kGaugeName,
    &tesselQuorinElementList,
    ForwardQuery,
    ForwardInstall,
    ForwardInitialize,
    ForwardUpdate,
    ForwardGenerate,
    ForwardDraw,
    ForwardKill,
    nullptr,
    kGaugeSizeXMillimetres,
    0,  // size in y
    {},
    OnGaugeService,
    0,        // user data
    nullptr,  // parameter text, the host's
    nullptr,  // usage text, the host's
    {},
    {},
    {},
    0,  // flags
    {},
    {},
    {},
};

}  // namespace

extern "C" {

ModuleImportTable ImportTable = {kPanelServicesImportId, nullptr, 0, nullptr};

ModuleLinkage Linkage = {
    kModuleLinkageId,
    ModuleInit,
    ModuleDeinit,
    0,  // flags
    0,  // priority
    kLinkageVersion,
    {&tesselQuorinGauge, nullptr},
};

}  // extern "C"

HostPanelServices* ImportedPanelServices() { return ImportTable.panelServices; }

namespace {

// The element as the host reaches it: Linkage's gauge, its element-list cell,
// the element the cell holds.
void* FirstElement() { return *Linkage.gauges[0]->elementListCell; }

// Calls the host's element-list service in `slot`; before the host has
// written ImportTable there is no host to call.
template <typename Service, typename... Arguments>
void ForwardToHost(Service HostPanelServices::*slot, Arguments... arguments) {
    const HostPanelServices* services = ImportedPanelServices();
    if (services == nullptr) return;
    (services->*slot)(FirstElement(), arguments...);
}

void ForwardQuery() { ForwardToHost(&HostPanelServices::ElementListQuery); }

void ForwardInstall(void* resourceHandle) {
    ForwardToHost(&HostPanelServices::ElementListInstall, resourceHandle);
}

void ForwardInitialize() { ForwardToHost(&HostPanelServices::ElementListInitialize); }

void ForwardUpdate() { ForwardToHost(&HostPanelServices::ElementListUpdate); }

void ForwardGenerate(std::uint32_t phase) {
    ForwardToHost(&HostPanelServices::ElementListGenerate, phase);
}

void ForwardDraw() { ForwardToHost(&HostPanelServices::ElementListDraw); }

void ForwardKill() { ForwardToHost(&HostPanelServices::ElementListKill); }

}  // namespace

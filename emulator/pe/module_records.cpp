// Reads and checks ImportTable, Linkage and the gauge header at the host's
// packed 64-bit offsets, as the module's own declarations of those records
// give them.
#include "emulator/pe/module_records.h"

#include <cstring>

#include "emulator/text/hex_text.h"
#include "host/gauge_header.h"
#include "host/module_declaration.h"

namespace {

// Every offset comes from offsetof on the host's own record declarations, so the byte reads here
// follow the layout the host compiles against.
constexpr std::size_t kImportServicesOffset = offsetof(ModuleImportTable, panelServices);
constexpr std::size_t kLinkageInitOffset = offsetof(ModuleLinkage, moduleInit);
constexpr std::size_t kLinkageDeinitOffset = offsetof(ModuleLinkage, moduleDeinit);
constexpr std::size_t kLinkageVersionOffset = offsetof(ModuleLinkage, version);
constexpr std::size_t kLinkageGaugesOffset = offsetof(ModuleLinkage, gauges);
constexpr std::size_t kGaugeNameOffset = offsetof(GaugeHeader, name);
constexpr std::size_t kGaugeServiceCallbackOffset = offsetof(GaugeHeader, serviceCallback);
constexpr std::size_t kGaugeParameterTextOffset = offsetof(GaugeHeader, parameterText);
// The identifier, routines and version all lie before the gauge list, so Linkage's fixed part ends
// where the list begins.
constexpr std::size_t kLinkageFixedSize = offsetof(ModuleLinkage, gauges);
constexpr std::size_t kMaxGaugeNameLength = 64;

// memcpy rather than a cast, so a record at any alignment can be read; the caller must already
// have checked that these bytes lie inside the image.
std::uint32_t ReadU32(const unsigned char* record, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

std::uintptr_t ReadAddress(const unsigned char* record, std::size_t offset) {
    std::uintptr_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// Formats an address as 0x followed by uppercase hex digits, for example 0x180001000; it returns
// "?" only when snprintf itself fails.
std::string AddressText(std::uintptr_t address) {
    char text[32];
    if (std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(address)) < 0)
        return "?";
    return text;
}

// Why a routine of the module cannot be called; empty when it can.
std::string RoutineProblem(std::uintptr_t routine, const ImageSpan& image, const std::string& what) {
    // A null routine gets its own message. Only the routine's first byte is checked, so any
    // address inside the image passes, whether or not it points at code.
    if (routine == 0) return what + " is null";
    if (!image.Holds(routine, 1))
        return what + " lies outside the DLL's image (" + AddressText(routine) + ")";
    return "";
}

}  // namespace

std::uint32_t ImportTableIdentifier(const unsigned char* importTable) { return ReadU32(importTable, 0); }

// begin is subtracted before anything is added, so no sum can overflow. Example: begin
// 0x180000000, size 0x5000, address 0x180004FFC: 4 bytes fit (4 ≤ 0x5000 − 0x4FFC), 8 do not. An
// address below begin fails the first test.
bool ImageSpan::Holds(std::uintptr_t address, std::size_t count) const {
    return address >= begin && address - begin <= size && count <= size - (address - begin);
}

// In unsigned arithmetic, so that an address outside the image gives a
// pointer that is compared, never read.
const unsigned char* ImageSpan::At(std::uintptr_t address) const {
    if (bytes == nullptr) return reinterpret_cast<const unsigned char*>(address);
    // For a copy, the address's offset from begin is added to the copy's start: begin 0x180000000
    // and address 0x180001010 give bytes + 0x1010.
    return reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(bytes) +
                                                  (address - begin));
}

// The inverse of At: AddressOf(At(a)) gives back a, so a record pointer can be range-checked as an
// image address.
std::uintptr_t ImageSpan::AddressOf(const unsigned char* at) const {
    const auto pointer = reinterpret_cast<std::uintptr_t>(at);
    return bytes == nullptr ? pointer : begin + (pointer - reinterpret_cast<std::uintptr_t>(bytes));
}

std::string ImportTableProblem(const unsigned char* importTable, const ImageSpan& image) {
    if (!image.Holds(image.AddressOf(importTable), sizeof(ModuleImportTable))) {
        return "ImportTable lies outside the DLL's image (" + AddressText(image.AddressOf(importTable)) +
               ")";
    }
    const std::uint32_t identifier = ImportTableIdentifier(importTable);
    if (identifier == kPanelServicesImportId) return "";
    return "ImportTable's first entry has the identifier " + Hex(identifier, 2) + ", expected " +
           Hex(kPanelServicesImportId, 2) + " (the panel services)";
}

// Writes without any range check, so the table should first pass ImportTableProblem.
void WriteServicesAddress(unsigned char* importTable, const void* services) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(services);
    std::memcpy(importTable + kImportServicesOffset, &address, sizeof address);
}

LinkageRecord ReadLinkage(const unsigned char* linkage, const ImageSpan& image) {
    LinkageRecord record;
    // If the fixed part lies outside the image, the record comes back with inImage false and every
    // other field zero, and LinkageProblem reports that first.
    if (!image.Holds(image.AddressOf(linkage), kLinkageFixedSize)) return record;
    record.inImage = true;
    record.identifier = ReadU32(linkage, 0);
    record.moduleInit = ReadAddress(linkage, kLinkageInitOffset);
    record.moduleDeinit = ReadAddress(linkage, kLinkageDeinitOffset);
    record.version = ReadU32(linkage, kLinkageVersionOffset);
    // A record with the wrong identifier is not followed further: gauges stays empty.
    if (record.identifier != kModuleLinkageId) return record;
    for (std::size_t i = 0; i < kMaxLinkedGauges; ++i) {
        // Each slot is checked on its own, because the list may run past the image's end before
        // its null; that case sets listCut. A list with kMaxLinkedGauges non-null slots stops with
        // no null and without listCut.
        const std::size_t slot = kLinkageGaugesOffset + i * sizeof(std::uintptr_t);
        if (!image.Holds(image.AddressOf(linkage) + slot, sizeof(std::uintptr_t))) {
            record.listCut = true;
            break;
        }
        const std::uintptr_t gauge = ReadAddress(linkage, slot);
        if (gauge == 0) break;
        record.gauges.push_back(gauge);
    }
    return record;
}

std::string LinkageProblem(const LinkageRecord& linkage, const ImageSpan& image) {
    // The checks run in a fixed order and only the first failure is reported: place, identifier,
    // version, null routines, routines outside the image, then the gauge list.
    if (!linkage.inImage) return "Linkage lies outside the DLL's image";
    if (linkage.identifier != kModuleLinkageId) {
        return "Linkage's module identifier is " + Hex(linkage.identifier, 2) + ", expected " +
               Hex(kModuleLinkageId, 2);
    }
    if (linkage.version != kLinkageVersion) {
        return "Linkage's version is " + Hex(linkage.version, 2) + ", expected " +
               Hex(kLinkageVersion, 2) + " (built against another layout)";
    }
    if (linkage.moduleInit == 0) return "Linkage names no start routine (ModuleInit is null)";
    if (linkage.moduleDeinit == 0) return "Linkage names no stop routine (ModuleDeinit is null)";
    // The stop routine is checked only when the start routine passes, so at most one routine
    // problem is reported.
    std::string problem = RoutineProblem(linkage.moduleInit, image,
                                         "Linkage's start routine (ModuleInit)");
    if (problem.empty()) {
        problem = RoutineProblem(linkage.moduleDeinit, image, "Linkage's stop routine (ModuleDeinit)");
    }
    if (!problem.empty()) return problem;
    if (linkage.gauges.empty()) {
        // An empty list means either the image ended before the first slot, or the first slot
        // holds a null.
        return linkage.listCut ? "Linkage's gauge list runs out of the DLL's image"
                               : "Linkage lists no gauge";
    }
    // Only the first gauge's header is checked against the image; later entries are not.
    if (!image.Holds(linkage.gauges.front(), sizeof(GaugeHeader))) {
        return "Linkage's first gauge lies outside the DLL's image (" +
               AddressText(linkage.gauges.front()) + ")";
    }
    return "";
}

GaugeRecord ReadGaugeHeader(const unsigned char* header, const ImageSpan& image) {
    GaugeRecord gauge;
    if (!image.Holds(image.AddressOf(header), sizeof(GaugeHeader))) return gauge;
    gauge.inImage = true;
    gauge.version = ReadU32(header, 0);
    gauge.nameAddress = ReadAddress(header, kGaugeNameOffset);
    if (gauge.nameAddress != 0 && image.Holds(gauge.nameAddress, 1)) {
        const unsigned char* text = image.At(gauge.nameAddress);
        // room bounds the name by the image's end: a name that starts 3 bytes before the end gives
        // at most 3 characters, even without a NUL.
        const std::uintptr_t room = image.begin + image.size - gauge.nameAddress;
        for (std::size_t i = 0; i < kMaxGaugeNameLength && i < room && text[i] != '\0'; ++i) {
            gauge.name += static_cast<char>(text[i]);
        }
    }
    gauge.serviceCallback = ReadAddress(header, kGaugeServiceCallbackOffset);
    return gauge;
}

void WriteParameterText(unsigned char* header, const char* text) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(text);
    std::memcpy(header + kGaugeParameterTextOffset, &address, sizeof address);
}

std::string GaugeProblem(const GaugeRecord& gauge, const ImageSpan& image) {
    if (!gauge.inImage) return "the first gauge's header lies outside the DLL's image";
    // A null name is allowed and leaves the gauge unnamed; a name outside the image is reported
    // before any other field is checked.
    if (gauge.nameAddress != 0 && !image.Holds(gauge.nameAddress, 1)) {
        return "the first gauge's name lies outside the DLL's image (" + AddressText(gauge.nameAddress) +
               ")";
    }
    // A null name, or one whose first byte is NUL, labels the messages "the first gauge".
    const std::string name = gauge.name.empty() ? "the first gauge" : "gauge " + gauge.name;
    if (gauge.version != kGaugeHeaderVersion) {
        return name + " has a header of version " + std::to_string(gauge.version) + ", expected " +
               std::to_string(kGaugeHeaderVersion);
    }
    if (gauge.serviceCallback == 0) {
        return name + " has no service callback, so it cannot receive updates";
    }
    // A null callback is caught above with its own wording, so here only the range check can fail.
    return RoutineProblem(gauge.serviceCallback, image, name + "'s service callback");
}

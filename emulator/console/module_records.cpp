// Reads and checks ImportTable, Linkage and the gauge header at the host's
// packed 64-bit offsets, as the module's own declarations of those records
// give them.
#include "emulator/console/module_records.h"

#include <cstring>

#include "emulator/text_format.h"
#include "host/gauge_header.h"
#include "host/module_declaration.h"

namespace {

// Offsets taken with offsetof from the module's own record declarations, so they follow those
// declarations.
constexpr std::size_t kImportServicesOffset = offsetof(ModuleImportTable, panelServices);
constexpr std::size_t kLinkageInitOffset = offsetof(ModuleLinkage, moduleInit);
constexpr std::size_t kLinkageDeinitOffset = offsetof(ModuleLinkage, moduleDeinit);
constexpr std::size_t kLinkageVersionOffset = offsetof(ModuleLinkage, version);
constexpr std::size_t kLinkageGaugesOffset = offsetof(ModuleLinkage, gauges);
constexpr std::size_t kGaugeNameOffset = offsetof(GaugeHeader, name);
constexpr std::size_t kGaugeServiceCallbackOffset = offsetof(GaugeHeader, serviceCallback);
constexpr std::size_t kGaugeParameterTextOffset = offsetof(GaugeHeader, parameterText);
// Longest gauge name copied; a longer name is cut to this many characters.
constexpr std::size_t kMaxGaugeNameLength = 64;

// memcpy reads the four bytes with no assumption about the alignment or type of the DLL's data.
std::uint32_t ReadU32(const unsigned char* record, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// Reads a pointer-sized value, eight bytes in a 64-bit build, the same way.
std::uintptr_t ReadAddress(const unsigned char* record, std::size_t offset) {
    std::uintptr_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// At least two hex digits: 5 gives 0x05, and 0x1234 stays 0x1234.
std::string Hex(std::uint32_t value) { return FormatText("0x%02X", value); }

}  // namespace

// The identifier is the record's first four bytes.
std::uint32_t ImportTableIdentifier(const unsigned char* importTable) { return ReadU32(importTable, 0); }

std::string ImportTableProblem(const unsigned char* importTable) {
    const std::uint32_t identifier = ImportTableIdentifier(importTable);
    if (identifier == kPanelServicesImportId) return "";
    return "ImportTable's first entry has the identifier " + Hex(identifier) + ", expected " +
           Hex(kPanelServicesImportId) + " (the panel services)";
}

// Stores the address byte by byte at the services field, inside the DLL's exported ImportTable,
// where the module reads it.
void WriteServicesAddress(unsigned char* importTable, const void* services) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(services);
    std::memcpy(importTable + kImportServicesOffset, &address, sizeof address);
}

LinkageRecord ReadLinkage(const unsigned char* linkage) {
    LinkageRecord record;
    record.identifier = ReadU32(linkage, 0);
    record.moduleInit = ReadAddress(linkage, kLinkageInitOffset);
    record.moduleDeinit = ReadAddress(linkage, kLinkageDeinitOffset);
    record.version = ReadU32(linkage, kLinkageVersionOffset);
    // With a wrong identifier the rest of the layout is not known, so the gauge list is left
    // empty. LinkageProblem reports the identifier first anyway.
    if (record.identifier != kModuleLinkageId) return record;
    for (std::size_t i = 0; i < kMaxLinkedGauges; ++i) {
        // Entry i lies i pointer sizes past the list's start; with 8-byte pointers, entry 2 is 16
        // bytes in. Reading stops at the first null or after kMaxLinkedGauges entries.
        const std::uintptr_t gauge = ReadAddress(linkage,
                                                 kLinkageGaugesOffset + i * sizeof(std::uintptr_t));
        if (gauge == 0) break;
        record.gauges.push_back(gauge);
    }
    return record;
}

std::string LinkageProblem(const LinkageRecord& linkage) {
    if (linkage.identifier != kModuleLinkageId) {
        return "Linkage's module identifier is " + Hex(linkage.identifier) + ", expected " +
               Hex(kModuleLinkageId);
    }
    // The checks run in this order and only the first failure is reported. The version is read but
    // not checked.
    if (linkage.moduleInit == 0) return "Linkage names no start routine (ModuleInit is null)";
    if (linkage.moduleDeinit == 0) return "Linkage names no stop routine (ModuleDeinit is null)";
    if (linkage.gauges.empty()) return "Linkage lists no gauge";
    return "";
}

GaugeRecord ReadGaugeHeader(const unsigned char* header) {
    GaugeRecord gauge;
    gauge.version = ReadU32(header, 0);
    const std::uintptr_t name = ReadAddress(header, kGaugeNameOffset);
    // A null name pointer leaves the name empty. Otherwise, bytes are copied up to the first NUL
    // or kMaxGaugeNameLength, whichever comes first.
    if (name != 0) {
        const char* text = reinterpret_cast<const char*>(name);
        for (std::size_t i = 0; i < kMaxGaugeNameLength && text[i] != '\0'; ++i) gauge.name += text[i];
    }
    gauge.serviceCallback = ReadAddress(header, kGaugeServiceCallbackOffset);
    return gauge;
}

void WriteParameterText(unsigned char* header, const char* text) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(text);
    // Only the address is stored, so the text must stay alive and unchanged for as long as the
    // module may read it.
    std::memcpy(header + kGaugeParameterTextOffset, &address, sizeof address);
}

std::string GaugeProblem(const GaugeRecord& gauge) {
    // An empty name falls back to the first gauge, the only gauge CheckRecords reads.
    const std::string name = gauge.name.empty() ? "the first gauge" : "gauge " + gauge.name;
    if (gauge.version != kGaugeHeaderVersion) {
        return name + " has a header of version " + std::to_string(gauge.version) + ", expected " +
               std::to_string(kGaugeHeaderVersion);
    }
    if (gauge.serviceCallback == 0) {
        return name + " has no service callback, so it cannot receive updates";
    }
    return "";
}

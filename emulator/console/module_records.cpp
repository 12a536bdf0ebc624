// Reads and checks ImportTable, Linkage and the gauge header at the host's
// packed 64-bit offsets.
#include "emulator/console/module_records.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kImportServicesOffset = 4;
constexpr std::size_t kLinkageInitOffset = 4;
constexpr std::size_t kLinkageDeinitOffset = 12;
constexpr std::size_t kLinkageVersionOffset = 28;
constexpr std::size_t kLinkageGaugesOffset = 32;
constexpr std::size_t kGaugeNameOffset = 4;
constexpr std::size_t kGaugeServiceCallbackOffset = 140;
constexpr std::size_t kGaugeParameterTextOffset = 156;
constexpr std::size_t kMaxGaugeNameLength = 64;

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

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

std::uint32_t ImportTableIdentifier(const unsigned char* importTable) {
    return ReadU32(importTable, 0);
}

std::string ImportTableProblem(const unsigned char* importTable) {
    const std::uint32_t identifier = ImportTableIdentifier(importTable);
    if (identifier == kPanelServicesImportId) return "";
    return "ImportTable's first entry has the identifier " + Hex(identifier) + ", expected " +
           Hex(kPanelServicesImportId) + " (the panel services)";
}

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
    if (record.identifier != kModuleLinkageId) return record;
    for (std::size_t i = 0; i < kMaxLinkedGauges; ++i) {
        const std::uintptr_t gauge = ReadAddress(linkage, kLinkageGaugesOffset + i * sizeof(std::uintptr_t));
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
    if (linkage.moduleInit == 0) return "Linkage names no start routine (ModuleInit is null)";
    if (linkage.moduleDeinit == 0) return "Linkage names no stop routine (ModuleDeinit is null)";
    if (linkage.gauges.empty()) return "Linkage lists no gauge";
    return "";
}

GaugeRecord ReadGaugeHeader(const unsigned char* header) {
    GaugeRecord gauge;
    gauge.version = ReadU32(header, 0);
    const std::uintptr_t name = ReadAddress(header, kGaugeNameOffset);
    if (name != 0) {
        const char* text = reinterpret_cast<const char*>(name);
        for (std::size_t i = 0; i < kMaxGaugeNameLength && text[i] != '\0'; ++i) gauge.name += text[i];
    }
    gauge.serviceCallback = ReadAddress(header, kGaugeServiceCallbackOffset);
    return gauge;
}

void WriteParameterText(unsigned char* header, const char* text) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(text);
    std::memcpy(header + kGaugeParameterTextOffset, &address, sizeof address);
}

std::string GaugeProblem(const GaugeRecord& gauge) {
    const std::string name = gauge.name.empty() ? "the first gauge" : "gauge " + gauge.name;
    if (gauge.version != kGaugeHeaderVersion800) {
        return name + " has a header of version " + std::to_string(gauge.version) +
               ", expected " + std::to_string(kGaugeHeaderVersion800);
    }
    if (gauge.serviceCallback == 0) {
        return name + " has no service callback, so it cannot receive updates";
    }
    return "";
}

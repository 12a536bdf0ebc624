// The records a gauge DLL exports, read and checked by the emulator before it
// starts the module: ImportTable, into which the host writes its services
// table; Linkage, with the module's start and stop routines and its gauge
// list; and the gauge header, whose service callback receives the updates.
// Read byte by byte at the host's offsets, so that a foreign DLL's records
// are never taken for more than they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The gauges a Linkage may list before the emulator stops reading.
constexpr std::size_t kMaxLinkedGauges = 64;

struct LinkageRecord {
    std::uint32_t identifier = 0;
    std::uintptr_t moduleInit = 0;
    std::uintptr_t moduleDeinit = 0;
    std::uint32_t version = 0;
    std::vector<std::uintptr_t> gauges;  // gauge header addresses, up to the null ending
};

struct GaugeRecord {
    std::uint32_t version = 0;
    std::string name;
    std::uintptr_t serviceCallback = 0;
};

std::uint32_t ImportTableIdentifier(const unsigned char* importTable);

// Why ImportTable cannot take the services table; empty when it can.
std::string ImportTableProblem(const unsigned char* importTable);

// Writes the services table's address where the host puts it: offset 4.
void WriteServicesAddress(unsigned char* importTable, const void* services);

// The identifier, routines and version; the gauge list only when the
// identifier is the expected one.
LinkageRecord ReadLinkage(const unsigned char* linkage);

// Why the module cannot be started from this Linkage; empty when it can.
std::string LinkageProblem(const LinkageRecord& linkage);

GaugeRecord ReadGaugeHeader(const unsigned char* header);

// Writes the parameter text's address where the host puts it in the gauge
// header: offset 156. Null for a gauge placed without one.
void WriteParameterText(unsigned char* header, const char* text);

// Why the gauge cannot receive updates; empty when it can.
std::string GaugeProblem(const GaugeRecord& gauge);

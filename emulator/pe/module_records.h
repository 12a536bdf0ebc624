// The records a gauge DLL exports, read and checked by the emulator before it
// starts the module: ImportTable, into which the host writes its services
// table; Linkage, with the module's start and stop routines and its gauge
// list; and the gauge header, whose service callback receives the updates.
// Read byte by byte at the host's offsets, so that a foreign DLL's records
// are never taken for more than they are, and only where they lie inside the
// DLL's loaded image: a pointer that leads outside it is reported, never
// followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The gauges a Linkage may list before the emulator stops reading.
constexpr std::size_t kMaxLinkedGauges = 64;

// The address range of the DLL's image, and where its bytes are: the loaded
// image itself (`bytes` null), or a copy laid out from the file, whose
// pointers still hold the addresses of its preferred base (`begin`).
struct ImageSpan {
    std::uintptr_t begin = 0;
    std::uintptr_t size = 0;
    const unsigned char* bytes = nullptr;

    // Whether `bytes` bytes from `address` lie inside the image.
    bool Holds(std::uintptr_t address, std::size_t bytes) const;
    // The bytes at the image address `address`, and the image address of
    // the bytes at `at`: the same number unless the image is a copy.
    const unsigned char* At(std::uintptr_t address) const;
    std::uintptr_t AddressOf(const unsigned char* at) const;
};

struct LinkageRecord {
    bool inImage = false;  // the record's fixed part lies inside the image
    std::uint32_t identifier = 0;
    std::uintptr_t moduleInit = 0;
    std::uintptr_t moduleDeinit = 0;
    std::uint32_t version = 0;
    std::vector<std::uintptr_t> gauges;  // gauge header addresses, up to the null ending
    bool listCut = false;                // the list runs out of the image before its null
};

struct GaugeRecord {
    bool inImage = false;  // the header lies inside the image
    std::uint32_t version = 0;
    std::uintptr_t nameAddress = 0;
    std::string name;  // read only from inside the image
    std::uintptr_t serviceCallback = 0;
};

std::uint32_t ImportTableIdentifier(const unsigned char* importTable);

// Why ImportTable cannot take the services table; empty when it can.
std::string ImportTableProblem(const unsigned char* importTable, const ImageSpan& image);

// Writes the services table's address where the host puts it: offset 4.
void WriteServicesAddress(unsigned char* importTable, const void* services);

// The identifier, routines and version; the gauge list only when the
// identifier is the expected one. Nothing when Linkage lies outside `image`.
LinkageRecord ReadLinkage(const unsigned char* linkage, const ImageSpan& image);

// Why the module cannot be started from this Linkage: a wrong identifier or
// version, a routine or first gauge that is null or outside `image`. Empty
// when it can.
std::string LinkageProblem(const LinkageRecord& linkage, const ImageSpan& image);

// Nothing when the header lies outside `image`; the name only from inside.
GaugeRecord ReadGaugeHeader(const unsigned char* header, const ImageSpan& image);

// Writes the parameter text's address where the host puts it in the gauge
// header: offset 156. Null for a gauge placed without one.
void WriteParameterText(unsigned char* header, const char* text);

// Why the gauge cannot receive updates; empty when it can.
std::string GaugeProblem(const GaugeRecord& gauge, const ImageSpan& image);

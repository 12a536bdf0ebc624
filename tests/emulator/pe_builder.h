// Writes small but valid PE images for the tests: a DOS header, PE headers
// for PE32 (i386) or PE32+ (x64), one section with a DllMain that returns
// TRUE, and optionally an import directory naming some modules, an export
// directory (or one that points beyond the image) and a data section; and
// a 64-bit gauge module of this kind whose records a test may damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where a PE32+ image lies when loaded at its preferred base, and where the
// data section's bytes are in it.
constexpr std::uint64_t kBuiltImageBase = 0x180000000ull;
constexpr std::uint32_t kBuiltDataRva = 0x2000;
constexpr std::size_t kBuiltDataSize = 0x400;

struct PeImageLayout {
    std::uint16_t machine = 0x8664;
    bool pe32Plus = true;
    bool dll = true;
    std::vector<std::string> imports;       // module names, no functions
    std::vector<std::string> exports;       // exported names
    std::vector<std::uint32_t> exportRvas;  // their addresses; the entry point for those not given
    std::vector<unsigned char> data;        // a second section at kBuiltDataRva, when not empty
    bool exportTableOutsideImage = false;
};

std::vector<unsigned char> BuildPeImage(const PeImageLayout& layout);

// Writes `bytes` to the file at `path` (replaced when it exists).
void WriteImageFile(const std::string& path, const std::vector<unsigned char>& bytes);

// Within the data section of a GaugeDll: ImportTable, Linkage, the gauge
// header and its name; the code section holds the entry point.
constexpr std::uint32_t kImportTableAt = 0x000;
constexpr std::uint32_t kLinkageAt = 0x040;
constexpr std::uint32_t kHeaderAt = 0x080;
constexpr std::uint32_t kNameAt = 0x200;
constexpr std::uint64_t kCode = kBuiltImageBase + 0x1000;

constexpr std::uint64_t AddressInData(std::uint32_t at) { return kBuiltImageBase + kBuiltDataRva + at; }

// A gauge module of this kind as its file holds it, read at the preferred
// base: ImportTable, Linkage and a gauge header with pointers as a linker
// writes them. Sound as built; Put32 and Put64 damage it.
struct GaugeDll {
    PeImageLayout layout;

    GaugeDll();
    void Put32(std::size_t at, std::uint32_t value);
    void Put64(std::size_t at, std::uint64_t value);
    std::vector<unsigned char> Bytes() const { return BuildPeImage(layout); }
};

// A sound GaugeDll's bytes cut after `size` bytes, as a download that did
// not finish leaves them.
std::vector<unsigned char> CutShortGaugeDll(std::size_t size);

// A GaugeDll whose headers say i386 (PE32), as a 32-bit build's do.
std::vector<unsigned char> ThirtyTwoBitGaugeDll();

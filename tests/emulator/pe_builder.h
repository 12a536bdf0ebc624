// Writes small but valid PE images for the tests: a DOS header, PE headers
// for PE32 (i386) or PE32+ (x64), one section with a DllMain that returns
// TRUE, and optionally an import directory naming some modules, an export
// directory (or one that points beyond the image) and a data section.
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

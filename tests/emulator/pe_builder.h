// Writes small but valid PE images for the tests: a DOS header, PE headers
// for PE32 (i386) or PE32+ (x64), one section with a DllMain that returns
// TRUE, and optionally an import directory naming some modules and an
// export directory (or one that points beyond the image).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeImageLayout {
    std::uint16_t machine = 0x8664;
    bool pe32Plus = true;
    bool dll = true;
    std::vector<std::string> imports;  // module names, no functions
    std::vector<std::string> exports;  // exported names (all at the entry point)
    bool exportTableOutsideImage = false;
};

std::vector<unsigned char> BuildPeImage(const PeImageLayout& layout);

// Reading a DLL file's DOS and PE headers, before Windows is asked to load
// it: to say "not a PE file" or "a 32-bit DLL" in so many words, and to list
// the modules it imports, so that a dependency that does not load can be
// named, and its export directory, whose faults would make the loader
// crash. Portable: works on the file's bytes alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kMachineArm64 = 0xAA64;

// A section: where its bytes lie in the file and where in the image.
struct PeSection {
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

struct PeImageFacts {
    bool isPe = false;
    std::string notPeReason;  // why it is not, when it is not
    std::uint16_t machine = 0;
    bool pe32Plus = false;  // 64-bit optional header
    bool isDll = false;
    std::uint64_t imageBase = 0;  // the preferred base, which the file's pointers assume
    std::uint32_t imageSize = 0;
    std::uint32_t headersSize = 0;
    std::vector<PeSection> sections;
    std::vector<std::string> importedModules;  // from the import directory, in order
    std::vector<std::string> exportedNames;    // from the export directory, in order
    std::vector<std::uint32_t> exportedRvas;   // each name's address in the image; 0 when unreadable
    std::string exportProblem;                 // an export directory that cannot be followed
    std::size_t fileSize = 0;                  // the bytes read
    std::uint64_t sectionsEnd = 0;             // where the section table says the sections' bytes end
};

PeImageFacts InspectPeImage(const std::vector<unsigned char>& bytes);

// Why the image cannot be a 64-bit gauge DLL, in words; empty when it can.
std::string PeImageProblem(const PeImageFacts& facts);

// "i386", "x64", "ARM64" or the number in hex.
std::string MachineName(std::uint16_t machine);

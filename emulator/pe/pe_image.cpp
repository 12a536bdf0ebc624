// Parses just enough of the PE format: the DOS header's pointer to the PE
// signature, the file header, the optional header's magic and data
// directories, the section table, the import directory's module names and
// the export directory's names.
// Every read is bounded by the file's size; a damaged file is reported, not
// followed.
#include "emulator/pe/pe_image.h"

#include <algorithm>
#include <cstdio>

#include "emulator/text/hex_text.h"

namespace {

// PE32 and PE32+ are told apart by the optional header's magic; any other value is not followed.
constexpr std::uint16_t kOptionalMagicPe32 = 0x010B;
constexpr std::uint16_t kOptionalMagicPe32Plus = 0x020B;
constexpr std::uint16_t kFileIsDll = 0x2000;
constexpr std::size_t kExportDirectory = 0;
constexpr std::size_t kImportDirectory = 1;
constexpr std::size_t kExportDirectorySize = 40;
// Caps on the counts and lengths a file states, so that a damaged header cannot make the reader
// loop or grow its lists without end.
constexpr std::uint32_t kMaxExportedNames = 65536;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kImportDescriptorSize = 20;
constexpr std::size_t kMaxImportedModules = 4096;
constexpr std::size_t kMaxModuleNameLength = 260;

struct Reader {
    const std::vector<unsigned char>& bytes;

    // Written as a subtraction so that offset + size cannot overflow. U16 and U32 do not check
    // bounds, so callers test Has first.
    bool Has(std::size_t offset, std::size_t size) const {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    }
    // Little-endian, as PE stores its fields, and assembled byte by byte, so the host's byte order
    // does not matter.
    std::uint16_t U16(std::size_t offset) const {
        return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    }
    std::uint32_t U32(std::size_t offset) const {
        return static_cast<std::uint32_t>(U16(offset)) |
               (static_cast<std::uint32_t>(U16(offset + 2)) << 16);
    }
};

// The file offset of a relative virtual address; false when no section holds it.
bool FileOffsetOf(const std::vector<PeSection>& sections, std::uint32_t rva, std::size_t& offset) {
    // Only the part of a section that is backed by file bytes maps to an offset, and the first
    // section that holds the rva wins. Example: a section at virtual 0x1000 with 0x200 raw bytes
    // at file offset 0x400 and virtual size 0x800: rva 0x1150 gives 0x550, while rva 0x1300 falls
    // in the zero-filled tail and gives false.
    for (const PeSection& section : sections) {
        const std::uint32_t span = section.virtualSize > section.rawSize ? section.virtualSize
                                                                         : section.rawSize;
        if (rva >= section.virtualAddress && rva - section.virtualAddress < span &&
            rva - section.virtualAddress < section.rawSize) {
            offset = static_cast<std::size_t>(section.rawOffset) + (rva - section.virtualAddress);
            return true;
        }
    }
    return false;
}

void ReadImports(const Reader& reader, const std::vector<PeSection>& sections, std::uint32_t rva,
                 PeImageFacts& facts) {
    std::size_t offset = 0;
    if (rva == 0 || !FileOffsetOf(sections, rva, offset)) return;
    // Import descriptors are 20 bytes each; the name's rva sits at +12 and the first thunk at +16.
    for (std::size_t n = 0; n < kMaxImportedModules; ++n, offset += kImportDescriptorSize) {
        if (!reader.Has(offset, kImportDescriptorSize)) return;
        const std::uint32_t nameRva = reader.U32(offset + 12);
        const std::uint32_t firstThunk = reader.U32(offset + 16);
        if (nameRva == 0 && firstThunk == 0) return;  // the all-zero end of the directory
        std::size_t nameOffset = 0;
        // A descriptor whose name has no file offset is skipped, not taken as the end, so the
        // modules after it are still listed.
        if (!FileOffsetOf(sections, nameRva, nameOffset)) continue;
        std::string name;
        // A name is cut at kMaxModuleNameLength bytes or at the file's end, and an empty name is
        // dropped.
        while (reader.Has(nameOffset, 1) && reader.bytes[nameOffset] != 0 &&
               name.size() < kMaxModuleNameLength) {
            name += static_cast<char>(reader.bytes[nameOffset++]);
        }
        if (!name.empty()) facts.importedModules.push_back(name);
    }
}

// A NUL-terminated name at `offset`, at most kMaxModuleNameLength bytes.
std::string NameAt(const Reader& reader, std::size_t offset) {
    std::string name;
    while (reader.Has(offset, 1) && reader.bytes[offset] != 0 && name.size() < kMaxModuleNameLength) {
        name += static_cast<char>(reader.bytes[offset++]);
    }
    return name;
}

// The export directory must lie inside the image and inside a section of
// the file: the loader follows it before DllMain runs, and a directory
// beyond the image makes it read unmapped memory.
void ReadExports(const Reader& reader, const std::vector<PeSection>& sections, std::uint32_t rva,
                 std::uint32_t size, std::uint32_t imageSize, PeImageFacts& facts) {
    // With no export directory at all, nothing is listed and no problem is set.
    if (rva == 0 && size == 0) return;
    std::size_t offset = 0;
    // The sum is taken in 64 bits so that an rva near 4 GiB cannot wrap past the check. A declared
    // size below the directory's 40 fixed bytes is still checked as 40.
    const bool inImage = static_cast<std::uint64_t>(rva) +
                             std::max<std::uint32_t>(size, kExportDirectorySize) <=
                         imageSize;
    if (!inImage || !FileOffsetOf(sections, rva, offset) || !reader.Has(offset, kExportDirectorySize)) {
        facts.exportProblem = "its export table points outside the image (at " + Hex(rva) + ", " +
                              Hex(size) + " bytes; the image ends at " + Hex(imageSize) + ")";
        return;
    }
    // The export directory's fields at +20 to +36 are the counts of functions and of names, then
    // the rvas of the address, name and ordinal lists.
    const std::uint32_t functionCount = reader.U32(offset + 20);
    const std::uint32_t nameCount = std::min(reader.U32(offset + 24), kMaxExportedNames);
    const std::uint32_t functionsRva = reader.U32(offset + 28);
    const std::uint32_t namesRva = reader.U32(offset + 32);
    const std::uint32_t ordinalsRva = reader.U32(offset + 36);
    std::size_t names = 0;
    // With no names, exportedNames stays empty and no problem is set.
    if (nameCount == 0) return;
    if (!FileOffsetOf(sections, namesRva, names)) {
        facts.exportProblem = "its export table's list of names points outside the image (at " +
                              Hex(namesRva) + ")";
        return;
    }
    std::size_t functions = 0;
    std::size_t ordinals = 0;
    // Unreadable address or ordinal lists do not stop the names from being listed; their rvas
    // become 0 instead.
    const bool addressesReadable = FileOffsetOf(sections, functionsRva, functions) &&
                                   FileOffsetOf(sections, ordinalsRva, ordinals);
    // The loop also stops at the file's end, so a name count that reaches beyond it lists only
    // what the file holds.
    for (std::size_t i = 0; i < nameCount && reader.Has(names + 4 * i, 4); ++i) {
        std::size_t nameOffset = 0;
        // A name with no file offset is skipped in both lists, which keeps exportedRvas index for
        // index with exportedNames.
        if (!FileOffsetOf(sections, reader.U32(names + 4 * i), nameOffset)) continue;
        facts.exportedNames.push_back(NameAt(reader, nameOffset));
        // The name's ordinal indexes the list of addresses.
        std::uint32_t address = 0;
        if (addressesReadable && reader.Has(ordinals + 2 * i, 2)) {
            // Example: the third name with ordinal 5, when there are 8 functions, reads its
            // address at functions + 20; an ordinal of 8 or more leaves 0.
            const std::uint16_t ordinal = reader.U16(ordinals + 2 * i);
            if (ordinal < functionCount && reader.Has(functions + std::size_t{4} * ordinal, 4))
                address = reader.U32(functions + std::size_t{4} * ordinal);
        }
        facts.exportedRvas.push_back(address);
    }
}

}  // namespace

PeImageFacts InspectPeImage(const std::vector<unsigned char>& bytes) {
    PeImageFacts facts;
    facts.fileSize = bytes.size();
    const Reader reader{bytes};
    // The first 64 bytes are the DOS header, and the PE header's offset lies inside it at 0x3C.
    if (!reader.Has(0, 64) || bytes[0] != 'M' || bytes[1] != 'Z') {
        facts.notPeReason = "it does not start with the \"MZ\" of a Windows executable";
        return facts;
    }
    const std::uint32_t peOffset = reader.U32(0x3C);
    // The 24 bytes are the four-byte signature PE\0\0 and the 20-byte file header that follows it.
    if (!reader.Has(peOffset, 24) || bytes[peOffset] != 'P' || bytes[peOffset + 1] != 'E' ||
        bytes[peOffset + 2] != 0 || bytes[peOffset + 3] != 0) {
        facts.notPeReason = "no PE signature at offset " + Hex(peOffset) + " (an MS-DOS program?)";
        return facts;
    }
    const std::size_t fileHeader = peOffset + 4;
    // File header fields: machine at +0, section count at +2, optional header size at +16 and
    // characteristics at +18.
    facts.machine = reader.U16(fileHeader);
    const std::uint16_t sectionCount = reader.U16(fileHeader + 2);
    const std::uint16_t optionalSize = reader.U16(fileHeader + 16);
    facts.isDll = (reader.U16(fileHeader + 18) & kFileIsDll) != 0;
    const std::size_t optional = fileHeader + 20;
    if (!reader.Has(optional, 2) || optionalSize < 2) {
        facts.notPeReason = "its PE headers are cut short";
        return facts;
    }
    const std::uint16_t magic = reader.U16(optional);
    if (magic != kOptionalMagicPe32 && magic != kOptionalMagicPe32Plus) {
        facts.notPeReason = "its optional header has the unknown magic " + Hex(magic);
        return facts;
    }
    facts.isPe = true;
    facts.pe32Plus = magic == kOptionalMagicPe32Plus;

    // Data directories: after 96 bytes (PE32) or 112 (PE32+), counted at -4.
    const std::size_t directories = optional + (facts.pe32Plus ? 112 : 96);
    std::uint32_t importRva = 0;
    std::uint32_t exportRva = 0;
    std::uint32_t exportSize = 0;
    // SizeOfImage and SizeOfHeaders lie at the same offsets in both formats. Only the image base
    // differs: 8 bytes at +24 in PE32+, 4 bytes at +28 in PE32.
    const std::uint32_t imageSize = reader.Has(optional + 56, 4) ? reader.U32(optional + 56) : 0;
    facts.imageSize = imageSize;
    facts.headersSize = reader.Has(optional + 60, 4) ? reader.U32(optional + 60) : 0;
    if (facts.pe32Plus && reader.Has(optional + 24, 8)) {
        facts.imageBase = reader.U32(optional + 24) | (std::uint64_t{reader.U32(optional + 28)} << 32);
    } else if (!facts.pe32Plus && reader.Has(optional + 28, 4)) {
        facts.imageBase = reader.U32(optional + 28);
    }
    // A directory is read only when its 8-byte entry lies inside the declared optional header and
    // the directory count covers its index; otherwise it stays 0 and counts as absent. Example: a
    // PE32+ optional header of exactly 112 bytes holds no entries.
    if (reader.Has(directories - 4, 4) &&
        directories + 8 * (kExportDirectory + 1) <= optional + optionalSize &&
        reader.U32(directories - 4) > kExportDirectory && reader.Has(directories, 8)) {
        exportRva = reader.U32(directories + 8 * kExportDirectory);
        exportSize = reader.U32(directories + 8 * kExportDirectory + 4);
    }
    if (reader.Has(directories - 4, 4) &&
        directories + 8 * (kImportDirectory + 1) <= optional + optionalSize) {
        const std::uint32_t directoryCount = reader.U32(directories - 4);
        if (directoryCount > kImportDirectory && reader.Has(directories + 8 * kImportDirectory, 8)) {
            importRva = reader.U32(directories + 8 * kImportDirectory);
        }
    }
    std::vector<PeSection>& sections = facts.sections;
    // The section table starts after the optional header's declared size, not after the
    // directories read above.
    const std::size_t table = optional + optionalSize;
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::size_t entry = table + i * kSectionHeaderSize;
        if (!reader.Has(entry, kSectionHeaderSize)) break;
        // Section header fields: virtual size at +8, virtual address at +12, raw size at +16 and
        // raw offset at +20.
        sections.push_back(PeSection{reader.U32(entry + 12), reader.U32(entry + 8),
                                     reader.U32(entry + 16), reader.U32(entry + 20)});
        const PeSection& added = sections.back();
        // sectionsEnd is the furthest file byte any section claims; a section with no raw data
        // claims none.
        if (added.rawSize > 0)
            facts.sectionsEnd = std::max<std::uint64_t>(facts.sectionsEnd,
                                                        std::uint64_t{added.rawOffset} + added.rawSize);
    }
    // A table cut short is a file cut short too.
    if (sections.size() < sectionCount)
        facts.sectionsEnd = std::max<std::uint64_t>(facts.sectionsEnd,
                                                    table + sectionCount * kSectionHeaderSize);
    // Both readers map rvas through the sections, so they can only run after the section table has
    // been read.
    ReadImports(reader, sections, importRva, facts);
    ReadExports(reader, sections, exportRva, exportSize, imageSize, facts);
    return facts;
}

std::string MachineName(std::uint16_t machine) {
    switch (machine) {
    case kMachineI386: return "i386";
    case kMachineAmd64: return "x64";
    case kMachineArm64: return "ARM64";
    default: return Hex(machine);
    }
}

std::string PeImageProblem(const PeImageFacts& facts) {
    if (!facts.isPe) return "not a PE file: " + facts.notPeReason;
    // A PE32 header is reported as 32-bit whatever its machine, and so is an i386 machine under a
    // PE32+ header: a PE32 file for ARM64 gives "a 32-bit DLL (machine ARM64)".
    if (!facts.pe32Plus || facts.machine == kMachineI386) {
        return "a 32-bit " + std::string(facts.isDll ? "DLL" : "program") + " (machine " +
               MachineName(facts.machine) + "): the 64-bit simulator needs a 64-bit DLL built for x64";
    }
    if (facts.machine != kMachineAmd64) {
        return "built for " + MachineName(facts.machine) + ", not for x64";
    }
    if (!facts.isDll) return "a program, not a DLL";
    // A download or copy that did not finish: what lies past the end is lost.
    if (facts.sectionsEnd > facts.fileSize) {
        // Example: the sections claim bytes up to 0x3000 but the file has 0x2800, so the message
        // says 10240 bytes and at least 12288.
        return "the file is cut short: it has " + std::to_string(facts.fileSize) +
               " bytes, and its headers need at least " + std::to_string(facts.sectionsEnd) +
               " (a download or copy that did not finish)";
    }
    // This is the last check, and it is empty when the export directory could be followed, so the
    // whole result is empty for an accepted image.
    return facts.exportProblem;
}

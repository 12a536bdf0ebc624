// Writes the test PE images byte by byte at the format's offsets.
#include "pe_builder.h"

#include <cstring>
#include <fstream>

namespace {

// The PE signature goes right after the 64-byte DOS header; the offset is stored at 0x3C, where
// loaders look for it.
constexpr std::uint32_t kPeOffset = 0x40;
// Headers fill the first 0x200 bytes. The .text section then starts at file offset 0x200 with a
// raw size of 0x200, and the data section starts at 0x400.
constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kSectionRva = 0x1000;
// For n imports the area uses 20·(n+1) bytes of descriptors, 16 bytes of empty thunks and then the
// names, and it must end before 0x180.
constexpr std::uint32_t kImportsAt = 0x40;   // within the section
constexpr std::uint32_t kExportsAt = 0x180;  // within the section, after the imports

// Each wider write splits the value into halves, low half first, so every value lands
// little-endian whatever the host's byte order.
struct Writer {
    std::vector<unsigned char>& bytes;
    void U8(std::size_t at, unsigned value) { bytes[at] = static_cast<unsigned char>(value); }
    void U16(std::size_t at, unsigned value) {
        U8(at, value & 0xFF);
        U8(at + 1, (value >> 8) & 0xFF);
    }
    void U32(std::size_t at, std::uint32_t value) {
        U16(at, value & 0xFFFF);
        U16(at + 2, value >> 16);
    }
    void U64(std::size_t at, std::uint64_t value) {
        U32(at, static_cast<std::uint32_t>(value));
        U32(at + 4, static_cast<std::uint32_t>(value >> 32));
    }
};

}  // namespace

// The image is 0x400 bytes: the headers, then .text. When data is given, kBuiltDataSize more bytes
// are added for a second section.
std::vector<unsigned char> BuildPeImage(const PeImageLayout& layout) {
    const bool withData = !layout.data.empty();
    std::vector<unsigned char> bytes(std::size_t{kFileAlignment} * 2 + (withData ? kBuiltDataSize : 0),
                                     0);
    Writer w{bytes};
    w.U8(0, 'M');
    w.U8(1, 'Z');
    w.U32(0x3C, kPeOffset);
    w.U8(kPeOffset, 'P');
    w.U8(kPeOffset + 1, 'E');

    const std::size_t file = kPeOffset + 4;
    // Both sizes include 16 directories of 8 bytes each: 112 + 128 = 240 for PE32+ and 96 + 128 =
    // 224 for PE32.
    const unsigned optionalSize = layout.pe32Plus ? 240 : 224;
    w.U16(file, layout.machine);
    w.U16(file + 2, withData ? 2 : 1);  // sections
    w.U16(file + 16, optionalSize);
    unsigned characteristics = 0x0002;                     // executable image
    characteristics |= layout.pe32Plus ? 0x0020 : 0x0100;  // large addresses / 32-bit machine
    // The flag 0x2000 marks the image as a DLL.
    if (layout.dll) characteristics |= 0x2000;
    w.U16(file + 18, characteristics);

    const std::size_t opt = file + 20;
    // 0x20B selects the PE32+ layout and 0x10B the PE32 layout; the offsets that follow depend on
    // this choice.
    w.U16(opt, layout.pe32Plus ? 0x020B : 0x010B);
    w.U32(opt + 4, kFileAlignment);  // size of code
    w.U32(opt + 16, kSectionRva);    // entry point
    w.U32(opt + 20, kSectionRva);    // base of code
    if (layout.pe32Plus) {
        w.U64(opt + 24, 0x180000000ull);
    } else {
        w.U32(opt + 24, 0x10000000u);
    }
    w.U32(opt + 32, kSectionAlignment);
    w.U32(opt + 36, kFileAlignment);
    w.U16(opt + 40, 6);  // operating system 6.0
    w.U16(opt + 48, 6);  // subsystem 6.0
    // The end of the last section, for example 0x1000 + 0x1000 = 0x2000 when there is no data
    // section.
    w.U32(opt + 56, (withData ? kBuiltDataRva : kSectionRva) + kSectionAlignment);  // size of image
    w.U32(opt + 60, kFileAlignment);                                                // size of headers
    w.U16(opt + 68, 2);                                                             // Windows GUI
    // Stack reserve and commit, then heap reserve and commit. These take 8 bytes each in PE32+,
    // which moves the directory count from +92 to +108.
    const std::size_t sizes = opt + 72;  // stack and heap sizes
    if (layout.pe32Plus) {
        w.U64(sizes, 0x100000);
        w.U64(sizes + 8, 0x1000);
        w.U64(sizes + 16, 0x100000);
        w.U64(sizes + 24, 0x1000);
        w.U32(opt + 108, 16);
    } else {
        w.U32(sizes, 0x100000);
        w.U32(sizes + 4, 0x1000);
        w.U32(sizes + 8, 0x100000);
        w.U32(sizes + 12, 0x1000);
        w.U32(opt + 92, 16);
    }
    // Entry 0 of the directories is the export table and entry 1, at +8, is the import table.
    const std::size_t directories = opt + (layout.pe32Plus ? 112 : 96);

    // The section table follows the optional header directly, so optionalSize must match the bytes
    // written above.
    const std::size_t section = opt + optionalSize;
    std::memcpy(&bytes[section], ".text", 5);
    w.U32(section + 8, kFileAlignment);  // virtual size
    w.U32(section + 12, kSectionRva);
    w.U32(section + 16, kFileAlignment);             // raw size
    w.U32(section + 20, kFileAlignment);             // raw offset
    w.U32(section + 36, 0x60000020u | 0x80000000u);  // code, read, execute, write
    if (withData) {
        const std::size_t data = section + 40;
        std::memcpy(&bytes[data], ".data", 5);
        w.U32(data + 8, static_cast<std::uint32_t>(kBuiltDataSize));
        w.U32(data + 12, kBuiltDataRva);
        w.U32(data + 16, static_cast<std::uint32_t>(kBuiltDataSize));
        w.U32(data + 20, 2 * kFileAlignment);
        w.U32(data + 36, 0xC0000040u);  // initialised data, read, write
        // Data longer than kBuiltDataSize is cut short; shorter data leaves the rest of the
        // section zero.
        std::memcpy(&bytes[std::size_t{2} * kFileAlignment], layout.data.data(),
                    layout.data.size() < kBuiltDataSize ? layout.data.size() : kBuiltDataSize);
    }

    // DllMain: mov eax, 1; then ret (x64) or ret 12 (i386, stdcall).
    const std::size_t code = kFileAlignment;
    const unsigned char x64Code[] = {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3};
    const unsigned char i386Code[] = {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC2, 0x0C, 0x00};
    // The 12 in "ret 12" pops the three 4-byte arguments of DllMain.
    if (layout.pe32Plus) {
        std::memcpy(&bytes[code], x64Code, sizeof x64Code);
    } else {
        std::memcpy(&bytes[code], i386Code, sizeof i386Code);
    }

    // With 2 imports the descriptors sit at 0x40, taking 3 × 20 = 60 bytes, the thunks at 0x7C and
    // the names from 0x8C. Each descriptor's fields at +0 and +16 point at the one shared empty
    // thunk list.
    if (!layout.imports.empty()) {
        // Descriptors, an all-zero one, one empty thunk list, then the names.
        const std::uint32_t descriptors = kImportsAt;
        const std::uint32_t thunk = descriptors +
                                    20 * static_cast<std::uint32_t>(layout.imports.size() + 1);
        std::uint32_t name = thunk + 16;
        for (std::size_t i = 0; i < layout.imports.size(); ++i) {
            // The file offset is code (0x200) plus the offset within the section, while each RVA
            // is 0x1000 plus that same offset, because the section's raw and virtual starts differ
            // by a fixed amount.
            const std::size_t at = code + descriptors + 20 * i;
            w.U32(at, kSectionRva + thunk);
            w.U32(at + 12, kSectionRva + name);
            w.U32(at + 16, kSectionRva + thunk);
            std::memcpy(&bytes[code + name], layout.imports[i].c_str(), layout.imports[i].size() + 1);
            name += static_cast<std::uint32_t>(layout.imports[i].size() + 1);
        }
        w.U32(directories + 8, kSectionRva + descriptors);
        // The size counts the all-zero descriptor that ends the list.
        w.U32(directories + 12, 20 * static_cast<std::uint32_t>(layout.imports.size() + 1));
    }

    // With 2 exports the 40-byte directory sits at 0x180, the name list at 0x1A8, the ordinals at
    // 0x1B0, the addresses at 0x1B4 and the names from 0x1BC.
    if (!layout.exports.empty()) {
        // The directory, the lists of name addresses, ordinals and
        // addresses, then the names.
        const std::uint32_t count = static_cast<std::uint32_t>(layout.exports.size());
        const std::uint32_t nameList = kExportsAt + 40;
        const std::uint32_t ordinalList = nameList + 4 * count;
        const std::uint32_t addressList = ordinalList + 2 * count;
        std::uint32_t name = addressList + 4 * count;
        w.U32(code + kExportsAt + 20, count);  // functions
        w.U32(code + kExportsAt + 24, count);  // names
        w.U32(code + kExportsAt + 28, kSectionRva + addressList);
        w.U32(code + kExportsAt + 32, kSectionRva + nameList);
        w.U32(code + kExportsAt + 36, kSectionRva + ordinalList);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Ordinal i ties name i to address i. An export with no entry in exportRvas points at
            // the section's start, where DllMain is.
            w.U16(code + ordinalList + std::size_t{2} * i, i);
            w.U32(code + addressList + std::size_t{4} * i,
                  i < layout.exportRvas.size() ? layout.exportRvas[i] : kSectionRva);
            w.U32(code + nameList + std::size_t{4} * i, kSectionRva + name);
            std::memcpy(&bytes[code + name], layout.exports[i].c_str(), layout.exports[i].size() + 1);
            name += static_cast<std::uint32_t>(layout.exports[i].size() + 1);
        }
        w.U32(directories, kSectionRva + kExportsAt);
        // The size spans from the directory's start to the end of the last name.
        w.U32(directories + 4, name - kExportsAt);
    }
    // This replaces any export directory written above with one whose RVA lies far beyond the
    // image's size.
    if (layout.exportTableOutsideImage) {
        w.U32(directories, 0x7FFF0000u);
        w.U32(directories + 4, 0x100);
    }
    return bytes;
}

// Each export points into the data section. Linkage holds the header's address at +32, and the
// header holds the name's address at +4, so a reader goes from Linkage to the header to
// "fixture_gauge".
GaugeDll::GaugeDll() {
    layout.exports = {"ImportTable", "Linkage"};
    layout.exportRvas = {kBuiltDataRva + kImportTableAt, kBuiltDataRva + kLinkageAt};
    layout.data.assign(kBuiltDataSize, 0);
    Put32(kImportTableAt, 0x0F);
    Put32(kLinkageAt, 0x13);
    Put64(kLinkageAt + 4, kCode);       // ModuleInit
    Put64(kLinkageAt + 12, kCode + 8);  // ModuleDeinit
    Put32(kLinkageAt + 28, 0x0900);
    Put64(kLinkageAt + 32, AddressInData(kHeaderAt));
    Put32(kHeaderAt, 800);
    Put64(kHeaderAt + 4, AddressInData(kNameAt));
    Put64(kHeaderAt + 140, kCode + 16);  // the service callback
    // 14 bytes: the 13 letters and the terminating zero.
    std::memcpy(&layout.data[kNameAt], "fixture_gauge", 14);
}

// Put32 and Put64 copy the value in host byte order into layout.data, which must already be sized,
// as the constructor's assign makes it.
void GaugeDll::Put32(std::size_t at, std::uint32_t value) { std::memcpy(&layout.data[at], &value, 4); }

void GaugeDll::Put64(std::size_t at, std::uint64_t value) { std::memcpy(&layout.data[at], &value, 8); }

void WriteImageFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A size above the image's length pads the image with zero bytes instead of cutting it.
std::vector<unsigned char> CutShortGaugeDll(std::size_t size) {
    std::vector<unsigned char> bytes = GaugeDll().Bytes();
    bytes.resize(size);
    return bytes;
}

// 0x014C is the i386 machine. Turning off pe32Plus selects the 224-byte header and the DllMain
// that ends with "ret 12".
std::vector<unsigned char> ThirtyTwoBitGaugeDll() {
    GaugeDll dll;
    dll.layout.machine = 0x014C;
    dll.layout.pe32Plus = false;
    return dll.Bytes();
}

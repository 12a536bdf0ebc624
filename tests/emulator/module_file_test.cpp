// `check --dll` reads the DLL's records from the file, never running it:
// built images whose data section holds ImportTable, Linkage and a gauge
// header, with pointers as a linker writes them, at the preferred base.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "emulator/pe/module_file.h"
#include "pe_builder.h"

namespace {

// Within the data section: ImportTable, Linkage, the gauge header and its name.
constexpr std::uint32_t kImportTableAt = 0x000;
constexpr std::uint32_t kLinkageAt = 0x040;
constexpr std::uint32_t kHeaderAt = 0x080;
constexpr std::uint32_t kNameAt = 0x200;
constexpr std::uint64_t kCode = kBuiltImageBase + 0x1000;  // the section with the entry point

std::uint64_t AddressInData(std::uint32_t at) { return kBuiltImageBase + kBuiltDataRva + at; }

struct GaugeDll {
    PeImageLayout layout;

    GaugeDll() {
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
        std::memcpy(&layout.data[kNameAt], "fixture_gauge", 14);
    }
    void Put32(std::size_t at, std::uint32_t value) { std::memcpy(&layout.data[at], &value, 4); }
    void Put64(std::size_t at, std::uint64_t value) { std::memcpy(&layout.data[at], &value, 8); }
    std::string Problem() const { return GaugeModuleFileProblem(BuildPeImage(layout)); }
};

struct FileCase {
    const char* name;
    std::function<void(GaugeDll&)> damage;
    const char* problem;  // "" for a usable module
};

std::vector<FileCase> FileCases() {
    return {
        {"SoundRecords", [](GaugeDll&) {}, ""},
        {"ForeignImportTable", [](GaugeDll& dll) { dll.Put32(kImportTableAt, 0x10); },
         "ImportTable's first entry has the identifier 0x10, expected 0x0F (the panel services)"},
        {"ForeignLinkage", [](GaugeDll& dll) { dll.Put32(kLinkageAt, 0x12); },
         "Linkage's module identifier is 0x12, expected 0x13"},
        {"OtherLinkageVersion", [](GaugeDll& dll) { dll.Put32(kLinkageAt + 28, 0x0800); },
         "Linkage's version is 0x800, expected 0x900 (built against another layout)"},
        {"NoStartRoutine", [](GaugeDll& dll) { dll.Put64(kLinkageAt + 4, 0); },
         "Linkage names no start routine (ModuleInit is null)"},
        // An offset where an address belongs: it is not in the image at its base.
        {"RoutineGivenAsAnOffset", [](GaugeDll& dll) { dll.Put64(kLinkageAt + 12, 0x1000); },
         "Linkage's stop routine (ModuleDeinit) lies outside the DLL's image (0x1000)"},
        {"NoGauge", [](GaugeDll& dll) { dll.Put64(kLinkageAt + 32, 0); }, "Linkage lists no gauge"},
        {"GaugeBeyondTheImage",
         [](GaugeDll& dll) { dll.Put64(kLinkageAt + 32, kBuiltImageBase + 0x2F00); },
         "Linkage's first gauge lies outside the DLL's image (0x180002F00)"},
        {"NameOutsideTheImage", [](GaugeDll& dll) { dll.Put64(kHeaderAt + 4, 0x10); },
         "the first gauge's name lies outside the DLL's image (0x10)"},
        {"OtherHeaderVersion", [](GaugeDll& dll) { dll.Put32(kHeaderAt, 900); },
         "gauge fixture_gauge has a header of version 900, expected 800"},
        {"NoServiceCallback", [](GaugeDll& dll) { dll.Put64(kHeaderAt + 140, 0); },
         "gauge fixture_gauge has no service callback, so it cannot receive updates"},
        {"NoLinkageExport",
         [](GaugeDll& dll) {
             dll.layout.exports = {"ImportTable"};
             dll.layout.exportRvas.resize(1);
         },
         "it does not export Linkage"},
        {"NeitherExport", [](GaugeDll& dll) { dll.layout.exports = {"Other"}; },
         "it exports neither ImportTable nor Linkage: not a gauge module"},
        {"ExportOutsideTheImage", [](GaugeDll& dll) { dll.layout.exportRvas[0] = 0x7FFF0000; },
         "ImportTable lies outside the DLL's image (0x1FFFF0000)"},
        {"ThirtyTwoBit",
         [](GaugeDll& dll) {
             dll.layout.machine = 0x014C;
             dll.layout.pe32Plus = false;
         },
         "a 32-bit DLL (machine i386): the 64-bit simulator needs a 64-bit DLL built for x64"},
    };
}

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class ModuleFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ModuleFile, RecordsAreReadFromTheFileAtThePreferredBase) {
    GaugeDll dll;
    GetParam().damage(dll);
    EXPECT_EQ(dll.Problem(), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleFile, ::testing::ValuesIn(FileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(ModuleFileLayout, SectionBytesBeyondTheFileReadAsZeros) {
    GaugeDll dll;
    std::vector<unsigned char> bytes = BuildPeImage(dll.layout);
    // The data section's raw bytes end before the gauge header: the loader
    // would fill the rest with zeros, so the header's version reads as 0.
    bytes.resize(0x400 + kHeaderAt);
    EXPECT_EQ(GaugeModuleFileProblem(bytes), "the first gauge has a header of version 0, expected 800");
}

TEST(ModuleFileLayout, AnImageSizeBeyondAnyDllIsNotFollowed) {
    GaugeDll dll;
    std::vector<unsigned char> bytes = BuildPeImage(dll.layout);
    const std::size_t imageSize = 0x40 + 4 + 20 + 56;
    bytes[imageSize + 3] = 0x7F;
    EXPECT_EQ(GaugeModuleFileProblem(bytes),
              "its headers give an image of 0x7F003000 bytes, more than a DLL has");
}

}  // namespace

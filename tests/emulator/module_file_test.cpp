// `check --dll` reads the DLL's records from the file, never running it:
// built images whose data section holds ImportTable, Linkage and a gauge
// header, with pointers as a linker writes them, at the preferred base.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emulator/files/file_text.h"
#include "emulator/pe/module_file.h"
#include "pe_builder.h"
#include "support/source_paths.h"

namespace {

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
    EXPECT_EQ(GaugeModuleFileProblem(dll.Bytes()), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleFile, ::testing::ValuesIn(FileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// A file cut short (a download that did not finish) is said to be so,
// whether it ends inside the section table or inside a section's bytes.
TEST(ModuleFileLayout, AFileCutShortIsSaidToBe) {
    GaugeDll dll;
    std::vector<unsigned char> bytes = BuildPeImage(dll.layout);
    bytes.resize(0x400 + kHeaderAt);
    EXPECT_EQ(GaugeModuleFileProblem(bytes),
              "the file is cut short: it has 1152 bytes, and its headers need at least 2048 (a "
              "download or copy that did not finish)");
    bytes.resize(300);
    EXPECT_EQ(GaugeModuleFileProblem(bytes),
              "the file is cut short: it has 300 bytes, and its headers need at least 408 (a "
              "download or copy that did not finish)");
}

TEST(ModuleFileLayout, AnImageSizeBeyondAnyDllIsNotFollowed) {
    GaugeDll dll;
    std::vector<unsigned char> bytes = BuildPeImage(dll.layout);
    const std::size_t imageSize = 0x40 + 4 + 20 + 56;
    bytes[imageSize + 3] = 0x7F;
    EXPECT_EQ(GaugeModuleFileProblem(bytes),
              "its headers give an image of 0x7F003000 bytes, more than a DLL has");
}

// check reads the module's DLL wherever the simulator would find it: the
// fixture panels' DLLs are sound modules (GaugeDll's bytes), so that their
// findings are the panels' own.
TEST(ModuleFileLayout, TheFixturePanelsDllsAreSoundModules) {
    for (const char* panel : {"airliner", "classic", "realistic"}) {
        const std::string path = CheckFixturesDir() + "/" + panel +
                                 "/Gauges/kvr_p3d_tessel_quorin_x64.dll";
        std::string bytes;
        std::string problem;
        ASSERT_TRUE(ReadFileBytes(path, bytes, problem)) << path << ": " << problem;
        EXPECT_EQ(GaugeModuleFileProblem(std::vector<unsigned char>(bytes.begin(), bytes.end())), "")
            << path;
    }
}

}  // namespace

// Reading a file's PE headers before it is loaded: what the emulator calls
// each kind of file, and the modules a DLL imports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/pe/pe_image.h"
#include "pe_builder.h"

namespace {

// Turns text into raw bytes, for the cases that are not PE files at all.
std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// One table row: a file's bytes and a substring that PeImageProblem must contain, so the row still
// matches when the rest of the wording changes.
struct ImageCase {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* problem;  // a part of the problem; "" for a usable DLL
};

// Each damaged image starts from a sound build and changes only the bytes named. The builder puts
// the PE signature at 0x40, so the 20-byte file header follows at 0x44 and the optional header at
// 0x58.
std::vector<ImageCase> ImageCases() {
    PeImageLayout dll64;
    PeImageLayout dll32;
    dll32.machine = kMachineI386;
    dll32.pe32Plus = false;
    PeImageLayout program64;
    program64.dll = false;
    PeImageLayout arm64;
    arm64.machine = kMachineArm64;

    std::vector<unsigned char> noSignature = BuildPeImage(dll64);
    noSignature[0x40] = 'N';
    // Cut at 0x50, the signature is present but the file header after it is not, and the expected
    // text only asks for "no PE signature".
    std::vector<unsigned char> cutShort = BuildPeImage(dll64);
    cutShort.resize(0x50);
    std::vector<unsigned char> farSignature = BuildPeImage(dll64);
    // e_lfanew is the little-endian dword at 0x3C and reads 40 00 00 00 as built. Setting its
    // first and last bytes gives FF 00 00 7F, which is 0x7F0000FF, the offset the expected message
    // names.
    farSignature[0x3C] = 0xFF;
    farSignature[0x3F] = 0x7F;  // e_lfanew far beyond the file
    std::vector<unsigned char> badMagic = BuildPeImage(dll64);
    // The optional header starts with its magic, 0x20B for PE32+. Replacing the low byte gives
    // 0x207.
    badMagic[0x40 + 24] = 0x07;
    PeImageLayout exportsOutside;
    exportsOutside.exportTableOutsideImage = true;
    PeImageLayout exportsInside;
    exportsInside.exports = {"ImportTable", "Linkage"};
    // The export directory's last bytes lie past the end of the image.
    std::vector<unsigned char> exportsOverrun = BuildPeImage(exportsInside);
    // PE32+ data directories begin 112 bytes into the optional header, and the export directory is
    // the first, so its size is the dword at +4. The two bytes written make that size 0x2000.
    const std::size_t directories = 0x40 + 24 + 112;
    exportsOverrun[directories + 4] = 0x00;
    exportsOverrun[directories + 5] = 0x20;  // 0x2000 bytes from 0x1180

    return {
        {"Usable64BitDll", BuildPeImage(dll64), ""},
        {"Empty", {}, "not a PE file: it does not start with the \"MZ\""},
        {"TextFile", Bytes("ModuleInit and Linkage, but only words.\n"),
         "not a PE file: it does not start"},
        {"DosHeaderAlone", Bytes(std::string("MZ") + std::string(62, '\0')),
         "not a PE file: no PE signature at offset 0x0"},
        {"NoSignature", noSignature, "not a PE file: no PE signature at offset 0x40"},
        {"SignatureBeyondTheFile", farSignature, "not a PE file: no PE signature at offset 0x7F0000FF"},
        {"HeadersCutShort", cutShort, "not a PE file: no PE signature"},
        {"UnknownOptionalMagic", badMagic,
         "not a PE file: its optional header has the unknown magic 0x207"},
        {"ThirtyTwoBitDll", BuildPeImage(dll32),
         "a 32-bit DLL (machine i386): the 64-bit simulator needs a 64-bit DLL"},
        {"Arm64Dll", BuildPeImage(arm64), "built for ARM64, not for x64"},
        {"Program", BuildPeImage(program64), "a program, not a DLL"},
        {"WithExports", BuildPeImage(exportsInside), ""},
        {"ExportTableOutsideTheImage", BuildPeImage(exportsOutside),
         "its export table points outside the image (at 0x7FFF0000, 0x100 bytes; the image ends at 0x2000)"},
        {"ExportTableRunsPastTheImage", exportsOverrun,
         "its export table points outside the image (at 0x1180"},
    };
}

// Prints only the case name, so a failure does not dump the image bytes.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class ImageKind : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageKind, IsNamedBeforeLoading) {
    const ImageCase& c = GetParam();
    const std::string problem = PeImageProblem(InspectPeImage(c.bytes));
    // An empty expected problem means the image must give no problem text at all; otherwise only a
    // substring is required.
    if (std::string(c.problem).empty()) {
        EXPECT_EQ(problem, "");
    } else {
        EXPECT_NE(problem.find(c.problem), std::string::npos) << "problem: " << problem;
    }
}

// The generator makes each case's name part of the test name, so the names must stay unique and
// use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, ImageKind, ::testing::ValuesIn(ImageCases()),
                         [](const ::testing::TestParamInfo<ImageCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(PeImage, ListsTheExportedNamesInOrder) {
    PeImageLayout layout;
    layout.exports = {"ImportTable", "Linkage", "Other"};
    const PeImageFacts facts = InspectPeImage(BuildPeImage(layout));
    EXPECT_EQ(facts.exportedNames, (std::vector<std::string>{"ImportTable", "Linkage", "Other"}));
    EXPECT_EQ(facts.exportProblem, "");
}

// The default layout is an x64 PE32+ DLL, which the header facts confirm before the module names
// are compared in order.
TEST(PeImage, ListsTheImportedModulesInOrder) {
    PeImageLayout layout;
    layout.imports = {"KERNEL32.dll", "tq_missing_dependency.dll", "USER32.dll"};
    const PeImageFacts facts = InspectPeImage(BuildPeImage(layout));
    ASSERT_TRUE(facts.isPe);
    EXPECT_TRUE(facts.isDll);
    EXPECT_TRUE(facts.pe32Plus);
    EXPECT_EQ(facts.machine, kMachineAmd64);
    EXPECT_EQ(facts.importedModules, layout.imports);
}

// A PE32 optional header is 16 bytes shorter before its directories, so the import directory lies
// at another offset, and the imports must still be found.
TEST(PeImage, ReadsTheImportsOfA32BitImageToo) {
    PeImageLayout layout;
    layout.machine = kMachineI386;
    layout.pe32Plus = false;
    layout.imports = {"msvcrt.dll"};
    const PeImageFacts facts = InspectPeImage(BuildPeImage(layout));
    EXPECT_FALSE(facts.pe32Plus);
    EXPECT_EQ(facts.importedModules, layout.imports);
}

TEST(PeImage, AnImportDirectoryOutsideEverySectionIsIgnored) {
    PeImageLayout layout;
    layout.imports = {"KERNEL32.dll"};
    std::vector<unsigned char> bytes = BuildPeImage(layout);
    // The import directory's address, moved beyond the only section.
    const std::size_t importDirectory = 0x40 + 4 + 20 + 112 + 8;
    // The offset adds the signature (4), the file header (20), the 112 bytes up to the directories
    // and 8 more to reach the second entry, the import directory. Writing the third byte of its
    // address makes that address at least 0x7F0000.
    bytes[importDirectory + 2] = 0x7F;
    const PeImageFacts facts = InspectPeImage(bytes);
    EXPECT_TRUE(facts.isPe);
    // Such an address is passed over rather than reported: the file stays a PE and lists no
    // modules.
    EXPECT_TRUE(facts.importedModules.empty());
}

TEST(PeImage, ADamagedImportListIsReadWithinTheFileAndItsBounds) {
    PeImageLayout layout;
    layout.imports = {"A.dll"};
    std::vector<unsigned char> bytes = BuildPeImage(layout);
    // Everything after the first descriptor, its name included, becomes
    // 0x11: no all-zero end, and a name that never ends.
    for (std::size_t at = 0x200 + 0x40 + 20; at < bytes.size(); ++at) bytes[at] = 0x11;
    // The loop starts at file offset 0x254, just past the first 20-byte descriptor.
    const PeImageFacts facts = InspectPeImage(bytes);
    EXPECT_TRUE(facts.isPe);
    ASSERT_EQ(facts.importedModules.size(), 1u);  // the others name no place in the file
    // The first descriptor's name runs on into the 0x11 bytes with no terminator, and the reader
    // stops it after 260 bytes.
    EXPECT_EQ(facts.importedModules[0], std::string(260, '\x11'));
}

}  // namespace

// The DLL's export and import lists, read from the loaded image: exactly the
// two data records out, and nothing in but Windows system DLLs, so that the
// module loads on a machine without any compiler runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/module_fixture.h"
#include "support/pe_image.h"

namespace {

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool InSystemDirectory(const std::string& dll) {
    char directory[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    const std::string path = std::string(directory, length) + "\\" + dll;
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The Windows DLLs the module may rely on: the kernel, the user interface
// library for its timer, and the C runtime that ships with Windows.
const std::vector<std::string> kSystemDlls = {"kernel32.dll", "user32.dll", "msvcrt.dll"};

}  // namespace

TEST_F(GaugeModuleTest, ExportsExactlyImportTableAndLinkageAsData) {
    std::vector<ExportedName> exports = NamedExports(module.handle);
    std::sort(exports.begin(), exports.end(),
              [](const ExportedName& a, const ExportedName& b) { return a.name < b.name; });
    ASSERT_EQ(exports.size(), 2u);
    EXPECT_EQ(exports[0].name, "ImportTable");
    EXPECT_EQ(exports[1].name, "Linkage");
    EXPECT_EQ(ExportAddressCount(module.handle), 2u) << "exports without a name";

    for (const ExportedName& exported : exports) {
        const IMAGE_SECTION_HEADER* section = SectionHolding(module.handle, exported.rva);
        ASSERT_NE(section, nullptr) << exported.name;
        EXPECT_EQ(section->Characteristics & IMAGE_SCN_MEM_EXECUTE, 0u) << exported.name << " is code";
        EXPECT_NE(section->Characteristics & IMAGE_SCN_CNT_INITIALIZED_DATA, 0u) << exported.name;
    }
    EXPECT_EQ(module.importTable, reinterpret_cast<unsigned char*>(module.handle) + exports[0].rva);
    EXPECT_EQ(module.linkage, reinterpret_cast<unsigned char*>(module.handle) + exports[1].rva);
}

TEST_F(GaugeModuleTest, ImportsOnlyFromWindowsSystemDlls) {
    const std::vector<std::string> imported = ImportedDlls(module.handle);
    EXPECT_FALSE(imported.empty());
    for (const std::string& dll : imported) {
        const std::string name = Lowercase(dll);
        EXPECT_NE(std::find(kSystemDlls.begin(), kSystemDlls.end(), name), kSystemDlls.end())
            << dll << " is not a Windows system DLL";
        EXPECT_TRUE(InSystemDirectory(dll)) << dll << " is not in the system directory";
    }
    EXPECT_TRUE(DelayImportedDlls(module.handle).empty());
}

TEST_F(GaugeModuleTest, RunsTheBootstrapTimerOnTheUserInterfaceLibrary) {
    const std::vector<std::string> fromUser32 = ImportedNames(module.handle, "user32.dll");
    EXPECT_NE(std::find(fromUser32.begin(), fromUser32.end(), "SetTimer"), fromUser32.end());
    EXPECT_NE(std::find(fromUser32.begin(), fromUser32.end(), "KillTimer"), fromUser32.end());
}

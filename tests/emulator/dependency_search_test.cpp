// The search for the dependency that keeps a DLL from loading, over a small
// file system of built PE images: the loader's folder order, the imports of
// the dependencies found, and what is taken as found without a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "emulator/pe/dependency_search.h"
#include "emulator/text/text_encoding.h"
#include "pe_builder.h"

namespace {

// Search folders in the order the cases expect them to be tried: the DLL's own folder first, then
// the two Windows folders (the only ones marked true), the current folder, and PATH last.
const std::vector<SearchFolder> kFolders = {
    {"C:\\panel\\", false},  // beside the DLL
    {"C:\\windows\\system32\\", true},
    {"C:\\windows\\", true},
    {"C:\\work\\", false},        // the current folder
    {"C:\\tools\\bin\\", false},  // on PATH
};

// One file on the fake disk: where it lies, and the imports its built PE image declares.
struct FakeFile {
    std::string path;
    std::vector<std::string> imports;
};

// One table row: neededBy is the chain of importers from the DLL's direct import down to the
// module that imports the missing one. For example, TwoLevelsDown gives a.dll, b.dll for c.dll.
struct DependencyCase {
    const char* name;
    std::vector<std::string> imports;  // the DLL's own
    std::vector<FakeFile> files;
    std::vector<std::string> loaded;  // modules the process already has
    std::string missing;              // empty: nothing missing
    std::vector<std::string> neededBy;
};

// user32.dll imports a module that no file provides, so AllFound passes only if imports of the
// system32 files are left unsought.
const std::vector<FakeFile> kWindowsFiles = {
    {"C:\\windows\\system32\\kernel32.dll", {"ntdll.dll"}},
    {"C:\\windows\\system32\\ntdll.dll", {}},
    // Windows' own DLLs are not followed: this import is never sought.
    {"C:\\windows\\system32\\user32.dll", {"win32u_not_here.dll"}},
};

// Takes the list by value and appends the Windows files, so that every case can resolve
// KERNEL32.dll and USER32.dll.
std::vector<FakeFile> With(std::vector<FakeFile> files) {
    files.insert(files.end(), kWindowsFiles.begin(), kWindowsFiles.end());
    return files;
}

// DirectImportNowhere keeps its file in a folder outside kFolders, and neededBy stays empty for a
// direct import. ImportCycle expects nothing missing, so the search has to stop on a module it has
// already visited.
std::vector<DependencyCase> Cases() {
    return {
        {"AllFound", {"KERNEL32.dll", "USER32.dll"}, With({}), {}, "", {}},
        {"DirectImportNowhere",
         {"KERNEL32.dll", "tq_fixture_dependency.dll"},
         With({{"C:\\elsewhere\\tq_fixture_dependency.dll", {}}}),
         {},
         "tq_fixture_dependency.dll",
         {}},
        {"ImportOfADependency",
         {"libstdc++-6.dll"},
         With({{"C:\\panel\\libstdc++-6.dll", {"KERNEL32.dll", "libgcc_s_seh-1.dll"}}}),
         {},
         "libgcc_s_seh-1.dll",
         {"libstdc++-6.dll"}},
        {"TwoLevelsDown",
         {"a.dll"},
         With({{"C:\\panel\\a.dll", {"b.dll"}}, {"C:\\tools\\bin\\b.dll", {"c.dll"}}}),
         {},
         "c.dll",
         {"a.dll", "b.dll"}},
        {"TheFirstFolderInOrderWins",
         {"helper.dll"},
         With({{"C:\\panel\\helper.dll", {"gone.dll"}}, {"C:\\tools\\bin\\helper.dll", {}}}),
         {},
         "gone.dll",
         {"helper.dll"}},
        {"FoundInTheCurrentFolder", {"helper.dll"}, With({{"C:\\work\\helper.dll", {}}}), {}, "", {}},
        {"NamesCompareWithoutCase", {"HELPER.DLL"}, With({{"C:\\panel\\helper.dll", {}}}), {}, "", {}},
        {"ApiSetsAndLoadedModulesNeedNoFile",
         {"api-ms-win-crt-runtime-l1-1-0.dll", "EXT-MS-win-ntuser-l1-1-0.dll", "already.dll"},
         With({}),
         {"already.dll"},
         "",
         {}},
        {"ImportCycle",
         {"a.dll"},
         With({{"C:\\panel\\a.dll", {"b.dll"}}, {"C:\\panel\\b.dll", {"a.dll"}}}),
         {},
         "",
         {}},
    };
}

// Makes gtest print a case by its name rather than by its bytes.
void PrintTo(const DependencyCase& c, std::ostream* os) { *os << c.name; }

class DependencySearchCase : public ::testing::TestWithParam<DependencyCase> {};

TEST_P(DependencySearchCase, NamesTheFirstModuleFoundNowhere) {
    const DependencyCase& c = GetParam();
    std::map<std::string, std::vector<unsigned char>> disk;
    for (const FakeFile& file : c.files) {
        PeImageLayout layout;
        layout.imports = file.imports;
        // Paths are stored lowercased and looked up lowercased, so NamesCompareWithoutCase finds
        // helper.dll for HELPER.DLL.
        disk[LowerAscii(file.path)] = BuildPeImage(layout);
    }
    DependencyFiles files;
    files.read = [&disk](const std::string& path, std::vector<unsigned char>& bytes) {
        const auto file = disk.find(LowerAscii(path));
        if (file == disk.end()) return false;
        bytes = file->second;
        return true;
    };
    // An exact string comparison, so "already.dll" matches only as spelled in c.loaded.
    files.alreadyLoaded = [&c](const std::string& name) {
        return std::find(c.loaded.begin(), c.loaded.end(), name) != c.loaded.end();
    };
    const MissingDependency missing = FindMissingDependency(c.imports, kFolders, files);
    // found is expected to be true exactly when the row names a missing module.
    EXPECT_EQ(missing.found, !c.missing.empty());
    EXPECT_EQ(missing.name, c.missing);
    EXPECT_EQ(missing.neededBy, c.neededBy);
}

// The case's name becomes the test's name, so each name has to stay a valid identifier.
INSTANTIATE_TEST_SUITE_P(Table, DependencySearchCase, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DependencyCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(DependencySearch, DescribesWhereTheMissingModuleWasNeeded) {
    MissingDependency direct;
    direct.found = true;
    direct.name = "helper.dll";
    // With no neededBy, the text says where the module was sought.
    EXPECT_EQ(DescribeMissingDependency(direct),
              "helper.dll, which is neither beside the DLL nor in the system folders nor on PATH");
    MissingDependency nested = direct;
    nested.name = "c.dll";
    nested.neededBy = {"a.dll", "b.dll"};
    // The chain is printed from the nearest importer outward, the reverse of neededBy's order.
    EXPECT_EQ(DescribeMissingDependency(nested), "c.dll, needed by b.dll, needed by a.dll");
    // A default MissingDependency, not found, describes as empty.
    EXPECT_EQ(DescribeMissingDependency(MissingDependency{}), "");
}

}  // namespace

// Where the simulator finds the module's DLL: a table of installs, each a
// few files laid out in a folder of its own (the panel's folder, two
// --gauges folders, an add-on package), the file found and the folder it
// is found in, or what comes near when none is found; and a module line
// with a sub-path, which places the module only where the DLL lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/panel/module_install.h"
#include "emulator/panel/panel_model.h"

namespace {

namespace fs = std::filesystem;

// The file the resolver must find; kModule below is the same name without ".dll", as a gauge line
// writes its module.
constexpr char kDll[] = "kvr_p3d_tessel_quorin_x64.dll";

// The add-on.xml of each case: a Gauges component "Gauges", and the case's
// own components.
std::string AddonXml(const std::string& components) {
    return "<SimBase.Document Type=\"AddOnXml\" version=\"4,0\" id=\"add-on\">\n"
           "  <AddOn.Name>Case</AddOn.Name>\n"
           "  <AddOn.Component>\n"
           "    <Category>Gauges</Category>\n"
           "    <Path>Gauges</Path>\n"
           "  </AddOn.Component>\n" +
           components + "</SimBase.Document>\n";
}

std::string Component(const std::string& category, const std::string& path) {
    // Each component takes four lines: the opening tag, Category, Path and the closing tag.
    return "  <AddOn.Component>\n    <Category>" + category + "</Category>\n    <Path>" + path +
           "</Path>\n  </AddOn.Component>\n";
}

// foundKind is checked only when found is non-empty, and the defaulted nearMisses lets a case with
// none leave it out.
struct InstallCase {
    const char* name;
    std::vector<std::string> files;  // relative to the case's folder; a name ending in '/' is a folder
    std::string addonComponents;     // beside the Gauges component; "@ROOT" is the case's folder
    std::string module;              // the gauge line's module
    std::string found;               // relative to the case's folder; empty: none
    ModuleFolderKind foundKind = ModuleFolderKind::PanelFolder;
    // Each near miss: its place (a file relative to the case's folder, or
    // "add-on.xml:LINE") and a part of what is said of it.
    std::vector<std::pair<std::string, std::string>> nearMisses = {};
};

const std::string kModule = "kvr_p3d_tessel_quorin_x64";

// In every case panel, sim/Gauges, more and addon exist under the case's root. The search runs
// through panel, then sim/Gauges and more as the two --gauges folders, then the add-on's
// components. A module with a sub-path skips a DLL lying directly in an earlier folder and matches
// "tq" on disk in any case. Unrelated files, such as readme.txt or other.dll, must give no near
// miss.
std::vector<InstallCase> Cases() {
    return {
        {"InThePanelsFolder", {"panel/" + std::string(kDll)}, "", kModule, "panel/" + std::string(kDll)},
        {"InAGaugesFolder",
         {"sim/Gauges/" + std::string(kDll)},
         "",
         kModule,
         "sim/Gauges/" + std::string(kDll),
         ModuleFolderKind::GaugesOption},
        {"InTheAddonsGaugesFolder",
         {"addon/Gauges/" + std::string(kDll)},
         "",
         kModule,
         "addon/Gauges/" + std::string(kDll),
         ModuleFolderKind::AddonGauges},
        {"InAnAddonFolderGivenAbsolute",
         {"vendor/" + std::string(kDll)},
         Component("Gauges", "@ROOT/vendor"),
         kModule,
         "vendor/" + std::string(kDll),
         ModuleFolderKind::AddonGauges},
        // The simulator's order: the panel's folder first, then --gauges in
        // order, then the add-on.
        {"ThePanelsFolderComesFirst",
         {"panel/" + std::string(kDll), "sim/Gauges/" + std::string(kDll),
          "addon/Gauges/" + std::string(kDll)},
         "",
         kModule,
         "panel/" + std::string(kDll)},
        {"TheFirstGaugesFolderComesFirst",
         {"sim/Gauges/" + std::string(kDll), "more/" + std::string(kDll),
          "addon/Gauges/" + std::string(kDll)},
         "",
         kModule,
         "sim/Gauges/" + std::string(kDll),
         ModuleFolderKind::GaugesOption},
        {"GaugesFoldersComeBeforeTheAddon",
         {"more/" + std::string(kDll), "addon/Gauges/" + std::string(kDll)},
         "",
         kModule,
         "more/" + std::string(kDll),
         ModuleFolderKind::GaugesOption},
        // Windows finds a name in any case.
        {"NameInOtherCase",
         {"sim/Gauges/KVR_P3D_Tessel_Quorin_X64.DLL"},
         "",
         kModule,
         "sim/Gauges/KVR_P3D_Tessel_Quorin_X64.DLL",
         ModuleFolderKind::GaugesOption},
        {"GauExtension",
         {"panel/kvr_p3d_tessel_quorin_x64.gau"},
         "",
         kModule,
         "panel/kvr_p3d_tessel_quorin_x64.gau"},
        // A module line with a sub-path: the DLL in that sub-folder.
        {"SubPathUnderThePanel",
         {"panel/TQ/" + std::string(kDll), "sim/Gauges/" + std::string(kDll)},
         "",
         "TQ\\" + kModule,
         "panel/TQ/" + std::string(kDll)},
        {"SubPathUnderAGaugesFolder",
         {"sim/Gauges/tq/" + std::string(kDll), "panel/" + std::string(kDll)},
         "",
         "TQ\\" + kModule,
         "sim/Gauges/tq/" + std::string(kDll),
         ModuleFolderKind::GaugesOption},
        // Near misses, each with its fix.
        {"CopyName",
         {"sim/Gauges/kvr_p3d_tessel_quorin_x64 (1).dll", "sim/Gauges/readme.txt",
          "sim/Gauges/tessel_quorin_notes.txt"},
         "",
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"sim/Gauges/kvr_p3d_tessel_quorin_x64 (1).dll", "a copy's name"}}},
        {"ThirtyTwoBitName",
         {"addon/Gauges/kvr_p3d_tessel_quorin_x86.dll"},
         "",
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"addon/Gauges/kvr_p3d_tessel_quorin_x86.dll", "32-bit build"}}},
        {"ExtensionTwice",
         {"panel/kvr_p3d_tessel_quorin_x64.dll.dll"},
         "",
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"panel/kvr_p3d_tessel_quorin_x64.dll.dll", "ends in .dll twice"}}},
        {"MisspeltName",
         {"sim/Gauges/kvr_p3d_tesel_quorin_x64.dll"},
         "",
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"sim/Gauges/kvr_p3d_tesel_quorin_x64.dll", "rename it kvr_p3d_tessel_quorin_x64.dll"}}},
        {"ArchiveNotUnpacked",
         {"sim/Gauges/kvr_p3d_tessel_quorin_x64-1.2.0.zip"},
         "",
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"sim/Gauges/kvr_p3d_tessel_quorin_x64-1.2.0.zip", "unpack"}}},
        {"OneFolderTooDeep",
         {"sim/Gauges/kvr_p3d_tessel_quorin_x64/" + std::string(kDll)},
         "",
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"sim/Gauges/kvr_p3d_tessel_quorin_x64", "move kvr_p3d_tessel_quorin_x64.dll up into"}}},
        // The add-on read as the simulator reads it.
        {"AddonCategoryNotGauges",
         {"addon/Modules/" + std::string(kDll)},
         Component("Scenery", "Modules"),
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"add-on.xml:8", "its <Category> is Scenery, not Gauges"}}},
        {"AddonDllComponent",
         {"addon/bin/" + std::string(kDll)},
         Component("DLL", "bin\\kvr_p3d_tessel_quorin_x64.dll"),
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"add-on.xml:8", "its <Category> is DLL, not Gauges"}}},
        {"AddonPathNamesTheDll",
         {"addon/Gauges2/" + std::string(kDll)},
         Component("Gauges", "Gauges2\\kvr_p3d_tessel_quorin_x64.dll"),
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"add-on.xml:9", "write <Path>Gauges2</Path>"}}},
        {"DllBesideTheAddonXml",
         {"addon/" + std::string(kDll), "addon/Gauges/"},
         "",
         kModule,
         "",
         ModuleFolderKind::PanelFolder,
         {{"addon/" + std::string(kDll), "beside the add-on.xml"}}},
        {"NothingAnywhere", {"sim/Gauges/other.dll"}, "", kModule, ""},
    };
}

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

class ModuleInstallTable : public ::testing::TestWithParam<InstallCase> {
protected:
    void SetUp() override {
        // Each instance gets its own folder, named from the process id and the case name, so cases
        // and concurrent runs share no files.
        root_ = (fs::temp_directory_path() /
                 ("tq-install-" + std::to_string(::getpid()) + "-" + GetParam().name))
                    .string();
        // Removing first clears anything left by a run that stopped before its TearDown.
        fs::remove_all(root_);
        for (const char* folder : {"panel", "sim/Gauges", "more", "addon"})
            fs::create_directories(fs::path(root_) / folder);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string root_;
};

TEST_P(ModuleInstallTable, FindsTheFileOrWhatComesNear) {
    const InstallCase& c = GetParam();
    for (const std::string& file : c.files) {
        const fs::path path = fs::path(root_) / file;
        // A trailing '/' makes an empty folder instead of a file, which DllBesideTheAddonXml uses
        // to create addon/Gauges without the DLL. Every other entry becomes a file holding "MZ".
        if (file.back() == '/') {
            fs::create_directories(path);
            continue;
        }
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << "MZ";
    }
    std::string components = c.addonComponents;
    const std::size_t at = components.find("@ROOT");
    // "@ROOT" is 5 characters. Only its first occurrence is replaced, which gives an absolute Path
    // for InAnAddonFolderGivenAbsolute.
    if (at != std::string::npos) components.replace(at, 5, root_);
    const std::string addonPath = root_ + "/addon/add-on.xml";
    // The add-on.xml is never written to disk. It is read from text under the path it would have,
    // so relative Paths resolve against root/addon and notes on its lines point there.
    const AddonPackage addon = ReadAddonPackage(AddonXml(components), addonPath);

    // The add-on goes both to ModuleSearchFolders, which adds its Gauges components to the search,
    // and to the resolver, whose near misses can cite add-on.xml lines.
    const ModuleInstall install =
        ResolveModuleInstall(c.module,
                             ModuleSearchFolders(root_ + "/panel",
                                                 {root_ + "/sim/Gauges", root_ + "/more"}, &addon),
                             &addon);

    // Nothing found means an empty dllPath and a foundIn of -1. Otherwise foundIn indexes
    // install.folders, and that folder's kind says which search place held the file.
    if (c.found.empty()) {
        EXPECT_EQ(install.dllPath, "");
        EXPECT_EQ(install.foundIn, -1);
    } else {
        EXPECT_EQ(install.dllPath, root_ + "/" + c.found);
        ASSERT_GE(install.foundIn, 0);
        EXPECT_EQ(install.folders[static_cast<std::size_t>(install.foundIn)].kind, c.foundKind);
    }
    ASSERT_EQ(install.nearMisses.size(), c.nearMisses.size());
    for (std::size_t i = 0; i < c.nearMisses.size(); ++i) {
        const ModuleNearMiss& miss = install.nearMisses[i];
        const std::string& place = c.nearMisses[i].first;
        if (place.rfind("add-on.xml:", 0) == 0) {
            EXPECT_EQ(miss.where.file, addonPath);
            EXPECT_EQ(miss.where.line, std::stoi(place.substr(11)));
        } else {
            EXPECT_EQ(miss.where.file, root_ + "/" + place);
            EXPECT_EQ(miss.where.line, 0);
        }
        // The expected phrase may sit in either the description or the fix, so both are joined
        // before the search; every near miss must offer a fix.
        const std::string said = miss.what + "; " + miss.fix;
        EXPECT_NE(said.find(c.nearMisses[i].second), std::string::npos) << said;
        EXPECT_FALSE(miss.fix.empty());
    }
}

// Instances are named after their cases, so each case name must be a valid gtest name made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Installs, ModuleInstallTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<InstallCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(ModuleInstallFolders, AreThePanelsTheGaugesAndTheAddonsInOrder) {
    const AddonPackage addon = ReadAddonPackage(AddonXml(Component("Gauges", "More")), "pkg/add-on.xml");
    const std::vector<ModuleSearchFolder> folders = ModuleSearchFolders("panel", {"g1", "g2"}, &addon);
    ASSERT_EQ(folders.size(), 5u);
    const char* paths[] = {"panel", "g1", "g2", "pkg/Gauges", "pkg/More"};
    for (std::size_t i = 0; i < folders.size(); ++i) EXPECT_EQ(folders[i].path, paths[i]);
    EXPECT_EQ(DescribeModuleFolder(folders[0]), "the panel's folder panel");
    EXPECT_EQ(DescribeModuleFolder(folders[2]), "the --gauges folder g2");
    EXPECT_EQ(DescribeModuleFolder(folders[4]), "the add-on's Gauges folder pkg/More");
    EXPECT_EQ(folders[4].where.line, 9);
}

// A module line with a sub-path places the module only where the DLL lies
// in that sub-folder; without it, the line names a file that is not there.
TEST(ModuleInstallPlacement, ASubPathPlacesTheModuleWhereTheDllIs) {
    const fs::path root = fs::temp_directory_path() / ("tq-subpath-" + std::to_string(::getpid()));
    // Clearing first removes a folder left by a run that stopped before its final removal.
    fs::remove_all(root);
    fs::create_directories(root / "panel");
    fs::create_directories(root / "Gauges" / "TQ");
    // One window holds one gauge line whose module carries the sub-path "TQ\\"; at this point no
    // DLL exists anywhere under the root.
    std::ofstream(root / "panel" / "panel.cfg", std::ios::binary)
        << "[Window Titles]\r\nWindow00=Main\r\n[Window00]\r\nvisible=1\r\nident=MAIN_PANEL\r\n"
           "gauge00=TQ\\kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 2\r\n";
    const std::string panel = (root / "panel" / "panel.cfg").string();

    PanelModel without;
    std::string error;
    ASSERT_TRUE(
        BuildPanelModel(panel, {(root / "Gauges").string()}, HiddenWindowView::Strict, without, error))
        << error;
    // The model still builds without the DLL, but no placement is made and the count does not
    // settle.
    EXPECT_TRUE(without.placements.empty());
    EXPECT_FALSE(without.count.settles);

    // Only once the DLL lies in Gauges/TQ does the line place its module, and the count then
    // settles at 2.
    std::ofstream(root / "Gauges" / "TQ" / kDll, std::ios::binary) << "MZ";
    PanelModel with;
    ASSERT_TRUE(
        BuildPanelModel(panel, {(root / "Gauges").string()}, HiddenWindowView::Strict, with, error))
        << error;
    ASSERT_EQ(with.placements.size(), 1u);
    EXPECT_TRUE(with.count.settles);
    EXPECT_EQ(with.count.count, 2);
    ASSERT_NE(with.ChosenLine(), nullptr);
    // Resolving the chosen line's module again, with no add-on, finds the DLL in the TQ sub-folder
    // of the --gauges folder, the same file that let the model place it.
    const ModuleInstall install =
        ResolveModuleInstall(with.ChosenLine()->module,
                             ModuleSearchFolders(with.folder, {(root / "Gauges").string()}, nullptr),
                             nullptr);
    EXPECT_EQ(install.dllPath, (root / "Gauges").string() + "/TQ/" + kDll);
    fs::remove_all(root);
}

}  // namespace

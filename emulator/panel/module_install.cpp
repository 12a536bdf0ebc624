// Resolving the module's DLL as the simulator does, and telling what comes
// near when it finds none: a file named like the module but not it, the DLL
// one folder too deep, or an add-on package that names its folder wrongly.
#include "emulator/panel/module_install.h"

#include <utility>

#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/panel/gauge_locator.h"
#include "emulator/text/text_encoding.h"

namespace {

// The one file name the simulator loads for the module. Near misses are judged against it, and
// `FindModuleFile` drops its `.dll` before looking it up.
constexpr char kModuleDll[] = "kvr_p3d_tessel_quorin_x64.dll";

// The comparison is byte for byte and case-sensitive, so callers pass lower-cased text.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// "Name (1).dll", "Name - Copy.dll": Windows' names for a second copy.
bool CopyName(const std::string& lower) {
    // The last " (" must be followed by a digit: in "name (1).dll", `open + 2` holds '1'. The
    // `open + 2 < size` test keeps a trailing " (" from reading past the end.
    const std::size_t open = lower.rfind(" (");
    if (open != std::string::npos && open + 2 < lower.size() && lower[open + 2] >= '0' &&
        lower[open + 2] <= '9')
        return true;
    return Contains(lower, " - copy") || Contains(lower, "copy of ");
}

// What a folder entry named like the module, but that the simulator does not
// load, is, and its fix; false when the entry is no near miss.
bool ClassifyEntry(const std::string& folder, const std::string& name, std::string& what,
                   std::string& fix) {
    const std::string lower = LowerAscii(name);
    // The name is lower-cased, so "Tessel" or "QUORIN" pass too. An entry holding neither word is
    // never a near miss.
    if (!Contains(lower, "quorin") && !Contains(lower, "tessel")) return false;
    const std::string path = JoinPath(folder, name);
    const std::string rename = std::string("rename it ") + kModuleDll;
    // Folders are tested before any extension check. A like-named folder counts only when its own
    // top level holds the DLL, since `FindModuleFile` looks in no deeper folder.
    if (KindOfPath(path) == PathKind::Folder) {
        if (FindModuleFile(kModuleDll, {path}).empty()) return false;
        what = std::string("this folder holds ") + kModuleDll +
               ", but the simulator looks for the DLL in " + folder + " itself, not in its folders";
        fix = std::string("move ") + kModuleDll + " up into " + folder;
        return true;
    }
    // Archives come before the `.dll`/`.gau` filter, because an archive's name need not hold
    // either.
    if (EndsWith(lower, ".zip") || EndsWith(lower, ".7z") || EndsWith(lower, ".rar")) {
        what = "an archive, which the simulator does not open";
        fix = std::string("unpack ") + kModuleDll + " from it into " + folder;
        return true;
    }
    // `Contains` rather than `EndsWith`, so "x.dll.dll" or "x.dll.bak" also pass on to the cases
    // below.
    if (!Contains(lower, ".dll") && !Contains(lower, ".gau")) return false;
    // The cases are tried in this order and the first match wins. For example,
    // "kvr_p3d_tessel_quorin_x86 (1).dll" is reported as a 32-bit build, not as a copy.
    if (Contains(lower, "x86") || Contains(lower, "x32") || Contains(lower, "win32")) {
        what = "the name of a 32-bit build, which the 64-bit simulator does not load";
        fix = std::string("install the kit's 64-bit ") + kModuleDll + " here";
    } else if (EndsWith(lower, ".dll.dll")) {
        what = "the name ends in .dll twice (Windows hides the extension, so it was typed again)";
        fix = rename;
    } else if (CopyName(lower)) {
        what = "a copy's name, as Windows gives a file downloaded or copied twice";
        fix = rename + " (remove an older one first)";
    } else {
        what = std::string("the simulator loads only a file named ") + kModuleDll;
        fix = rename;
    }
    return true;
}

void AddFolderNearMisses(const std::string& folder, std::vector<ModuleNearMiss>& nearMisses) {
    std::vector<std::string> names;
    // A folder that cannot be listed adds nothing, without a message.
    if (!ListFolder(folder, names)) return;
    for (const std::string& name : names) {
        ModuleNearMiss miss;
        if (!ClassifyEntry(folder, name, miss.what, miss.fix)) continue;
        miss.where = {JoinPath(folder, name), 0};
        nearMisses.push_back(std::move(miss));
    }
}

bool Searched(const std::vector<ModuleSearchFolder>& folders, const std::string& path) {
    for (const ModuleSearchFolder& folder : folders) {
        // Paths are compared as written: "gauges" and "./gauges" differ here.
        if (folder.path == path) return true;
    }
    return false;
}

// A file that a component's <Path> names: the DLL itself, where the
// component should name its folder.
bool NamesTheDll(const std::string& path) {
    return KindOfPath(path) == PathKind::File && EqualsIgnoringCase(FileNameOf(path), kModuleDll);
}

void AddAddonNearMisses(const AddonPackage& addon, const std::vector<ModuleSearchFolder>& folders,
                        std::vector<ModuleNearMiss>& nearMisses) {
    for (const AddonGaugeFolder& gauges : addon.gaugeFolders) {
        // A Gauges component whose resolved `<Path>` is the DLL file itself rather than a folder.
        if (!NamesTheDll(gauges.resolved)) continue;
        nearMisses.push_back(
            {gauges.where,
             "this Gauges component's <Path> names the DLL itself, not the folder "
             "that holds it",
             "write <Path>" +
                 (FolderOf(gauges.written).empty() ? std::string(".") : FolderOf(gauges.written)) +
                 "</Path>"});
    }
    for (const AddonOtherComponent& other : addon.otherComponents) {
        // Components whose path did not resolve are skipped. Otherwise one counts if it names the
        // DLL or is a folder whose top level holds it.
        if (other.resolved.empty()) continue;
        const bool holdsIt = NamesTheDll(other.resolved) ||
                             (KindOfPath(other.resolved) == PathKind::Folder &&
                              !FindModuleFile(kModuleDll, {other.resolved}).empty());
        if (!holdsIt) continue;
        // A component written without a `<Category>` is described as "missing".
        const std::string category = other.category.empty() ? "missing" : other.category;
        nearMisses.push_back(
            {other.where,
             "this component's <Path> holds " + std::string(kModuleDll) + ", but its <Category> is " +
                 category +
                 ", not Gauges: the simulator adds a gauge folder only for a Gauges component",
             "write <Category>Gauges</Category> and a <Path> that names the DLL's folder"});
    }
    // The DLL left beside the add-on.xml, in no folder a component names.
    const std::string root = FolderOf(addon.path).empty() ? "." : FolderOf(addon.path);
    // Both "." and the raw, possibly empty, folder are checked, since a search folder may be
    // written either way. A folder already searched would have found the DLL, so it is not
    // reported again.
    if (Searched(folders, root) || Searched(folders, FolderOf(addon.path))) return;
    const std::string beside = FindModuleFile(kModuleDll, {root});
    if (beside.empty()) return;
    std::string gaugesFolder;
    // Only the first Gauges folder is suggested in the fix.
    if (!addon.gaugeFolders.empty()) gaugesFolder = " (" + addon.gaugeFolders.front().resolved + ")";
    nearMisses.push_back({{beside, 0},
                          "the DLL lies beside the add-on.xml, a folder that no Gauges component "
                          "names",
                          "move it into the folder of its Gauges component" + gaugesFolder +
                              ", or add a Gauges component whose <Path> is ."});
}

}  // namespace

std::string FindModuleFile(const std::string& module, const std::vector<std::string>& folders,
                           int* foundIn) {
    std::string base = WithSlashes(module);
    // A name given with its extension ("...x64.dll") is looked up as written.
    if (EndsWith(LowerAscii(base), ".dll")) base.resize(base.size() - 4);
    // Folders form the outer loop and extensions the inner one. A `.dll` in an earlier folder
    // therefore wins over a `.gau` in a later one.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (const char* extension : {".gau", ".dll"}) {
            std::string found = FindFileIgnoringCase(folders[i], base + extension);
            if (found.empty()) continue;
            // `foundIn` is left untouched when nothing is found, so a caller's -1 stays.
            if (foundIn != nullptr) *foundIn = static_cast<int>(i);
            return found;
        }
    }
    return "";
}

std::vector<ModuleSearchFolder> ModuleSearchFolders(const std::string& panelFolder,
                                                    const std::vector<std::string>& gaugeFolders,
                                                    const AddonPackage* addon) {
    std::vector<ModuleSearchFolder> folders;
    // The panel's folder always comes first. Its `where` stays empty, as it does for `--gauges`
    // folders, since no add-on line names them.
    folders.push_back({panelFolder, ModuleFolderKind::PanelFolder, {}});
    for (const std::string& folder : gaugeFolders)
        folders.push_back({folder, ModuleFolderKind::GaugesOption, {}});
    if (addon != nullptr) {
        for (const AddonGaugeFolder& folder : addon->gaugeFolders)
            folders.push_back({folder.resolved, ModuleFolderKind::AddonGauges, folder.where});
    }
    return folders;
}

ModuleInstall ResolveModuleInstall(const std::string& module,
                                   const std::vector<ModuleSearchFolder>& folders,
                                   const AddonPackage* addon) {
    ModuleInstall install;
    install.module = WithSlashes(module);
    install.folders = folders;
    std::vector<std::string> paths;
    paths.reserve(folders.size());
    // `paths` runs parallel to `folders`, so the index written to `foundIn` points into
    // `install.folders`.
    for (const ModuleSearchFolder& folder : folders) paths.push_back(folder.path);
    install.dllPath = FindModuleFile(install.module, paths, &install.foundIn);
    // Near misses are gathered only when no file was found, so `nearMisses` stays empty whenever
    // `dllPath` is set.
    if (!install.dllPath.empty()) return install;
    for (const ModuleSearchFolder& folder : folders) {
        // Folders that do not exist are skipped rather than listed.
        if (FolderExists(folder.path)) AddFolderNearMisses(folder.path, install.nearMisses);
    }
    // Add-on near misses come after those of every folder.
    if (addon != nullptr) AddAddonNearMisses(*addon, folders, install.nearMisses);
    return install;
}

std::string DescribeModuleFolder(const ModuleSearchFolder& folder) {
    switch (folder.kind) {
    case ModuleFolderKind::PanelFolder: return "the panel's folder " + folder.path;
    case ModuleFolderKind::GaugesOption: return "the --gauges folder " + folder.path;
    case ModuleFolderKind::AddonGauges: return "the add-on's Gauges folder " + folder.path;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; the bare
    // path is returned.
    return folder.path;
}

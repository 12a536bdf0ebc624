// Judging the module's install: resolved as the simulator resolves it,
// then read from the file (see module_install_check.h).
#include "emulator/check/module_install_check.h"

#include <utility>

#include "emulator/files/file_text.h"
#include "emulator/panel/panel_findings.h"

namespace {

// Each search folder is joined with the folder part of the module's name, so the message lists the
// exact places searched. When the name has no folder part, the folder paths are listed as they
// are.
std::string FolderList(const ModuleInstall& install) {
    const std::string subPath = FolderOf(install.module);
    std::string folders;
    for (const ModuleSearchFolder& folder : install.folders) {
        folders += (folders.empty() ? "" : ", ") +
                   (subPath.empty() ? folder.path : JoinPath(folder.path, subPath));
    }
    return folders;
}

std::string DllName(const ModuleInstall& install) { return FileNameOf(install.module) + ".dll"; }

// Where the DLL's absence is told: the add-on's Gauges component when a
// package is given (it is meant to install the DLL), else the line that
// places the module.
SourceLocation NotFoundWhere(const PanelModel& model, const AddonPackage* addon) {
    if (addon != nullptr) {
        return addon->gaugeFolders.empty() ? SourceLocation{addon->path, 1}
                                           : addon->gaugeFolders.front().where;
    }
    if (!model.placements.empty()) return model.GaugeOf(model.lines[model.placements.front()]).where;
    return {model.path, 1};
}

// The hint is added only when neither --gauges nor --addon was given. Each near miss then gets its
// own finding, with its fix given as the suggestion.
void ReportNotFound(const PanelModel& model, const std::vector<std::string>& gaugeFolders,
                    const AddonPackage* addon, ModuleInstallCheck& check) {
    const ModuleInstall& install = check.install;
    std::string hint;
    if (addon == nullptr && gaugeFolders.empty())
        hint = " (give the folder that holds it with --gauges, or its add-on.xml with --addon)";
    check.findings.push_back(
        MakeFinding(FindingRuleId::ModuleDllNotFound, NotFoundWhere(model, addon),
                    DllName(install) + " is in none of the folders where the simulator looks for it: " +
                        FolderList(install) + hint,
                    "install it in one of them"));
    for (const ModuleNearMiss& miss : install.nearMisses) {
        check.findings.push_back(MakeFinding(FindingRuleId::ModuleDllNearMiss, miss.where,
                                             "not loaded in place of " + DllName(install) + ": " +
                                                 miss.what + "; " + miss.fix,
                                             miss.fix));
    }
}

// The file's records, read and never run.
void Inspect(const DllInspector& inspect, ModuleInstallCheck& check) {
    // The inspector returns a problem text and fills `unreadable` when the file cannot be read.
    // For a --dll file, unreadable stops the check here (Checker makes it fatal). For a found DLL,
    // unreadable becomes a ModuleDllUnusable finding instead.
    std::string unreadable;
    const std::string problem = inspect(check.dllPath, unreadable);
    if (!unreadable.empty() && check.given) {
        check.unreadable = unreadable;
        return;
    }
    const std::string why = !unreadable.empty() ? "it cannot be read: " + unreadable : problem;
    // A readable file with no problem gives no finding.
    if (why.empty()) return;
    const std::string fix = "install the kit's kvr_p3d_tessel_quorin_x64.dll in its place";
    // The "would not load" clause is added only for a DLL the simulator found, not for one given
    // with --dll.
    check.findings.push_back(
        MakeFinding(FindingRuleId::ModuleDllUnusable, {check.dllPath, 0},
                    "not a 64-bit gauge module of this kind: " + why +
                        (check.given ? std::string()
                                     : "; the simulator would not load the module: " + fix),
                    fix));
}

}  // namespace

// Warnings and notes do not stop use: only a missing path, an unreadable file or an error finding
// does.
bool ModuleInstallCheck::Usable() const {
    if (dllPath.empty() || !unreadable.empty()) return false;
    for (const Finding& finding : findings) {
        if (finding.severity == FindingSeverity::Error) return false;
    }
    return true;
}

ModuleInstallCheck CheckModuleInstall(const PanelModel& model,
                                      const std::vector<std::string>& gaugeFolders,
                                      const AddonPackage* addon, const std::string& givenDll,
                                      const DllInspector& inspect) {
    ModuleInstallCheck check;
    const PanelGaugeLine* line = model.ChosenLine();
    // With no chosen gauge line, kModuleFileName is resolved in its place.
    check.install = ResolveModuleInstall(line != nullptr ? line->module : kModuleFileName,
                                         ModuleSearchFolders(model.folder, gaugeFolders, addon), addon);
    const ModuleInstall& install = check.install;
    std::string resolved = "none is found";
    // foundIn indexes folders and is read only when a DLL was found.
    if (!install.dllPath.empty()) {
        resolved = install.dllPath + ", found in " +
                   DescribeModuleFolder(install.folders[static_cast<std::size_t>(install.foundIn)]);
    }
    // With --dll, no not-found report is made even if resolving found nothing. What the simulator
    // would load is still recorded in the ModuleDllGiven finding.
    if (!givenDll.empty()) {
        check.dllPath = givenDll;
        check.given = true;
        check.origin = "given with --dll";
        check.findings.push_back(MakeFinding(FindingRuleId::ModuleDllGiven, {givenDll, 0},
                                             "given with --dll, in place of the DLL the simulator "
                                             "would load for this panel: " +
                                                 resolved));
    } else if (install.dllPath.empty()) {
        // Returns before any inspection: dllPath stays empty, so Usable() is false.
        ReportNotFound(model, gaugeFolders, addon, check);
        return check;
    } else {
        check.dllPath = install.dllPath;
        check.origin = "found in " +
                       DescribeModuleFolder(install.folders[static_cast<std::size_t>(install.foundIn)]);
    }
    // An empty inspector leaves the file unread here.
    if (inspect) Inspect(inspect, check);
    return check;
}

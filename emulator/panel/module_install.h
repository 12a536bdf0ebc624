// The module's DLL as the simulator finds it for a panel: the folders it
// looks in, in its order (the panel's folder, each --gauges folder, each
// Gauges folder of the add-on package), the file it loads from the first
// that holds one, and, when none does, the files and add-on components that
// come near, each with its fix. Both `check` and `try` resolve the DLL here,
// so that `try` loads the file `check` reads. Portable: it only looks at
// names on disk, never at a file's bytes.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/addon_package.h"
#include "emulator/panel/source_location.h"

enum class ModuleFolderKind { PanelFolder, GaugesOption, AddonGauges };

struct ModuleSearchFolder {
    std::string path;
    ModuleFolderKind kind = ModuleFolderKind::PanelFolder;
    SourceLocation where;  // the add-on's <Path> line, for an add-on's Gauges folder
};

// A file, or an add-on component, that comes near the module's install but
// that the simulator does not load.
struct ModuleNearMiss {
    SourceLocation where;  // the file itself (no line), or the add-on.xml's line
    std::string what;      // what it is: "... is a copy's name"
    std::string fix;       // what to do, in a few words
};

struct ModuleInstall {
    // The module as the gauge line names it, '/' for a sub-path's '\':
    // "kvr_p3d_tessel_quorin_x64" or "TQ/kvr_p3d_tessel_quorin_x64".
    std::string module;
    std::vector<ModuleSearchFolder> folders;  // in the simulator's order
    std::string dllPath;                      // the file the simulator loads; empty when none
    int foundIn = -1;                         // its folder, an index in `folders`
    std::vector<ModuleNearMiss> nearMisses;   // looked for only when no file is found
};

// The file the simulator loads for a gauge line's `module` (a sub-path
// written with '\' or '/'): MODULE.gau, then MODULE.dll, in each of
// `folders` in order, names matched in any case as Windows matches them;
// empty when none holds one. `foundIn` gets the folder's index.
std::string FindModuleFile(const std::string& module, const std::vector<std::string>& folders,
                           int* foundIn = nullptr);

// The folders in the simulator's order: the panel's, each of `gaugeFolders`
// (--gauges), then each Gauges folder of `addon` (null: no add-on).
std::vector<ModuleSearchFolder> ModuleSearchFolders(const std::string& panelFolder,
                                                    const std::vector<std::string>& gaugeFolders,
                                                    const AddonPackage* addon);

// Resolves the DLL for the gauge line's `module`, and the near misses when
// none is found.
ModuleInstall ResolveModuleInstall(const std::string& module,
                                   const std::vector<ModuleSearchFolder>& folders,
                                   const AddonPackage* addon);

// "the panel's folder F", "the --gauges folder F", "the add-on's Gauges
// folder F".
std::string DescribeModuleFolder(const ModuleSearchFolder& folder);

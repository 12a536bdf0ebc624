// The module's install judged alike by `check` and `try`: the DLL the
// simulator would load for the panel (emulator/panel/module_install), its
// records read from the file and never run, or the file given with --dll in
// its place. The findings say where no DLL is found, what comes near, and
// why a file found is no 64-bit gauge module of this kind.
#pragma once

#include <string>
#include <vector>

#include "emulator/check/panel_check.h"
#include "emulator/panel/addon_package.h"
#include "emulator/panel/module_install.h"
#include "emulator/panel/panel_model.h"

struct ModuleInstallCheck {
    ModuleInstall install;   // what the simulator would load
    std::string dllPath;     // the file checked or loaded: --dll, else install.dllPath
    bool given = false;      // from --dll
    std::string origin;      // "given with --dll", "found in the --gauges folder F"
    std::string unreadable;  // why the file given with --dll cannot be read at all
    std::vector<Finding> findings;
    // A file to load and no error among the findings.
    bool Usable() const;
};

// Judges the install of `model`'s panel: `gaugeFolders` as given with
// --gauges, `addon` the add-on package (null: none), `givenDll` the --dll
// file (empty: none). `inspect` reads the file's records; when it is empty
// the file is not read here (a loader that reads it in full follows).
ModuleInstallCheck CheckModuleInstall(const PanelModel& model,
                                      const std::vector<std::string>& gaugeFolders,
                                      const AddonPackage* addon, const std::string& givenDll,
                                      const DllInspector& inspect);

// `tessel-emulator try` from a parsed command line to an exit code, for any
// module driver: reading the panel, running it, printing the table and
// writing the picture. The Windows program adds loading the DLL.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "emulator/check/module_install_check.h"
#include "emulator/check/panel_check.h"
#include "emulator/panel/addon_package.h"
#include "emulator/run/panel_setup.h"
#include "emulator/run/scenario_runner.h"
#include "emulator/commands/try_options.h"

constexpr int kExitAllFollowed = 0;
constexpr int kExitNotFollowed = 1;

// Reads the panel and its gauges; prints the fault to `err` and gives null
// when the panel.cfg cannot be read. `addon` (when not null) gets the
// add-on package read for --addon.
std::shared_ptr<const PanelSetup> LoadTryPanel(const TryOptions& options, std::ostream& err,
                                               AddonPackage* addon = nullptr);

// The DLL `try` loads: the one the simulator would load for the panel, as
// `check` resolves it and reads its records (`inspect`), or the file given
// with --dll (read by the loader alone).
ModuleInstallCheck ResolveTryModule(const TryOptions& options, const PanelSetup& panel,
                                    const AddonPackage& addon, const DllInspector& inspect);

// When the simulator would not load the module as installed, prints the
// panel and `install`'s findings to `out` as `check` prints them and gives
// false: the run fails (kExitNotFollowed) without loading anything.
bool TryModuleLoads(const TryOptions& options, const ModuleInstallCheck& install, std::ostream& out);

// The lint of the panel's gauges, as check gives it (its disable comments
// heeded): try prints these findings too, and an error among them fails the
// run, so that both tools give one verdict on one panel.
std::vector<Finding> LintFindingsForTry(const TryOptions& options, const PanelSetup& panel);

// Runs the panel through `driver`, prints the DLL it runs (`install`'s when
// given, with where it was found, and its findings; else `moduleName`), the
// panel's notes, the table and a summary to `out`, writes the SVG (none of `inputs`, the files the run
// reads), and gives kExitAllFollowed, kExitNotFollowed, kExitUsage when the
// picture cannot be written, or kExitEmulatorFault, said on `err`, when the
// emulator's own code fails.
int RunTryAndReport(const TryOptions& options, const std::shared_ptr<const PanelSetup>& panel,
                    const std::vector<std::string>& inputs, const std::string& moduleName,
                    const ModuleDriver& driver, std::ostream& out, std::ostream& err,
                    const ModuleInstallCheck* install = nullptr);

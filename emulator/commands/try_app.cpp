// `tessel-emulator try` around the runner (see try_app.h).
#include "emulator/commands/try_app.h"

#include <utility>

#include "emulator/check/lint_report.h"
#include "emulator/commands/console_app.h"
#include "emulator/commands/emulator_fault.h"
#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/panel/addon_package.h"
#include "emulator/report/svg_writer.h"
#include "emulator/text/text_format.h"
#include "emulator/text/printable_text.h"
#include "emulator/report/timeline_text.h"
#include "emulator/text/value_text.h"
#include "emulator/run/try_run.h"

// Checks every --gauges folder before reading anything and stops at the first one missing. The
// add-on's resolved Gauges folders are searched after them, in package order.
std::shared_ptr<const PanelSetup> LoadTryPanel(const TryOptions& options, std::ostream& err,
                                               AddonPackage* addon) {
    auto panel = std::make_shared<PanelSetup>();
    std::string error;
    std::vector<std::string> gaugeFolders;
    for (const std::string& folder : options.gaugeFolders) {
        if (!FolderExists(folder)) {
            err << "tessel-emulator try: " << folder << ": no such folder (given with --gauges)\n";
            return nullptr;
        }
        gaugeFolders.push_back(folder);
    }
    if (!options.addonPath.empty()) {
        std::string text;
        if (!ReadFileText(options.addonPath, text, error)) {
            err << "tessel-emulator try: cannot read " << options.addonPath << ": " << error << "\n";
            return nullptr;
        }
        AddonPackage package = ReadAddonPackage(text, options.addonPath);
        for (const AddonGaugeFolder& folder : package.gaugeFolders)
            gaugeFolders.push_back(folder.resolved);
        // The package is handed out only when the caller asked for it; it is read and its folders
        // are used either way.
        if (addon != nullptr) *addon = std::move(package);
    }
    if (!LoadPanelSetup(options.panelPath, gaugeFolders, options.hiddenWindows, *panel, error)) {
        err << "tessel-emulator try: cannot read the panel: " << error << "\n";
        return nullptr;
    }
    return panel;
}

ModuleInstallCheck ResolveTryModule(const TryOptions& options, const PanelSetup& panel,
                                    const AddonPackage& addon, const DllInspector& inspect) {
    // The add-on is passed only when --addon was given. With --dll, a default DllInspector goes
    // in, so only the loader reads the given file.
    return CheckModuleInstall(*panel.model, options.gaugeFolders,
                              options.addonPath.empty() ? nullptr : &addon, options.dllPath,
                              options.dllPath.empty() ? inspect : DllInspector());
}

bool TryModuleLoads(const TryOptions& options, const ModuleInstallCheck& install, std::ostream& out) {
    // A usable install prints nothing and lets the run go on.
    if (install.Usable()) return true;
    out << "tessel-emulator try: panel " << EscapedUtf8(options.panelPath)
        << ": the simulator would not load the module as installed, so nothing is run\n";
    // Findings go to `out`, not `err`: a module the simulator would refuse is a verdict, not a
    // usage error.
    for (const Finding& finding : install.findings) out << FormatFinding(finding) << "\n";
    return false;
}

std::vector<Finding> LintFindingsForTry(const TryOptions& options, const PanelSetup& panel) {
    // Filled from try's own options, so the lint sees the panel, folders, add-on and hidden-window
    // view that check would be given for the same line.
    CheckRequest request;
    request.panelPath = options.panelPath;
    request.gaugeFolders = options.gaugeFolders;
    request.addonPath = options.addonPath;
    request.hiddenWindows = options.hiddenWindows;
    CheckReport lint;
    AddLintFindings(*panel.model, request, lint);
    return lint.findings;
}

namespace {

// The table as far as the run came, the fault, and the picture of the
// timeline so far.
void ReportFaultedTry(const TryOptions& options, const std::vector<std::string>& inputs,
                      const PanelModel& model, const TryResult& progress, const Timeline& sofar,
                      const std::string& fault, std::ostream& out, std::ostream& err) {
    // Once the panel has settled there is a table to judge. A copy is judged so that the shared
    // progress stays as the run left it.
    if (progress.settled) {
        TryResult result = progress;
        JudgeTriedWindows(model, result, sofar, true);
        out << EscapedUtf8(FormatTryTable(result));
    } else {
        for (const Finding& finding : progress.findings)
            out << EscapedUtf8(FormatFinding(finding)) << "\n";
        out << "no window was tried: the run ended while the panel settled\n";
    }
    out << "the run ended before try was done: " << EscapedUtf8(fault) << "\n" << std::flush;
    // Without --svg only the text is reported. Otherwise the timeline so far gets the fault as its
    // end and a try title.
    if (options.svgPath.empty()) return;
    Timeline timeline = TimelineEndedByFault(sofar, fault);
    TitleAsTry(progress, timeline);
    WriteOutput(options.svgPath, TimelineSvg(timeline), inputs, err);
}

int RunTryAndReportUnguarded(const TryOptions& options, const std::shared_ptr<const PanelSetup>& panel,
                             const std::vector<std::string>& inputs, const std::string& moduleName,
                             const ModuleDriver& driver, std::ostream& out, std::ostream& err,
                             const ModuleInstallCheck* install) {
    RunSettings settings;
    settings.moduleName = moduleName;
    settings.scenarioName = options.panelPath;
    // Names the DLL with where it was found, as "path (origin)", when the install was resolved;
    // otherwise it uses just the module name.
    const std::string loaded = install != nullptr ? install->dllPath + " (" + install->origin + ")"
                                                  : moduleName;
    out << "tessel-emulator try: " << EscapedUtf8(loaded) << ", panel " << EscapedUtf8(options.panelPath)
        << ", " << Plural(static_cast<long long>(panel->windows.size()), "window", "windows")
        << " with an ident, "
        << Plural(static_cast<long long>(panel->scripts.size()), "gauge script", "gauge scripts")
        << " to run\n"
        << HiddenWindowViewText(options.hiddenWindows) << "\n";
    if (install != nullptr) {
        for (const Finding& finding : install->findings) out << FormatFinding(finding) << "\n";
    }
    bool lintErrors = false;
    for (const Finding& finding : LintFindingsForTry(options, *panel)) {
        out << FormatFinding(finding) << "\n";
        // Every lint finding is printed, and any one of Error severity fails the run below.
        lintErrors = lintErrors || finding.severity == FindingSeverity::Error;
    }
    // Kept for a fault that ends the program: static, as the report may come
    // after this returns (a crash as the DLL unloads).
    static Timeline record;
    static TryResult progress;
    // RunTry fills `record`, and `progress` through the pointer below, as it goes, so the fault
    // report sees how far the run came. Being static, both are shared by every call in the
    // process.
    settings.record = &record;
    // options, inputs and panel are captured by value so they outlive this frame; the statics need
    // no capture.
    SetFaultedRunReport([options, inputs, panel](const std::string& fault, std::ostream& faultOut,
                                                 std::ostream& faultErr) {
        ReportFaultedTry(options, inputs, *panel->model, progress, record, fault, faultOut, faultErr);
    });
    const TryResult result = RunTry(panel, settings, driver, &progress);
    out << EscapedUtf8(FormatTryTable(result)) << std::flush;
    if (!options.svgPath.empty()) {
        // A picture that cannot be written gives exit 2 even when every window followed. The table
        // is already printed by then.
        if (!WriteOutput(options.svgPath, TimelineSvg(result.timeline), inputs, err)) return kExitUsage;
    }
    // Passing needs both the run's verdict and a lint free of errors.
    return result.Passes() && !lintErrors ? kExitAllFollowed : kExitNotFollowed;
}

}  // namespace

int RunTryAndReport(const TryOptions& options, const std::shared_ptr<const PanelSetup>& panel,
                    const std::vector<std::string>& inputs, const std::string& moduleName,
                    const ModuleDriver& driver, std::ostream& out, std::ostream& err,
                    const ModuleInstallCheck* install) {
    // The lambda captures by reference, which holds because it is called before this returns. An
    // exception escaping the run or the report becomes exit 4, reported on `err`.
    return RunGuardingOwnFaults(err, [&]() {
        return RunTryAndReportUnguarded(options, panel, inputs, moduleName, driver, out, err, install);
    });
}

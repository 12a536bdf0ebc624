// The check command's arguments and exit codes.
#include "emulator/commands/check_command.h"

#include "emulator/check/lint_report.h"

#include "emulator/commands/command_options.h"
#include "emulator/commands/emulator_fault.h"
#include "emulator/commands/exit_codes.h"

// The option reader answers --help and usage errors with the program's codes,
// which are check's too.
static_assert(kExitExpectsHeld == kCheckClean && kExitUsage == kCheckUnreadable);

namespace {

// The usage text printed around check's table of options; the options' own help lines come from
// the entries in CheckSyntax.
const char kCheckUsageHead[] =
    "usage: tessel-emulator check PANEL_CFG [--gauges DIR]... [--addon ADDON_XML] [--dll FILE]\n"
    "                             [--hidden-windows strict|run] [--lint-stock]\n"
    "                             [--disable RULE]... [--format text|json]\n"
    "\n"
    "Reads the panel.cfg, the XML gauges its gauge lines name (in the panel's folder, then\n"
    "in each --gauges folder and each Gauges folder of the add-on) and says what will not\n"
    "work: one finding a line, FILE:LINE: error|warning|note: ..., then the watched windows.\n"
    "\n";
// The codes named here are the values of kCheckClean, kCheckFoundErrors and kCheckUnreadable in
// check_command.h, so changing one of those means changing this text too.
const char kCheckUsageTail[] =
    "\n"
    "Exit codes: 0 no error, 1 errors found, 2 an argument or a file cannot be read,\n"
    "4 the emulator's own fault (please report it).\n";

}  // namespace

// Every entry keeps a reference into `options`, so `options` must outlive the returned syntax
// while the arguments are read. The panel path is the one positional argument, and a line without
// it is refused with "no panel.cfg given".
CommandSyntax CheckSyntax(CheckOptions& options) {
    return {
        "tessel-emulator check",
        "check",
        {&options.request.panelPath, "panel.cfg", "no panel.cfg given"},
        {GaugesEntry(options.request.gaugeFolders, "a gauge folder of the simulator (repeatable)"),
         AddonEntry(options.request.addonPath,
                    "the add-on package that installs the module; its Gauges\nfolders are searched"),
         DllEntry(
             options.request.dllPath,
             "the module's DLL, checked in place of the one the simulator\nwould load for the panel"),
         HiddenWindowsEntry(options.request.hiddenWindows, kHiddenWindowsHelp),
         LintStockEntry(options.request.lintStock, "lint the --gauges folders' gauges too"),
         DisableEntry(options.request.disabledRules, "silence a rule's findings (repeatable; or a,b)"),
         FormatEntry(options.json, "the findings as text (the default) or JSON lines")},
        kCheckUsageHead,
        kCheckUsageTail};
}

namespace {

int RunCheckUnguarded(const std::vector<std::string>& arguments, const DllInspector& inspectDll,
                      std::ostream& out, std::ostream& err) {
    CheckOptions options;
    // A code here means the line needed no run (--help or a usage error); the static_assert at the
    // top is what lets the reader's codes stand as check's own.
    if (const auto answered = AnswerWithoutRunning(CheckSyntax(options), arguments, out, err)) {
        return *answered;
    }
    CheckReport report;
    std::string fatal;
    // Nothing is written to `out` when a file cannot be read: only the reason goes to `err`, and
    // the code is 2.
    if (!CheckPanel(options.request, inspectDll, report, fatal)) {
        err << "tessel-emulator check: cannot read " << fatal << "\n";
        return kCheckUnreadable;
    }
    if (options.json) {
        PrintFindingsJson(report, out);
    } else {
        PrintCheckReport(report, out);
    }
    // Only errors decide the code, so a report of nothing but warnings and notes still exits 0.
    return report.errors > 0 ? kCheckFoundErrors : kCheckClean;
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& arguments, const DllInspector& inspectDll,
                    std::ostream& out, std::ostream& err) {
    // Any exception from the emulator's own code ends the command with kExitEmulatorFault instead
    // of escaping to the caller.
    return RunGuardingOwnFaults(err,
                                [&]() { return RunCheckUnguarded(arguments, inspectDll, out, err); });
}

// The table of options of `tessel-emulator try`.
#include "emulator/commands/try_options.h"

#include "emulator/commands/command_options.h"

namespace {

// Shown above try's options; it tells where the DLL is looked for and what running the panel does.
const char kTryUsageHead[] =
    "usage: tessel-emulator try [options] PANEL_CFG\n"
    "\n"
    "Loads the gauge DLL that the simulator would load for the panel (from its\n"
    "folder, the --gauges folders and the add-on's Gauges folders) and runs the\n"
    "panel: its windows, the module's parameter text and its XML gauges. Opens each\n"
    "window that a window_id_NN names, one at a time, then closes it, and prints\n"
    "whether tessel_quorin_NN followed.\n"
    "\n";
// Exit 1 covers an install the simulator would refuse, for which nothing is run, as well as a
// window that did not follow.
const char kTryUsageTail[] =
    "\n"
    "Exit codes: 0 every watched window followed; 1 one did not, was not set or is\n"
    "unknown, a gauge writes a window_id_NN the module never reads, or the simulator\n"
    "would not load the module as installed (nothing is run); 2 usage error,\n"
    "unreadable panel or add-on, or a --gauges folder that does not exist; 3 the DLL\n"
    "cannot be used (or crashed, or hung); 4 the emulator's own fault (please report it).\n";

}  // namespace

// Entries write into `options`, which must outlive the syntax, and the operand goes to panelPath.
// The table lacks --rate, --clock, --quiet, --trace, --csv and --version, so those are refused
// here.
CommandSyntax TrySyntax(TryOptions& options) {
    return {
        "tessel-emulator try",
        "try",
        {&options.panelPath, "panel.cfg", "no panel.cfg given"},
        {GaugesEntry(
             options.gaugeFolders,
             "a gauge folder to look in after the panel's folder\n(may be given more than once)"),
         AddonEntry(options.addonPath,
                    "the add-on package that installs the module; its Gauges\nfolders are searched too"),
         HiddenWindowsEntry(options.hiddenWindows, kHiddenWindowsHelp),
         SvgEntry(options.svgPath, "draw the run as an SVG picture"),
         DllEntry(options.dllPath,
                  "the gauge DLL to load in place of the one the simulator\nwould load for the panel"),
         CallTimeoutEntry(options.callTimeoutSeconds, kCallTimeoutHelp)},
        kTryUsageHead,
        kTryUsageTail};
}

bool ParseTryOptions(const std::vector<std::string>& arguments, TryOptions& options,
                     std::string& error) {
    // --help gives true with options.help set, so the caller checks it before running.
    return ReadOptions(TrySyntax(options), arguments, options.help, error);
}

// Parses the command line of `tessel-emulator try`.
#include "emulator/commands/try_options.h"

#include "emulator/commands/options.h"

bool ParseTryOptions(const std::vector<std::string>& arguments, TryOptions& options,
                     std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--gauges" || argument == "--svg" || argument == "--dll" ||
                                argument == "--call-timeout" || argument == "--addon" ||
                                argument == "--hidden-windows";
        if (takesValue && i + 1 >= arguments.size()) {
            error = argument + " needs a value";
            return false;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--gauges") {
            options.gaugeFolders.push_back(arguments[++i]);
        } else if (argument == "--addon") {
            if (!options.addonPath.empty()) {
                error = "--addon is given twice";
                return false;
            }
            options.addonPath = arguments[++i];
        } else if (argument == "--hidden-windows") {
            if (!ParseHiddenWindowView(arguments[++i], options.hiddenWindows, error)) return false;
        } else if (argument == "--svg") {
            options.svgPath = arguments[++i];
        } else if (argument == "--dll") {
            options.dllPath = arguments[++i];
        } else if (argument == "--call-timeout") {
            if (!ParseCallTimeout(arguments[++i], options.callTimeoutSeconds, error)) return false;
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        } else if (options.panelPath.empty()) {
            options.panelPath = argument;
        } else {
            error = "one panel at a time: \"" + options.panelPath + "\" and \"" + argument + "\"";
            return false;
        }
    }
    if (options.panelPath.empty() && !options.help) {
        error = "no panel.cfg given";
        return false;
    }
    return true;
}

std::string TryUsageText() {
    return "usage: tessel-emulator try [options] PANEL_CFG\n"
           "\n"
           "Loads the gauge DLL and runs the panel: its windows, the module's parameter\n"
           "text and its XML gauges. Opens each window that a window_id_NN names, one at\n"
           "a time, then closes it, and prints whether tessel_quorin_NN followed.\n"
           "\n"
           "  --gauges DIR          a gauge folder to look in after the panel's folder\n"
           "                        (may be given more than once)\n"
           "  --addon ADDON_XML     the add-on package that installs the module; its Gauges\n"
           "                        folders are searched too\n"
           "  --hidden-windows strict|run\n"
           "                        the gauges of a 2D window hidden at load run nothing until\n"
           "                        it is shown (strict, the default), or run as if shown\n"
           "  --svg FILE            draw the run as an SVG picture\n"
           "  --dll FILE            the gauge DLL (default: kvr_p3d_tessel_quorin_x64.dll\n"
           "                        beside the emulator)\n"
           "  --call-timeout SECS   a call into the DLL that takes longer is a hang (default 5)\n"
           "  --help, -h            this text\n"
           "\n"
           "Exit codes: 0 every watched window followed; 1 one did not, was not set or is\n"
           "unknown, or a gauge writes a window_id_NN the module never reads; 2 usage error,\n"
           "unreadable panel or add-on, or a --gauges folder that does not exist; 3 the DLL\n"
           "cannot be used (or crashed, or hung).\n";
}

// The check command's arguments and exit codes.
#include "emulator/commands/check_command.h"

#include "emulator/commands/emulator_fault.h"

bool ParseCheckOptions(const std::vector<std::string>& arguments, CheckOptions& options,
                       std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return true;
        }
        if (argument == "--gauges" || argument == "--addon" || argument == "--dll") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = argument + " needs a value";
                return false;
            }
            const std::string& value = arguments[++i];
            if (argument == "--gauges") {
                options.request.gaugeFolders.push_back(value);
            } else {
                std::string& target = argument == "--addon" ? options.request.addonPath
                                                            : options.request.dllPath;
                if (!target.empty()) {
                    error = argument + " is given twice";
                    return false;
                }
                target = value;
            }
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        }
        if (!options.request.panelPath.empty()) {
            error = "one panel.cfg at a time: " + options.request.panelPath + " and " + argument;
            return false;
        }
        options.request.panelPath = argument;
    }
    if (options.request.panelPath.empty()) {
        error = "no panel.cfg given";
        return false;
    }
    return true;
}

std::string CheckUsageText() {
    return "usage: tessel-emulator check PANEL_CFG [--gauges DIR]... [--addon ADDON_XML] [--dll FILE]\n"
           "\n"
           "Reads the panel.cfg, the XML gauges its gauge lines name (in the panel's folder, then\n"
           "in each --gauges folder and each Gauges folder of the add-on) and says what will not\n"
           "work: one finding a line, FILE:LINE: error|warning|note: ..., then the watched windows.\n"
           "\n"
           "  --gauges DIR       a gauge folder of the simulator (repeatable)\n"
           "  --addon ADDON_XML  the add-on package that installs the module; its Gauges folders are searched\n"
           "  --dll FILE         the module's DLL, checked to be a 64-bit gauge module of this kind\n"
           "\n"
           "Exit codes: 0 no error, 1 errors found, 2 an argument or a file cannot be read.\n";
}

namespace {

int RunCheckUnguarded(const std::vector<std::string>& arguments, const DllInspector& inspectDll,
                      std::ostream& out, std::ostream& err) {
    CheckOptions options;
    std::string error;
    if (!ParseCheckOptions(arguments, options, error)) {
        err << "tessel-emulator check: " << error << "\n\n" << CheckUsageText();
        return kCheckUnreadable;
    }
    if (options.help) {
        out << CheckUsageText();
        return kCheckClean;
    }
    CheckReport report;
    std::string fatal;
    if (!CheckPanel(options.request, inspectDll, report, fatal)) {
        err << "tessel-emulator check: cannot read " << fatal << "\n";
        return kCheckUnreadable;
    }
    PrintCheckReport(report, out);
    return report.errors > 0 ? kCheckFoundErrors : kCheckClean;
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& arguments, const DllInspector& inspectDll,
                    std::ostream& out, std::ostream& err) {
    return RunGuardingOwnFaults(err,
                                [&]() { return RunCheckUnguarded(arguments, inspectDll, out, err); });
}

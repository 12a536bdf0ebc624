// Parses the emulator's command line: options first or last, one scenario.
#include "emulator/commands/options.h"

#include "emulator/run/scenario.h"
#include "emulator/text/value_text.h"
#include "project_version.h"

bool ParsePositive(const std::string& text, double maximum, double& value) {
    double parsed = 0.0;
    if (!ParseScenarioNumber(text, parsed) || !(parsed > 0.0) || parsed > maximum) return false;
    value = parsed;
    return true;
}

bool ParseCallTimeout(const std::string& text, double& seconds, std::string& error) {
    if (ParsePositive(text, 3600.0, seconds)) return true;
    error = "--call-timeout takes seconds, above 0 and at most 3600, not \"" + text + "\"";
    return false;
}

bool ParseHiddenWindowView(const std::string& text, HiddenWindowView& view, std::string& error) {
    if (text == "strict") {
        view = HiddenWindowView::Strict;
    } else if (text == "run") {
        view = HiddenWindowView::Run;
    } else {
        error = "--hidden-windows takes strict or run, not \"" + text + "\"";
        return false;
    }
    return true;
}

bool ParseOptions(const std::vector<std::string>& arguments, EmulatorOptions& options,
                  std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--dll" || argument == "--rate" || argument == "--csv" ||
                                argument == "--svg" || argument == "--call-timeout" ||
                                argument == "--clock";
        if (takesValue && i + 1 >= arguments.size()) {
            error = argument + " needs a value";
            return false;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--quiet" || argument == "-q") {
            options.quiet = true;
        } else if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "--dll") {
            options.dllPath = arguments[++i];
        } else if (argument == "--csv") {
            options.csvPath = arguments[++i];
        } else if (argument == "--svg") {
            options.svgPath = arguments[++i];
        } else if (argument == "--rate") {
            if (!ParsePositive(arguments[++i], kMaxUpdateRate, options.updateRate)) {
                error = "--rate takes updates a second, above 0 and at most 1000, not \"" +
                        arguments[i] + "\"";
                return false;
            }
        } else if (argument == "--clock") {
            const std::string& clock = arguments[++i];
            if (clock != "virtual" && clock != "real") {
                error = "--clock takes \"virtual\" or \"real\", not \"" + clock + "\"";
                return false;
            }
            options.virtualClock = clock == "virtual";
        } else if (argument == "--call-timeout") {
            if (!ParseCallTimeout(arguments[++i], options.callTimeoutSeconds, error)) return false;
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        } else if (options.scenarioPath.empty()) {
            options.scenarioPath = argument;
        } else {
            error = "one scenario at a time: \"" + options.scenarioPath + "\" and \"" + argument + "\"";
            return false;
        }
    }
    if (options.scenarioPath.empty() && !options.help && !options.version) {
        error = "no scenario file given";
        return false;
    }
    return true;
}

std::string UsageText() {
    return std::string(
               "usage: tessel-emulator [options] SCENARIO\n"
               "       tessel-emulator check PANEL_CFG ...   (checks a panel's files; see check --help)\n"
               "       tessel-emulator try PANEL_CFG ...     (runs a panel, opens each watched window; see try --help)\n"
               "\n"
               "Loads a Prepar3D gauge DLL into an emulated host, runs the scenario and\n"
               "prints the timeline of the tessel_quorin_NN values.\n"
               "\n"
               "  --dll FILE            the gauge DLL (default: kvr_p3d_tessel_quorin_x64.dll\n"
               "                        beside the emulator)\n"
               "  --rate N              gauge updates a second (default ") +
           FormatValue(kDefaultUpdateRate) +
           ")\n"
           "  --clock virtual|real  simulated time, as fast as the machine allows and the\n"
           "                        same on every run (default); or wall-clock time with\n"
           "                        Windows' own timers\n"
           "  --quiet, -q           print only failures and the summary\n"
           "  --trace               print each host service the module calls\n"
           "  --csv FILE            write the timeline as CSV\n"
           "  --svg FILE            draw the timeline as an SVG picture\n"
           "  --call-timeout SECS   a call into the DLL that takes longer is a hang (default 5)\n"
           "  --help, -h            this text\n"
           "  --version             the emulator's version\n"
           "\n"
           "Exit codes: 0 every expect held; 1 an expect failed; 2 usage error or\n"
           "malformed scenario; 3 the DLL cannot be used (or crashed, or hung).\n"
           "The scenario language, its bounds and the output files:\n"
           "scenario-language.md in the kit.\n";
}

std::string VersionText() { return std::string("tessel-emulator ") + TQ_VERSION_TEXT + "\n"; }

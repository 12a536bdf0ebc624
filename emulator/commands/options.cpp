// The scenario run's table of options: options first or last, one scenario.
#include "emulator/commands/options.h"

#include "emulator/commands/command_options.h"
#include "emulator/text/value_text.h"
#include "project_version.h"

namespace {

// Shown above the options in --help and after usage errors. It also names the check and try
// commands, which read their own lines.
const char kRunUsageHead[] =
    "usage: tessel-emulator [options] SCENARIO\n"
    "       tessel-emulator check PANEL_CFG ...   (checks a panel's files; see check --help)\n"
    "       tessel-emulator try PANEL_CFG ...     (runs a panel, opens each watched window; see try "
    "--help)\n"
    "\n"
    "Loads a Prepar3D gauge DLL into an emulated host, runs the scenario and\n"
    "prints the timeline of the tessel_quorin_NN values.\n"
    "\n";
const char kRunUsageTail[] =
    "\n"
    "Exit codes: 0 every expect held; 1 an expect failed; 2 usage error or\n"
    "malformed scenario; 3 the DLL cannot be used (or crashed, or hung);\n"
    "4 the emulator's own fault (please report it).\n"
    "The scenario language, its bounds and the output files:\n"
    "docs/scenario-language.md in the kit.\n";

}  // namespace

// The entries' actions write into `options`, so it must outlive the returned syntax. Their order
// is the order the usage lists them in, and the operand goes to scenarioPath.
CommandSyntax RunSyntax(EmulatorOptions& options) {
    return {"tessel-emulator",
            "a scenario run",
            {&options.scenarioPath, "scenario", "no scenario file given"},
            {DllEntry(options.dllPath, kLoadedDllHelp),
             RateEntry(options.updateRate,
                       "gauge updates a second (default " + FormatValue(kDefaultUpdateRate) + ")"),
             ClockEntry(options.virtualClock,
                        "simulated time, as fast as the machine allows and the\n"
                        "same on every run (default); or wall-clock time with\n"
                        "Windows' own timers"),
             QuietEntry(options.quiet, "print only failures and the summary"),
             TraceEntry(options.trace, "print each host service the module calls"),
             CsvEntry(options.csvPath, "write the timeline as CSV"),
             SvgEntry(options.svgPath, "draw the timeline as an SVG picture"),
             CallTimeoutEntry(options.callTimeoutSeconds, kCallTimeoutHelp),
             VersionEntry(options.version, "the emulator's version")},
            kRunUsageHead,
            kRunUsageTail};
}

bool ParseOptions(const std::vector<std::string>& arguments, EmulatorOptions& options,
                  std::string& error) {
    // With --help this gives true and an empty error, so the caller must look at options.help
    // before running.
    return ReadOptions(RunSyntax(options), arguments, options.help, error);
}

std::string UsageText() {
    // The table needs targets to be built, so a throwaway options value serves; the text itself
    // depends on none of its fields.
    EmulatorOptions unused;
    return UsageOf(RunSyntax(unused));
}

// TQ_VERSION_TEXT comes from project_version.h. The trailing newline lets the caller print the
// text as it is.
std::string VersionText() { return std::string("tessel-emulator ") + TQ_VERSION_TEXT + "\n"; }

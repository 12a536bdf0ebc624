// The emulator's work from a parsed command line to an exit code, for any
// module driver: reading the scenario, printing the timeline, writing the
// CSV and SVG files. The Windows program adds loading the DLL.
#pragma once

#include <ostream>
#include <string>

#include "emulator/console/options.h"
#include "emulator/console/scenario.h"
#include "emulator/console/scenario_runner.h"

constexpr int kExitExpectsHeld = 0;
constexpr int kExitExpectFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitModuleUnusable = 3;

// Reads and parses the scenario file; prints each fault to `err` as
// FILE:LINE: message and gives false when it cannot run.
bool LoadScenario(const std::string& path, ParsedScenario& parsed, std::ostream& err);

// Whether the --csv and --svg files can be written (it creates them), so
// that a run is not wasted on a path that fails at the end.
bool OutputFilesWritable(const EmulatorOptions& options, std::ostream& err);

// Runs the scenario through `driver`, prints the timeline (or, with --quiet,
// the failures) and the summary to `out`, writes the files, and gives
// kExitExpectsHeld or kExitExpectFailed (kExitUsage when a file cannot be
// written).
int RunAndReport(const EmulatorOptions& options, const ParsedScenario& scenario,
                 const std::string& moduleName, const ModuleDriver& driver, std::ostream& out,
                 std::ostream& err);

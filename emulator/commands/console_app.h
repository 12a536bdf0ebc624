// The emulator's work from a parsed command line to an exit code, for any
// module driver: reading the scenario, printing the timeline, writing the
// CSV and SVG files. The Windows program adds loading the DLL. Paths are
// UTF-8.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "emulator/commands/exit_codes.h"
#include "emulator/commands/options.h"
#include "emulator/run/scenario.h"
#include "emulator/run/scenario_runner.h"

// Reads and parses the scenario file; prints each fault to `err` (why the
// file cannot be read, or FILE:LINE: message) and gives false when it cannot
// run.
bool LoadScenario(const std::string& path, ParsedScenario& parsed, std::ostream& err);

// The files a scenario's run reads: the scenario, the DLL at `dllPath`, and
// the panel.cfg and XML gauges of its `panel` lines.
std::vector<std::string> ScenarioInputs(const std::string& scenarioPath, const ParsedScenario& scenario,
                                        const std::string& dllPath);

// Whether the --csv and --svg paths can be used: their folders exist and
// neither names one of `inputs` (the files the run reads) or the other
// output. Creates nothing: the files are written at the end of the run.
bool OutputPathsUsable(const EmulatorOptions& options, const std::vector<std::string>& inputs,
                       std::ostream& err);

// Writes an output file (--csv, --svg) whole, through a temporary file that
// is renamed into place and is none of `inputs`; prints why not and gives
// false when it cannot.
bool WriteOutput(const std::string& path, const std::string& content,
                 const std::vector<std::string>& inputs, std::ostream& err);

// Runs the scenario through `driver`, prints the timeline (or, with --quiet,
// nothing but the summary) to `out` and each failed expect as
// FILE:LINE: ... to `err`, writes the files (none of `inputs`, the files the
// run reads), and gives kExitExpectsHeld or kExitExpectFailed (kExitUsage
// when a file cannot be written; kExitEmulatorFault, said on `err`, when the
// emulator's own code fails).
int RunAndReport(const EmulatorOptions& options, const ParsedScenario& scenario,
                 const std::vector<std::string>& inputs, const std::string& moduleName,
                 const ModuleDriver& driver, std::ostream& out, std::ostream& err);

// What a run leaves when a fault of the DLL (a crash, a hang, the DLL ending
// the process) ends the program before the run is done: `report` writes the
// run's files of the timeline so far, the fault as its last event, and
// prints what the run prints at its end. Set by the run as it starts, kept
// after it ends (a fault as the DLL unloads comes after).
using FaultedRunReport =
    std::function<void(const std::string& fault, std::ostream& out, std::ostream& err)>;
void SetFaultedRunReport(FaultedRunReport report);

// Called once by the Windows program when a fault of the DLL ends it, while
// the run's thread is held; does nothing before a run set its report.
// `fault` says what happened and during which call.
void ReportFaultedRun(const std::string& fault, std::ostream& out, std::ostream& err);

// The timeline so far with the fault appended as its last event, at the
// time of the last thing that happened.
Timeline TimelineEndedByFault(const Timeline& sofar, const std::string& fault);

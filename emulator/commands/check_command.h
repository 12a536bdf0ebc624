// `tessel-emulator check PANEL_CFG [--gauges DIR]... [--addon ADDON_XML]
// [--dll FILE] [--hidden-windows strict|run]`: its command line and its run, from the arguments after
// "check" to the exit code. Portable; the DLL is inspected by the function
// passed in (InspectDllHeaders, which reads the file and never runs it).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "emulator/check/panel_check.h"
#include "emulator/commands/option_reader.h"

constexpr int kCheckClean = 0;  // no error (warnings and notes allowed)
constexpr int kCheckFoundErrors = 1;
constexpr int kCheckUnreadable = 2;  // a bad argument, or a file that cannot be read

struct CheckOptions {
    CheckRequest request;
    bool json = false;  // --format json: one JSON object a finding
};

// check's table of options, each writing into `options`.
CommandSyntax CheckSyntax(CheckOptions& options);

// The whole command; an exception of the emulator's own code ends it with
// kExitEmulatorFault (see emulator_fault.h).
int RunCheckCommand(const std::vector<std::string>& arguments, const DllInspector& inspectDll,
                    std::ostream& out, std::ostream& err);

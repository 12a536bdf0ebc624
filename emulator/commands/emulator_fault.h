// The emulator's own faults: an exception that leaves one of its commands is
// a fault of the emulator, not of the user's files or DLL. It is reported as
// such, asking for a report, and ends the command with its own exit code
// (kExitEmulatorFault), never with exit 3, which blames the DLL.
#pragma once

#include <functional>
#include <ostream>

// What follows the description of the fault in every such report.
inline constexpr char kEmulatorFaultAdvice[] =
    "This is a fault of the emulator itself, not of your files or your DLL. Please report it, "
    "with the command line and the files it read.";

// Runs `command` and gives its exit code; when an exception leaves it,
// prints "tessel-emulator: internal error: ..." to `err` and gives
// kExitEmulatorFault.
int RunGuardingOwnFaults(std::ostream& err, const std::function<int()>& command);

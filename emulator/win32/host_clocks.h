// The clocks a run may use, as the runner's ModuleDriver takes them.
//
// The virtual clock (the default): the DLL's SetTimer and KillTimer land in
// the emulator, which calls the timer procedures at their simulated moments;
// a run takes as long as its calls into the DLL, and gives the same timeline
// every time. The real clock: Windows' own timers and a message loop, in
// wall-clock time, as the simulator's host thread has them.
#pragma once

#include <windows.h>

#include <string>

#include "emulator/run/scenario_runner.h"

// Each fills the driver's clock for the DLL `module`; false with `problem`
// in words when the DLL's timer imports cannot be taken over.
bool UseRealClock(ModuleDriver& driver, HMODULE module, std::string& problem);
bool UseVirtualClock(ModuleDriver& driver, HMODULE module, std::string& problem);

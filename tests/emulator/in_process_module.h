// A module driver for the unit tests: the monitor linked into the test, the
// emulated platform's timer, and a simulated clock on which that timer ticks
// every period from ModuleInit on. Runs in no time and the same every run.
#pragma once

#include "emulator/run/scenario_runner.h"

// Returns the monitor and the emulated platform to their state at load.
void ResetInProcessModule();

ModuleDriver InProcessModule();

// Parses `text` (which must be well formed) and runs it in process at the
// default rate.
Timeline RunInProcess(const std::string& text);

// The emulator's exit codes, one list for the program and its crash guard.
#pragma once

constexpr int kExitExpectsHeld = 0;
constexpr int kExitExpectFailed = 1;
constexpr int kExitUsage = 2;           // usage error or malformed scenario; nothing run
constexpr int kExitModuleUnusable = 3;  // the DLL cannot be used, crashed, hung or ended the process
constexpr int kExitEmulatorFault = 4;   // the emulator's own fault (an exception of its code)

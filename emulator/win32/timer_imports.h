// Points the loaded DLL's imports of SetTimer and KillTimer at the
// emulator's own routines (its import address table is patched in memory),
// so that the virtual clock drives the DLL's timers.
#pragma once

#include <windows.h>

struct TimerImportsRedirected {
    int setTimer = 0;  // import slots patched
    int killTimer = 0;
    int failed = 0;  // slots found but left unchanged (memory that cannot be made writable)
};

// Patches every import slot of `module` that leads to USER32's SetTimer or
// KillTimer, by name or by the address the loader put there.
TimerImportsRedirected RedirectTimerImports(HMODULE module, const void* setTimer, const void* killTimer);

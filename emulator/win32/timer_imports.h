// Points the loaded DLL's ways to SetTimer and KillTimer at the emulator's
// own routines, so that the emulator's clock drives the DLL's timers: its
// import address table and its delay-load import table are patched in
// memory, and so is its import of GetProcAddress, which from then on answers
// for SetTimer and KillTimer with the emulator's routines. Timer routines
// that the emulator does not drive (timeSetEvent, CreateTimerQueueTimer, ...)
// are named when the DLL imports them or asks GetProcAddress for them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct TimerImportsRedirected {
    int setTimer = 0;  // import slots patched
    int killTimer = 0;
    int getProcAddress = 0;
    int failed = 0;  // slots found but left unchanged (memory that cannot be made writable)
    std::vector<std::string> undriven;  // timer routines it imports that the emulator does not drive
};

// Patches every import slot of `module`, plain or delay-loaded, that leads to
// USER32's SetTimer or KillTimer (by name or by the address the loader put
// there), and every one that leads to GetProcAddress.
TimerImportsRedirected RedirectTimerImports(HMODULE module, const void* setTimer, const void* killTimer);

// Heard once for each timer routine the emulator does not drive that the DLL
// asks GetProcAddress for, by its name.
using UndrivenTimerListener = void (*)(const char* routine);
void SetUndrivenTimerListener(UndrivenTimerListener listener);

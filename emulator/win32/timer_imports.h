// Points the loaded DLL's ways to SetTimer and KillTimer at the emulator's
// own routines, so that the emulator's clock drives the DLL's timers: its
// import address table and its delay-load import table are patched in
// memory, and so is its import of GetProcAddress, which from then on answers
// for SetTimer and KillTimer with the emulator's routines. Timer routines
// that the emulator does not drive (timeSetEvent, CreateTimerQueueTimer, ...)
// are named when the DLL imports them or asks GetProcAddress for them.
// The same patching leads the routines that end the process (ExitProcess,
// exit, abort, ...) to the emulator's stand-ins, which name the call.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct TimerImportsRedirected {
    int setTimer = 0;  // import slots patched
    int killTimer = 0;
    int getProcAddress = 0;
    int standIns = 0;  // slots led to a stand-in of SetRoutineStandIns
    int failed = 0;    // slots found but left unchanged (memory that cannot be made writable)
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

// A routine of Windows or of a C runtime that the DLL must not reach: its
// imports of it and GetProcAddress lead to `standIn` instead.
struct RoutineStandIn {
    const char* name;     // ExitProcess, exit, ...
    const void* standIn;  // the emulator's routine with the same arguments
};

// The routines taken over in every module given to RedirectStandInImports,
// from then on: a slot leads to one when it is imported by its name from
// KERNEL32, KERNELBASE, NTDLL or a C runtime (msvcrt, msvcr*, ucrtbase,
// api-ms-win-*), or when the loader resolved it to that routine's address.
void SetRoutineStandIns(const std::vector<RoutineStandIn>& standIns);

// Patches the import slots of `module` that lead to a routine given to
// SetRoutineStandIns, and those that lead to GetProcAddress; gives the
// number of slots that could not be written.
int RedirectStandInImports(HMODULE module);

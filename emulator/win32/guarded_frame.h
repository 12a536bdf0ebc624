// The one stack frame through which the emulator calls into the DLL. Its
// exception handler is asked only about exceptions that every frame below it
// (the DLL's own, and Windows' between them) declined to handle: exactly the
// exceptions nobody handles, which are the DLL's crashes. Faults that the DLL
// or Windows catch themselves (IsBadReadPtr, a caught C++ or SEH exception)
// never reach it.
#pragma once

#include <windows.h>

#include <cstdint>

// Heard of each exception that reached the frame unhandled; it must not
// return (the crash guard ends the process).
using UnhandledInDllListener = void (*)(const EXCEPTION_RECORD& record);

void SetUnhandledInDllListener(UnhandledInDllListener listener);

// The arguments of a call into the DLL: up to four integers or pointers, in
// the x64 calling convention's registers.
struct DllCallArguments {
    std::uintptr_t values[4] = {0, 0, 0, 0};
};

// Calls `routine` with `arguments` through the guarded frame and gives what
// it returns in RAX (0 for a routine without a result).
std::uintptr_t CallThroughGuardedFrame(const void* routine, const DllCallArguments& arguments);

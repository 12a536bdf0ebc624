// Keeps the DLL from ending the process unseen: its ways to the routines
// that end a process (ExitProcess, TerminateProcess on its own process,
// FatalExit, FatalAppExit, RtlExitUserProcess; the C runtime's exit, _exit,
// _Exit, quick_exit and abort) lead to stand-ins, which report the call and
// the phase through the crash guard and end the run with exit 3.
#pragma once

#include <windows.h>

// Takes over the routines in every module loaded from now on, as the loader
// maps it, before its DllMain runs: the DLL about to be loaded and the
// dependencies it brings (its C runtime among them). Call on the host's
// thread after InstallCrashGuard, right before the DLL is loaded.
void GuardProcessEnd();

// The same for `module`, already loaded: for a loader that sent no
// notification. False when a slot could not be written.
bool GuardProcessEndIn(HMODULE module);

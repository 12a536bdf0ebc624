// Guards the calls into the DLL under test. An exception that nobody
// handles inside one (an access violation, a stack overflow) is reported as
// a crash with the module and offset where it happened, and ends the
// program with exit code 3 instead of starting a debugger; so does a call
// that does not return within the time limit, which would otherwise hang the
// run. Faults that the DLL or Windows handle themselves are left alone.
#pragma once

#include <windows.h>

#include <cstdint>

#include "emulator/win32/guarded_frame.h"

// What the program is calling when a call begins: one array each in the
// whole program, so that a call is known by its address.
inline constexpr char kCallLoad[] = "LoadLibrary (the DLL's DllMain)";
inline constexpr char kCallUnload[] = "FreeLibrary (the DLL's DllMain)";
inline constexpr char kCallModuleInit[] = "ModuleInit";
inline constexpr char kCallModuleDeinit[] = "ModuleDeinit";
inline constexpr char kCallTimerTick[] = "a tick of the module's timer";
inline constexpr char kCallGaugeUpdate[] = "the gauge's service callback (an update)";
inline constexpr char kCallGaugeService[] = "the gauge's service callback (a service line)";

// Installs the exception handlers, reserves stack for reporting a stack
// overflow, and starts the watchdog.
void InstallCrashGuard(double callTimeoutSeconds);

// Calls `routine` in the DLL (or LoadLibrary and FreeLibrary, which run its
// DllMain) through the guarded frame, under the watchdog; `what` names the
// call in reports.
std::uintptr_t CallIntoDll(const char* what, const void* routine, const DllCallArguments& arguments);

// The loader catches exceptions in DllMain and only fails the load. When the
// load that just failed with `loadError` saw such a fault, reports it as the
// crash it was and ends the program; otherwise returns.
void ReportFaultThatFailedTheLoad(DWORD loadError);

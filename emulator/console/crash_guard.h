// Guards the calls into the DLL under test. A crash inside one (an access
// violation, say) is reported as such and ends the program with exit code 3
// instead of starting a debugger; so does a call that does not return
// within the time limit, which would otherwise hang the run.
#pragma once

#include <windows.h>

// What the program is calling when a call begins; static text.
constexpr char kCallLoad[] = "LoadLibrary (the DLL's DllMain)";
constexpr char kCallUnload[] = "FreeLibrary (the DLL's DllMain)";
constexpr char kCallModuleInit[] = "ModuleInit";
constexpr char kCallModuleDeinit[] = "ModuleDeinit";
constexpr char kCallTimerTick[] = "a tick of the module's timer";
constexpr char kCallGaugeUpdate[] = "the gauge's service callback (an update)";

// Installs the exception handlers and starts the watchdog.
void InstallCrashGuard(double callTimeoutSeconds);

// The DLL whose addresses a crash report names as module+offset.
void SetGuardedModule(HMODULE module, const char* fileName);

void BeginDllCall(const char* what);
void EndDllCall();

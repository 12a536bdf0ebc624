// Guards the calls into the DLL under test. An exception that nobody
// handles inside one (an access violation, a stack overflow, a C++
// exception) is reported as a crash with the module and offset where it
// happened, and ends the program with exit code 3 instead of starting a
// debugger; so does a call that does not return within the time limit,
// which would otherwise hang the run. A crash is named where it happened:
// in the call the host made, in a host service the DLL called, or on a
// thread the DLL started. Faults that the DLL or Windows handle themselves
// are left alone.
#pragma once

#include <windows.h>

#include <cstdint>

#include "emulator/win32/guarded_frame.h"

// What the program is calling when a call begins: one array each in the
// whole program, so that a call is known by its address.
inline constexpr char kCallLoad[] = "DllMain (DLL_PROCESS_ATTACH, as LoadLibrary loads the DLL)";
inline constexpr char kCallUnload[] = "DllMain (DLL_PROCESS_DETACH, as FreeLibrary unloads the DLL)";
inline constexpr char kCallModuleInit[] = "ModuleInit";
inline constexpr char kCallModuleDeinit[] = "ModuleDeinit";
inline constexpr char kCallTimerTick[] = "a tick of the module's timer";
inline constexpr char kCallGaugeUpdate[] = "the gauge's service callback (an update)";
inline constexpr char kCallGaugeService[] = "the gauge's service callback (a service line)";

// Installs the exception handlers, reserves stack for reporting a stack
// overflow, starts the watchdog and watches the host's services. Called on
// the host's thread.
void InstallCrashGuard(double callTimeoutSeconds);

// Notes where the loaded DLL's image lies, and has the loader call its
// DllMain through the guarded frame from now on, so that a crash in it at unload is seen before the
// loader (which catches it) and reported. False when the loader's record of the DLL cannot be found;
// nothing changes then.
bool GuardDllMain(HMODULE module);

// Calls `routine` in the DLL (or LoadLibrary and FreeLibrary, which run its
// DllMain) through the guarded frame, under the watchdog; `what` names the
// call in reports.
std::uintptr_t CallIntoDll(const char* what, const void* routine, const DllCallArguments& arguments);

// The loader catches exceptions in DllMain and only fails the load. When the
// load that just failed with `loadError` saw such a fault, reports it as the
// crash it was and ends the program; otherwise returns.
void ReportFaultThatFailedTheLoad(DWORD loadError);

// The DLL (or its runtime) called `call`, a routine that ends the process
// ("ExitProcess(7)", "abort()"): reports it with the call of the host it
// came during, or the DLL's thread it came on, and ends the program with
// exit 3, never with the DLL's own exit code.
[[noreturn]] void ReportProcessEndedByDll(const char* call);

// Heard once when a fault of the DLL ends the program (a crash, a hang, the
// DLL ending the process), with what happened, after the report is printed
// and before the process ends. It runs on a thread of its own while the
// thread that met the fault waits and the host's thread is held, for at
// most kFaultListenerMilliseconds; while the loader runs DllMain (at load
// and unload) it runs on the thread that met the fault, as a new thread
// would wait for the loader's lock held there.
using FaultListener = void (*)(const char* fault);
inline constexpr unsigned long kFaultListenerMilliseconds = 10000;
void SetFaultListener(FaultListener listener);

// Dispatches `message` as DispatchMessage does, which calls a procedure of
// Windows' choosing and swallows a crash in a timer's: under watch, a fault
// in the DLL's code during it is reported as a crash of `what` at once,
// before any handler runs. Only for messages whose procedure the emulator
// cannot call itself (Wine keeps a timer's procedure behind a handle).
void DispatchUnderWatch(const char* what, const MSG& message);

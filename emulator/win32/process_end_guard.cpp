// The stand-ins for the routines that end a process, and where they are put.
//
// Why the imports: a gauge DLL ends the process through its import address
// table (or GetProcAddress, which the timer redirection already answers),
// whether the call is its own or its C runtime's: MinGW's static runtime
// and libstdc++'s std::terminate call msvcrt's abort; Visual C++'s static
// runtime ends exit and _exit in KERNEL32's ExitProcess or TerminateProcess,
// imported by the DLL itself; a runtime in a DLL of its own (ucrtbase,
// msvcr*, vcruntime) is loaded with the DLL and patched with it. Patching
// the slots changes nothing for the emulator, whose own exit goes through
// its own imports.
//
// Why the loader's notification: DllMain runs inside LoadLibrary, before
// the emulator could patch anything afterwards. The loader tells of each
// module it maps (LdrRegisterDllNotification, on Windows since Vista and on
// Wine) before DllMain runs. Under Wine its imports are bound by then (the
// test of ExitProcess in DllMain shows it); on Windows this is assumed, not
// tested here. Where a loader notified before binding, the binding would
// overwrite the slots and an end at load would go unseen, exiting with the
// DLL's code; the patch after LoadLibrary still covers every later call.
//
// What is not caught: an end through a routine reached past both (a system
// call made by hand, a DLL that was loaded before, such as a runtime shared
// with the emulator calling its own exit internally), and __fastfail, which
// Windows carries out before any code of the process runs (Visual C++'s
// abort() uses it; Wine raises it as an exception, which the crash guard
// names). Hooks run as the process ends (atexit, DLL_PROCESS_DETACH with a
// non-null lpReserved) were not taken: they run after Windows ended every
// other thread, with locks possibly held by them, too late to write the
// run's files safely, and TerminateProcess runs none of them.
#include "emulator/win32/process_end_guard.h"

#include <cstdio>
#include <vector>

#include "emulator/win32/crash_guard.h"
#include "emulator/win32/timer_imports.h"

namespace {

using TerminateRoutine = BOOL(WINAPI*)(HANDLE, UINT);

TerminateRoutine realTerminateProcess = nullptr;

[[noreturn]] void EndedWith(const char* format, long long value) {
    char call[64];
    if (std::snprintf(call, sizeof call, format, value) < 0) call[0] = '\0';
    ReportProcessEndedByDll(call);
}

void WINAPI StandInExitProcess(UINT code) { EndedWith("ExitProcess(%lld)", code); }

void WINAPI StandInFatalExit(int code) { EndedWith("FatalExit(%lld)", code); }

void WINAPI StandInFatalAppExit(UINT, const void*) { ReportProcessEndedByDll("FatalAppExit"); }

void NTAPI StandInRtlExitUserProcess(LONG status) { EndedWith("RtlExitUserProcess(%lld)", status); }

BOOL WINAPI StandInTerminateProcess(HANDLE process, UINT code) {
    if (process == GetCurrentProcess() || GetProcessId(process) == GetCurrentProcessId())
        EndedWith("TerminateProcess(its own process, %lld)", code);
    return realTerminateProcess != nullptr ? realTerminateProcess(process, code) : FALSE;
}

void StandInExit(int code) { EndedWith("exit(%lld)", code); }

void StandInUnderscoreExit(int code) { EndedWith("_exit(%lld)", code); }

void StandInUpperExit(int code) { EndedWith("_Exit(%lld)", code); }

void StandInQuickExit(int code) { EndedWith("quick_exit(%lld)", code); }

void StandInAbort() { ReportProcessEndedByDll("abort()"); }

template <typename Routine>
const void* Address(Routine routine) {
    return reinterpret_cast<const void*>(routine);
}

// The loader's notification of a module mapped (reason 1, loaded).
struct LoadedModule {
    ULONG flags;
    const void* fullName;
    const void* baseName;
    void* base;
    ULONG size;
};
constexpr ULONG kModuleLoaded = 1;
using Notification = VOID(CALLBACK*)(ULONG reason, const LoadedModule* data, void* context);
using RegisterNotification = LONG(NTAPI*)(ULONG flags, Notification routine, void* context,
                                          void** cookie);

VOID CALLBACK OnModuleLoaded(ULONG reason, const LoadedModule* data, void*) {
    if (reason == kModuleLoaded && data != nullptr && data->base != nullptr)
        RedirectStandInImports(static_cast<HMODULE>(data->base));
}

}  // namespace

void GuardProcessEnd() {
    static bool guarded = false;
    if (guarded) return;
    guarded = true;
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    realTerminateProcess = reinterpret_cast<TerminateRoutine>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "TerminateProcess")));
    SetRoutineStandIns({
        {"ExitProcess", Address(&StandInExitProcess)},
        {"TerminateProcess", Address(&StandInTerminateProcess)},
        {"FatalExit", Address(&StandInFatalExit)},
        {"FatalAppExitA", Address(&StandInFatalAppExit)},
        {"FatalAppExitW", Address(&StandInFatalAppExit)},
        {"RtlExitUserProcess", Address(&StandInRtlExitUserProcess)},
        {"exit", Address(&StandInExit)},
        {"_exit", Address(&StandInUnderscoreExit)},
        {"_Exit", Address(&StandInUpperExit)},
        {"quick_exit", Address(&StandInQuickExit)},
        {"abort", Address(&StandInAbort)},
    });
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto registerNotification = reinterpret_cast<RegisterNotification>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "LdrRegisterDllNotification")));
    void* cookie = nullptr;
    if (registerNotification != nullptr) registerNotification(0, OnModuleLoaded, nullptr, &cookie);
}

bool GuardProcessEndIn(HMODULE module) { return RedirectStandInImports(module) == 0; }

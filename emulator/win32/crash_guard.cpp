// The crash guard: the guarded frame's listener, which hears of exceptions
// that nobody below it handled; a vectored handler that notes faults while
// the loader runs DllMain (the loader catches them itself); an
// unhandled-exception filter for crashes outside any call into the DLL; and
// a watchdog thread for calls that never return. Reports go straight to the
// standard error handle, and the process ends with TerminateProcess, so that
// nothing of the broken DLL runs again. A report may be written on the last
// stack a stack overflow leaves, so it keeps its buffers small.
#include "emulator/win32/crash_guard.h"

#include <unwind.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "emulator/commands/emulator_fault.h"
#include "emulator/commands/exit_codes.h"

namespace {

constexpr UINT kExitCode = static_cast<UINT>(kExitModuleUnusable);
constexpr DWORD kWatchdogPeriodMilliseconds = 50;
// Stack kept for the exception handlers once a stack overflow used the rest.
constexpr ULONG kStackForHandlers = 64 * 1024;
constexpr std::size_t kWhereLength = 160;

struct LoadFault {
    DWORD code = 0;
    char where[kWhereLength] = "";
};

struct Guard {
    std::atomic<const char*> currentCall{nullptr};
    std::atomic<unsigned long long> callStartedAt{0};  // GetTickCount64
    unsigned long long timeoutMilliseconds = 5000;
    bool loadFaultSeen = false;
    LoadFault loadFault;
};

Guard guard;

void WriteError(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
              nullptr);
}

const char* ExceptionName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
    case EXCEPTION_IN_PAGE_ERROR: return "page error";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "non-continuable exception";
    case 0x20474343: return "C++ exception not caught";
    default: return "unhandled exception";
    }
}

// Exceptions that no code raises on purpose: the ones the loader may have
// caught in DllMain.
bool IsFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_IN_PAGE_ERROR: return true;
    default: return false;
    }
}

// "kvr_p3d_tessel_quorin_x64.dll+0x1550" for an address inside a loaded
// module (also one whose DllMain is still running), else the bare address.
void DescribeAddress(const void* address, char* text, std::size_t size) {
    HMODULE holder = nullptr;
    wchar_t path[MAX_PATH];
    const BOOL found = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                          static_cast<const wchar_t*>(address), &holder);
    const DWORD length = found && holder != nullptr ? GetModuleFileNameW(holder, path, MAX_PATH) : 0;
    if (length == 0 || length >= MAX_PATH) {
        if (std::snprintf(text, size, "%p", address) < 0 && size > 0) text[0] = '\0';
        return;
    }
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c != L'\0'; ++c) {
        if (*c == L'\\' || *c == L'/') name = c + 1;
    }
    char utf8Name[kWhereLength - 24];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8Name,
                                          static_cast<int>(sizeof utf8Name), nullptr, nullptr);
    if (bytes <= 0) std::memcpy(utf8Name, "?", 2);
    const auto offset = reinterpret_cast<std::uintptr_t>(address) -
                        reinterpret_cast<std::uintptr_t>(holder);
    if (std::snprintf(text, size, "%s+0x%llX", utf8Name, static_cast<unsigned long long>(offset)) < 0 &&
        size > 0) {
        text[0] = '\0';
    }
}

[[noreturn]] void EndRun(const char* report) {
    WriteError(report);
    TerminateProcess(GetCurrentProcess(), kExitCode);
    ExitProcess(kExitCode);
}

[[noreturn]] void ReportCrash(DWORD code, const char* where, const char* during) {
    char report[2 * kWhereLength + 128];
    const int length =
        during != nullptr
            ? std::snprintf(
                  report, sizeof report,
                  "tessel-emulator: crash inside the DLL during %s: exception 0x%08lX (%s) at %s\n",
                  during, static_cast<unsigned long>(code), ExceptionName(code), where)
            : std::snprintf(
                  report, sizeof report,
                  "tessel-emulator: crash outside any call into the DLL: exception 0x%08lX (%s) "
                  "at %s\n",
                  static_cast<unsigned long>(code), ExceptionName(code), where);
    if (length < 0) EndRun("tessel-emulator: crash inside the DLL\n");
    EndRun(report);
}

// libgcc raises a C++ throw as this exception, its one parameter the
// thrown _Unwind_Exception.
constexpr DWORD kGccThrow = 0x20474343;

// Whether the exception is a C++ exception thrown by the emulator's own code
// (a host service or a timer routine the DLL called, say): the thrown
// object's cleanup routine belongs to the C++ runtime of the module that
// threw, and the emulator links its own into its image. Read without
// trusting the record, which the DLL could have raised itself.
bool IsEmulatorsOwnThrow(const EXCEPTION_RECORD& record) {
    if (record.ExceptionCode != kGccThrow || record.NumberParameters < 1) return false;
    const auto* thrown = reinterpret_cast<const _Unwind_Exception*>(record.ExceptionInformation[0]);
    _Unwind_Exception_Cleanup_Fn cleanup = nullptr;
    if (!ReadProcessMemory(GetCurrentProcess(), &thrown->exception_cleanup, &cleanup, sizeof cleanup,
                           nullptr) ||
        cleanup == nullptr) {
        return false;
    }
    HMODULE holder = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<const wchar_t*>(cleanup), &holder) != 0 &&
           holder == GetModuleHandleW(nullptr);
}

// The emulator's own exception met no handler before the DLL's frames: its
// fault, exit 4, never "a crash inside the DLL".
[[noreturn]] void ReportEmulatorsOwnThrow(const char* during) {
    char report[512];
    if (std::snprintf(report, sizeof report,
                      "tessel-emulator: internal error: a C++ exception of the emulator's own code "
                      "during %s\n%s\n",
                      during != nullptr ? during : "no call into the DLL", kEmulatorFaultAdvice) < 0) {
        report[0] = '\0';
    }
    WriteError(report);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(kExitEmulatorFault));
    ExitProcess(static_cast<UINT>(kExitEmulatorFault));
}

[[noreturn]] void ReportException(const EXCEPTION_RECORD& record, const char* during) {
    if (IsEmulatorsOwnThrow(record)) ReportEmulatorsOwnThrow(during);
    char where[kWhereLength];
    DescribeAddress(record.ExceptionAddress, where, sizeof where);
    ReportCrash(record.ExceptionCode, where, during);
}

void OnUnhandledInDll(const EXCEPTION_RECORD& record) {
    ReportException(record, guard.currentCall.load());
}

// First chance, while the loader runs DllMain: notes the fault. Whether it
// was a crash shows only when the load fails.
LONG CALLBACK NoteFaultDuringLoad(EXCEPTION_POINTERS* exception) {
    const char* during = guard.currentCall.load();
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if ((during == kCallLoad || during == kCallUnload) && IsFault(record.ExceptionCode)) {
        guard.loadFault.code = record.ExceptionCode;
        DescribeAddress(record.ExceptionAddress, guard.loadFault.where, sizeof guard.loadFault.where);
        guard.loadFaultSeen = true;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    ReportException(*exception->ExceptionRecord, guard.currentCall.load());
}

DWORD WINAPI Watchdog(void*) {
    for (;;) {
        Sleep(kWatchdogPeriodMilliseconds);
        const char* call = guard.currentCall.load();
        const unsigned long long started = guard.callStartedAt.load();
        if (call == nullptr || GetTickCount64() - started <= guard.timeoutMilliseconds) continue;
        char report[256];
        if (std::snprintf(report, sizeof report,
                          "tessel-emulator: the DLL hangs: %s did not return within %.3g s\n", call,
                          static_cast<double>(guard.timeoutMilliseconds) / 1000.0) < 0) {
            EndRun("tessel-emulator: the DLL hangs\n");
        }
        EndRun(report);
    }
}

}  // namespace

void InstallCrashGuard(double callTimeoutSeconds) {
    guard.timeoutMilliseconds = static_cast<unsigned long long>(callTimeoutSeconds * 1000.0);
    // No error boxes: a missing dependency or a crash is reported, not shown.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ULONG stackForHandlers = kStackForHandlers;
    SetThreadStackGuarantee(&stackForHandlers);
    SetUnhandledInDllListener(OnUnhandledInDll);
    AddVectoredExceptionHandler(1, NoteFaultDuringLoad);
    SetUnhandledExceptionFilter(OnUnhandledException);
    const HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    if (watchdog != nullptr) CloseHandle(watchdog);
}

std::uintptr_t CallIntoDll(const char* what, const void* routine, const DllCallArguments& arguments) {
    if (what == kCallLoad) guard.loadFaultSeen = false;
    guard.callStartedAt.store(GetTickCount64());
    guard.currentCall.store(what);
    const std::uintptr_t result = CallThroughGuardedFrame(routine, arguments);
    guard.currentCall.store(nullptr);
    return result;
}

void ReportFaultThatFailedTheLoad(DWORD loadError) {
    // These failures come before DllMain runs, or from its own answer.
    if (!guard.loadFaultSeen || loadError == ERROR_DLL_INIT_FAILED || loadError == ERROR_MOD_NOT_FOUND ||
        loadError == ERROR_PROC_NOT_FOUND) {
        return;
    }
    ReportCrash(guard.loadFault.code, guard.loadFault.where, kCallLoad);
}

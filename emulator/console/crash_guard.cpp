// The crash guard: a vectored exception handler, which sees a crash inside a
// DLL call even where Windows would swallow it (timer procedures run under
// DispatchMessage), an unhandled-exception filter for the rest, and a
// watchdog thread for calls that never return. Reports go straight to the
// standard error handle, and the process ends with TerminateProcess, so that
// nothing of the broken DLL runs again.
#include "emulator/console/crash_guard.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "emulator/text_format.h"

namespace {

// Exit code for an unusable module, the same value as the console's kExitModuleUnusable. Both the
// crash report and the hang report end the process with it.
constexpr UINT kExitModuleUnusable = 3;
// How often the watchdog wakes. A hang is reported at the timeout or up to roughly one period
// later; with a 5000 ms limit, that is somewhere near 5000 to 5050 ms after the call began.
constexpr DWORD kWatchdogPeriodMilliseconds = 50;

// State shared between the thread that calls the DLL, the exception handlers and the watchdog
// thread. The two fields the watchdog polls while calls begin and end are atomics.
struct Guard {
    std::atomic<const char*> currentCall{nullptr};
    // BeginDllCall stores this before currentCall, so a watchdog that sees a non-null call also
    // reads that call's start time and not an older one.
    std::atomic<unsigned long long> callStartedAt{0};  // GetTickCount64
    // Set once by InstallCrashGuard, before the watchdog thread is created.
    unsigned long long timeoutMilliseconds = 5000;
    // Null until SetGuardedModule runs after LoadLibrary returns, so a crash inside DllMain during
    // loading is reported with a raw address.
    HMODULE module = nullptr;
    char moduleName[MAX_PATH] = "";
};

Guard guard;

// Writes straight to the standard error handle with WriteFile, using no stream state. The count of
// bytes written is ignored.
void WriteError(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
              nullptr);
}

// Codes not listed here, such as a C++ exception that reaches the unhandled filter, get the
// generic name.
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
    default: return "unhandled exception";
    }
}

// Exceptions that no code raises on purpose: a crash even when the DLL might
// still catch it.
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

// "kvr_p3d_tessel_quorin_x64.dll+0x1550" when the address is in the DLL.
void DescribeAddress(const void* address, char* text, std::size_t size) {
    // UNCHANGED_REFCOUNT takes no reference on the module found, so no FreeLibrary is needed. An
    // address in any other module, or in no module, prints as a plain pointer.
    HMODULE holder = nullptr;
    const BOOL found = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                          static_cast<const char*>(address), &holder);
    if (found && holder != nullptr && holder == guard.module) {
        // Example: an address 0x1550 bytes past the DLL's base prints as its file name followed by
        // +0x1550.
        const auto offset = reinterpret_cast<std::uintptr_t>(address) -
                            reinterpret_cast<std::uintptr_t>(holder);
        FormatInto(text, size, "%s+0x%llX", guard.moduleName, static_cast<unsigned long long>(offset));
    } else {
        FormatInto(text, size, "%p", address);
    }
}

[[noreturn]] void ReportCrash(const EXCEPTION_RECORD& record, const char* during) {
    // Room for a full file name plus +0x and up to 16 hex digits of a 64-bit offset.
    char where[MAX_PATH + 32];
    DescribeAddress(record.ExceptionAddress, where, sizeof where);
    char report[3 * MAX_PATH];
    if (during != nullptr) {
        FormatInto(report, sizeof report,
                   "tessel-emulator: crash inside the DLL during %s: exception 0x%08lX (%s) at %s\n",
                   during, static_cast<unsigned long>(record.ExceptionCode),
                   ExceptionName(record.ExceptionCode), where);
    } else {
        FormatInto(
            report, sizeof report,
            "tessel-emulator: crash outside any call into the DLL: exception 0x%08lX (%s) at %s\n",
            static_cast<unsigned long>(record.ExceptionCode), ExceptionName(record.ExceptionCode),
            where);
    }
    WriteError(report);
    // TerminateProcess ends the process at once, running no detach code in the DLL. ExitProcess
    // follows only so that the function can never return should that call fail.
    TerminateProcess(GetCurrentProcess(), kExitModuleUnusable);
    ExitProcess(kExitModuleUnusable);
}

// Registered first, so it sees each exception before any handler in the DLL's own frames can
// swallow it. Only the faults IsFault lists, and only during a guarded call, end the process;
// anything else continues the search.
LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
    const char* during = guard.currentCall.load();
    if (during != nullptr && IsFault(exception->ExceptionRecord->ExceptionCode)) {
        ReportCrash(*exception->ExceptionRecord, during);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Last resort for exceptions that nothing handled, whether or not a DLL call was in progress. The
// current call name, possibly null, chooses the report's wording.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    ReportCrash(*exception->ExceptionRecord, guard.currentCall.load());
}

DWORD WINAPI Watchdog(void*) {
    for (;;) {
        Sleep(kWatchdogPeriodMilliseconds);
        const char* call = guard.currentCall.load();
        const unsigned long long started = guard.callStartedAt.load();
        // Example: with a 5000 ms limit and a call begun at tick 10000, a check at tick 14990
        // passes over it and one at 15040 reports it.
        if (call == nullptr || GetTickCount64() - started <= guard.timeoutMilliseconds) continue;
        char report[256];
        FormatInto(report, sizeof report,
                   "tessel-emulator: the DLL hangs: %s did not return within %.3g s\n", call,
                   static_cast<double>(guard.timeoutMilliseconds) / 1000.0);
        WriteError(report);
        // Ends the process from this thread, since the thread stuck in the DLL call never gets
        // back to check anything itself.
        TerminateProcess(GetCurrentProcess(), kExitModuleUnusable);
    }
}

}  // namespace

void InstallCrashGuard(double callTimeoutSeconds) {
    // Truncated to whole milliseconds: 5.0 s gives 5000, and 0.0015 s gives 1.
    guard.timeoutMilliseconds = static_cast<unsigned long long>(callTimeoutSeconds * 1000.0);
    // No error boxes: a missing dependency or a crash is reported, not shown.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    AddVectoredExceptionHandler(1, OnException);
    SetUnhandledExceptionFilter(OnUnhandledException);
    // The handle is closed at once, while the thread runs on until the process ends. If creation
    // fails, no watchdog runs and a hang is not detected.
    const HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    if (watchdog != nullptr) CloseHandle(watchdog);
}

void SetGuardedModule(HMODULE module, const char* fileName) {
    guard.module = module;
    FormatInto(guard.moduleName, sizeof guard.moduleName, "%s", fileName);
}

void BeginDllCall(const char* what) {
    // Start time first, then the name; see callStartedAt.
    guard.callStartedAt.store(GetTickCount64());
    guard.currentCall.store(what);
}

// Clearing the name is enough: the watchdog and the vectored handler both ignore the start time
// while no call is named.
void EndDllCall() { guard.currentCall.store(nullptr); }

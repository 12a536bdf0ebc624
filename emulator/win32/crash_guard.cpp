// The crash guard: the guarded frame's listener, which hears of exceptions
// that nobody below it handled; a vectored handler that notes faults while
// the loader runs DllMain at load (the loader catches them itself); the
// DLL's entry point in the loader's record replaced by one that calls it
// through the guarded frame, for DllMain at unload; an unhandled-exception
// filter for crashes outside any call into the DLL and on the DLL's own
// threads; the emulated host's service watcher, which keeps the service
// each thread is in and ends the run when the DLL misuses one; and a
// watchdog thread for calls that never return. Reports go straight to the
// standard error handle, and the process ends with TerminateProcess, so that
// nothing of the broken DLL runs again. A report may be written on the last
// stack a stack overflow leaves, so it keeps its buffers small.
#include "emulator/win32/crash_guard.h"

#include <unwind.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include <winternl.h>

#include "emulator/commands/emulator_fault.h"
#include "emulator/commands/exit_codes.h"
#include "emulator/host/emulated_host.h"

namespace {

constexpr UINT kExitCode = static_cast<UINT>(kExitModuleUnusable);
constexpr DWORD kWatchdogPeriodMilliseconds = 50;
// Stack kept for the exception handlers once a stack overflow used the rest.
constexpr ULONG kStackForHandlers = 64 * 1024;
constexpr std::size_t kWhereLength = 160;
constexpr std::size_t kReportLength = 3 * kWhereLength + 256;
// C++ exceptions as Visual C++ and GCC raise them.
constexpr DWORD kVisualCppException = 0xE06D7363;
constexpr DWORD kGccException = 0x20474343;
// STATUS_STACK_BUFFER_OVERRUN: what __fastfail raises (Visual C++'s abort()
// uses it). Windows ends the process at once, before any handler runs: not
// seen there. Wine dispatches it as an exception, and the guard names it.
constexpr DWORD kFastFail = 0xC0000409;
// NtQueryInformationThread's class for a thread's start address.
constexpr ULONG kThreadStartAddress = 9;

using QueryThread = NTSTATUS(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
using FindLoaderEntry = NTSTATUS(NTAPI*)(void*, LDR_DATA_TABLE_ENTRY**);
using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, void*);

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
    DWORD hostThread = 0;
    DWORD serviceSlot = TLS_OUT_OF_INDEXES;  // per thread: the host service it is in
    QueryThread queryThread = nullptr;
    EntryPoint dllEntry = nullptr;  // the DLL's own entry point, once GuardDllMain took it over
    std::uintptr_t dllBegin = 0;    // the DLL's image, once GuardDllMain saw it
    std::uintptr_t dllEnd = 0;
    bool watchingDispatch = false;  // the host thread is in DispatchUnderWatch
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
    case kFastFail: return "fast fail, as a runtime's abort() or a failed security check raises it";
    case kVisualCppException:
    case kGccException: return "C++ exception";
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

FaultListener faultListener = nullptr;
constexpr SIZE_T kListenerStack = SIZE_T{1} << 20;
std::atomic<bool> faultTold{false};

DWORD WINAPI RunFaultListener(void* fault) {
    faultListener(static_cast<const char*>(fault));
    return 0;
}

// Gives the listener what the report says, without the program's name and
// the line end. The host's thread is held first when another thread met
// the fault (a thread of the DLL, the watchdog), so that what the run
// recorded stays still while it is read. A listener that does not end in
// time (a lock held by the thread that crashed) is left behind.
void TellFaultListener(const char* report) {
    if (faultListener == nullptr || faultTold.exchange(true)) return;
    constexpr char kPrefix[] = "tessel-emulator: ";
    if (std::strncmp(report, kPrefix, sizeof kPrefix - 1) == 0) report += sizeof kPrefix - 1;
    static char fault[kReportLength + kWhereLength];
    if (std::snprintf(fault, sizeof fault, "%s", report) < 0) return;
    const std::size_t length = std::strlen(fault);
    if (length > 0 && fault[length - 1] == '\n') fault[length - 1] = '\0';
    const char* call = guard.currentCall.load();
    if (call == kCallLoad || call == kCallUnload) {
        faultListener(fault);
        return;
    }
    HANDLE hostThread = nullptr;
    if (GetCurrentThreadId() != guard.hostThread) {
        hostThread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, guard.hostThread);
        if (hostThread != nullptr) SuspendThread(hostThread);
    }
    const HANDLE listener = CreateThread(nullptr, kListenerStack, RunFaultListener, fault, 0, nullptr);
    if (listener != nullptr) {
        WaitForSingleObject(listener, kFaultListenerMilliseconds);
        CloseHandle(listener);
    }
    if (hostThread != nullptr) CloseHandle(hostThread);
}

[[noreturn]] void EndRun(const char* report) {
    WriteError(report);
    TellFaultListener(report);
    TerminateProcess(GetCurrentProcess(), kExitCode);
    ExitProcess(kExitCode);
}

bool IsCppException(DWORD code) { return code == kVisualCppException || code == kGccException; }

const char* CurrentService() {
    if (guard.serviceSlot == TLS_OUT_OF_INDEXES) return nullptr;
    return static_cast<const char*>(TlsGetValue(guard.serviceSlot));
}

// "thread 12, started at the_dll.dll+0x1A30", of the thread that runs this.
void DescribeThread(char* text, std::size_t size) {
    void* start = nullptr;
    char where[kWhereLength] = "an unknown address";
    if (guard.queryThread != nullptr &&
        guard.queryThread(GetCurrentThread(), kThreadStartAddress, &start, sizeof start, nullptr) >= 0 &&
        start != nullptr) {
        DescribeAddress(start, where, sizeof where);
    }
    if (std::snprintf(text, size, "thread %lu, started at %s", GetCurrentThreadId(), where) < 0 &&
        size > 0) {
        text[0] = '\0';
    }
}

// Where the exception happened, as the report's subject: "crash inside the
// DLL during ModuleInit", "a C++ exception left a thread the DLL started
// (thread 12, started at ...)", "crash inside the host service
// RegisterVariable, which the DLL called during ModuleInit".
void DescribeSubject(DWORD code, const char* during, char* text, std::size_t size) {
    char thread[kWhereLength + 48] = "";
    const bool hostThread = GetCurrentThreadId() == guard.hostThread;
    if (!hostThread) DescribeThread(thread, sizeof thread);
    const char* service = CurrentService();
    int length = 0;
    if (service != nullptr) {
        length = hostThread ? std::snprintf(text, size,
                                            "crash inside the host service %s, which the DLL called "
                                            "during %s (the DLL gave it what it cannot use)",
                                            service, during != nullptr ? during : "no call of the host")
                            : std::snprintf(text, size,
                                            "crash inside the host service %s, which a thread the DLL "
                                            "started called (%s; the DLL gave it what it cannot use)",
                                            service, thread);
    } else if (IsCppException(code)) {
        length = !hostThread ? std::snprintf(text, size,
                                             "a C++ exception left a thread the DLL started (%s) "
                                             "uncaught",
                                             thread)
                 : during != nullptr
                     ? std::snprintf(text, size, "a C++ exception left the DLL during %s uncaught",
                                     during)
                     : std::snprintf(text, size,
                                     "a C++ exception was not caught outside any call "
                                     "into the DLL");
    } else {
        length = !hostThread
                     ? std::snprintf(text, size, "crash on a thread the DLL started (%s)", thread)
                 : during != nullptr
                     ? std::snprintf(text, size, "crash inside the DLL during %s", during)
                     : std::snprintf(text, size, "crash outside any call into the DLL");
    }
    if (length < 0 && size > 0) text[0] = '\0';
}

[[noreturn]] void ReportCrash(DWORD code, const char* where, const char* during) {
    char subject[kReportLength];
    DescribeSubject(code, during, subject, sizeof subject);
    char report[kReportLength + kWhereLength];
    const char* at = IsCppException(code) ? "thrown at" : "at";
    if (std::snprintf(report, sizeof report, "tessel-emulator: %s: exception 0x%08lX (%s) %s %s\n",
                      subject, static_cast<unsigned long>(code), ExceptionName(code), at, where) < 0) {
        EndRun("tessel-emulator: crash inside the DLL\n");
    }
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

// The host's current call is the host thread's; another thread's crash
// happens during none of them.
const char* CallOfThisThread() {
    return GetCurrentThreadId() == guard.hostThread ? guard.currentCall.load() : nullptr;
}

void OnUnhandledInDll(const EXCEPTION_RECORD& record) { ReportException(record, CallOfThisThread()); }

bool InDllImage(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return at >= guard.dllBegin && at < guard.dllEnd;
}

// First chance. While the loader runs DllMain at load: notes the fault;
// whether it was a crash shows only when the load fails. While a message
// is dispatched under watch: a fault in the DLL's own code is its crash.
LONG CALLBACK OnFirstChance(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    const char* during = CallOfThisThread();
    if (during != nullptr && guard.watchingDispatch && IsFault(record.ExceptionCode) &&
        InDllImage(record.ExceptionAddress)) {
        ReportException(record, during);
    }
    if (during == kCallLoad && IsFault(record.ExceptionCode)) {
        guard.loadFault.code = record.ExceptionCode;
        DescribeAddress(record.ExceptionAddress, guard.loadFault.where, sizeof guard.loadFault.where);
        guard.loadFaultSeen = true;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    ReportException(*exception->ExceptionRecord, CallOfThisThread());
}

// The service watcher.
void EnterService(const char* service) {
    if (guard.serviceSlot != TLS_OUT_OF_INDEXES)
        TlsSetValue(guard.serviceSlot, const_cast<char*>(service));
}

void LeaveService() {
    if (guard.serviceSlot != TLS_OUT_OF_INDEXES) TlsSetValue(guard.serviceSlot, nullptr);
}

[[noreturn]] void OnServiceMisused(const char* service, const char* problem) {
    char report[kReportLength];
    char thread[kWhereLength + 48] = "";
    const char* during = CallOfThisThread();
    int length = 0;
    if (GetCurrentThreadId() != guard.hostThread) {
        DescribeThread(thread, sizeof thread);
        length = std::snprintf(report, sizeof report,
                               "tessel-emulator: a thread the DLL started (%s) called a host service "
                               "wrongly: %s %s\n",
                               thread, service, problem);
    } else {
        length =
            std::snprintf(report, sizeof report,
                          "tessel-emulator: the DLL called a host service wrongly during %s: %s %s\n",
                          during != nullptr ? during : "no call of the host", service, problem);
    }
    if (length < 0) EndRun("tessel-emulator: the DLL called a host service wrongly\n");
    EndRun(report);
}

// The DLL's entry point as the loader calls it once GuardDllMain replaced
// it: the DLL's own, through the guarded frame.
BOOL WINAPI GuardedEntryPoint(HINSTANCE module, DWORD reason, void* reserved) {
    DllCallArguments arguments;
    arguments.values[0] = reinterpret_cast<std::uintptr_t>(module);
    arguments.values[1] = reason;
    arguments.values[2] = reinterpret_cast<std::uintptr_t>(reserved);
    return CallThroughGuardedFrame(reinterpret_cast<const void*>(guard.dllEntry), arguments) != 0
               ? TRUE
               : FALSE;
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
    guard.hostThread = GetCurrentThreadId();
    if (guard.serviceSlot == TLS_OUT_OF_INDEXES) guard.serviceSlot = TlsAlloc();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr) {
        // Through void (*)(), the type g++ takes for any routine, so that it
        // does not warn of a cast between two routines' types.
        guard.queryThread = reinterpret_cast<QueryThread>(
            reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQueryInformationThread")));
    }
    ServiceWatcher watcher;
    watcher.enter = EnterService;
    watcher.leave = LeaveService;
    watcher.misuse = OnServiceMisused;
    EmulatorWatchServices(watcher);
    // No error boxes: a missing dependency or a crash is reported, not shown.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ULONG stackForHandlers = kStackForHandlers;
    SetThreadStackGuarantee(&stackForHandlers);
    SetUnhandledInDllListener(OnUnhandledInDll);
    AddVectoredExceptionHandler(1, OnFirstChance);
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

// The loader keeps each module's entry point in its record of the module
// (LDR_DATA_TABLE_ENTRY, the field after DllBase) and calls DllMain from
// there at each attach and detach.
bool GuardDllMain(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    guard.dllBegin = reinterpret_cast<std::uintptr_t>(base);
    guard.dllEnd = guard.dllBegin + nt->OptionalHeader.SizeOfImage;
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto find = ntdll == nullptr ? nullptr
                                       : reinterpret_cast<FindLoaderEntry>(reinterpret_cast<void (*)()>(
                                             GetProcAddress(ntdll, "LdrFindEntryForAddress")));
    LDR_DATA_TABLE_ENTRY* entry = nullptr;
    if (find == nullptr || find(module, &entry) < 0 || entry == nullptr || entry->DllBase != module)
        return false;
    void*& entryPoint = entry->Reserved3[0];
    if (entryPoint == nullptr || entryPoint == reinterpret_cast<void*>(&GuardedEntryPoint)) return false;
    guard.dllEntry = reinterpret_cast<EntryPoint>(entryPoint);
    entryPoint = reinterpret_cast<void*>(&GuardedEntryPoint);
    return true;
}

void DispatchUnderWatch(const char* what, const MSG& message) {
    guard.callStartedAt.store(GetTickCount64());
    guard.currentCall.store(what);
    guard.watchingDispatch = true;
    DispatchMessageW(&message);
    guard.watchingDispatch = false;
    guard.currentCall.store(nullptr);
}

void SetFaultListener(FaultListener listener) { faultListener = listener; }

void ReportProcessEndedByDll(const char* call) {
    char report[kReportLength];
    int length = 0;
    if (GetCurrentThreadId() != guard.hostThread) {
        char thread[kWhereLength + 48] = "";
        DescribeThread(thread, sizeof thread);
        length = std::snprintf(report, sizeof report,
                               "tessel-emulator: the DLL ended the process: %s on a thread the DLL "
                               "started (%s)\n",
                               call, thread);
    } else {
        const char* during = guard.currentCall.load();
        length = during != nullptr
                     ? std::snprintf(report, sizeof report,
                                     "tessel-emulator: the DLL ended the process: %s during %s\n", call,
                                     during)
                     : std::snprintf(report, sizeof report,
                                     "tessel-emulator: the DLL ended the process: %s outside any call "
                                     "into the DLL\n",
                                     call);
    }
    if (length < 0) EndRun("tessel-emulator: the DLL ended the process\n");
    EndRun(report);
}

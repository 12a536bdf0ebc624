// Walks the loaded image's import descriptors and delay-load descriptors,
// with their import address tables and the names beside them. A slot is
// patched when its name says SetTimer or KillTimer (of USER32) or
// GetProcAddress, or when the loader resolved it to the address of those
// routines (an import by ordinal, or through another name). A delay-load
// slot holds the loader stub until its first call, so only its name counts.
// The routines that end the process are found the same way, by their name
// from a module of Windows or of a C runtime, or by their address.
#include "emulator/win32/timer_imports.h"

#include <cstring>
#include <set>

#include "emulator/files/file_text.h"

namespace {

// Timer routines whose callbacks the emulator neither times nor guards.
constexpr const char* kUndrivenTimers[] = {
    "SetCoalescableTimer", "timeSetEvent",          "CreateTimerQueueTimer", "SetWaitableTimer",
    "SetWaitableTimerEx",  "CreateThreadpoolTimer", "SetThreadpoolTimer",    "SetThreadpoolTimerEx",
};

// A routine taken over and the address the loader gives for it (null when
// its module is not loaded: then only its name finds it).
struct StandIn {
    RoutineStandIn routine;
    std::vector<FARPROC> real;
};

struct Redirection {
    std::vector<StandIn> standIns;
    const void* setTimer = nullptr;
    const void* killTimer = nullptr;
    FARPROC realSetTimer = nullptr;
    FARPROC realKillTimer = nullptr;
    FARPROC realGetProcAddress = nullptr;
    UndrivenTimerListener listener = nullptr;
    std::set<std::string> named;  // undriven routines already told
};

Redirection redirection;

bool PatchSlot(ULONGLONG* slot, const void* routine) {
    DWORD previous = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous)) return false;
    *slot = reinterpret_cast<ULONGLONG>(routine);
    DWORD ignored = 0;
    VirtualProtect(slot, sizeof *slot, previous, &ignored);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof *slot);
    return true;
}

bool IsUser32(const char* name) {
    return name != nullptr && (_stricmp(name, "user32.dll") == 0 || _stricmp(name, "user32") == 0);
}

bool StartsWithNoCase(const char* text, const char* start) {
    return _strnicmp(text, start, std::strlen(start)) == 0;
}

// Modules whose routines of the stand-ins' names end the process.
bool IsSystemOrRuntime(const char* module) {
    if (module == nullptr) return false;
    for (const char* start :
         {"kernel32", "kernelbase", "ntdll", "msvcrt", "msvcr", "ucrtbase", "api-ms-win-"}) {
        if (StartsWithNoCase(module, start)) return true;
    }
    return false;
}

// The stand-in for a slot imported as `name` from `module` (either may be
// null) or resolved to `address` (0 when not resolved); null for none.
const void* StandInFor(const char* module, const char* name, ULONGLONG address) {
    for (const StandIn& standIn : redirection.standIns) {
        if (name != nullptr && IsSystemOrRuntime(module) && std::strcmp(name, standIn.routine.name) == 0)
            return standIn.routine.standIn;
        for (const FARPROC real : standIn.real) {
            if (address != 0 && address == reinterpret_cast<ULONGLONG>(real))
                return standIn.routine.standIn;
        }
    }
    return nullptr;
}

// The file name of a loaded module, "" when unknown.
std::string ModuleBaseName(HMODULE module) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "";
    return FileNameOf(std::string(path, length));
}

bool IsUndrivenTimer(const char* name) {
    for (const char* timer : kUndrivenTimers) {
        if (std::strcmp(name, timer) == 0) return true;
    }
    return false;
}

bool NameIs(const char* name, const char* wanted) {
    return name != nullptr && std::strcmp(name, wanted) == 0;
}

FARPROC AsFarProc(const void* routine) { return reinterpret_cast<FARPROC>(const_cast<void*>(routine)); }

// GetProcAddress for the DLL: SetTimer and KillTimer of USER32 are the
// emulator's, and so is GetProcAddress itself, however they are asked for.
FARPROC WINAPI TimerAwareGetProcAddress(HMODULE module, LPCSTR name) {
    const FARPROC found = GetProcAddress(module, name);
    if (found == nullptr) return found;
    const void* standIn = StandInFor(IS_INTRESOURCE(name) ? nullptr : ModuleBaseName(module).c_str(),
                                     IS_INTRESOURCE(name) ? nullptr : name,
                                     reinterpret_cast<ULONGLONG>(found));
    if (standIn != nullptr) return AsFarProc(standIn);
    if (found == redirection.realSetTimer) return AsFarProc(redirection.setTimer);
    if (found == redirection.realKillTimer) return AsFarProc(redirection.killTimer);
    if (found == redirection.realGetProcAddress)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&TimerAwareGetProcAddress));
    // A name, not an ordinal in the low word.
    if (!IS_INTRESOURCE(name) && IsUndrivenTimer(name) && redirection.named.insert(name).second &&
        redirection.listener != nullptr) {
        redirection.listener(name);
    }
    return found;
}

// One table of slots with the names beside them: `names` null, or the list
// of import-by-name RVAs (or ordinals) matching `slots`.
void RedirectSlots(unsigned char* base, const char* module, IMAGE_THUNK_DATA64* slots,
                   const IMAGE_THUNK_DATA64* names, bool resolved, TimerImportsRedirected& redirected) {
    const bool fromUser32 = IsUser32(module);
    for (std::size_t i = 0; slots[i].u1.Function != 0; ++i) {
        const char* name = nullptr;
        if (names != nullptr && !IMAGE_SNAP_BY_ORDINAL64(names[i].u1.Ordinal)) {
            name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData)->Name;
        }
        const ULONGLONG address = resolved ? slots[i].u1.Function : 0;
        const auto leadsTo = [address](FARPROC routine) {
            return routine != nullptr && address == reinterpret_cast<ULONGLONG>(routine);
        };
        // The timers only once a clock took them over.
        const bool timers = redirection.setTimer != nullptr;
        const void* routine = StandInFor(module, name, address);
        int* count = &redirected.standIns;
        if (routine == nullptr && timers &&
            ((fromUser32 && NameIs(name, "SetTimer")) || leadsTo(redirection.realSetTimer))) {
            routine = redirection.setTimer;
            count = &redirected.setTimer;
        } else if (routine == nullptr && timers &&
                   ((fromUser32 && NameIs(name, "KillTimer")) || leadsTo(redirection.realKillTimer))) {
            routine = redirection.killTimer;
            count = &redirected.killTimer;
        } else if (routine == nullptr &&
                   (NameIs(name, "GetProcAddress") || leadsTo(redirection.realGetProcAddress))) {
            routine = reinterpret_cast<const void*>(&TimerAwareGetProcAddress);
            count = &redirected.getProcAddress;
        }
        if (routine == nullptr) {
            if (timers && name != nullptr && IsUndrivenTimer(name)) redirected.undriven.push_back(name);
            continue;
        }
        if (PatchSlot(&slots[i].u1.Function, routine)) {
            ++*count;
        } else {
            ++redirected.failed;
        }
    }
}

void RedirectImports(unsigned char* base, const IMAGE_DATA_DIRECTORY& directory,
                     TimerImportsRedirected& redirected) {
    if (directory.VirtualAddress == 0) return;
    for (auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name != 0 || descriptor->FirstThunk != 0; ++descriptor) {
        if (descriptor->FirstThunk == 0) continue;
        const char* module = descriptor->Name != 0
                                 ? reinterpret_cast<const char*>(base + descriptor->Name)
                                 : nullptr;
        const auto* names = descriptor->OriginalFirstThunk != 0
                                ? reinterpret_cast<const IMAGE_THUNK_DATA64*>(
                                      base + descriptor->OriginalFirstThunk)
                                : nullptr;
        RedirectSlots(base, module, reinterpret_cast<IMAGE_THUNK_DATA64*>(base + descriptor->FirstThunk),
                      names, true, redirected);
    }
}

void RedirectDelayImports(unsigned char* base, const IMAGE_DATA_DIRECTORY& directory,
                          TimerImportsRedirected& redirected) {
    if (directory.VirtualAddress == 0) return;
    for (auto* descriptor =
             reinterpret_cast<const IMAGE_DELAYLOAD_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->DllNameRVA != 0; ++descriptor) {
        // Only the RVA-based form, the only one in a 64-bit image.
        if (descriptor->Attributes.RvaBased == 0 || descriptor->ImportAddressTableRVA == 0 ||
            descriptor->ImportNameTableRVA == 0) {
            continue;
        }
        RedirectSlots(base, reinterpret_cast<const char*>(base + descriptor->DllNameRVA),
                      reinterpret_cast<IMAGE_THUNK_DATA64*>(base + descriptor->ImportAddressTableRVA),
                      reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + descriptor->ImportNameTableRVA),
                      false, redirected);
    }
}

FARPROC RoutineOf(const wchar_t* module, const char* name) {
    const HMODULE loaded = GetModuleHandleW(module);
    return loaded != nullptr ? GetProcAddress(loaded, name) : nullptr;
}

TimerImportsRedirected RedirectAll(HMODULE module) {
    TimerImportsRedirected redirected;
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    RedirectImports(base, nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT], redirected);
    RedirectDelayImports(base, nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT],
                         redirected);
    return redirected;
}

}  // namespace

TimerImportsRedirected RedirectTimerImports(HMODULE module, const void* setTimer,
                                            const void* killTimer) {
    redirection.setTimer = setTimer;
    redirection.killTimer = killTimer;
    // The emulator itself uses USER32, so it is loaded.
    redirection.realSetTimer = RoutineOf(L"user32.dll", "SetTimer");
    redirection.realKillTimer = RoutineOf(L"user32.dll", "KillTimer");
    redirection.realGetProcAddress = RoutineOf(L"kernel32.dll", "GetProcAddress");
    TimerImportsRedirected redirected = RedirectAll(module);
    for (const std::string& name : redirected.undriven) redirection.named.insert(name);
    return redirected;
}

void SetUndrivenTimerListener(UndrivenTimerListener listener) { redirection.listener = listener; }

void SetRoutineStandIns(const std::vector<RoutineStandIn>& standIns) {
    redirection.realGetProcAddress = RoutineOf(L"kernel32.dll", "GetProcAddress");
    redirection.standIns.clear();
    for (const RoutineStandIn& routine : standIns) {
        StandIn standIn{routine, {}};
        for (const wchar_t* module :
             {L"kernel32.dll", L"kernelbase.dll", L"ntdll.dll", L"msvcrt.dll", L"ucrtbase.dll"}) {
            const FARPROC real = RoutineOf(module, routine.name);
            if (real != nullptr) standIn.real.push_back(real);
        }
        redirection.standIns.push_back(standIn);
    }
}

int RedirectStandInImports(HMODULE module) { return RedirectAll(module).failed; }

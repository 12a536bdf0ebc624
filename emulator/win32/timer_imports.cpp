// Walks the loaded image's import descriptors and their import address
// tables. A slot is patched when its import-by-name entry says SetTimer or
// KillTimer (of USER32), or when the loader resolved it to the address of
// those routines (an import by ordinal, or through another name).
#include "emulator/win32/timer_imports.h"

#include <cstring>

namespace {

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
    return _stricmp(name, "user32.dll") == 0 || _stricmp(name, "user32") == 0;
}

}  // namespace

TimerImportsRedirected RedirectTimerImports(HMODULE module, const void* setTimer,
                                            const void* killTimer) {
    TimerImportsRedirected redirected;
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return redirected;

    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const FARPROC realSetTimer = user32 != nullptr ? GetProcAddress(user32, "SetTimer") : nullptr;
    const FARPROC realKillTimer = user32 != nullptr ? GetProcAddress(user32, "KillTimer") : nullptr;

    for (auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name != 0 || descriptor->FirstThunk != 0; ++descriptor) {
        if (descriptor->FirstThunk == 0) continue;
        const bool fromUser32 = descriptor->Name != 0 &&
                                IsUser32(reinterpret_cast<const char*>(base + descriptor->Name));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + descriptor->FirstThunk);
        const auto* names = descriptor->OriginalFirstThunk != 0
                                ? reinterpret_cast<const IMAGE_THUNK_DATA64*>(
                                      base + descriptor->OriginalFirstThunk)
                                : nullptr;
        for (std::size_t i = 0; slots[i].u1.Function != 0; ++i) {
            const ULONGLONG resolved = slots[i].u1.Function;
            const char* name = nullptr;
            if (fromUser32 && names != nullptr && !IMAGE_SNAP_BY_ORDINAL64(names[i].u1.Ordinal)) {
                name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData)
                           ->Name;
            }
            const bool isSetTimer = (name != nullptr && std::strcmp(name, "SetTimer") == 0) ||
                                    (realSetTimer != nullptr &&
                                     resolved == reinterpret_cast<ULONGLONG>(realSetTimer));
            const bool isKillTimer = (name != nullptr && std::strcmp(name, "KillTimer") == 0) ||
                                     (realKillTimer != nullptr &&
                                      resolved == reinterpret_cast<ULONGLONG>(realKillTimer));
            if (!isSetTimer && !isKillTimer) continue;
            if (!PatchSlot(&slots[i].u1.Function, isSetTimer ? setTimer : killTimer)) {
                ++redirected.failed;
            } else if (isSetTimer) {
                ++redirected.setTimer;
            } else {
                ++redirected.killTimer;
            }
        }
    }
    return redirected;
}

// A stand-in for the emulator program: installs the crash guard and calls a
// routine through it as ModuleInit, and the routine throws a C++ exception
// that nobody catches.
//   crash_guard_probe own        the routine is the program's own code
//   crash_guard_probe dll PATH   the routine is ThrowFromDll of the DLL at PATH
// The guard ends the program: exit 4 for its own exception, exit 3 for the
// DLL's. Exit 2 means the probe could not set up its call.
#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "emulator/win32/crash_guard.h"

namespace {

void ThrowFromProgram() { throw std::runtime_error("the program's own exception"); }

}  // namespace

int main(int argc, char** argv) {
    const void* routine = reinterpret_cast<const void*>(&ThrowFromProgram);
    HMODULE dll = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "dll") == 0) {
        dll = LoadLibraryA(argv[2]);
        if (dll == nullptr) return 2;
        routine = reinterpret_cast<const void*>(GetProcAddress(dll, "ThrowFromDll"));
    } else if (argc != 2 || std::strcmp(argv[1], "own") != 0) {
        return 2;
    }
    if (routine != nullptr) {
        InstallCrashGuard(5.0);
        CallIntoDll(kCallModuleInit, routine, DllCallArguments{});
    }
    if (dll != nullptr) FreeLibrary(dll);
    return 2;  // the guard ends the program before
}

// The DLL's entry routine. The module sets up nothing per process or thread:
// its records are static data and its work starts when the host calls
// ModuleInit, so every reason for the call succeeds.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) {
    return TRUE;
}

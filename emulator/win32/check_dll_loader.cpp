// Loads the DLL named by `check --dll` under the emulator's crash guard.
#include "emulator/win32/check_dll_loader.h"

#include "emulator/check/panel_check.h"
#include "emulator/win32/crash_guard.h"
#include "emulator/win32/gauge_loader.h"

namespace {

constexpr double kLoadTimeoutSeconds = 5.0;

}  // namespace

std::string InspectDllByLoading(const std::string& path, std::string& unreadable) {
    std::string headers = InspectDllHeaders(path, unreadable);
    if (!unreadable.empty() || !headers.empty()) return headers;
    InstallCrashGuard(kLoadTimeoutSeconds);
    LoadedGauge gauge;
    std::string problem;
    if (!LoadGauge(path, gauge, problem)) return problem;
    UnloadGauge(gauge);
    return "";
}

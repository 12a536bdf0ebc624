// tessel-emulator: runs a scenario against a Prepar3D gauge DLL in the
// emulated host. Parses the command line and the scenario (exit 2 when
// either is wrong, before anything is loaded), loads and checks the DLL
// (exit 3 when it cannot be used), then runs and reports (exit 0 or 1).
#include <windows.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "emulator/console/console_app.h"
#include "emulator/console/crash_guard.h"
#include "emulator/console/gauge_loader.h"
#include "emulator/console/host_clocks.h"
#include "emulator/console/message_loop.h"
#include "emulator/console/module_records.h"
#include "emulator/console/windows_text.h"
#include "emulator/emulated_host.h"

namespace {

constexpr char kDefaultModule[] = "kvr_p3d_tessel_quorin_x64.dll";
constexpr std::int32_t kServiceUpdate = 6;

// Our module, beside the emulator.
std::string DefaultModulePath() {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &program[0], static_cast<DWORD>(program.size()));
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const std::string path = Utf8FromWide(program);
    const std::size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kDefaultModule;
}

void CallRoutine(const char* what, const void* routine) { CallIntoDll(what, routine, DllCallArguments{}); }

// Sends a service code to the placed gauge, with its parameter text in the
// header as the host keeps it.
void CallService(const LoadedGauge& gauge, const char* what, std::int32_t code) {
    WriteParameterText(gauge.gaugeHeader, EmulatorGauge()->parameterText);
    DllCallArguments arguments;
    arguments.values[0] = reinterpret_cast<std::uintptr_t>(gauge.gaugeHeader);
    arguments.values[1] = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(code));
    CallIntoDll(what, gauge.serviceCallback, arguments);
}

bool DriverFor(const LoadedGauge& gauge, bool virtualClock, ModuleDriver& driver, std::string& problem) {
    const bool clockReady = virtualClock ? UseVirtualClock(driver, gauge.module, problem)
                                         : UseRealClock(driver, gauge.module, problem);
    if (!clockReady) return false;
    driver.moduleInit = [&gauge]() { CallRoutine(kCallModuleInit, gauge.moduleInit); };
    driver.moduleDeinit = [&gauge]() { CallRoutine(kCallModuleDeinit, gauge.moduleDeinit); };
    driver.gaugeService = [&gauge](std::int32_t code) { CallService(gauge, kCallGaugeService, code); };
    driver.gaugeUpdate = [&gauge]() { CallService(gauge, kCallGaugeUpdate, kServiceUpdate); };
    return true;
}

}  // namespace

int main() {
    // From the wide command line: paths in any script reach us whole, as UTF-8.
    const std::vector<std::string> arguments = Utf8Arguments();
    EmulatorOptions options;
    std::string error;
    if (!ParseOptions(arguments, options, error)) {
        std::cerr << "tessel-emulator: " << error << "\n\n" << UsageText();
        return kExitUsage;
    }
    if (options.help) {
        std::cout << UsageText();
        return kExitExpectsHeld;
    }
    ParsedScenario scenario;
    if (!LoadScenario(options.scenarioPath, scenario, std::cerr)) return kExitUsage;
    const std::string dllPath = options.dllPath.empty() ? DefaultModulePath() : options.dllPath;
    if (!OutputPathsUsable(options, dllPath, std::cerr)) return kExitUsage;

    InstallCrashGuard(options.callTimeoutSeconds);
    LoadedGauge gauge;
    std::string problem;
    ModuleDriver driver;
    if (!LoadGauge(dllPath, gauge, problem) || !DriverFor(gauge, options.virtualClock, driver, problem)) {
        std::cerr << "tessel-emulator: cannot use " << dllPath << ": " << problem << "\n";
        return kExitModuleUnusable;
    }
    WriteServicesAddress(gauge.importTable, EmulatorServices());

    if (!options.virtualClock && !options.quiet) {
        std::cout << "tessel-emulator: real clock; waits use " << HostWaitMethod() << "\n";
    }
    const std::string moduleName = options.dllPath.empty() ? FileNameOf(dllPath) : dllPath;
    const int exitCode = RunAndReport(options, scenario, moduleName, driver, std::cout, std::cerr);
    UnloadGauge(gauge);
    return exitCode;
}

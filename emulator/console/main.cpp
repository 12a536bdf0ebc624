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
#include "emulator/console/message_loop.h"
#include "emulator/console/module_records.h"
#include "emulator/emulated_host.h"

namespace {

constexpr char kDefaultModule[] = "kvr_p3d_tessel_quorin_x64.dll";
constexpr std::int32_t kServiceUpdate = 6;

// Our module, beside the emulator.
std::string DefaultModulePath() {
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path(program, length);
    const std::size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kDefaultModule;
}

ModuleDriver DriverFor(const LoadedGauge& gauge) {
    ModuleDriver driver;
    driver.startClock = StartHostClock;
    driver.now = HostClockSeconds;
    driver.runUntil = RunMessageLoopUntil;
    driver.moduleInit = [&gauge]() {
        BeginDllCall(kCallModuleInit);
        gauge.moduleInit();
        EndDllCall();
    };
    driver.moduleDeinit = [&gauge]() {
        BeginDllCall(kCallModuleDeinit);
        gauge.moduleDeinit();
        EndDllCall();
    };
    driver.gaugeUpdate = [&gauge]() {
        // The host keeps the placed gauge's parameter text in its header.
        WriteParameterText(gauge.gaugeHeader, EmulatorGauge()->parameterText);
        BeginDllCall(kCallGaugeUpdate);
        gauge.serviceCallback(reinterpret_cast<GaugeHeader*>(gauge.gaugeHeader), kServiceUpdate, 0);
        EndDllCall();
    };
    return driver;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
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
    if (options.version) {
        std::cout << VersionText();
        return kExitExpectsHeld;
    }
    ParsedScenario scenario;
    if (!LoadScenario(options.scenarioPath, scenario, std::cerr)) return kExitUsage;
    if (!OutputFilesWritable(options, std::cerr)) return kExitUsage;

    InstallCrashGuard(options.callTimeoutSeconds);
    const std::string dllPath = options.dllPath.empty() ? DefaultModulePath() : options.dllPath;
    LoadedGauge gauge;
    std::string problem;
    if (!LoadGauge(dllPath, gauge, problem)) {
        std::cerr << "tessel-emulator: cannot use " << dllPath << ": " << problem << "\n";
        return kExitModuleUnusable;
    }
    WriteServicesAddress(gauge.importTable, EmulatorServices());

    const std::string moduleName = options.dllPath.empty() ? FileNameOf(dllPath) : dllPath;
    const int exitCode = RunAndReport(options, scenario, moduleName, DriverFor(gauge), std::cout,
                                      std::cerr);
    UnloadGauge(gauge);
    return exitCode;
}

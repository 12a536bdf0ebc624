// tessel-emulator: runs a scenario, or with `try` a panel, against a
// Prepar3D gauge DLL in the emulated host, or with `check` first, checks a
// panel's files. Parses the command line and the scenario or panel (exit 2
// when either is wrong, before anything is loaded), loads and checks the DLL
// (exit 3 when it cannot be used), then runs and reports (exit 0 or 1).
#include <windows.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "emulator/check/check_command.h"
#include "emulator/console/check_dll_loader.h"
#include "emulator/console/console_app.h"
#include "emulator/console/crash_guard.h"
#include "emulator/console/gauge_loader.h"
#include "emulator/console/message_loop.h"
#include "emulator/console/module_records.h"
#include "emulator/console/try_app.h"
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

// Loads the DLL and gives it the host's services table; prints why not and
// gives false when it cannot be used.
bool LoadModule(const std::string& dllOption, double callTimeoutSeconds, LoadedGauge& gauge,
                std::string& moduleName) {
    InstallCrashGuard(callTimeoutSeconds);
    const std::string dllPath = dllOption.empty() ? DefaultModulePath() : dllOption;
    std::string problem;
    if (!LoadGauge(dllPath, gauge, problem)) {
        std::cerr << "tessel-emulator: cannot use " << dllPath << ": " << problem << "\n";
        return false;
    }
    WriteServicesAddress(gauge.importTable, EmulatorServices());
    moduleName = dllOption.empty() ? FileNameOf(dllPath) : dllPath;
    return true;
}

// tessel-emulator try PANEL_CFG [--gauges DIR]... [--svg FILE]
int TryMain(const std::vector<std::string>& arguments) {
    TryOptions options;
    std::string error;
    if (!ParseTryOptions(arguments, options, error)) {
        std::cerr << "tessel-emulator try: " << error << "\n\n" << TryUsageText();
        return kExitUsage;
    }
    if (options.help) {
        std::cout << TryUsageText();
        return kExitAllFollowed;
    }
    const auto panel = LoadTryPanel(options, std::cerr);
    if (panel == nullptr) return kExitUsage;
    EmulatorOptions outputs;
    outputs.svgPath = options.svgPath;
    if (!OutputFilesWritable(outputs, std::cerr)) return kExitUsage;

    LoadedGauge gauge;
    std::string moduleName;
    if (!LoadModule(options.dllPath, options.callTimeoutSeconds, gauge, moduleName)) {
        return kExitModuleUnusable;
    }
    const int exitCode = RunTryAndReport(options, panel, moduleName, DriverFor(gauge), std::cout, std::cerr);
    UnloadGauge(gauge);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "check") {
        const std::vector<std::string> checkArguments(arguments.begin() + 1, arguments.end());
        return RunCheckCommand(checkArguments, InspectDllByLoading, std::cout, std::cerr);
    }
    if (!arguments.empty() && arguments.front() == "try") {
        const std::vector<std::string> tryArguments(arguments.begin() + 1, arguments.end());
        return TryMain(tryArguments);
    }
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
    if (!OutputFilesWritable(options, std::cerr)) return kExitUsage;

    LoadedGauge gauge;
    std::string moduleName;
    if (!LoadModule(options.dllPath, options.callTimeoutSeconds, gauge, moduleName)) {
        return kExitModuleUnusable;
    }
    const int exitCode = RunAndReport(options, scenario, moduleName, DriverFor(gauge), std::cout, std::cerr);
    UnloadGauge(gauge);
    return exitCode;
}

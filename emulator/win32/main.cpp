// tessel-emulator: runs a scenario, or with `try` a panel, against a
// Prepar3D gauge DLL in the emulated host, or with `check` first, checks a
// panel's files. Parses the command line and the scenario or panel (exit 2
// when either is wrong, before anything is loaded), loads and checks the DLL
// (exit 3 when it cannot be used), then runs and reports (exit 0 or 1). An
// exception of its own code is its own fault (exit 4).
#include <windows.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "emulator/commands/check_command.h"
#include "emulator/commands/command_line.h"
#include "emulator/commands/console_app.h"
#include "emulator/commands/emulator_fault.h"
#include "emulator/win32/crash_guard.h"
#include "emulator/win32/gauge_loader.h"
#include "emulator/win32/host_clocks.h"
#include "emulator/win32/message_loop.h"
#include "emulator/pe/module_records.h"
#include "emulator/commands/try_app.h"
#include "emulator/files/file_text.h"
#include "emulator/win32/windows_text.h"
#include "emulator/host/emulated_host.h"

namespace {

constexpr char kDefaultModule[] = "kvr_p3d_tessel_quorin_x64.dll";
constexpr std::int32_t kServiceUpdate = 6;

// Our module, beside the emulator.
std::string DefaultModulePath() {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &program[0],
                                                static_cast<DWORD>(program.size()));
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    return FolderPrefixOf(Utf8FromWide(program)) + kDefaultModule;
}

// A fault of the DLL ends the program: the run's files and last lines first.
void ReportFaultOfTheRun(const char* fault) { ReportFaultedRun(fault, std::cout, std::cerr); }

void CallRoutine(const char* what, const void* routine) {
    CallIntoDll(what, routine, DllCallArguments{});
}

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

// Loads the DLL and gives it the host's services table; prints why not and
// gives false when it cannot be used.
bool LoadModule(const std::string& dllOption, double callTimeoutSeconds, bool virtualClock,
                LoadedGauge& gauge, ModuleDriver& driver, std::string& moduleName) {
    InstallCrashGuard(callTimeoutSeconds);
    SetFaultListener(ReportFaultOfTheRun);
    const std::string dllPath = dllOption.empty() ? DefaultModulePath() : dllOption;
    std::string problem;
    if (!LoadGauge(dllPath, gauge, problem) || !DriverFor(gauge, virtualClock, driver, problem)) {
        std::cerr << "tessel-emulator: cannot use " << dllPath << ": " << problem << "\n";
        return false;
    }
    WriteServicesAddress(gauge.importTable, EmulatorServices());
    moduleName = dllOption.empty() ? FileNameOf(dllPath) : dllPath;
    return true;
}

// tessel-emulator try PANEL_CFG [--gauges DIR]... [--addon ADDON_XML] [--dll FILE] [--svg FILE]
int TryMain(const std::vector<std::string>& arguments) {
    TryOptions options;
    if (const auto answered = AnswerWithoutRunning(TrySyntax(options), arguments, std::cout,
                                                   std::cerr)) {
        return *answered;
    }
    AddonPackage addon;
    const auto panel = LoadTryPanel(options, std::cerr, &addon);
    if (panel == nullptr) return kExitUsage;
    // The DLL the simulator would load for this panel, as check finds and
    // reads it; --dll overrides it.
    const ModuleInstallCheck install = ResolveTryModule(options, *panel, addon, InspectDllHeaders);
    // The SVG may name none of the panel's files nor the DLL.
    EmulatorOptions outputs;
    outputs.svgPath = options.svgPath;
    std::vector<std::string> inputs = panel->filesRead;
    if (!install.dllPath.empty()) inputs.push_back(install.dllPath);
    if (!OutputPathsUsable(outputs, inputs, std::cerr)) return kExitUsage;
    if (!TryModuleLoads(options, install, std::cout)) return kExitNotFollowed;

    // try always runs on the virtual clock: the same table on every run.
    LoadedGauge gauge;
    ModuleDriver driver;
    std::string moduleName;
    if (!LoadModule(install.dllPath, options.callTimeoutSeconds, true, gauge, driver, moduleName)) {
        return kExitModuleUnusable;
    }
    const int exitCode = RunTryAndReport(options, panel, inputs, moduleName, driver, std::cout,
                                         std::cerr, &install);
    UnloadGauge(gauge);
    return exitCode;
}

int RunCommand() {
    // From the wide command line: paths in any script reach us whole, as UTF-8.
    const CommandCall call = SplitCommandLine(Utf8Arguments());
    if (call.command == Command::Check) {
        return RunCheckCommand(call.arguments, InspectDllHeaders, std::cout, std::cerr);
    }
    if (call.command == Command::Try) return TryMain(call.arguments);
    EmulatorOptions options;
    if (const auto answered = AnswerWithoutRunning(RunSyntax(options), call.arguments, std::cout,
                                                   std::cerr)) {
        return *answered;
    }
    if (options.version) {
        std::cout << VersionText();
        return kExitExpectsHeld;
    }
    ParsedScenario scenario;
    if (!LoadScenario(options.scenarioPath, scenario, std::cerr)) return kExitUsage;
    const std::string dllPath = options.dllPath.empty() ? DefaultModulePath() : options.dllPath;
    const std::vector<std::string> inputs = ScenarioInputs(options.scenarioPath, scenario, dllPath);
    if (!OutputPathsUsable(options, inputs, std::cerr)) return kExitUsage;

    LoadedGauge gauge;
    ModuleDriver driver;
    std::string moduleName;
    if (!LoadModule(options.dllPath, options.callTimeoutSeconds, options.virtualClock, gauge, driver,
                    moduleName)) {
        return kExitModuleUnusable;
    }
    if (!options.virtualClock && !options.quiet) {
        std::cout << "tessel-emulator: real clock; waits use " << HostWaitMethod() << "\n";
    }
    const int exitCode = RunAndReport(options, scenario, inputs, moduleName, driver, std::cout,
                                      std::cerr);
    UnloadGauge(gauge);
    return exitCode;
}

}  // namespace

// Any exception of the emulator's own code ends the program as the
// emulator's fault (exit 4), never as a crash of the DLL.
int main() { return RunGuardingOwnFaults(std::cerr, RunCommand); }

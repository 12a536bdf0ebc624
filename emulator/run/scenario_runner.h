// Runs a parsed scenario against the emulated host and a module under test.
//
// Lines before the first `wait` or `expect` set the panel up as the
// simulator has it when it loads the module; the module starts (ModuleInit)
// right after them, at time 0. From then on the runner lets the module's
// timer tick, sends gauge updates at the chosen rate while they run, applies
// each line at its moment and checks each expect. After the last line it
// stops the module (ModuleDeinit). `reload` stops and starts it again in the
// middle, as the simulator does when the aircraft is reloaded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emulator/run/scenario.h"
#include "emulator/run/timeline.h"

// The module under test and the host's clock, as the runner needs them. The
// Windows program fills these with the loaded DLL and its message loop; the
// unit tests with the monitor linked in and a simulated clock.
struct ModuleDriver {
    std::function<void()> startClock;  // time 0 is now
    std::function<double()> now;       // seconds since startClock
    // Lets the module's timer tick until `until` seconds; calls `afterTick`
    // after each tick it delivered. Returns once the clock reaches `until`.
    std::function<void(double until, const std::function<void()>& afterTick)> runUntil;
    std::function<void()> moduleInit;
    std::function<void()> moduleDeinit;
    std::function<void()> gaugeUpdate;                    // service code 6 to the placed gauge
    std::function<void(std::int32_t code)> gaugeService;  // any other service code
};

struct RunSettings {
    double updateRate = kDefaultUpdateRate;  // for `updates start` without a rate
    std::string moduleName;
    std::string scenarioName;
    bool traceHostCalls = false;  // a HostCall event for each service the module calls
    // When set, the run records its timeline here as it goes, so that a fault
    // that ends the program in the middle of the run leaves what came before.
    Timeline* record = nullptr;
};

using EventListener = std::function<void(const TimelineEvent&)>;

// Resets the emulated host, runs `commands` and gives the whole timeline;
// `onEvent` hears of each event as it happens.
Timeline RunScenario(const std::vector<ScenarioCommand>& commands, const RunSettings& settings,
                     const ModuleDriver& driver, const EventListener& onEvent);

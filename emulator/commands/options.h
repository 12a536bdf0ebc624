// The scenario run's command line: its options and its usage.
#pragma once

#include <string>
#include <vector>

#include "emulator/commands/option_reader.h"
#include "emulator/run/scenario.h"

struct EmulatorOptions {
    std::string scenarioPath;
    std::string dllPath;                     // empty: the module beside the program
    double updateRate = kDefaultUpdateRate;  // for `updates start` without a rate
    double callTimeoutSeconds = 5.0;         // a call into the DLL longer than this is a hang
    bool virtualClock = true;                // --clock virtual (simulated time) or real
    bool quiet = false;
    bool trace = false;  // print each host service the module calls
    std::string csvPath;
    std::string svgPath;
    bool help = false;
    bool version = false;
};

// The scenario run's table of options, each writing into `options`.
CommandSyntax RunSyntax(EmulatorOptions& options);

// Fills `options` from the arguments after the program's name; false with
// `error` set for a usage error.
bool ParseOptions(const std::vector<std::string>& arguments, EmulatorOptions& options,
                  std::string& error);

std::string UsageText();

// "tessel-emulator VERSION" and a newline.
std::string VersionText();

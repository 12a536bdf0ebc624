// The emulator's command line.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/panel_model.h"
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

// Fills `options` from the arguments after the program's name; false with
// `error` set for a usage error.
bool ParseOptions(const std::vector<std::string>& arguments, EmulatorOptions& options,
                  std::string& error);

std::string UsageText();

// A number above 0 and at most `maximum`, as options take them; false for
// anything else, `value` then unchanged.
bool ParsePositive(const std::string& text, double maximum, double& value);

// --call-timeout's value, for every command that loads the DLL: false with
// `error` set when it is not a number of seconds above 0 and at most 3600.
bool ParseCallTimeout(const std::string& text, double& seconds, std::string& error);

// --hidden-windows's value, for check and try: "strict" or "run"; false
// with `error` set for anything else.
bool ParseHiddenWindowView(const std::string& text, HiddenWindowView& view, std::string& error);

// "tessel-emulator VERSION" and a newline.
std::string VersionText();

// The emulator's command line.
#pragma once

#include <string>
#include <vector>

struct EmulatorOptions {
    std::string scenarioPath;
    std::string dllPath;              // empty: the module beside the program
    double updateRate = 18.0;         // for `updates start` without a rate
    double callTimeoutSeconds = 5.0;  // a call into the DLL longer than this is a hang
    bool quiet = false;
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

// "tessel-emulator VERSION" and a newline.
std::string VersionText();

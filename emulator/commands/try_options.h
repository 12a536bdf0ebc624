// The command line of `tessel-emulator try`.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/panel_model.h"

struct TryOptions {
    std::string panelPath;
    std::vector<std::string> gaugeFolders;  // --gauges, in order
    std::string addonPath;                  // empty: no --addon
    HiddenWindowView hiddenWindows = HiddenWindowView::Strict;
    std::string svgPath;
    std::string dllPath;  // empty: the module beside the program
    double callTimeoutSeconds = 5.0;
    bool help = false;
};

// Fills `options` from the arguments after "try"; false with `error` set.
bool ParseTryOptions(const std::vector<std::string>& arguments, TryOptions& options, std::string& error);

std::string TryUsageText();

// The command line of `tessel-emulator try`: its options and its usage.
#pragma once

#include <string>
#include <vector>

#include "emulator/commands/option_reader.h"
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

// try's table of options, each writing into `options`.
CommandSyntax TrySyntax(TryOptions& options);

// Fills `options` from the arguments of try; false with `error` set.
bool ParseTryOptions(const std::vector<std::string>& arguments, TryOptions& options, std::string& error);

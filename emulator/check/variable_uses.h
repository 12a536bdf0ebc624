// The L: variables an XML gauge's scripts read and write, each with its
// line, and for a write the constant the script pushes just before it.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/gauge_scripts.h"
#include "emulator/panel/source_location.h"

struct VariableUse {
    SourceLocation where;
    std::string name;  // as written, blanks around it trimmed
    bool isWrite = false;
    bool constantKnown = false;  // a write right after a number
    double constant = 0.0;
    ScriptKind kind = ScriptKind::Other;
    std::string owner;  // the script's enclosing element, for display
};

// Every L: read and write of every script of `gauge`, in file order.
std::vector<VariableUse> FindLocalVariableUses(const XmlGauge& gauge);

// Names of the module's variables, by the module's own rule (monitor/state):
// composed for a window, and read back as scripts, scenarios and the host
// write them: which family a name belongs to (window_id_NN,
// tessel_quorin_NN, the count variable), whether the module ever publishes
// it, and the name it does publish.
#pragma once

#include <string>

enum class ModuleVariableFamily { None, WindowId, Status, Count };

struct ModuleVariableName {
    ModuleVariableFamily family = ModuleVariableFamily::None;
    bool published = false;     // the module publishes exactly this name (case aside)
    int index = -1;             // NN, when the suffix is a number below 1000
    std::string publishedName;  // the module's name for that index, when there is one
};

// L: names compare without regard to case. A name of a family whose suffix
// is not all digits ("window_id_count", "tessel_quorin_00_shown") is not
// the module's.
ModuleVariableName ReadModuleVariableName(const std::string& name);

// The window whose variable of `family` (WindowId or Status) the module
// publishes under `name`, case aside: 7 for "Tessel_Quorin_07"; -1 for any
// other name ("tessel_quorin_7", "tessel_quorin_007", "window_id_1000").
int PublishedWindowOf(const std::string& name, ModuleVariableFamily family);

// "window_id_07" / "tessel_quorin_07" for index 7, by the module's own rule.
std::string WindowIdName(int index);
std::string StatusName(int index);

// The name the module publishes that `name` was meant to be, for a name it
// never publishes: by its rule ("tessel_quorin_1" -> "tessel_quorin_01"),
// or a name within two letters' edits of a family's prefix and ending in
// the window's number ("tesel_quorin_00", "tessel_quorin00",
// "Tessel_Qourin_02", "windows_id_01"). Empty when none comes near, or when
// `name` is published itself.
std::string MeantModuleVariableName(const std::string& name);

// Whether `name` is one of the module's variables, or a near miss of one
// (MeantModuleVariableName): the names judged with the module's findings.
bool NamesModuleVariable(const std::string& name);

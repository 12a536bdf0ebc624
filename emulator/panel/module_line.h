// Which gauge lines of a panel.cfg are about the module: the line that
// places it, and the lines that mean it but are spelt so that the simulator
// loads nothing of them (a misspelt or 32-bit module name, a folder in it, a
// file extension left on it, a gauge name missing or misspelt). `check`'s
// findings about the module, its lint and `try` all ask here, so that a line
// is never judged as the module by one and as an ordinary gauge by another.
// Portable.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/panel_config.h"

// The file name a gauge line's module part names, in lower case, without
// its folder or a `.dll`/`.gau` typed on it: "kvr_p3d_tessel_quorin_x64" for
// "TQ\Kvr_P3D_Tessel_Quorin_X64.dll".
std::string ModuleFileNameOf(const std::string& module);

// Whether `line` places the module: MODULE!GAUGE with the module's file and
// gauge names in any case, or a sub-path (`TQ\kvr_p3d_tessel_quorin_x64`)
// whose sub-folder of one of `folders` holds the DLL, as for any gauge.
bool PlacesTheModule(const PanelGaugeLine& line, const std::vector<std::string>& folders);

// Whether `line` means the module, spelt right or as a near miss: its
// module's file name (without a folder or a `.dll`/`.gau` left on it) is
// the module's, or begins as it does, or comes within a few letters of it;
// or its gauge's name comes within two letters of the module's gauge. A
// name that merely holds a like word (`Vendor!tessellation`) is not one.
bool MeansTheModule(const PanelGaugeLine& line);

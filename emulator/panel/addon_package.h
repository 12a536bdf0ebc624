// The add-on.xml reader: the package's name and the gauge folders its
// Gauges components add, resolved against the add-on.xml's own folder; the
// other components too, which add no gauge folder but may hold a gauge's
// file by mistake.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/source_location.h"

struct AddonGaugeFolder {
    SourceLocation where;  // the <Path> element's line
    std::string written;   // as written in <Path>, trimmed
    std::string resolved;  // absolute as written, else joined to the add-on.xml's folder ('/' for '\')
};

// A component of another category (Scenery, DLL, ...): the simulator adds
// no gauge folder for it.
struct AddonOtherComponent {
    SourceLocation where;  // the <Category> element's line
    std::string category;  // trimmed, as written
    std::string resolved;  // its <Path>, resolved as a Gauges folder's; empty without one
};

struct AddonPackage {
    std::string path;
    std::string name;  // <AddOn.Name>
    std::vector<AddonGaugeFolder> gaugeFolders;
    std::vector<AddonOtherComponent> otherComponents;
    std::vector<ReadProblem> problems;
};

AddonPackage ReadAddonPackage(const std::string& content, const std::string& path);

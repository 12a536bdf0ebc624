// The add-on.xml reader: the package's name and the gauge folders its
// Gauges components add, resolved against the add-on.xml's own folder.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/source_location.h"

struct AddonGaugeFolder {
    SourceLocation where;  // the <Path> element's line
    std::string written;   // as written in <Path>, trimmed
    std::string resolved;  // absolute as written, else joined to the add-on.xml's folder
};

struct AddonPackage {
    std::string path;
    std::string name;  // <AddOn.Name>
    std::vector<AddonGaugeFolder> gaugeFolders;
    std::vector<ReadProblem> problems;
};

AddonPackage ReadAddonPackage(const std::string& content, const std::string& path);

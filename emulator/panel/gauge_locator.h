// Where the simulator finds the file behind a gauge line's MODULE!GAUGE: in
// the panel folder, then in each gauge folder, it tries MODULE.gau or
// MODULE.dll, then MODULE.cab (holding GAUGE.xml), then MODULE/GAUGE.xml.
#pragma once

#include <string>
#include <vector>

#include "emulator/files/folder_listings.h"

enum class GaugeFileKind { NotFound, Module, Cabinet, XmlFile };

struct GaugeFileLookup {
    GaugeFileKind kind = GaugeFileKind::NotFound;
    std::string path;                // the file found
    std::vector<std::string> tried;  // every path looked at, in order
};

// A gauge line's module with its sub-path's backslashes made '/', which
// Windows accepts as well: "LVLD\B767oh" gives "LVLD/B767oh".
std::string WithSlashes(std::string path);

// `module` may hold a backslash sub-path ("LVLD\\B767oh"); `gauge` is empty
// for a line without '!'. `folders` keeps the folders' listings from one
// lookup to the next.
GaugeFileLookup LocateGaugeFile(const std::string& module, const std::string& gauge,
                                const std::string& panelFolder,
                                const std::vector<std::string>& gaugeFolders, FolderListings& folders);
// The same, for one lookup.
GaugeFileLookup LocateGaugeFile(const std::string& module, const std::string& gauge,
                                const std::string& panelFolder,
                                const std::vector<std::string>& gaugeFolders);

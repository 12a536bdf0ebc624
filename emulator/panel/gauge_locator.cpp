// The simulator's lookup order for a gauge line's files. Backslashes of a
// sub-path become '/', which Windows accepts as well.
#include "emulator/panel/gauge_locator.h"

#include "emulator/panel/file_text.h"

namespace {

std::string WithSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

bool Try(GaugeFileLookup& lookup, const std::string& path, GaugeFileKind kind) {
    lookup.tried.push_back(path);
    if (!FileExists(path)) return false;
    lookup.kind = kind;
    lookup.path = path;
    return true;
}

}  // namespace

GaugeFileLookup LocateGaugeFile(const std::string& module, const std::string& gauge,
                                const std::string& panelFolder,
                                const std::vector<std::string>& gaugeFolders) {
    GaugeFileLookup lookup;
    const std::string base = WithSlashes(module);
    std::vector<std::string> folders{panelFolder};
    folders.insert(folders.end(), gaugeFolders.begin(), gaugeFolders.end());
    for (const std::string& folder : folders) {
        const std::string stem = JoinPath(folder, base);
        if (Try(lookup, stem + ".gau", GaugeFileKind::Module)) return lookup;
        if (Try(lookup, stem + ".dll", GaugeFileKind::Module)) return lookup;
        if (Try(lookup, stem + ".cab", GaugeFileKind::Cabinet)) return lookup;
        if (!gauge.empty() &&
            Try(lookup, stem + "/" + WithSlashes(gauge) + ".xml", GaugeFileKind::XmlFile)) {
            return lookup;
        }
    }
    return lookup;
}

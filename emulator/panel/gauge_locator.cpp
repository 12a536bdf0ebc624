// The simulator's lookup order for a gauge line's files. Backslashes of a
// sub-path become '/', which Windows accepts as well; names match in any
// case, as Windows finds them.
#include "emulator/panel/gauge_locator.h"

#include <utility>

#include "emulator/files/file_text.h"
#include "emulator/text/text_encoding.h"

std::string WithSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

namespace {

// Adds the candidate to `tried` before searching, so the list includes the path that matched; on a
// miss the lookup's kind and path stay as they were.
bool Try(GaugeFileLookup& lookup, FolderListings& folders, const std::string& folder,
         const std::string& relative, GaugeFileKind kind) {
    lookup.tried.push_back(JoinPath(folder, relative));
    std::string found = folders.FindFile(folder, relative);
    if (found.empty()) return false;
    lookup.kind = kind;
    lookup.path = std::move(found);
    return true;
}

}  // namespace

GaugeFileLookup LocateGaugeFile(const std::string& module, const std::string& gauge,
                                const std::string& panelFolder,
                                const std::vector<std::string>& gaugeFolders,
                                FolderListings& folderListings) {
    GaugeFileLookup lookup;
    const std::string base = WithSlashes(module);
    // Newer panels name the file itself: FOLDER!name.xml.
    std::string file = WithSlashes(gauge);
    // Strips a trailing ".xml" in any case, so "Lamp.XML" and "Lamp" both lead to MODULE/Lamp.xml;
    // a gauge of exactly ".xml" is kept, since its size must exceed four.
    if (file.size() > 4 && EqualsIgnoringCase(std::string_view(file).substr(file.size() - 4), ".xml"))
        file.resize(file.size() - 4);
    const std::string xml = base + "/" + file + ".xml";
    // The panel folder comes before every gauge folder, and each folder tries .gau, .dll, .cab,
    // then the XML file; the first hit wins.
    std::vector<std::string> folders{panelFolder};
    folders.insert(folders.end(), gaugeFolders.begin(), gaugeFolders.end());
    for (const std::string& folder : folders) {
        if (Try(lookup, folderListings, folder, base + ".gau", GaugeFileKind::Module)) return lookup;
        if (Try(lookup, folderListings, folder, base + ".dll", GaugeFileKind::Module)) return lookup;
        if (Try(lookup, folderListings, folder, base + ".cab", GaugeFileKind::Cabinet)) return lookup;
        // A line without '!' has an empty gauge, so only module and cabinet files are tried.
        if (!gauge.empty() && Try(lookup, folderListings, folder, xml, GaugeFileKind::XmlFile)) {
            return lookup;
        }
    }
    // With no match, kind stays NotFound, path is empty, and `tried` lists every candidate.
    return lookup;
}

GaugeFileLookup LocateGaugeFile(const std::string& module, const std::string& gauge,
                                const std::string& panelFolder,
                                const std::vector<std::string>& gaugeFolders) {
    // Fresh listings, so nothing read here is kept for a later lookup.
    FolderListings folders;
    return LocateGaugeFile(module, gauge, panelFolder, gaugeFolders, folders);
}

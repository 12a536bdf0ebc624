// The dependency search: depth first through the import tables, each module
// name visited once (names compare without case, as Windows does).
#include "emulator/pe/dependency_search.h"

#include <set>

#include "emulator/pe/pe_image.h"
#include "emulator/text/text_encoding.h"

namespace {

bool IsApiSetName(const std::string& name) {
    return StartsWithIgnoringCase(name, "api-ms-") || StartsWithIgnoringCase(name, "ext-ms-");
}

struct Search {
    const std::vector<SearchFolder>& folders;
    const DependencyFiles& files;
    std::set<std::string> visited;
    std::vector<std::string> chain;

    // Seeks `name`; follows its own imports when it is found outside
    // Windows' folders. Fills `missing` and gives false at the first one
    // found nowhere.
    bool Seek(const std::string& name, MissingDependency& missing) {
        if (!visited.insert(LowerAscii(name)).second || IsApiSetName(name)) return true;
        if (files.alreadyLoaded && files.alreadyLoaded(name)) return true;
        for (const SearchFolder& folder : folders) {
            std::vector<unsigned char> bytes;
            if (!files.read(folder.path + name, bytes)) continue;
            if (folder.system) return true;
            chain.push_back(name);
            for (const std::string& import : InspectPeImage(bytes).importedModules) {
                if (!Seek(import, missing)) return false;
            }
            chain.pop_back();
            return true;
        }
        missing.found = true;
        missing.name = name;
        missing.neededBy = chain;
        return false;
    }
};

}  // namespace

MissingDependency FindMissingDependency(const std::vector<std::string>& imports,
                                        const std::vector<SearchFolder>& folders,
                                        const DependencyFiles& files) {
    MissingDependency missing;
    Search search{folders, files, {}, {}};
    for (const std::string& name : imports) {
        if (!search.Seek(name, missing)) break;
    }
    return missing;
}

std::string DescribeMissingDependency(const MissingDependency& missing) {
    if (!missing.found) return "";
    std::string text = missing.name;
    if (missing.neededBy.empty()) {
        text += ", which is neither beside the DLL nor in the system folders nor on PATH";
    } else {
        text += ", needed by " + missing.neededBy.back();
        for (auto importer = missing.neededBy.rbegin() + 1; importer != missing.neededBy.rend();
             ++importer) {
            text += ", needed by " + *importer;
        }
    }
    return text;
}

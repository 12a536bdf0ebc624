// Names the dependency that keeps a DLL from loading, without loading
// anything: the import tables are read from the files, and each imported
// module is sought where the Windows loader seeks it for the emulator's own
// load (LoadLibraryEx with an altered search path), the same folders in the
// same order. Portable: the file system is reached through `DependencyFiles`.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct SearchFolder {
    std::string path;     // ends with a path separator
    bool system = false;  // Windows' own: the imports of its DLLs are not followed
};

struct DependencyFiles {
    // The file's bytes; false when there is no file at `path`.
    std::function<bool(const std::string& path, std::vector<unsigned char>& bytes)> read;
    // Whether the process already has a module of this name (the loader
    // takes it without searching).
    std::function<bool(const std::string& name)> alreadyLoaded;
};

struct MissingDependency {
    bool found = false;  // false: every import was found
    std::string name;    // the module found nowhere
    std::vector<std::string>
        neededBy;  // the chain from the DLL's direct import down to `name`'s importer
};

// Seeks `imports` (a DLL's imported modules) and theirs in turn in
// `folders`, and gives the first one found nowhere. Names of API sets
// ("api-ms-…", "ext-ms-…") are resolved by Windows itself and taken as found.
MissingDependency FindMissingDependency(const std::vector<std::string>& imports,
                                        const std::vector<SearchFolder>& folders,
                                        const DependencyFiles& files);

// "helper.dll, which is neither beside the DLL nor in the system folders nor
// on PATH" for a direct import; for one further down, "libgcc_s_seh-1.dll,
// needed by libstdc++-6.dll". Empty when nothing is missing.
std::string DescribeMissingDependency(const MissingDependency& missing);

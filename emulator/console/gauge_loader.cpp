// Loads a gauge DLL: its headers read first, then LoadLibrary under the
// crash guard, then its exports and records checked.
#include "emulator/console/gauge_loader.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "emulator/console/crash_guard.h"
#include "emulator/console/module_records.h"
#include "emulator/console/pe_image.h"

namespace {

// Folder part of a path, split at the last slash of either kind. C:\g\x.dll gives C:\g, and a bare
// x.dll gives the current folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Falls back to the path as given when GetFullPathNameA fails (returns 0) or reports that the
// result needs MAX_PATH characters or more.
std::string FullPathOf(const std::string& path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(full) : path;
}

std::string WindowsMessage(DWORD error) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER, the system allocates the text and stores its pointer through the cast
    // argument; LocalFree releases it.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : "";
    if (text != nullptr) LocalFree(text);
    // System message texts end in a line break, and trimming it keeps the report on one line.
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    // Example: a code with a system text gives Windows error, the number, a colon and that text; a
    // code with no text gives only Windows error and the number.
    return "Windows error " + std::to_string(error) + (message.empty() ? "" : ": " + message);
}

// Windows says only that some module was not found. Loading each direct
// import from the DLL's folder and the usual places names the one that fails.
std::string FindMissingDependency(const std::vector<std::string>& imports, const std::string& folder) {
    // Puts the DLL's folder into the search order for these trial loads, as
    // LOAD_WITH_ALTERED_SEARCH_PATH does for the real load. The null call below restores the
    // default order.
    SetDllDirectoryA(folder.c_str());
    std::string missing;
    for (const std::string& name : imports) {
        const HMODULE dependency = LoadLibraryA(name.c_str());
        // The first import that fails to load is the one named. When all of them load, the result
        // is empty and the caller uses the generic message.
        if (dependency == nullptr) {
            missing = name;
            break;
        }
        // Each trial load is released again at once.
        FreeLibrary(dependency);
    }
    SetDllDirectoryA(nullptr);
    return missing;
}

// Maps the three load errors with a known cause to specific text. Any other code gets only the
// Windows message.
std::string DescribeLoadFailure(DWORD error, const PeImageFacts& facts, const std::string& path) {
    if (error == ERROR_MOD_NOT_FOUND) {
        const std::string missing = FindMissingDependency(facts.importedModules,
                                                          FolderOf(FullPathOf(path)));
        if (!missing.empty()) {
            return "a dependency does not load: " + missing +
                   " (it is missing, or one of its own dependencies is)";
        }
        return "a dependency does not load (" + WindowsMessage(error) + ")";
    }
    if (error == ERROR_PROC_NOT_FOUND) {
        return "a dependency lacks a function that the DLL imports (" + WindowsMessage(error) + ")";
    }
    if (error == ERROR_DLL_INIT_FAILED) {
        return "its DllMain refused to load it (" + WindowsMessage(error) + ")";
    }
    return "LoadLibrary failed (" + WindowsMessage(error) + ")";
}

bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& bytes, std::string& problem) {
    // Checked before opening, so that a missing file and a folder each get their own message.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        problem = "file missing: there is no " + path;
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        problem = "it is a folder, not a DLL";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = "the file cannot be read";
        return false;
    }
    // Reads the whole file into memory, for InspectPeImage to check before anything is loaded.
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Validates in dependency order: both exports, ImportTable's identifier, the Linkage, then the
// first listed gauge's header. The routines, callback and name are stored in gauge only after
// every check has passed.
bool CheckRecords(LoadedGauge& gauge, std::string& problem) {
    const FARPROC importTable = GetProcAddress(gauge.module, "ImportTable");
    const FARPROC linkage = GetProcAddress(gauge.module, "Linkage");
    if (importTable == nullptr || linkage == nullptr) {
        problem = importTable == nullptr && linkage == nullptr
                      ? "it exports neither ImportTable nor Linkage: not a gauge module"
                      : std::string("it does not export ") +
                            (importTable == nullptr ? "ImportTable" : "Linkage");
        return false;
    }
    gauge.importTable = reinterpret_cast<unsigned char*>(importTable);
    problem = ImportTableProblem(gauge.importTable);
    if (!problem.empty()) return false;

    const LinkageRecord record = ReadLinkage(reinterpret_cast<const unsigned char*>(linkage));
    problem = LinkageProblem(record);
    if (!problem.empty()) return false;
    // front() is defined here because LinkageProblem rejects an empty gauge list. Only the first
    // gauge is used.
    gauge.gaugeHeader = reinterpret_cast<unsigned char*>(record.gauges.front());
    const GaugeRecord header = ReadGaugeHeader(gauge.gaugeHeader);
    problem = GaugeProblem(header);
    if (!problem.empty()) return false;

    gauge.moduleInit = reinterpret_cast<void (*)()>(record.moduleInit);
    gauge.moduleDeinit = reinterpret_cast<void (*)()>(record.moduleDeinit);
    gauge.serviceCallback = reinterpret_cast<GaugeServiceRoutine>(header.serviceCallback);
    gauge.gaugeName = header.name;
    return true;
}

}  // namespace

// C:\g\x.dll and g/x.dll both give x.dll, and a path without a slash comes back unchanged.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool LoadGauge(const std::string& path, LoadedGauge& gauge, std::string& problem) {
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(path, bytes, problem)) return false;
    // The file is checked before LoadLibrary, so a wrong file is refused without running any of
    // its code.
    const PeImageFacts facts = InspectPeImage(bytes);
    problem = PeImageProblem(facts);
    if (!problem.empty()) return false;

    // Dependencies beside the DLL are found, as in the simulator's folder.
    BeginDllCall(kCallLoad);
    // LOAD_WITH_ALTERED_SEARCH_PATH searches the DLL's own folder only when it is given a full
    // path, hence FullPathOf.
    gauge.module = LoadLibraryExA(FullPathOf(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Read straight after the load, before any other call can change the thread's last error.
    const DWORD error = GetLastError();
    EndDllCall();
    if (gauge.module == nullptr) {
        problem = DescribeLoadFailure(error, facts, path);
        return false;
    }
    // From here on, crash reports name addresses inside this DLL as file name plus offset.
    SetGuardedModule(gauge.module, FileNameOf(path).c_str());
    if (!CheckRecords(gauge, problem)) {
        // A DLL that loaded but fails the checks is unloaded again, under the guard, before the
        // failure is returned.
        UnloadGauge(gauge);
        return false;
    }
    return true;
}

void UnloadGauge(LoadedGauge& gauge) {
    // Does nothing for a gauge never loaded or already unloaded, since the reset below leaves the
    // module null.
    if (gauge.module == nullptr) return;
    // FreeLibrary runs the DLL's DllMain, so it is guarded like the load.
    BeginDllCall(kCallUnload);
    FreeLibrary(gauge.module);
    EndDllCall();
    gauge = LoadedGauge{};
}

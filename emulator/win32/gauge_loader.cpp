// Loads a gauge DLL: its headers read first, then LoadLibraryExW through the
// crash guard, then its exports and records checked against its image. A
// dependency that does not load is named from the import tables read from
// the files, sought in the loader's own order; nothing foreign runs for it.
#include "emulator/win32/gauge_loader.h"

#include <vector>

#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/win32/crash_guard.h"
#include "emulator/win32/process_end_guard.h"
#include "emulator/pe/dependency_search.h"
#include "emulator/pe/module_records.h"
#include "emulator/pe/pe_image.h"
#include "emulator/win32/windows_text.h"

namespace {

// Makes `path` absolute with the usual two calls: the first returns the buffer size needed,
// terminator included, and the second the characters written without it. If either call fails, or
// the second needs more room than the first reported, `path` comes back unchanged.
std::string FullPathOf(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
    if (written == 0 || written >= length) return path;
    full.resize(written);
    return Utf8FromWide(full);
}

// Builds the text used in failure reports, such as "Windows error 126: " followed by the system's
// own wording. The system text is allocated by FormatMessageW and released with LocalFree.
std::string WindowsMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0,
                                        nullptr);
    std::string message = length > 0 && text != nullptr ? Utf8FromWide(std::wstring(text, length)) : "";
    if (text != nullptr) LocalFree(text);
    // System messages end in a line break and often a space, so these are trimmed; when no text is
    // found only the number is reported.
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return "Windows error " + std::to_string(error) + (message.empty() ? "" : ": " + message);
}

// A dependency's bytes for the search; one too large to read is still found
// (its own imports are then not followed).
bool ReadDependencyFile(const std::string& path, std::vector<unsigned char>& bytes) {
    // A file that exists counts as found even when reading it fails; `bytes` then stays as it was
    // passed in.
    if (!FileExists(path)) return false;
    std::string text;
    std::string problem;
    if (ReadFileBytes(path, text, problem)) bytes.assign(text.begin(), text.end());
    return true;
}

// An empty folder stays empty, so it never turns into a bare "\" root; "C:\Windows" becomes
// "C:\Windows\".
std::string WithSeparator(const std::wstring& folder) {
    const std::string utf8 = Utf8FromWide(folder);
    return utf8.empty() || utf8.back() == '\\' || utf8.back() == '/' ? utf8 : utf8 + "\\";
}

// LoadLibraryEx with LOAD_WITH_ALTERED_SEARCH_PATH, safe search mode: the
// DLL's folder, the system folder, the 16-bit system folder, the Windows
// folder, the current folder, then PATH.
std::vector<SearchFolder> LoaderSearchOrder(const std::string& dllFolder) {
    std::vector<SearchFolder> folders;
    folders.push_back({dllFolder, false});
    wchar_t buffer[MAX_PATH];
    UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        folders.push_back({WithSeparator(std::wstring(buffer, length)), true});
    length = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        const std::string windows = WithSeparator(std::wstring(buffer, length));
        folders.push_back({windows + "System\\", true});
        folders.push_back({windows, true});
    }
    DWORD current = GetCurrentDirectoryW(MAX_PATH, buffer);
    if (current > 0 && current < MAX_PATH)
        folders.push_back({WithSeparator(std::wstring(buffer, current)), false});
    const DWORD pathLength = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (pathLength > 0) {
        std::wstring path(pathLength, L'\0');
        const DWORD written = GetEnvironmentVariableW(L"PATH", &path[0], pathLength);
        // If PATH changed between the two calls and no longer fits, it is dropped rather than read
        // half-filled.
        path.resize(written < pathLength ? written : 0);
        std::size_t begin = 0;
        // The `<=` lets the text after the last ';' be read as a segment. Empty segments are
        // skipped by `end > begin`. For "A;;B": "A\" is added, the empty segment at 2 is skipped,
        // "B\" is added, and begin becomes 5, which ends the loop.
        while (begin <= path.size()) {
            const std::size_t end = std::min(path.find(L';', begin), path.size());
            if (end > begin) folders.push_back({WithSeparator(path.substr(begin, end - begin)), false});
            begin = end + 1;
        }
    }
    return folders;
}

// Modules the process already holds count as present, as they would for the loader. An empty
// result means the search named no missing module.
std::string DiagnoseMissingDependency(const PeImageFacts& facts, const std::string& fullPath) {
    DependencyFiles files;
    files.read = ReadDependencyFile;
    files.alreadyLoaded = [](const std::string& name) {
        return GetModuleHandleW(WideFromUtf8(name).c_str()) != nullptr;
    };
    return DescribeMissingDependency(FindMissingDependency(facts.importedModules,
                                                           LoaderSearchOrder(FolderPrefixOf(fullPath)),
                                                           files));
}

// Only ERROR_MOD_NOT_FOUND searches the import tables on disk. The other codes are worded from the
// code alone, and any code not listed gets the generic message.
std::string DescribeLoadFailure(DWORD error, const PeImageFacts& facts, const std::string& fullPath) {
    if (error == ERROR_MOD_NOT_FOUND) {
        const std::string missing = DiagnoseMissingDependency(facts, fullPath);
        if (!missing.empty()) return "a dependency does not load: " + missing;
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

bool ReadDllFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& problem) {
    // A missing file and a folder are told apart before reading, so the problem names which one it
    // is; any other kind is read.
    switch (KindOfPath(path)) {
    case PathKind::Missing: problem = "file missing: there is no " + path; return false;
    case PathKind::Folder: problem = "it is a folder, not a DLL"; return false;
    default: break;
    }
    std::string text;
    std::string why;
    if (!ReadFileBytes(path, text, why)) {
        problem = "the file cannot be read: " + why;
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

// `module` must be a mapped image. The DOS header's e_lfanew leads to the 64-bit NT headers, and
// SizeOfImage gives the span that the records are checked against.
ImageSpan ImageOf(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    return ImageSpan{reinterpret_cast<std::uintptr_t>(base), nt->OptionalHeader.SizeOfImage};
}

// Both exports are needed. The message says whether neither or only one is exported, since neither
// means the file is not a gauge module at all. The checks run in order: import table, then
// Linkage, then the first gauge's header, each against the image. importTable and gaugeHeader are
// stored before later checks can fail, so a caller that fails must reset `gauge`, as UnloadGauge
// does.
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
    const ImageSpan image = ImageOf(gauge.module);
    gauge.importTable = reinterpret_cast<unsigned char*>(importTable);
    problem = ImportTableProblem(gauge.importTable, image);
    if (!problem.empty()) return false;

    const LinkageRecord record = ReadLinkage(reinterpret_cast<const unsigned char*>(linkage), image);
    problem = LinkageProblem(record, image);
    if (!problem.empty()) return false;
    gauge.gaugeHeader = reinterpret_cast<unsigned char*>(record.gauges.front());
    const GaugeRecord header = ReadGaugeHeader(gauge.gaugeHeader, image);
    problem = GaugeProblem(header, image);
    if (!problem.empty()) return false;

    gauge.moduleInit = reinterpret_cast<const void*>(record.moduleInit);
    gauge.moduleDeinit = reinterpret_cast<const void*>(record.moduleDeinit);
    gauge.serviceCallback = reinterpret_cast<const void*>(header.serviceCallback);
    gauge.gaugeName = header.name;
    return true;
}

}  // namespace

bool LoadGauge(const std::string& path, LoadedGauge& gauge, std::string& problem) {
    std::vector<unsigned char> bytes;
    if (!ReadDllFile(path, bytes, problem)) return false;
    // The headers are checked from the bytes on disk, so a file that is not a fit image is
    // rejected before any of its code runs.
    const PeImageFacts facts = InspectPeImage(bytes);
    problem = PeImageProblem(facts);
    if (!problem.empty()) return false;

    // Dependencies beside the DLL are found, as in the simulator's folder.
    const std::string fullPath = FullPathOf(path);
    // `widePath` must outlive the call, since only its pointer is passed.
    const std::wstring widePath = WideFromUtf8(fullPath);
    DllCallArguments arguments;
    // These fill LoadLibraryExW's path and flags arguments; the file-handle argument in the middle
    // is left at its default.
    arguments.values[0] = reinterpret_cast<std::uintptr_t>(widePath.c_str());
    arguments.values[2] = LOAD_WITH_ALTERED_SEARCH_PATH;
    // Its ways to end the process are taken over as the loader maps it.
    GuardProcessEnd();
    // The error is cleared and then read straight after the call, so it is this load's error and
    // no later call's.
    SetLastError(0);
    gauge.module = reinterpret_cast<HMODULE>(
        CallIntoDll(kCallLoad, reinterpret_cast<const void*>(&LoadLibraryExW), arguments));
    const DWORD error = GetLastError();
    if (gauge.module == nullptr) {
        // This may end the program; it returns only when no fault was seen during the load.
        ReportFaultThatFailedTheLoad(error);
        problem = DescribeLoadFailure(error, facts, fullPath);
        return false;
    }
    // DllMain at unload runs through the guarded frame, which sees its crash.
    GuardDllMain(gauge.module);
    // On this failure and the next, the DLL is unloaded, so its DllMain at detach still runs
    // guarded, and `gauge` is reset.
    if (!GuardProcessEndIn(gauge.module)) {
        problem =
            "its imports of the routines that end the process cannot be taken over (its import "
            "table cannot be written)";
        UnloadGauge(gauge);
        return false;
    }
    if (!CheckRecords(gauge, problem)) {
        UnloadGauge(gauge);
        return false;
    }
    return true;
}

void UnloadGauge(LoadedGauge& gauge) {
    // A null module makes this a no-op, so unloading twice, or unloading a gauge that never
    // loaded, does nothing.
    if (gauge.module == nullptr) return;
    DllCallArguments arguments;
    arguments.values[0] = reinterpret_cast<std::uintptr_t>(gauge.module);
    CallIntoDll(kCallUnload, reinterpret_cast<const void*>(&FreeLibrary), arguments);
    // The reset drops the pointers into the image FreeLibrary just released, so none is used
    // afterwards.
    gauge = LoadedGauge{};
}

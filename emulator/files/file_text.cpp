// Bounded whole-file reads and the little path arithmetic the readers need.
// Both '/' and '\' separate folders: panel files written on Windows name
// sub-folders with backslashes.
#include "emulator/files/file_text.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "emulator/text/text_encoding.h"

bool ReadFileText(const std::string& path, std::string& text, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) {
        error = "cannot read the file";
        return false;
    }
    if (static_cast<unsigned long long>(size) > kMaxUserFileBytes) {
        error = "the file is larger than " +
                std::to_string(kMaxUserFileBytes / (std::size_t{1024} * 1024)) + " MiB; it is not read";
        return false;
    }
    file.seekg(0, std::ios::beg);
    text.assign(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !file.read(&text[0], static_cast<std::streamsize>(size))) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool FolderExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

namespace {

// The entry of `folder` named `name` in any case; "" when there is none.
std::string EntryIgnoringCase(const std::string& folder, const std::string& name) {
    std::string exact = JoinPath(folder, name);
    std::error_code error;
    if (std::filesystem::exists(exact, error)) return exact;
#ifdef _WIN32
    return "";  // the file system already ignores case
#else
    std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string onDisk = entry->path().filename().string();
        if (EqualsIgnoringCase(onDisk, name)) return JoinPath(folder, onDisk);
    }
    return "";
#endif
}

}  // namespace

std::string FindFileIgnoringCase(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        const std::string name = relative.substr(start, slash - start);
        start = slash + 1;
        if (name.empty()) continue;
        path = EntryIgnoringCase(path, name);
        if (path.empty()) return "";
    }
    return FileExists(path) ? path : "";
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return "";
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

std::string FolderPrefixOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsAbsolutePath(const std::string& path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || IsAbsolutePath(name)) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + "/" + name;
}

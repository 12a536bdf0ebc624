// Opens, lists and tells apart the files behind UTF-8 paths; see
// file_system.h. The Windows lines use the C runtime's wide calls
// (_wfopen, _wopen), which take the path as UTF-16.
#include "emulator/files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "emulator/files/native_path.h"
#include "emulator/text/user_text.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Turns errno into text; read and write differ because a missing path on write means its folder is
// missing. A 0 means the failing call set no errno.
std::string OpenProblem(int code, FileAccess access) {
    const bool reading = access == FileAccess::Read;
    switch (code) {
    case ENOENT: return reading ? "there is no such file" : "its folder does not exist";
    case EACCES:
    case EPERM: return reading ? "no permission to read it" : "no permission to write in its folder";
    case EEXIST: return "a file of that name exists already";
    case EISDIR: return "it is a folder, not a file";
    case 0: return "it cannot be opened";
    default: return "it cannot be opened: " + std::generic_category().message(code);
    }
}

std::FILE* OpenNative(const std::string& path, FileAccess access) {
#ifdef _WIN32
    const std::wstring wide = NativePath(path).native();
    if (access == FileAccess::Read) return _wfopen(wide.c_str(), L"rb");
    // Writing always creates a new file: with the exclusive flag an existing one fails with EEXIST
    // and is never overwritten.
    const int descriptor = _wopen(wide.c_str(),
                                  _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                                  _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    // Without this the descriptor would stay open when no FILE can be made from it.
    if (file == nullptr) _close(descriptor);
    return file;
#else
    if (access == FileAccess::Read) return std::fopen(path.c_str(), "rb");
    // O_CLOEXEC keeps the descriptor out of programs this process starts, as _O_NOINHERIT does on
    // Windows.
    const int descriptor = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) close(descriptor);
    return file;
#endif
}

}  // namespace

fs::path NativePath(const std::string& utf8) {
#ifdef _WIN32
    const std::u16string units = Utf16FromUtf8(utf8);
    // The UTF-16 units are copied one by one into a wide string, since wchar_t is 16 bits on
    // Windows; elsewhere the UTF-8 bytes are used as they are.
    return fs::path(std::wstring(units.begin(), units.end()));
#else
    return fs::path(utf8);
#endif
}

std::string Utf8Path(const fs::path& path) {
#ifdef _WIN32
    const std::wstring& wide = path.native();
    return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
#else
    return path.native();
#endif
}

PathKind KindOfPath(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(NativePath(path), error);
    // Any error from status counts as Missing, as do not_found and none; fs::status follows
    // symbolic links.
    if (error) return PathKind::Missing;
    switch (status.type()) {
    case fs::file_type::regular: return PathKind::File;
    case fs::file_type::directory: return PathKind::Folder;
    case fs::file_type::not_found:
    case fs::file_type::none: return PathKind::Missing;
    // Devices, sockets, pipes and the like are Other.
    default: return PathKind::Other;
    }
}

bool FileExists(const std::string& path) { return KindOfPath(path) == PathKind::File; }

bool FolderExists(const std::string& path) { return KindOfPath(path) == PathKind::Folder; }

void FileCloser::operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
}

OpenedFile OpenFile(const std::string& path, FileAccess access, std::string& problem) {
    if (access == FileAccess::Read) {
        // fopen opens a folder on some systems; reading it then fails.
        const PathKind kind = KindOfPath(path);
        if (kind == PathKind::Folder) {
            problem = "it is a folder, not a file";
            return nullptr;
        }
    }
    // Cleared so that a failure which sets no errno gives the plain message.
    errno = 0;
    OpenedFile file(OpenNative(path, access));
    if (file == nullptr) problem = OpenProblem(errno, access);
    return file;
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
    std::error_code error;
    // An empty folder name lists the current folder.
    fs::directory_iterator entry(NativePath(folder.empty() ? "." : folder), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        // Only file names are appended, in the iterator's unspecified order; existing entries in
        // `names` are kept.
        names.push_back(Utf8Path(entry->path().filename()));
    }
    // False on any error, after which `names` may hold part of the listing.
    return !error;
}

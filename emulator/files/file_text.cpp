// Bounded whole-file reads, decoded text files, and the little path
// arithmetic the readers need.
// Both '/' and '\' separate folders: panel files written on Windows name
// sub-folders with backslashes.
#include "emulator/files/file_text.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "emulator/files/file_system.h"
#include "emulator/files/folder_listings.h"
#include "emulator/text/text_encoding.h"
#include "emulator/text/user_text.h"

namespace {

// Whole mebibytes are shown as such: the default limit of 64 * 1024 * 1024 gives "64 MiB", while a
// limit of 1000 gives "1000 bytes".
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t{1024} * 1024;
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& problem,
                   std::size_t limit) {
    // Cleared first, so that every failure leaves `bytes` empty whatever it held before.
    bytes.clear();
    const OpenedFile file = OpenFile(path, FileAccess::Read, problem);
    if (file == nullptr) return false;
    // Left uninitialised: fread fills what is used, and zeroing 64 KiB for
    // every file read was a measurable part of reading an aircraft.
    constexpr std::size_t kChunk = std::size_t{64} * 1024;
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        const std::size_t read = std::fread(buffer.get(), 1, kChunk, file.get());
        // bytes.size() never exceeds limit here, so the subtraction cannot wrap. A file of exactly
        // `limit` bytes is read and one byte more is refused. A short read ends the loop, so a
        // file whose size is a multiple of the chunk takes one more fread, which returns 0.
        if (read > limit - bytes.size()) {
            bytes.clear();
            problem = "it is larger than " + SizeText(limit) + "; it is not read";
            return false;
        }
        bytes.append(buffer.get(), read);
        if (read < kChunk) break;
    }
    // A short read means either the end of the file or an error, and ferror tells them apart.
    if (std::ferror(file.get()) != 0) {
        bytes.clear();
        problem = "reading it failed";
        return false;
    }
    return true;
}

bool ReadFileText(const std::string& path, std::string& text, std::string& problem) {
    std::string bytes;
    // Decoding runs only when the read succeeded, and whichever step fails sets `problem`.
    return ReadFileBytes(path, bytes, problem) && DecodeUserText(bytes, text, problem);
}

std::string FindFileIgnoringCase(const std::string& folder, const std::string& relative) {
    // Each call makes a new FolderListings, so no listing is kept from one call to the next.
    FolderListings folders;
    return folders.FindFile(folder, relative);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return "";
    // A path whose only separator comes first keeps it, so "/panel.cfg" gives "/" rather than "".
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
    // A drive letter counts only with a separator after the colon: "C:\Sim" and "C:/Sim" are
    // absolute, "C:Sim" is not.
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An absolute name replaces the folder, so JoinPath("gauges", "C:\x.xml") is "C:\x.xml". A
    // folder that already ends in either separator gets no second one, so "C:\Sim\" and "a" give
    // "C:\Sim\a".
    if (folder.empty() || IsAbsolutePath(name)) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + "/" + name;
}

// Folder listings kept for lookups in any case (see folder_listings.h).
#include "emulator/files/folder_listings.h"

#include <algorithm>

#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/text/text_encoding.h"

namespace {

#ifdef _WIN32
// A name whose case only the file system knows how to fold (letters
// outside ASCII), or that Windows reads otherwise than as written (a
// trailing dot or blank is dropped): asked of the file system itself.
bool AskTheFileSystem(std::string_view name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return !name.empty() && (name.back() == '.' || name.back() == ' ');
}
#endif

}  // namespace

const FolderListings::Listing& FolderListings::ListingOf(const std::string& folder) {
    const auto found = listings_.find(folder);
    if (found != listings_.end()) return found->second;
    Listing listing;
    std::vector<std::string> names;
    if (ListFolder(folder, names)) {
        listing.reserve(names.size());
        for (std::string& name : names) listing.emplace_back(LowerAscii(name), std::move(name));
        std::sort(listing.begin(), listing.end());
    }
    return listings_.emplace(folder, std::move(listing)).first->second;
}

std::string FolderListings::Entry(const std::string& folder, std::string_view name) {
    if (name.empty()) return "";
    // A listing holds neither "." nor "..": a path may still climb.
    if (name == "." || name == "..") {
        std::string up = JoinPath(folder, std::string(name));
        return FolderExists(up) ? up : "";
    }
#ifdef _WIN32
    if (AskTheFileSystem(name)) {
        std::string exact = JoinPath(folder, std::string(name));
        return KindOfPath(exact) != PathKind::Missing ? exact : "";
    }
#endif
    const Listing& listing = ListingOf(folder);
    const std::string lowered = LowerAscii(name);
    auto it = std::lower_bound(listing.begin(), listing.end(), lowered,
                               [](const auto& entry, const std::string& key) {
                                   return entry.first < key;
                               });
    if (it == listing.end() || it->first != lowered) return "";
#ifdef _WIN32
    return JoinPath(folder, std::string(name));
#else
    // Two entries may differ only in case here: the one spelt as asked wins.
    for (auto same = it; same != listing.end() && same->first == lowered; ++same) {
        if (same->second == name) return JoinPath(folder, same->second);
    }
    return JoinPath(folder, it->second);
#endif
}

std::string FolderListings::FindFile(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        const std::string_view name = std::string_view(relative).substr(start, slash - start);
        start = slash + 1;
        if (name.empty()) continue;
        path = Entry(path, name);
        if (path.empty()) return "";
    }
    return FileExists(path) ? path : "";
}

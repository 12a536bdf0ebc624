// The emulator's one door to the file system: opening a file, listing a
// folder, telling what a path names. Paths are UTF-8 throughout the
// emulator; these routines hand them to Windows' wide calls (or, elsewhere,
// to the system as the bytes they are), so that a folder such as
// `C:\Users\Jürgen\Documents\Flieger 测试` opens on any Windows. No other
// code opens a file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

enum class PathKind { Missing, File, Folder, Other };

PathKind KindOfPath(const std::string& path);

// A regular file (not a folder) at `path`.
bool FileExists(const std::string& path);

bool FolderExists(const std::string& path);

enum class FileAccess {
    Read,       // binary, from the start
    CreateNew,  // binary, for writing; fails when anything already has the name
};

struct FileCloser {
    void operator()(std::FILE* file) const;
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;

// The file at `path`, or null with `problem` in words: "there is no such
// file", "it is a folder, not a file", "no permission to read it", ...
OpenedFile OpenFile(const std::string& path, FileAccess access, std::string& problem);

// The names (UTF-8) of the entries of `folder`; false when it cannot be
// listed.
bool ListFolder(const std::string& folder, std::vector<std::string>& names);

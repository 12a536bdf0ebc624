// Reading a user's file whole, with a bound on its size so that no file can
// make a reader take memory without limit.
#pragma once

#include <cstddef>
#include <string>

// Files larger than this are refused rather than read (real panel files and
// XML gauges are far smaller).
constexpr std::size_t kMaxUserFileBytes = std::size_t{64} * 1024 * 1024;

// Reads the file at `path` into `text`; false with `error` saying why
// ("cannot open ...", "larger than ...").
bool ReadFileText(const std::string& path, std::string& text, std::string& error);

// A regular file (not a folder) at `path`.
bool FileExists(const std::string& path);

bool FolderExists(const std::string& path);

// The file `relative` ('/'-separated) under `folder`, its names matched
// without regard to ASCII case, as Windows finds them (gauge lines write
// `b7x7!pfd` for `B7X7/PFD.xml`): the path with the names as they are on
// disk, or "" when there is none. `folder` itself is taken as written.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& relative);

// The folder part of a path ("" for a bare name), without the separator:
// the folder that relative names in the file are joined to.
std::string FolderOf(const std::string& path);

// The path up to and with its last separator ("" for a bare name): what a
// name is appended to for a file beside `path`, its separator kept as
// written: "C:\Sim\" for "C:\Sim\module.dll".
std::string FolderPrefixOf(const std::string& path);

// The last part of a path: "kvr_p3d_tessel_quorin_x64.dll".
std::string FileNameOf(const std::string& path);

// `folder` and `name` joined with '/', unless `name` is absolute.
std::string JoinPath(const std::string& folder, const std::string& name);

// "C:\..." or "/..." or "\\server\...".
bool IsAbsolutePath(const std::string& path);

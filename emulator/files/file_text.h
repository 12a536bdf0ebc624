// Reading a file whole, with a bound on its size so that no file can make a
// reader take memory without limit, and a user's text file decoded to UTF-8
// as it is read; the path arithmetic the readers need. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <string>

// Files larger than this are refused rather than read (real panel files and
// XML gauges are far smaller).
constexpr std::size_t kMaxUserFileBytes = std::size_t{64} * 1024 * 1024;

// The one whole-file read: the bytes of the file at `path`, at most `limit`
// of them; false with `problem` saying why ("there is no such file", "it is
// larger than 64 MiB; it is not read", ...).
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& problem,
                   std::size_t limit = kMaxUserFileBytes);

// A user's text file (panel.cfg, XML gauge, add-on.xml) read whole and
// decoded to UTF-8 (see user_text.h); false with `problem` saying why when
// it cannot be read or decoded.
bool ReadFileText(const std::string& path, std::string& text, std::string& problem);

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

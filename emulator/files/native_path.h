// A UTF-8 path as the file system takes it, for the files room's own use:
// on Windows a wide path built from UTF-16, so that any character reaches
// the wide calls whatever the ANSI code page (MinGW's narrow std::filesystem
// and streams read that code page); elsewhere the bytes themselves. No
// other room uses std::filesystem: they go through file_system.h.
#pragma once

#include <filesystem>
#include <string>

// Never fails: bytes that are not UTF-8 become U+FFFD on Windows.
std::filesystem::path NativePath(const std::string& utf8);

std::string Utf8Path(const std::filesystem::path& path);

// For `check --dll` on Windows: the file's headers are read first, then the
// DLL is loaded as the emulator loads it and its records are checked, and
// it is unloaded again.
#pragma once

#include <string>

// Why the DLL at `path` is not a 64-bit gauge module of this kind (empty
// when it is); `unreadable` is set when the file cannot be read.
std::string InspectDllByLoading(const std::string& path, std::string& unreadable);

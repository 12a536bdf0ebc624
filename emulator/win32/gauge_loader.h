// Loading a gauge DLL as the simulator does, with a diagnosis in words when
// it cannot be used: the file is missing, is not a PE file, is a 32-bit
// DLL, a dependency does not load (named), the exports ImportTable or
// Linkage are missing, or the records lack the expected identifiers or point
// outside the DLL. Paths are UTF-8 and reach Windows as wide characters.
#pragma once

#include <windows.h>

#include <string>

#include "host/gauge_header.h"

struct LoadedGauge {
    HMODULE module = nullptr;
    unsigned char* importTable = nullptr;
    const void* moduleInit = nullptr;       // void ModuleInit()
    const void* moduleDeinit = nullptr;     // void ModuleDeinit()
    unsigned char* gaugeHeader = nullptr;   // the first gauge of Linkage
    const void* serviceCallback = nullptr;  // GaugeServiceRoutine
    std::string gaugeName;
};

// Checks and loads the DLL at `path`; false with `problem` in words when it
// cannot be used (the DLL is then unloaded again).
bool LoadGauge(const std::string& path, LoadedGauge& gauge, std::string& problem);

void UnloadGauge(LoadedGauge& gauge);

// A fast services table for the benchmarks: the least a host can do per call.
//
// Names map to IDs through a small open-addressing hash table, IDs index a
// flat array of doubles, and panel window visibility is a flat array indexed
// by the window identifier. Nothing is logged and nothing is allocated, so
// that a benchmark measures the caller, not the host. One process-wide
// instance, like a real host's.
#pragma once

#include <cstdint>

#include "host/panel_services.h"

// Forgets every variable and hides every panel window.
void FastHostReset();

// The services table whose address a host writes into ImportTable.
HostPanelServices* FastHostServices();

// Sets a variable as another gauge would, creating it when absent. Gives its
// ID, or 0 when the table is full or the name too long.
VariableId FastHostSetVariable(const char* name, double value);

// The value of a variable by name; NaN when no such variable exists.
double FastHostValueOf(const char* name);

// Shows (1) or hides (0) panel window `window`.
void FastHostSetPanelWindow(std::uint16_t window, int visible);

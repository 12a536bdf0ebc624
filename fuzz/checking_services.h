// A checking layer over the emulated host's services table.
//
// Every service the monitor calls is checked as the call happens and then
// passed on to the emulated host: visibility queries name a window from 0 to
// 65535; each status written is the low 16 bits of the answer the host just
// gave, into a status variable; reads and writes use IDs the host handed out
// (or 0, for a window not yet refreshed whose variable did not exist at the
// build), and only handed-out IDs once every window has been refreshed;
// look-ups and registrations name the windows in the documented order.
#pragma once

#include <cstdint>

// Puts the checking layer in front of the emulated host's services. Call
// again after every EmulatorReset.
void InstallCheckingServices();

// Marks the start of an event: the calls that follow are checked against the
// monitor's state at this moment.
void BeginCheckedEvent();

// Marks the end of an event: every visibility answer has been written.
void EndCheckedEvent();

// Refreshes (two registrations each) since the current tables were built.
std::uint64_t RefreshesSinceBuild();

// Windows whose two variables the monitor has registered since it built its
// current tables: windows 0 to RefreshedWindows() - 1. 0 without tables.
std::int32_t RefreshedWindows();

// Counts the test program's heap allocations and fails chosen ones on demand.
//
// Linking allocation_probe.cpp replaces the global operator new and delete of
// the program, so every allocation made through them (the module's tables
// included) passes here.
#pragma once

#include <cstdint>

// Allocations made through operator new since the program started.
std::uint64_t AllocationCount();

// Makes the allocation that comes `skip` allocations from now fail (0: the
// very next one), as if memory ran out; a negative `skip` fails none.
void FailAllocationAfter(std::int64_t skip);
// Makes every allocation fail while on.
void FailEveryAllocation(bool on);

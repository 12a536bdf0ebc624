// The baseline of the benchmarks: the host calls that one gauge update cannot
// avoid, and nothing else.
#pragma once

#include <cstdint>

// Composes the names of `count` windows (1 to 1000) and looks up their IDs,
// as any implementation must once; not part of what is measured.
void PrepareBarePoll(std::int32_t count);

// One update's unavoidable calls, through the current services table: for
// each window a read, a visibility query and a write, then the registration
// of one window's two names, in rotation.
void BarePoll();

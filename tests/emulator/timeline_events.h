// Timeline events built by hand, for the tests of what shows a timeline.
#pragma once

#include <cstdint>

#include "emulator/run/timeline.h"

// An event of `kind` at `time` seconds, after `update` gauge updates.
TimelineEvent EventAt(EventKind kind, double time, std::int64_t update);

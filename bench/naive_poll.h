// What a simple module would do on each update: find every window's
// variables by name again, keeping nothing between updates.
#pragma once

#include <cstdint>

// One update of `count` windows (1 to 1000): for each window, compose its two
// names, look up the identifier variable, read it, query the panel window,
// register the status variable (so that it exists to be written) and write.
void NaivePoll(std::int32_t count);

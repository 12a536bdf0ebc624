// Bounded text copy and append into fixed-size buffers.
#pragma once

#include <cstddef>

// Copies `source` into `destination` of `capacity` bytes, truncating so that
// the result is always NUL-terminated.
void CopyBounded(char* destination, std::size_t capacity, const char* source);

// Appends `source` to the NUL-terminated text in `destination` of `capacity`
// bytes, truncating so that the result stays NUL-terminated.
void AppendBounded(char* destination, std::size_t capacity, const char* source);

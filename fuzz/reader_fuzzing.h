// What the readers' fuzz targets share: a check that stops the fuzzer when
// a reader breaks one of its promises, and the line count of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Aborts with `what` when `holds` is false; libFuzzer saves the input.
inline void FuzzRequire(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// Lines of `text` as a reader numbers them: 1 + the line ends.
inline int LineCount(const std::string& text) {
    int lines = 1;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

// A location is on a line of the file (0: the whole file).
inline bool OnALine(int line, int lines) { return line >= 0 && line <= lines; }

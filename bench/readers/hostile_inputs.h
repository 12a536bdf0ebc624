// Inputs made to cost the readers the most: each repeats one worst-case
// pattern (unclosed macro calls, runs of '&', attributes without end,
// owners under wide ancestors, ...) up to a given size. The bench reads
// them at full size; the fuzzers start from small copies of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The reader an input is made for; the names are the fuzz targets'.
enum class HostileReader { XmlGauge, PanelConfig, Addon, Script };

const char* HostileReaderName(HostileReader reader);

struct HostileInput {
    const char* name;  // a file name's stem: "unclosed-macro-calls"
    HostileReader reader;
    std::string (*make)(std::size_t size);  // about `size` bytes, never much more
    // Whether a small copy seeds the fuzzer. A macro bomb costs a small copy
    // the whole of a gauge's fixed expansion allowance: the fuzzer would
    // spend its runs there.
    bool seedsTheFuzzer = true;
};

const std::vector<HostileInput>& HostileInputs();

// Fuzzes the scenario parser: any bytes give commands or errors on lines of
// the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "emulator/run/scenario.h"
#include "reader_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ParsedScenario scenario = ParseScenario(text);
    const int lines = LineCount(text);
    for (const ScenarioError& error : scenario.errors) {
        FuzzRequire(OnALine(error.line, lines), "error line");
        FuzzRequire(!FormatScenarioError("s.scenario", error).empty(), "an error has words");
    }
    return 0;
}

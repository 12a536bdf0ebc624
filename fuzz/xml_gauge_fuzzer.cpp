// Fuzzes the XML gauge reader and the scripts' L: variable uses: any bytes
// give scripts and problems on lines of the input, and macro expansion
// stays within its bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "emulator/panel/variable_uses.h"
#include "emulator/panel/gauge_scripts.h"
#include "emulator/panel/macro_expansion.h"
#include "reader_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const XmlGauge gauge = ReadXmlGauge(text, "gauge.xml");
    const int lines = LineCount(text);
    for (const ReadProblem& problem : gauge.problems)
        FuzzRequire(OnALine(problem.where.line, lines), "problem line");
    for (const GaugeScript& script : gauge.scripts) {
        FuzzRequire(script.where.line >= 1 && script.where.line <= lines, "script line");
        FuzzRequire(script.text.size() <= kMaxExpandedScript + text.size(), "expansion bound");
    }
    for (const VariableUse& use : FindLocalVariableUses(gauge)) {
        FuzzRequire(use.where.line >= 1, "variable use line");
    }
    return 0;
}

// Fuzzes the panel.cfg reader: any bytes give windows, gauge lines and
// problems on lines of the input, within the reader's bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "emulator/panel/panel_config.h"
#include "reader_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The size gives the length, so NUL bytes inside the input stay part of the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PanelConfig config = ReadPanelConfig(text, "panel.cfg");
    // LineCount is 1 plus the newlines, so an empty input has one line.
    const int lines = LineCount(text);
    FuzzRequire(config.createdWindowCount >= 0 && config.createdWindowCount <= kMaxCreatedWindows,
                "at most 64 windows are created");
    // Up to 50 problems plus one last entry are allowed.
    FuzzRequire(config.problems.size() <= 51, "problems are bounded (50 and a last word)");
    for (const ReadProblem& problem : config.problems)
        FuzzRequire(OnALine(problem.where.line, lines), "problem line");
    for (const PanelWindow& window : config.windows) {
        FuzzRequire(OnALine(window.where.line, lines) && window.where.line > 0, "window line");
        for (const PanelGaugeLine& gauge : window.gauges) {
            FuzzRequire(OnALine(gauge.where.line, lines) && gauge.where.line > 0, "gauge line");
            FuzzRequire(gauge.positionFields.size() <= 4, "at most four position fields");
        }
    }
    return 0;
}

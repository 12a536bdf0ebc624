// The lint of the panel.cfg (see panel_lint.h).
#include "emulator/lint/panel_lint.h"

#include <map>
#include <string>

#include "emulator/panel/module_line.h"
#include "emulator/text/text_encoding.h"

namespace {

// `guage`, `guage12`: a gauge key misspelt; only in window sections.
void MisspeltKeys(const std::string& path, std::string_view content, LintSink& sink) {
    // Tells whether the current section is one whose guage keys are judged. It stays false until
    // the first section header has been read.
    bool inWindow = false;
    int line = 0;
    std::size_t start = 0;
    // Walks the text one line at a time. The <= lets a last line with no newline be read; after a
    // final newline, one more empty line is read, which matches nothing.
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        const std::string_view text = TrimBlanks(content.substr(start, end - start));
        ++line;
        start = end + 1;
        if (!text.empty() && text.front() == '[') {
            // The section name is what lies between [ and ], with blanks trimmed. If there is no
            // ], the rest of the line after [ is taken.
            const std::string_view section = TrimBlanks(text.substr(1, text.find(']') - 1));
            // [Window00]-style sections (but not [Window Titles]) and [VCockpit01]-style sections
            // hold gauge lines. Any other header turns the check off until the next one.
            inWindow = StartsWithIgnoringCase(section, "window") &&
                       !StartsWithIgnoringCase(section, "window titles");
            inWindow = inWindow || StartsWithIgnoringCase(section, "vcockpit");
            continue;
        }
        if (!inWindow || !StartsWithIgnoringCase(text, "guage")) continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = TrimBlanks(text.substr(0, equals));
        bool digits = true;
        // Only guage followed by digits or by nothing is flagged. The key begins with the five
        // letters of guage, so substr(5) is the number. An empty rest still passes: Guage=
        // suggests gauge=, and Guage03 suggests gauge03=, but guage_x= is left alone.
        for (const char c : key.substr(5)) digits = digits && IsAsciiDigit(c);
        if (!digits) continue;
        const std::string fixed = "gauge" + std::string(key.substr(5));
        sink.Add(FindingRuleId::MisspeltGaugeKey, {path, line},
                 std::string(key) +
                     "= is no gauge line: the simulator reads gaugeNN=, so this gauge is not loaded",
                 fixed + "=");
    }
}

// Two lines of one window place the same gauge when these keys match. The name is compared without
// case; the position fields and the parameter text are compared as written. A line with no
// parameter text gets a different key from one whose parameter text is empty.
std::string LineKey(const PanelGaugeLine& line) {
    std::string key = LowerAscii(line.name);
    for (const std::string& field : line.positionFields) key += "," + field;
    return key + "," + (line.hasParameterText ? line.parameterText : std::string("\x01"));
}

}  // namespace

void LintPanelConfig(const PanelModel& model, std::string_view content, bool gaugesFolderGiven,
                     LintSink& sink) {
    MisspeltKeys(model.config.path, content, sink);
    for (const ModelGaugeLine& placed : model.lines) {
        // A missing file is reported only for non-module lines whose lookup found nothing, and
        // only when the simulator's Gauges folder was given.
        if (placed.isModule || !gaugesFolderGiven || placed.lookup.kind != GaugeFileKind::NotFound)
            continue;
        const PanelGaugeLine& line = model.GaugeOf(placed);
        // The old forms (Module.Gauge, a bare name) are looked for by rules not known well enough.
        if (!line.hasBang) continue;
        // A line near the module's is judged by the module's own findings,
        // which name what is wrong with it.
        if (MeansTheModule(line)) continue;
        sink.Add(FindingRuleId::GaugeFileMissing, line.where,
                 PrintableExcerpt(line.name, 80) +
                     ": no such gauge in the panel's folder nor in the Gauges folders (" +
                     std::to_string(placed.lookup.tried.size()) + " paths tried, the first " +
                     (placed.lookup.tried.empty() ? std::string("-") : placed.lookup.tried.front()) +
                     ")");
    }
    // Duplicates are sought within each window only, so the same gauge in two windows is not
    // flagged. The first line with a key stays in seen, and each later one is reported pointing
    // back to it.
    for (const PanelWindow& window : model.config.windows) {
        std::map<std::string, const PanelGaugeLine*> seen;
        for (const PanelGaugeLine& line : window.gauges) {
            const auto [first, fresh] = seen.emplace(LineKey(line), &line);
            // The module's own repeats are check's findings about the module.
            if (fresh || EqualsIgnoringCase(line.module, kModuleFileName)) continue;
            sink.Add(FindingRuleId::DuplicateGaugeLine, line.where,
                     "[" + window.section + "] places " + PrintableExcerpt(line.name, 80) +
                         " again as at " + FormatLocation(first->second->where) +
                         ": two instances of one gauge",
                     "remove " + line.key);
        }
    }
}

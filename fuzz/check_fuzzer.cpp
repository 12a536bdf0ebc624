// Fuzzes the whole of check, the lint included, on generated aircraft: the
// input is a panel.cfg and up to eight XML gauges, cut at lines "--"; the
// gauges are placed by a virtual cockpit added at the end of the panel.cfg.
// Every finding lies on a line of its file, takes its rule's severity, and
// the counts and the JSON lines agree with the findings.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/check/lint_report.h"
#include "emulator/check/panel_check.h"
#include "reader_fuzzing.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxGauges = 8;

std::vector<std::string> Parts(const std::string& input) {
    std::vector<std::string> parts(1);
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        if (line == "--" && parts.size() <= kMaxGauges) {
            parts.emplace_back();
        } else {
            parts.back() += line;
            if (end < input.size()) parts.back() += '\n';
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = fs::temp_directory_path() /
                                   ("tq-check-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "F");
    const std::vector<std::string> parts = Parts(std::string(reinterpret_cast<const char*>(data), size));
    std::map<std::string, int> lines;  // by path: the lines of each file written
    std::string panel = parts[0] + "\n[Vcockpit99]\n";
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string name = "g" + std::to_string(i);
        panel += "gauge" + std::to_string(i) + "=F!" + name + ", 0,0,10,10\n";
        const fs::path path = folder / "F" / (name + ".xml");
        std::ofstream(path, std::ios::binary) << parts[i];
        lines[path.string()] = LineCount(parts[i]);
    }
    const fs::path panelPath = folder / "panel.cfg";
    std::ofstream(panelPath, std::ios::binary) << panel;
    lines[panelPath.string()] = LineCount(panel);

    CheckRequest request;
    request.panelPath = panelPath.string();
    request.lintStock = true;
    CheckReport report;
    std::string fatal;
    if (!CheckPanel(request, InspectDllHeaders, report, fatal)) return 0;
    int errors = 0;
    int warnings = 0;
    int notes = 0;
    for (const Finding& finding : report.findings) {
        const auto file = lines.find(finding.where.file);
        if (file != lines.end()) FuzzRequire(OnALine(finding.where.line, file->second), "finding line");
        if (finding.rule != nullptr)
            FuzzRequire(finding.severity == finding.rule->severity, "rule severity");
        errors += finding.severity == FindingSeverity::Error ? 1 : 0;
        warnings += finding.severity == FindingSeverity::Warning ? 1 : 0;
        notes += finding.severity == FindingSeverity::Note ? 1 : 0;
    }
    FuzzRequire(errors == report.errors && warnings == report.warnings && notes == report.notes,
                "counts");
    std::ostringstream json;
    PrintFindingsJson(report, json);
    std::istringstream jsonLines(json.str());
    std::size_t objects = 0;
    for (std::string line; std::getline(jsonLines, line); ++objects) {
        FuzzRequire(line.rfind("{\"file\":", 0) == 0 && line.back() == '}', "a JSON object a line");
        for (const char c : line)
            FuzzRequire(static_cast<unsigned char>(c) >= 0x20, "no control byte in JSON");
    }
    FuzzRequire(objects == report.findings.size(), "one JSON line a finding");
    std::ostringstream text;
    PrintCheckReport(report, text);
    return 0;
}

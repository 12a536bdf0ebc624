// Fuzzes the whole of `check`, the lint included: the input is an
// aircraft, a panel.cfg then files, each after a line `@@@ FOLDER/NAME` (at
// most two names of letters, digits, blanks, '_', '-' and '.', none
// starting with '.'), written into a folder of the process's own and
// checked as `check --lint-stock PANEL` would (the panel.cfg, its gauges,
// the DLL where the simulator looks, the model, every finding and the
// lint's, then the report printed as text and as JSON). Each finding lies
// on a line of its file and takes its rule's severity, the counts and the
// JSON lines agree with the findings, and no more gauge files are read than
// were written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "emulator/check/lint_report.h"
#include "emulator/check/panel_check.h"
#include "reader_fuzzing.h"

namespace {

namespace fs = std::filesystem;

constexpr char kFileMark[] = "\n@@@ ";

// The folder this process writes its aircraft into: made at the first
// input, removed at exit (a plain array, so that it outlives the statics).
char workFolderName[256];

const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        const std::string pattern = (fs::temp_directory_path() / "tq-check-fuzz-XXXXXX").string();
        FuzzRequire(pattern.size() < sizeof workFolderName, "the work folder's name fits");
        pattern.copy(workFolderName, pattern.size());
        FuzzRequire(mkdtemp(workFolderName) != nullptr, "a work folder is made");
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(workFolderName, ignored);
        });
        return fs::path(workFolderName);
    }();
    return folder;
}

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ' ';
}

// The relative path a `@@@` line names, or "" when it names none that may
// be written: no way out of the work folder.
std::string SafeRelativePath(const std::string& written) {
    if (written.empty() || written.back() == '/') return "";
    std::istringstream names(written);
    std::string name;
    std::string path;
    int count = 0;
    while (std::getline(names, name, '/')) {
        const bool allowed = std::all_of(name.begin(), name.end(), NameCharacter);
        if (!allowed || name.empty() || name.size() > 40 || name[0] == '.' || ++count > 2) return "";
        path += (path.empty() ? "" : "/") + name;
    }
    return path;
}

// False when the path cannot be a file: a folder of that name was written,
// or a file stands where its folder would.
bool Write(const fs::path& path, const std::string& content) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error || fs::is_directory(path, error)) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const fs::path& folder = WorkFolder();
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove_all(entry, ignored);

    // The files of the aircraft and their line counts, by path as check names them.
    std::map<std::string, int> lines;
    std::size_t end = input.find(kFileMark);
    const std::string panelPath = (folder / "panel.cfg").string();
    const std::string panel = input.substr(0, end);
    FuzzRequire(Write(panelPath, panel), "the panel.cfg is written");
    lines[panelPath] = LineCount(panel);
    int gaugeFiles = 0;
    while (end != std::string::npos) {
        const std::size_t nameStart = end + sizeof kFileMark - 1;
        const std::size_t nameEnd = input.find('\n', nameStart);
        if (nameEnd == std::string::npos) break;
        end = input.find(kFileMark, nameEnd);
        const std::string relative = SafeRelativePath(input.substr(nameStart, nameEnd - nameStart));
        if (relative.empty() || relative == "panel.cfg") continue;
        const std::string content = input.substr(nameEnd + 1,
                                                 end == std::string::npos ? end : end - nameEnd - 1);
        const std::string path = (folder / relative).string();
        if (!Write(path, content)) continue;
        lines[path] = LineCount(content);
        ++gaugeFiles;
    }

    CheckRequest request;
    request.panelPath = panelPath;
    request.lintStock = true;
    CheckReport report;
    std::string fatal;
    if (!CheckPanel(request, InspectDllHeaders, report, fatal)) return 0;
    FuzzRequire(report.gaugeFilesRead <= gaugeFiles, "no more gauge files read than written");
    int errors = 0;
    int warnings = 0;
    int notes = 0;
    for (const Finding& finding : report.findings) {
        FuzzRequire(!finding.message.empty(), "a finding says something");
        const auto file = lines.find(finding.where.file);
        if (file != lines.end()) FuzzRequire(OnALine(finding.where.line, file->second), "finding line");
        if (finding.rule != nullptr)
            FuzzRequire(finding.severity == finding.rule->severity, "rule severity");
        errors += finding.severity == FindingSeverity::Error ? 1 : 0;
        warnings += finding.severity == FindingSeverity::Warning ? 1 : 0;
        notes += finding.severity == FindingSeverity::Note ? 1 : 0;
    }
    FuzzRequire(errors == report.errors && warnings == report.warnings && notes == report.notes,
                "the counts agree with the findings");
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
    std::ostringstream out;
    PrintCheckReport(report, out);
    FuzzRequire(!out.str().empty(), "the report is printed");
    return 0;
}

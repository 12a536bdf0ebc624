// The checks, in the order the simulator meets the files: the panel's
// windows, the module's gauge lines and the count they give, the XML
// gauges and the names their scripts use, then the add-on and the DLL.
#include "emulator/check/panel_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "emulator/text/module_variable_names.h"
#include "emulator/check/variable_uses.h"
#include "emulator/pe/module_file.h"
#include "emulator/text/value_text.h"
#include "emulator/panel/addon_package.h"
#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/panel/gauge_locator.h"
#include "emulator/panel/gauge_scripts.h"
#include "emulator/panel/panel_config.h"
#include "emulator/text/text_encoding.h"
#include "emulator/panel/window_idents.h"
#include "monitor/conversions.h"
#include "monitor/gauge_service.h"
#include "monitor/state.h"

namespace {

constexpr char kModuleName[] = "kvr_p3d_tessel_quorin_x64";
constexpr char kGaugeName[] = "tessel_quorin";
constexpr char kModuleLine[] = "kvr_p3d_tessel_quorin_x64!tessel_quorin";

std::string Quoted(const std::string& text) { return "\"" + PrintableExcerpt(text) + "\""; }

std::string NumberText(double value) {
    char text[64];
    const int written = std::snprintf(text, sizeof text, "%.15g", value);
    return written > 0 && static_cast<std::size_t>(written) < sizeof text ? std::string(text)
                                                                          : std::string("?");
}

// Levenshtein distance on lower-cased text, for the line that comes nearest
// to the module's gauge line; long inputs are cut, as no near miss is long.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    const std::string x = LowerAscii(a.substr(0, 120));
    const std::string y = LowerAscii(b.substr(0, 120));
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0u : 1u)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// What is wrong with a line that comes near the module's gauge line.
std::string NearMissReason(const PanelGaugeLine& line) {
    if (EqualsIgnoringCase(line.name, kModuleLine)) return "the gauge's name differs in case";
    const std::string module = LowerAscii(line.module);
    if (module.find("_x86") != std::string::npos || module.find("x32") != std::string::npos) {
        return "that names a 32-bit module; the 64-bit one is " + std::string(kModuleName);
    }
    if (!line.hasBang) return "it has no \"!" + std::string(kGaugeName) + "\" after the module's name";
    if (!EqualsIgnoringCase(line.module, kModuleName)) return "the module's name is misspelt";
    return "the gauge's name is misspelt";
}

// Whether two placements of the module's gauge settle the same count,
// whichever is updated first: the same text, or two texts whose leading
// numbers the module reads alike ("40" and "40 ; same as the 2D panel").
bool SettleTheSameCount(const PanelGaugeLine& a, const PanelGaugeLine& b) {
    if (a.hasParameterText != b.hasParameterText) return false;
    if (a.parameterText == b.parameterText) return true;
    if (a.parameterText.empty() || b.parameterText.empty()) return false;
    return WindowCountFromText(a.parameterText.c_str()) == WindowCountFromText(b.parameterText.c_str());
}

struct Placement {
    const PanelWindow* window;
    const PanelGaugeLine* line;
};

struct CountFacts {
    bool known = false;  // a count the module will settle
    int count = 0;
    std::string source;
};

class Checker {
public:
    Checker(const CheckRequest& request, CheckReport& report) : request_(request), report_(report) {}

    void Add(FindingSeverity severity, const SourceLocation& where, std::string message) {
        report_.findings.push_back({severity, where, std::move(message)});
    }

    bool Run(const DllInspector& inspectDll, std::string& fatal) {
        std::string text;
        std::string error;
        if (!ReadFileText(request_.panelPath, text, error)) {
            fatal = request_.panelPath + ": " + error;
            return false;
        }
        panel_ = ReadPanelConfig(text, request_.panelPath);
        panelFolder_ = FolderOf(request_.panelPath);
        if (panelFolder_.empty()) panelFolder_ = ".";
        for (const std::string& folder : request_.gaugeFolders) {
            if (!FolderExists(folder)) {
                fatal = folder + ": no such folder (given with --gauges)";
                return false;
            }
        }
        gaugeFolders_ = request_.gaugeFolders;
        if (!request_.addonPath.empty()) {
            if (!ReadFileText(request_.addonPath, text, error)) {
                fatal = request_.addonPath + ": " + error;
                return false;
            }
            addon_ = ReadAddonPackage(text, request_.addonPath);
            for (const ReadProblem& problem : addon_.problems)
                Add(FindingSeverity::Warning, problem.where, problem.message);
            for (const AddonGaugeFolder& folder : addon_.gaugeFolders) {
                if (!FolderExists(folder.resolved)) {
                    Add(FindingSeverity::Warning, folder.where,
                        "the Gauges folder " + folder.resolved + " does not exist");
                }
                gaugeFolders_.push_back(folder.resolved);
            }
        }
        if (!request_.dllPath.empty()) {
            std::string unreadable;
            const std::string problem = inspectDll(request_.dllPath, unreadable);
            if (!unreadable.empty()) {
                fatal = request_.dllPath + ": " + unreadable;
                return false;
            }
            if (!problem.empty()) {
                Add(FindingSeverity::Error, {request_.dllPath, 0},
                    "not a 64-bit gauge module of this kind: " + problem);
            }
        }
        for (const ReadProblem& problem : panel_.problems)
            Add(FindingSeverity::Warning, problem.where, problem.message);
        CheckWindows();
        CheckPlacements();
        ReadGauges();
        SettleCount();
        CheckVariables();
        if (!request_.addonPath.empty()) CheckModuleFolders();
        Finish();
        return true;
    }

private:
    bool Created(const PanelWindow& window) const {
        return window.isVirtualCockpit || window.number < panel_.createdWindowCount;
    }

    std::string LastCreatedName() const {
        char name[32];
        const int written = std::snprintf(name, sizeof name, "Window%02d",
                                          panel_.createdWindowCount - 1);
        return written > 0 ? std::string(name) : std::string();
    }

    void CheckWindows() {
        const std::string gap = panel_.createdWindowCount == 0
                                    ? "[Window Titles] has no Window00, so no 2D window is created"
                                    : "[Window Titles] stops at the gap after " + LastCreatedName();
        for (const PanelWindowTitle& title : panel_.titles) {
            if (title.number >= panel_.createdWindowCount) {
                Add(FindingSeverity::Warning, title.where,
                    "window " + std::to_string(title.number) + " (" + Quoted(title.title) +
                        ") is never created: " + gap);
            }
        }
        std::map<std::int64_t, const PanelWindow*> idents;
        for (const PanelWindow& window : panel_.windows) {
            if (window.isVirtualCockpit) continue;
            if (!Created(window) && panel_.TitleOf(window.number) == nullptr) {
                Add(FindingSeverity::Warning, window.where,
                    "[" + window.section + "] has no title in [Window Titles], so it is never created");
            }
            if (!window.hasIdent) continue;
            if (!window.identKnown) {
                Add(FindingSeverity::Warning, window.identWhere,
                    "ident " + Quoted(window.identText) +
                        " is no name the simulator knows; write a number or a name such as MAIN_PANEL "
                        "or GPS_PANEL");
                continue;
            }
            if (window.identValue < 0 || window.identValue > 0xFFFF) {
                Add(FindingSeverity::Warning, window.identWhere,
                    "ident " + window.identText +
                        " is outside 0 to 65535: the module folds an identifier to "
                        "16 bits, so it can never watch this window exactly");
            }
            if (!Created(window)) continue;
            const auto [entry, fresh] = idents.emplace(window.identValue, &window);
            if (!fresh) {
                Add(FindingSeverity::Warning, window.identWhere,
                    "[" + window.section + "] has ident " + window.identText + ", as [" +
                        entry->second->section + "] has (" + FormatLocation(entry->second->identWhere) +
                        "): the module answers for one of them only");
            }
        }
    }

    void CheckPlacements() {
        std::vector<Placement> all;
        for (const PanelWindow& window : panel_.windows) {
            for (const PanelGaugeLine& line : window.gauges) {
                // The module is a file name, found whatever its case on Windows;
                // the gauge's name is matched as written.
                if (EqualsIgnoringCase(line.module, kModuleName) && line.gauge == kGaugeName)
                    all.push_back({&window, &line});
            }
        }
        for (const Placement& placement : all) {
            if (Created(*placement.window)) {
                placements_.push_back(placement);
            } else {
                Add(FindingSeverity::Warning, placement.line->where,
                    "the module's gauge is in [" + placement.window->section +
                        "], a window the simulator never creates");
            }
        }
        if (placements_.empty()) {
            ReportMissingPlacement(all.empty());
            return;
        }
        const Placement& first = placements_.front();
        std::set<const PanelWindow*> windowsSeen;
        for (const Placement& placement : placements_) {
            if (!windowsSeen.insert(placement.window).second) {
                Add(FindingSeverity::Warning, placement.line->where,
                    "the module's gauge is placed twice in [" + placement.window->section +
                        "]: each instance's updates drive the module");
            } else if (placement.line != first.line &&
                       !SettleTheSameCount(*placement.line, *first.line)) {
                Add(FindingSeverity::Warning, placement.line->where,
                    "the module's gauge is placed again with the parameter text " +
                        Quoted(placement.line->parameterText) + ", not " +
                        Quoted(first.line->parameterText) + " as at " +
                        FormatLocation(first.line->where) +
                        ": the first instance updated settles the count from its own text");
            }
            if (!placement.window->isVirtualCockpit && placement.window->hasVisible &&
                !placement.window->visible) {
                Add(FindingSeverity::Note, placement.line->where,
                    "[" + placement.window->section +
                        "] is hidden when the panel loads: the gauge's updates may start only once that "
                        "window is shown; until then the module's bootstrap timer polls");
            }
        }
    }

    void ReportMissingPlacement(bool noneAnywhere) {
        const PanelGaugeLine* nearest = nullptr;
        std::size_t best = 0;
        for (const PanelWindow& window : panel_.windows) {
            for (const PanelGaugeLine& line : window.gauges) {
                const std::size_t distance = std::min(EditDistance(line.name, kModuleLine),
                                                      EditDistance(line.module, kModuleName) + 1);
                if (nearest == nullptr || distance < best) {
                    nearest = &line;
                    best = distance;
                }
            }
        }
        const std::string wanted = "no gauge line places " + std::string(kModuleLine);
        if (!noneAnywhere) {
            Add(FindingSeverity::Error, {panel_.path, 1}, wanted + " in a window the simulator creates");
        } else if (nearest != nullptr && best <= 12) {
            Add(FindingSeverity::Error, nearest->where,
                wanted + "; this line comes nearest, " + Quoted(nearest->name) + ", but " +
                    NearMissReason(*nearest));
        } else {
            Add(FindingSeverity::Error, {panel_.path, 1},
                wanted + ": add gaugeNN=" + kModuleLine +
                    ", 0,0,1,1, N to a window that is always loaded");
        }
    }

    void ReadGauges() {
        std::set<std::string> read;
        for (const PanelWindow& window : panel_.windows) {
            for (const PanelGaugeLine& line : window.gauges) {
                // The module's own lines, and near misses of them, are judged above.
                if (LowerAscii(line.module).rfind("kvr_p3d_tessel_quorin", 0) == 0) continue;
                if (!line.hasBang) continue;  // an old-style or module-only line names no XML gauge
                // Large panels name the same gauges many times: each is looked up once.
                const std::string key = LowerAscii(line.module) + "!" + LowerAscii(line.gauge);
                auto found = lookups_.find(key);
                if (found == lookups_.end()) {
                    found = lookups_
                                .emplace(key, LocateGaugeFile(line.module, line.gauge, panelFolder_,
                                                              gaugeFolders_))
                                .first;
                }
                const GaugeFileLookup& lookup = found->second;
                if (lookup.kind != GaugeFileKind::XmlFile) unreadGauges_.insert(key);
                if (lookup.kind == GaugeFileKind::Cabinet) {
                    Add(FindingSeverity::Note, line.where,
                        Quoted(line.gauge + ".xml") + " is inside the cabinet " + lookup.path +
                            ", which check does not open; its scripts are not checked");
                } else if (lookup.kind == GaugeFileKind::NotFound) {
                    std::string looked;
                    for (std::size_t i = 0; i < lookup.tried.size(); ++i) {
                        if (i == 6) {
                            looked += ", ... (" + std::to_string(lookup.tried.size() - i) + " more)";
                            break;
                        }
                        looked += (i == 0 ? "" : ", ") + lookup.tried[i];
                    }
                    Add(FindingSeverity::Warning, line.where,
                        "gauge " + Quoted(line.name) + " not found; looked for " + looked +
                            (request_.gaugeFolders.empty()
                                 ? " (give the simulator's Gauges folder with --gauges)"
                                 : ""));
                } else if (lookup.kind == GaugeFileKind::XmlFile && read.insert(lookup.path).second) {
                    ReadGauge(lookup.path);
                }
            }
        }
    }

    void ReadGauge(const std::string& path) {
        std::string text;
        std::string error;
        if (!ReadFileText(path, text, error)) {
            Add(FindingSeverity::Warning, {path, 0}, error);
            return;
        }
        const XmlGauge gauge = ReadXmlGauge(text, path);
        ++report_.gaugeFilesRead;
        for (const ReadProblem& problem : gauge.problems)
            Add(FindingSeverity::Warning, problem.where, problem.message);
        std::vector<VariableUse> found = FindLocalVariableUses(gauge);
        uses_.insert(uses_.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
    }

    void SettleCount() {
        const VariableUse* countWrite = nullptr;
        for (const VariableUse& use : uses_) {
            if (use.isWrite && ReadModuleVariableName(use.name).family == ModuleVariableFamily::Count) {
                countWrite = &use;
                break;
            }
        }
        if (placements_.empty()) return;
        const PanelGaugeLine& line = *placements_.front().line;
        const std::string variable = kWindowCountVariableName;
        if (line.hasParameterText && !line.parameterText.empty()) {
            const std::int32_t count = WindowCountFromText(line.parameterText.c_str());
            if (count < 1) {
                Add(FindingSeverity::Error, line.where,
                    "the parameter text " + Quoted(line.parameterText) +
                        " gives no windows: the module takes its leading number (" +
                        std::to_string(count) +
                        ") and watches nothing; write the number of windows to watch, 1 to 1000");
                return;
            }
            count_ = {true, count, "from the parameter text " + Quoted(line.parameterText)};
            if (countWrite != nullptr) {
                Add(FindingSeverity::Note, countWrite->where,
                    variable +
                        " is written here: it sets the count only if it is set before the module's "
                        "gauge is first updated; otherwise the parameter text's " +
                        std::to_string(count) + " holds");
            }
            return;
        }
        // No number: the count variable, else the default.
        int count = kDefaultWindowCount;
        std::string source = "the default of 20, as no gauge sets " + variable;
        if (countWrite != nullptr && countWrite->constantKnown) {
            const CountFromValue fromValue = WindowCountFromValue(countWrite->constant);
            count = fromValue.settles ? fromValue.count : kDefaultWindowCount;
            source = "from " + variable + " = " + NumberText(countWrite->constant) + " (" +
                     FormatLocation(countWrite->where) + ")";
        } else if (countWrite != nullptr) {
            source = "from " + variable + ", whose value a script computes (" +
                     FormatLocation(countWrite->where) + "); 20 is assumed";
        }
        count_ = {true, count, source};
        if (line.hasParameterText) {
            Add(FindingSeverity::Note, line.where,
                "the parameter text is empty: the module waits five updates, then takes " + variable +
                    " (20 when it is 0): " + Plural(count, "window", "windows") + ", " + source);
        } else {
            Add(FindingSeverity::Note, line.where,
                "this line has no parameter text: the count comes from " + variable +
                    " if a gauge sets it before the module's first update; if the simulator passes an empty "
                    "text, 20 after five updates. Checked against " +
                    Plural(count, "window", "windows") + ", " + source);
        }
    }

    void CheckVariables() {
        std::set<int> idsWritten;
        for (const VariableUse& use : uses_) {
            const ModuleVariableName name = ReadModuleVariableName(use.name);
            if (use.isWrite && name.family == ModuleVariableFamily::WindowId && name.index >= 0) {
                idsWritten.insert(name.index);
            }
        }
        for (const VariableUse& use : uses_) {
            const ModuleVariableName name = ReadModuleVariableName(use.name);
            if (name.family == ModuleVariableFamily::None || name.family == ModuleVariableFamily::Count)
                continue;
            if (!name.published) {
                ReportUnpublished(use, name);
                continue;
            }
            Row(name.index).beyondCount = count_.known && name.index >= count_.count;
            if (count_.known && name.index >= count_.count) {
                const std::string last = name.family == ModuleVariableFamily::WindowId
                                             ? WindowIdName(count_.count - 1)
                                             : StatusName(count_.count - 1);
                Add(FindingSeverity::Error, use.where,
                    use.name + " is beyond the " + Plural(count_.count, "window", "windows") +
                        " the module watches (up to " + last + ", " + count_.source + ")");
            }
            if (name.family == ModuleVariableFamily::Status && !use.isWrite &&
                idsWritten.count(name.index) == 0) {
                std::string unread;
                if (!unreadGauges_.empty()) {
                    unread = " (unless a gauge that check cannot read writes it; " +
                             std::to_string(unreadGauges_.size()) +
                             " such: in a cabinet, a DLL or not found)";
                }
                Add(FindingSeverity::Warning, use.where,
                    use.name + " is read, but no gauge writes " + WindowIdName(name.index) +
                        ": it names no window, so it stays 0" + unread);
            }
            if (name.family == ModuleVariableFamily::WindowId && use.isWrite)
                CheckIdentWrite(use, name.index);
        }
    }

    void ReportUnpublished(const VariableUse& use, const ModuleVariableName& name) {
        const bool ids = name.family == ModuleVariableFamily::WindowId;
        std::string message = use.name + " is never published by the module; ";
        if (!name.publishedName.empty()) {
            message += "its name for window " + std::to_string(name.index) + " is " + name.publishedName;
        } else {
            message += "it watches at most 1000 windows, " +
                       std::string(ids ? "window_id_00 to window_id_999"
                                       : "tessel_quorin_00 to tessel_quorin_999");
        }
        Add(FindingSeverity::Error, use.where, message);
    }

    WatchedWindowRow& Row(int index) {
        WatchedWindowRow& row = rows_[index];
        row.index = index;
        return row;
    }

    const PanelWindow* WindowWithIdent(std::int64_t ident) const {
        for (const PanelWindow& window : panel_.windows) {
            if (!window.isVirtualCockpit && Created(window) && window.identKnown &&
                window.identValue == ident)
                return &window;
        }
        return nullptr;
    }

    void CheckIdentWrite(const VariableUse& use, int index) {
        WatchedWindowRow& row = Row(index);
        const bool firstWrite = row.writtenAt.line == 0;
        if (firstWrite) row.writtenAt = use.where;
        if (!use.constantKnown) {
            if (firstWrite) row.identWritten = "(computed)";
            Add(FindingSeverity::Note, use.where,
                use.name +
                    " is given a value the script computes; check cannot know which window it names");
            return;
        }
        const std::uint16_t ident = WindowIdentifierFromValue(use.constant);
        const std::string written = NumberText(use.constant);
        if (row.identWritten.empty() || row.identWritten == "(computed)")
            row.identWritten = written;
        else if (row.identWritten.find(written) == std::string::npos)
            row.identWritten += ", " + written;
        std::string folded;
        if (static_cast<double>(ident) != use.constant) {
            folded = " (the module reads it as " + std::to_string(ident) + ")";
        }
        const PanelWindow* window = WindowWithIdent(ident);
        if (window != nullptr) {
            if (row.window.empty()) {
                row.window = "[" + window->section + "]";
                const PanelWindowTitle* title = panel_.TitleOf(window->number);
                row.title = title != nullptr ? title->title : "";
            }
            if (!folded.empty())
                Add(FindingSeverity::Warning, use.where, use.name + " is set to " + written + folded);
            return;
        }
        const std::string_view simulatorName = IdentNameOfValue(ident);
        if (!simulatorName.empty()) {  // a window of the simulator's own set
            if (row.window.empty()) row.window = std::string(simulatorName);
            return;
        }
        Add(FindingSeverity::Warning, use.where,
            use.name + " is set to " + written + folded + ", which no window of the panel has as ident");
    }

    void CheckModuleFolders() {
        const GaugeFileLookup lookup = LocateGaugeFile(kModuleName, kGaugeName, panelFolder_,
                                                       gaugeFolders_);
        if (lookup.kind == GaugeFileKind::Module) return;
        std::string folders = panelFolder_;
        for (const std::string& folder : gaugeFolders_) folders += ", " + folder;
        const SourceLocation where = addon_.gaugeFolders.empty() ? SourceLocation{request_.addonPath, 1}
                                                                 : addon_.gaugeFolders.front().where;
        Add(FindingSeverity::Error, where,
            std::string(kModuleName) +
                ".dll is in none of the folders where the simulator looks for it: " + folders);
    }

    void Finish() {
        for (auto& [index, row] : rows_) {
            if (row.identWritten.empty()) row.identWritten = "(never written)";
            if (row.window.empty()) row.window = "(none)";
            report_.rows.push_back(row);
        }
        // The DLL's findings (line 0) and the panel's first, then each file by line.
        std::map<std::string, std::size_t> fileRank{{request_.dllPath, 0}, {panel_.path, 1}};
        for (const Finding& finding : report_.findings) {
            fileRank.emplace(finding.where.file, fileRank.size());
        }
        std::stable_sort(report_.findings.begin(), report_.findings.end(),
                         [&](const Finding& a, const Finding& b) {
                             const std::size_t rankA = fileRank[a.where.file];
                             const std::size_t rankB = fileRank[b.where.file];
                             return rankA != rankB ? rankA < rankB : a.where.line < b.where.line;
                         });
        for (const Finding& finding : report_.findings) {
            if (finding.severity == FindingSeverity::Error)
                ++report_.errors;
            else if (finding.severity == FindingSeverity::Warning)
                ++report_.warnings;
            else
                ++report_.notes;
        }
        report_.windowCount = count_.known ? count_.count : 0;
        report_.countSource = count_.source;
    }

    const CheckRequest& request_;
    CheckReport& report_;
    PanelConfig panel_;
    AddonPackage addon_;
    std::string panelFolder_;
    std::vector<std::string> gaugeFolders_;
    std::vector<Placement> placements_;
    std::vector<VariableUse> uses_;
    CountFacts count_;
    std::map<int, WatchedWindowRow> rows_;
    std::map<std::string, GaugeFileLookup> lookups_;
    std::set<std::string> unreadGauges_;  // gauges named by the panel whose scripts are not read
};

}  // namespace

std::string InspectDllHeaders(const std::string& path, std::string& unreadable) {
    std::string text;
    if (!ReadFileBytes(path, text, unreadable)) return "";
    return GaugeModuleFileProblem(std::vector<unsigned char>(text.begin(), text.end()));
}

bool CheckPanel(const CheckRequest& request, const DllInspector& inspectDll, CheckReport& report,
                std::string& fatal) {
    report = CheckReport{};
    return Checker(request, report).Run(inspectDll, fatal);
}

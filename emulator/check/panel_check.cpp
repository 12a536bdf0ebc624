// The checks, in the order the simulator meets the files: the panel's
// windows, the module's gauge lines and the count they give, the XML
// gauges and the names their scripts use, then the add-on and the DLL.
#include "emulator/check/panel_check.h"

#include "emulator/check/lint_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "emulator/check/module_install_check.h"
#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/panel/addon_package.h"
#include "emulator/panel/panel_model.h"
#include "emulator/panel/window_idents.h"
#include "emulator/pe/module_file.h"
#include "emulator/pe/pe_image.h"
#include "emulator/text/text_encoding.h"
#include "emulator/text/value_text.h"
#include "monitor/conversions.h"
#include "monitor/gauge_service.h"
#include "monitor/state.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + PrintableExcerpt(text) + "\""; }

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
    const std::string module = LowerAscii(line.module);
    if (module.find("_x86") != std::string::npos || module.find("x32") != std::string::npos) {
        return "that names a 32-bit module; the 64-bit one is " + std::string(kModuleFileName);
    }
    if (module.find('/') != std::string::npos || module.find('\\') != std::string::npos)
        return "the module's name holds a folder; the simulator then looks for the DLL in that folder";
    if (!line.hasBang)
        return "it has no \"!" + std::string(kModuleGaugeName) + "\" after the module's name";
    if (!EqualsIgnoringCase(line.module, kModuleFileName)) return "the module's name is misspelt";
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

class Checker {
public:
    Checker(const CheckRequest& request, CheckReport& report) : request_(request), report_(report) {}

    const PanelModel& Model() const { return model_; }

    void Add(FindingSeverity severity, const SourceLocation& where, std::string message) {
        Finding finding;
        finding.severity = severity;
        finding.where = where;
        finding.message = std::move(message);
        report_.findings.push_back(std::move(finding));
    }

    bool Run(const DllInspector& inspectDll, std::string& fatal) {
        for (const std::string& folder : request_.gaugeFolders) {
            if (!FolderExists(folder)) {
                fatal = folder + ": no such folder (given with --gauges)";
                return false;
            }
        }
        std::vector<std::string> gaugeFolders = request_.gaugeFolders;
        std::string text;
        std::string error;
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
                gaugeFolders.push_back(folder.resolved);
            }
        }
        if (!BuildPanelModel(request_.panelPath, gaugeFolders, request_.hiddenWindows, model_, error)) {
            fatal = request_.panelPath + ": " + error;
            return false;
        }
        install_ = CheckModuleInstall(model_, request_.gaugeFolders,
                                      request_.addonPath.empty() ? nullptr : &addon_, request_.dllPath,
                                      inspectDll);
        if (!install_.unreadable.empty()) {
            fatal = request_.dllPath + ": " + install_.unreadable;
            return false;
        }
        for (const ReadProblem& problem : model_.config.problems)
            Add(FindingSeverity::Warning, problem.where, problem.message);
        CollectWatched();
        CheckWindows();
        CheckPlacements();
        CheckGaugeFiles();
        CheckCount();
        CheckVariables();
        // The DLL where the simulator looks for it, and its records.
        report_.findings.insert(report_.findings.end(), install_.findings.begin(),
                                install_.findings.end());
        Finish();
        return true;
    }

private:
    const PanelConfig& Panel() const { return model_.config; }

    // The idents written as constants into the window_id_NN the module
    // watches: a window with one of them is a watched window.
    void CollectWatched() {
        for (const WindowIdWrite& write : model_.windowIdWrites) {
            if (!write.name.published || !write.use->constantKnown) continue;
            if (model_.count.settles && write.name.index >= model_.count.count) continue;
            watchedIdents_.insert(WindowIdentifierFromValue(write.use->constant));
        }
    }

    bool Watched(const PanelWindow& window) const {
        return window.identKnown && window.identValue >= 0 &&
               watchedIdents_.count(static_cast<std::uint16_t>(window.identValue & 0xFFFF)) > 0;
    }

    const PanelWindow* WindowOfNumber(int number) const {
        for (const PanelWindow& window : Panel().windows) {
            if (!window.isVirtualCockpit && window.number == number) return &window;
        }
        return nullptr;
    }

    std::string LastCreatedName() const {
        char name[32];
        const int written = std::snprintf(name, sizeof name, "Window%02d",
                                          Panel().createdWindowCount - 1);
        return written > 0 ? std::string(name) : std::string();
    }

    void CheckWindows() {
        const PanelConfig& panel = Panel();
        const std::string gap =
            panel.createdWindowCount == 0
                ? "[Window Titles] has no Window00, so the SDK says no 2D window is created"
                : "[Window Titles] stops at the gap after " + LastCreatedName() +
                      ", and the SDK says windows past a gap are not created";
        for (const PanelWindowTitle& title : panel.titles) {
            if (title.number < panel.createdWindowCount) continue;
            // Shipped panels rely on windows past a gap: only a watched one is worth a warning.
            const PanelWindow* window = WindowOfNumber(title.number);
            const bool watched = window != nullptr && Watched(*window);
            Add(watched ? FindingSeverity::Warning : FindingSeverity::Note, title.where,
                "window " + std::to_string(title.number) + " (" + Quoted(title.title) +
                    ") may not be created: " + gap +
                    (watched ? "; a gauge watches it, so the module may answer 0 for it" : ""));
        }
        std::map<std::int64_t, const PanelWindow*> idents;
        for (const PanelWindow& window : panel.windows) {
            if (window.isVirtualCockpit) continue;
            if (!model_.Created(window) && panel.TitleOf(window.number) == nullptr) {
                Add(Watched(window) ? FindingSeverity::Warning : FindingSeverity::Note, window.where,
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
            if (!model_.Created(window)) continue;
            const auto [entry, fresh] = idents.emplace(window.identValue, &window);
            if (!fresh) {
                const bool watched = Watched(window);
                Add(watched ? FindingSeverity::Warning : FindingSeverity::Note, window.identWhere,
                    "[" + window.section + "] has ident " + window.identText + ", as [" +
                        entry->second->section + "] has (" + FormatLocation(entry->second->identWhere) +
                        ")" +
                        (watched ? ": the module answers for one of them only"
                                 : "; no gauge watches that ident"));
            }
        }
    }

    const PanelGaugeLine& LineOf(std::size_t index) const { return model_.GaugeOf(model_.lines[index]); }
    const PanelWindow& WindowOfLine(std::size_t index) const {
        return model_.WindowOf(model_.lines[index]);
    }

    void CheckPlacements() {
        for (const std::size_t index : model_.placementsNotCreated) {
            Add(FindingSeverity::Warning, LineOf(index).where,
                "the module's gauge is in [" + WindowOfLine(index).section +
                    "], a window the simulator does not create");
        }
        if (model_.placements.empty()) {
            ReportMissingPlacement(model_.placementsNotCreated.empty());
            return;
        }
        const PanelGaugeLine& chosen = *model_.ChosenLine();
        std::set<std::size_t> windowsSeen;
        for (const std::size_t index : model_.placements) {
            const ModelGaugeLine& placement = model_.lines[index];
            const PanelWindow& window = WindowOfLine(index);
            const PanelGaugeLine& line = LineOf(index);
            if (!windowsSeen.insert(placement.window).second) {
                Add(FindingSeverity::Warning, line.where,
                    "the module's gauge is placed twice in [" + window.section +
                        "]: each instance's updates drive the module");
            } else if (&line != &chosen && !SettleTheSameCount(line, chosen)) {
                Add(FindingSeverity::Warning, line.where,
                    "the module's gauge is placed again with the parameter text " +
                        (line.hasParameterText ? Quoted(line.parameterText) : std::string("left out")) +
                        ", not " +
                        (chosen.hasParameterText ? Quoted(chosen.parameterText)
                                                 : std::string("left out")) +
                        " as at " + FormatLocation(chosen.where) +
                        ": the first instance updated settles the count from its own text");
            }
        }
        const std::string placementWarning = ModulePlacementWarning(model_);
        if (!placementWarning.empty())
            Add(FindingSeverity::Warning, LineOf(model_.placements.front()).where, placementWarning);
    }

    void ReportMissingPlacement(bool noneAnywhere) {
        const PanelGaugeLine* nearest = nullptr;
        std::size_t best = 0;
        for (const PanelWindow& window : Panel().windows) {
            for (const PanelGaugeLine& line : window.gauges) {
                const std::size_t distance = std::min(EditDistance(line.name, kModuleGaugeLine),
                                                      EditDistance(line.module, kModuleFileName) + 1);
                if (nearest == nullptr || distance < best) {
                    nearest = &line;
                    best = distance;
                }
            }
        }
        const std::string wanted = "no gauge line places " + std::string(kModuleGaugeLine);
        if (!noneAnywhere) {
            Add(FindingSeverity::Error, {Panel().path, 1},
                wanted + " in a window the simulator creates");
        } else if (nearest != nullptr && best <= 8) {
            Add(FindingSeverity::Error, nearest->where,
                wanted + "; this line comes nearest, " + Quoted(nearest->name) + ", but " +
                    NearMissReason(*nearest));
        } else {
            Add(FindingSeverity::Error, {Panel().path, 1},
                wanted + ": add gaugeNN=" + kModuleGaugeLine +
                    ", 0,0,1,1, N to a window that is always loaded");
        }
    }

    // Indices of tessel_quorin_NN read below the count that no script a
    // run executes writes: a gauge that check cannot read may be the writer.
    std::set<int> UnexplainedReads() const {
        std::set<int> unexplained;
        for (const ModelGaugeFile& file : model_.files) {
            for (const VariableUse& use : file.uses) {
                const ModuleVariableName name = ReadModuleVariableName(use.name);
                if (use.isWrite || name.family != ModuleVariableFamily::Status || !name.published)
                    continue;
                if (model_.count.settles && name.index >= model_.count.count) continue;
                if (model_.WritesOf(name.index).empty()) unexplained.insert(name.index);
            }
        }
        return unexplained;
    }

    void CheckGaugeFiles() {
        for (const ModelGaugeFile& file : model_.files) {
            ++report_.gaugeFilesRead;
            for (const ReadProblem& problem : file.gauge.problems)
                Add(FindingSeverity::Warning, problem.where, problem.message);
        }
        for (const std::string& fault : model_.fileErrors) {
            const std::size_t colon = fault.rfind(": ");
            Add(FindingSeverity::Warning, {fault.substr(0, colon), 0}, fault.substr(colon + 2));
        }
        const std::vector<std::size_t> unread = model_.UnreadableLines();
        if (unread.empty()) return;
        Add(FindingSeverity::Note, LineOf(unread.front()).where, UnreadGaugesSummary(model_));
        const std::set<int> unexplained = UnexplainedReads();
        if (unexplained.empty()) return;
        const std::string index = WindowIdName(*unexplained.begin());
        std::set<std::string> named;
        for (const std::size_t line : unread) {
            const PanelGaugeLine& gauge = LineOf(line);
            if (!named.insert(LowerAscii(gauge.name)).second) continue;
            const GaugeFileLookup& lookup = model_.lines[line].lookup;
            const std::string what = lookup.kind == GaugeFileKind::NotFound ? "is not found"
                                     : lookup.kind == GaugeFileKind::Cabinet
                                         ? "is inside the cabinet " + lookup.path
                                         : "is a gauge DLL, " + lookup.path;
            std::string message = "gauge " + Quoted(gauge.name);
            message += " " + what;
            message += ": it may be what writes " + index + ", which no gauge check read writes";
            Add(FindingSeverity::Warning, gauge.where, message);
        }
    }

    void CheckCount() {
        const PanelGaugeLine* line = model_.ChosenLine();
        if (line == nullptr) return;
        const ModelCount& count = model_.count;
        const std::string variable = kWindowCountVariableName;
        const VariableUse* countWrite = nullptr;
        for (const ModelGaugeFile& file : model_.files) {
            for (const VariableUse& use : file.uses) {
                if (countWrite == nullptr && use.isWrite &&
                    ReadModuleVariableName(use.name).family == ModuleVariableFamily::Count)
                    countWrite = &use;
            }
        }
        if (line->hasParameterText && !line->parameterText.empty()) {
            if (!count.settles) {
                Add(FindingSeverity::Error, line->where,
                    "the parameter text " + Quoted(line->parameterText) +
                        " gives no windows: the module takes its leading number (" +
                        std::to_string(WindowCountFromText(line->parameterText.c_str())) +
                        ") and watches nothing; write the number of windows to watch, 1 to 1000");
                return;
            }
            if (countWrite != nullptr) {
                Add(FindingSeverity::Note, countWrite->where,
                    variable +
                        " is written here: it sets the count only if it is set before the module's "
                        "gauge is first updated; otherwise the parameter text's " +
                        std::to_string(count.count) + " holds");
            }
            return;
        }
        if (count.textLeftOut) {
            Add(FindingSeverity::Warning, line->where, TextLeftOutText(count));
        } else {
            Add(FindingSeverity::Note, line->where,
                "the parameter text is empty: the module waits five updates, then takes " + variable +
                    " (20 when it is 0): " + Plural(count.count, "window", "windows") + ", " +
                    count.source);
        }
    }

    void CheckVariables() {
        for (const ModelGaugeFile& file : model_.files) {
            CheckRefusals(file);
            for (const VariableUse& use : file.uses) {
                const ModuleVariableName name = ReadModuleVariableName(use.name);
                if (name.family == ModuleVariableFamily::None ||
                    name.family == ModuleVariableFamily::Count)
                    continue;
                if (!name.published) {
                    Add(FindingSeverity::Error, use.where, NeverPublishedText(use.name, name));
                    continue;
                }
                const bool beyond = model_.count.settles && name.index >= model_.count.count;
                Row(name.index);
                if (beyond) {
                    Row(name.index).beyondCount = true;
                    Add(FindingSeverity::Error, use.where,
                        BeyondCountText(use.name, name, model_.count));
                }
                if (name.family == ModuleVariableFamily::Status && !use.isWrite && !beyond &&
                    model_.WritesOf(name.index).empty()) {
                    std::string unread;
                    const std::size_t unreadCount = model_.UnreadableLines().size();
                    if (unreadCount > 0) unread = " (unless a gauge that check cannot read writes it)";
                    Add(FindingSeverity::Warning, use.where,
                        PrintableExcerpt(use.name, 60) + " is read, but " + UnsetWindowText(name.index) +
                            unread);
                }
            }
        }
        for (const WindowIdWrite& write : model_.windowIdWrites) {
            if (write.name.published) CheckIdentWrite(write);
        }
        CheckWritersRun();
    }

    // A script that touches the module's variables and that the evaluator
    // refuses: the word, and for an ident name the number to write.
    void CheckRefusals(const ModelGaugeFile& file) {
        for (std::size_t i = 0; i < file.scripts.size(); ++i) {
            const ModelScript& script = file.scripts[i];
            // Click and key scripts too: they fail when the pilot acts.
            if (script.compiles || !script.touchesModule ||
                file.gauge.scripts[i].kind == ScriptKind::Other)
                continue;
            const ScriptRefusal& refusal = script.refusal;
            std::string message = PrintableExcerpt(refusal.token, 60) + ": " + refusal.reason +
                                  ", so this script cannot run";
            for (const VariableUse& use : file.uses) {
                if (use.script == i && !use.identWord.empty() &&
                    EqualsIgnoringCase(use.identWord, refusal.token)) {
                    message = IdentWordText(use) + "; until then this script cannot run";
                    break;
                }
            }
            Add(FindingSeverity::Error, {file.path, refusal.line}, message);
        }
    }

    // Each watched window whose only writes do not run, or not from the
    // panel's load, or first run after the module has published.
    void CheckWritersRun() {
        std::map<int, std::vector<const WindowIdWrite*>> byIndex;
        for (const WindowIdWrite& write : model_.windowIdWrites) {
            if (write.name.published) byIndex[write.name.index].push_back(&write);
        }
        std::map<std::pair<std::size_t, std::size_t>, SlowWrite> slowWrites;
        for (const auto& [index, writes] : byIndex) {
            if (model_.count.settles && index >= model_.count.count) continue;
            bool runsAtLoad = false;
            bool runs = false;
            std::int64_t firstDue = 0;
            for (const WindowIdWrite* write : writes) {
                runs = runs || write->runs;
                if (!write->runsAtLoad) continue;
                runsAtLoad = true;
                const GaugeScript& script = model_.files[write->file].gauge.scripts[write->use->script];
                const std::int64_t due = script.kind == ScriptKind::Update
                                             ? FirstUpdateDue(script.hasFrequency, script.frequency,
                                                              kGaugeUpdateRate)
                                             : 1;
                firstDue = firstDue == 0 ? due : std::min(firstDue, due);
            }
            const WindowIdWrite& first = *writes.front();
            const std::string status = StatusName(index);
            if (!runs) {
                // Refused scripts have their error already.
                if (!model_.files[first.file].scripts[first.use->script].compiles) continue;
                Add(FindingSeverity::Warning, first.use->where,
                    WindowIdName(index) + " is written only where no run reaches: " + first.whyNot +
                        "; so " + status + " follows window 0 (MAIN_PANEL)");
            } else if (!runsAtLoad) {
                Add(FindingSeverity::Warning, first.use->where,
                    WindowIdName(index) + " is written only by a gauge that does not run at load: " +
                        first.whyNot + "; until then " + status + " follows window 0 (MAIN_PANEL)");
            } else if (firstDue > model_.count.settledAtUpdate + 1 && model_.count.settles) {
                SlowWrite& slow = slowWrites[{first.file, first.use->script}];
                slow.where = first.use->where;
                slow.firstDue = firstDue;
                slow.names.push_back(WindowIdName(index));
            }
        }
        // One note a slow Update script, however many windows it names.
        for (const auto& [script, slow] : slowWrites) {
            std::string names;
            for (std::size_t i = 0; i < slow.names.size(); ++i)
                names += (i == 0 ? "" : i + 1 == slow.names.size() ? " and " : ", ") + slow.names[i];
            const bool one = slow.names.size() == 1;
            Add(FindingSeverity::Note, slow.where,
                names + (one ? " is" : " are") + " first written at update " +
                    std::to_string(slow.firstDue) +
                    " (an Update with a Frequency below 18), after the module publishes: until then " +
                    (one ? "its tessel_quorin_NN follows" : "their tessel_quorin_NN follow") +
                    " window 0 (MAIN_PANEL), and a lamp that reads " + (one ? "it" : "them") +
                    " flashes at load; leave the Frequency out");
        }
    }

    struct SlowWrite {
        SourceLocation where;
        std::int64_t firstDue = 0;
        std::vector<std::string> names;
    };

    WatchedWindowRow& Row(int index) {
        WatchedWindowRow& row = rows_[index];
        row.index = index;
        return row;
    }

    const PanelWindow* WindowWithIdent(std::int64_t ident) const {
        for (const PanelWindow& window : Panel().windows) {
            if (!window.isVirtualCockpit && model_.Created(window) && window.identKnown &&
                window.identValue == ident)
                return &window;
        }
        return nullptr;
    }

    void CheckIdentWrite(const WindowIdWrite& write) {
        const VariableUse& use = *write.use;
        const int index = write.name.index;
        WatchedWindowRow& row = Row(index);
        if (!write.runs) {
            if (row.identWritten.empty()) row.identWritten = "(not run)";
            if (row.writtenAt.line == 0) row.writtenAt = use.where;
            return;
        }
        const bool firstWrite = row.writtenAt.line == 0 || row.identWritten == "(not run)";
        if (firstWrite) {
            row.writtenAt = use.where;
            row.identWritten.clear();
        }
        // Every value written, in file order: the last write of a cycle wins.
        const auto addWritten = [&row](const std::string& written) {
            if (row.identWritten.find(written) != std::string::npos) return;
            row.identWritten += (row.identWritten.empty() ? "" : ", ") + written;
        };
        if (!use.constantKnown) {
            addWritten("(computed)");
            Add(FindingSeverity::Note, use.where,
                use.name +
                    " is given a value the script computes; check cannot know which window it names");
            return;
        }
        const std::uint16_t ident = WindowIdentifierFromValue(use.constant);
        const std::string written = FormatValue(use.constant);
        addWritten(written);
        std::string folded;
        if (static_cast<double>(ident) != use.constant) {
            folded = " (the module reads it as " + std::to_string(ident) + ")";
        }
        const PanelWindow* window = WindowWithIdent(ident);
        if (window != nullptr) {
            if (row.window.empty()) {
                row.window = "[" + window->section + "]";
                const PanelWindowTitle* title = Panel().TitleOf(window->number);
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

    void Finish() {
        for (auto& [index, row] : rows_) {
            if (row.identWritten.empty()) row.identWritten = "(never written)";
            if (row.window.empty()) row.window = "(none)";
            report_.rows.push_back(row);
        }
        // The DLL's findings (line 0) and the panel's first, then each file by line.
        std::map<std::string, std::size_t> fileRank{{install_.dllPath, 0}, {Panel().path, 1}};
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
        report_.windowCount = model_.count.settles ? model_.count.count : 0;
        report_.countSource = model_.count.source;
        report_.hiddenWindows = request_.hiddenWindows;
    }

    const CheckRequest& request_;
    CheckReport& report_;
    PanelModel model_;
    AddonPackage addon_;
    ModuleInstallCheck install_;
    std::set<std::uint16_t> watchedIdents_;
    std::map<int, WatchedWindowRow> rows_;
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
    Checker checker(request, report);
    if (!checker.Run(inspectDll, fatal)) return false;
    AddLintFindings(checker.Model(), request, report);
    return true;
}

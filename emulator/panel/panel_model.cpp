// Building the panel model (see panel_model.h for the rules it applies).
// The count is settled by the monitor's own conversions; scripts are judged
// by the evaluator's own compiler, so that what the model says cannot run is
// exactly what a run refuses.
#include "emulator/panel/panel_model.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/files/folder_listings.h"
#include "emulator/panel/module_line.h"
#include "emulator/text/text_encoding.h"
#include "emulator/text/value_text.h"
#include "monitor/conversions.h"
#include "monitor/gauge_service.h"
#include "monitor/state.h"

namespace {

// Which of `scripts` scripts touch the module's variables, in one pass over
// the uses (once per script was quadratic in a gauge's size).
std::vector<bool> ScriptsTouchingModule(const std::vector<VariableUse>& uses, std::size_t scripts) {
    // One flag per script, indexed by use.script, so every use must name a script below `scripts`.
    std::vector<bool> touches(scripts, false);
    for (const VariableUse& use : uses) {
        const ModuleVariableFamily family = ReadModuleVariableName(use.name).family;
        // A script counts as touching the module when it writes a window id or the count, or reads
        // a status; a read of an id or a write of a status does not count.
        if ((use.isWrite &&
             (family == ModuleVariableFamily::WindowId || family == ModuleVariableFamily::Count)) ||
            (!use.isWrite && family == ModuleVariableFamily::Status))
            touches[use.script] = true;
    }
    return touches;
}

class Builder {
public:
    explicit Builder(PanelModel& model) : model_(model) {}

    // The order of these steps is required: ReadLines fills the lines, placements and files that
    // ChoosePlacement and FindWrites read; SettleCount needs the chosen placement and the scripts'
    // running judgement; Index needs the window-id writes that FindWrites collects.
    void Run() {
        ReadLines();
        ChoosePlacement();
        FindWrites();
        SettleCount();
        Index();
    }

private:
    // One ModelGaugeLine per gauge line of every window, in panel order; a line's index in
    // model_.lines is its position, and placements, file.lines and the indices below all refer to
    // it.
    void ReadLines() {
        const PanelConfig& config = model_.config;
        std::map<std::string, int> filesByPath;
        // The module is recognised in the panel's own folder first, then in each gauge folder
        // given.
        std::vector<std::string> moduleFolders{model_.folder};
        moduleFolders.insert(moduleFolders.end(), model_.gaugeFolders.begin(),
                             model_.gaugeFolders.end());
        for (std::size_t w = 0; w < config.windows.size(); ++w) {
            const PanelWindow& window = config.windows[w];
            for (std::size_t g = 0; g < window.gauges.size(); ++g) {
                const PanelGaugeLine& gauge = window.gauges[g];
                ModelGaugeLine line;
                line.window = w;
                line.line = g;
                line.created = model_.Created(window);
                // Shown at load: a virtual cockpit always, a 2D window only when it states Visible
                // and that value is true.
                line.shownAtLoad = window.isVirtualCockpit || (window.hasVisible && window.visible);
                // Not created never runs; a virtual cockpit, or any window under the Run view,
                // always runs; otherwise the line runs only while its window is shown.
                if (!line.created)
                    line.running = GaugeRunning::Never;
                else if (window.isVirtualCockpit || model_.view == HiddenWindowView::Run)
                    line.running = GaugeRunning::Always;
                else
                    line.running = GaugeRunning::WhileShown;
                line.isModule = PlacesTheModule(gauge, moduleFolders);
                // Taken before the push_back below, so it is the position this line will have.
                const std::size_t index = model_.lines.size();
                // A module line is sorted by whether its window is created; it gets no lookup and
                // no file.
                if (line.isModule) {
                    (line.created ? model_.placements : model_.placementsNotCreated).push_back(index);
                } else {
                    line.lookup = Locate(gauge);
                    // Only an XML gauge is read; cabinets, DLLs and gauges not found keep
                    // line.file at its default and may land in unreadableLines.
                    if (line.lookup.kind == GaugeFileKind::XmlFile) {
                        line.file = FileFor(line.lookup.path, filesByPath);
                        if (line.file >= 0) {
                            ModelGaugeFile& file = model_.files[static_cast<std::size_t>(line.file)];
                            file.lines.push_back(index);
                            // A file runs if any created window holds it, whether or not that
                            // window is shown.
                            if (line.created) file.runs = true;
                        }
                    }
                }
                model_.lines.push_back(std::move(line));
            }
        }
    }

    // Large panels name the same gauges many times: each is looked up once.
    GaugeFileLookup Locate(const PanelGaugeLine& gauge) {
        // Module and gauge names compared without letter case, joined by '!', so "Fuel!Main" and
        // "fuel!main" share one lookup.
        const std::string key = LowerAscii(gauge.module) + "!" + LowerAscii(gauge.gauge);
        auto found = lookups_.find(key);
        if (found == lookups_.end()) {
            // The gauge name is passed only when the line has a bang; emplace returns the new
            // entry's iterator as .first.
            found = lookups_
                        .emplace(key, LocateGaugeFile(gauge.module, gauge.hasBang ? gauge.gauge : "",
                                                      model_.folder, model_.gaugeFolders, folders_))
                        .first;
        }
        return found->second;
    }

    // Files are keyed by their exact path; a failed read is stored as -1, so its error is recorded
    // once however many lines name it.
    int FileFor(const std::string& path, std::map<std::string, int>& filesByPath) {
        const auto known = filesByPath.find(path);
        if (known != filesByPath.end()) return known->second;
        std::string content;
        std::string error;
        if (!ReadFileText(path, content, error)) {
            model_.fileErrors.push_back(ReadProblem{{path, 0}, error});
            filesByPath.emplace(path, -1);
            return -1;
        }
        ModelGaugeFile file;
        file.path = path;
        file.content = std::move(content);
        file.document = ParseXml(file.content);
        file.gauge = ReadXmlGauge(file.content, file.document, path);
        // Each script cut into tokens once, for its variables and its code.
        file.scripts.reserve(file.gauge.scripts.size());
        // Reserved from the counted references, so the uses vectors are not regrown while filled.
        const ReferenceCounts references = CountReferences(file.gauge);
        file.uses.reserve(references.local);
        file.otherKindUses.reserve(references.otherKind);
        for (std::size_t i = 0; i < file.gauge.scripts.size(); ++i) {
            const GaugeScript& text = file.gauge.scripts[i];
            // The tokens are made once and shared by the variable finder and the compiler.
            const std::vector<ScriptToken> tokens = TokenizeScript(text.text, text.where.line);
            FindScriptVariableUses(text, i, tokens, &file.uses, &file.otherKindUses);
            ModelScript& script = file.scripts.emplace_back();
            // Each script is compiled against fresh variables, so one script's judgement does not
            // depend on another's.
            JudgingVariables variables;
            CompiledScript compiled;
            script.compiles = CompileScriptTokens(text.text, text.where.line, tokens, variables,
                                                  compiled, script.refusal);
            // Visible and Value scripts run whenever drawn; an Update runs only when
            // FirstUpdateDue finds a cycle (0 means a Frequency of 0 or less); Click and Other
            // scripts stay false.
            script.kindRuns = text.kind == ScriptKind::Visible || text.kind == ScriptKind::Value ||
                              (text.kind == ScriptKind::Update &&
                               FirstUpdateDue(text.hasFrequency, text.frequency, kGaugeUpdateRate) > 0);
            // Only a script that compiles is analysed; its localWriteDoubts stays empty otherwise.
            if (script.compiles) Analyse(text, compiled, script);
        }
        const std::vector<bool> touches = ScriptsTouchingModule(file.uses, file.gauge.scripts.size());
        // file.scripts got one entry per gauge script above, so both vectors have the same length
        // as `touches`.
        for (std::size_t i = 0; i < file.scripts.size(); ++i) file.scripts[i].touchesModule = touches[i];
        // Taken before the push_back, so it is this file's position in model_.files.
        const int index = static_cast<int>(model_.files.size());
        model_.files.push_back(std::move(file));
        filesByPath.emplace(path, index);
        return index;
    }

    // Update scripts run in the update context, clicks in the event context; Visible, Value and
    // Other all fall through to the element context.
    static ScriptContext ContextOf(ScriptKind kind) {
        switch (kind) {
        case ScriptKind::Update: return ScriptContext::Update;
        case ScriptKind::Click: return ScriptContext::Event;
        case ScriptKind::Visible:
        case ScriptKind::Value:
        case ScriptKind::Other: break;
        }
        return ScriptContext::Element;
    }

    // Fills script.localWriteDoubts with one entry per L: write, in code order, empty where the
    // write is certain; FindWrites pairs the n-th write of a script with the n-th entry.
    static void Analyse(const GaugeScript& text, const CompiledScript& compiled, ModelScript& script) {
        script.analysed = true;
        const ScriptAnalysis analysis = AnalyzeScript(compiled, ContextOf(text.kind));
        for (const StackFinding& finding : analysis.findings)
            script.stackFindings.push_back(
                {finding.kind, finding.line, DescribeStackFinding(compiled, finding)});
        // Nothing doubtful: the list stays empty, and FindWrites then gives every write an empty
        // doubt.
        if (analysis.doubtful.empty()) return;  // every write is certain
        for (std::size_t i = 0; i < compiled.code.size(); ++i) {
            // Each instruction points back to the token it came from; only writes of L: variables
            // are listed.
            const ScriptTokenPlace& place = compiled.tokens[compiled.code[i].token];
            if (!place.writes || place.variableKind != "L") continue;
            const DoubtfulEffect* doubt = DoubtOnWrite(analysis, static_cast<std::uint32_t>(i));
            // A doubt is told as "LINE: reason", the line being that of the token the analysis
            // blames, for example "14: a value read from the stack".
            script.localWriteDoubts.push_back(
                doubt == nullptr
                    ? std::string()
                    : std::to_string(compiled.tokens[doubt->because].line) + ": " + doubt->reason);
        }
    }

    // The first created placement shown at load wins (any one, under the Run view); with none
    // shown, the first created placement; with none at all, chosenPlacement keeps its value.
    void ChoosePlacement() {
        for (const std::size_t index : model_.placements) {
            if (model_.lines[index].shownAtLoad || model_.view == HiddenWindowView::Run) {
                model_.chosenPlacement = static_cast<int>(index);
                return;
            }
        }
        if (!model_.placements.empty())
            model_.chosenPlacement = static_cast<int>(model_.placements.front());
    }

    // Where the gauge file runs: from load, only once shown, or never.
    void JudgeRunning(const ModelGaugeFile& file, WindowIdWrite& write) const {
        // `any` is set by a created line; the first window not created and the first hidden one
        // are kept only to name them in whyNot.
        bool any = false;
        bool atLoadIn2D = false;
        std::string hiddenIn;
        std::string notCreatedIn;
        for (const std::size_t index : file.lines) {
            const ModelGaugeLine& line = model_.lines[index];
            const std::string section = "[" + model_.WindowOf(line).section + "]";
            if (line.running == GaugeRunning::Never) {
                if (notCreatedIn.empty()) notCreatedIn = section;
                continue;
            }
            any = true;
            // A line runs from load when it always runs or its 2D window is shown at load; only 2D
            // lines clear onlyInVirtualCockpits.
            if (line.running == GaugeRunning::Always || line.shownAtLoad) {
                write.runsAtLoad = true;
                if (!model_.WindowOf(line).isVirtualCockpit) atLoadIn2D = true;
            } else if (hiddenIn.empty()) {
                hiddenIn = section;
            }
        }
        write.runs = any;
        write.onlyInVirtualCockpits = write.runsAtLoad && !atLoadIn2D;
        // No created line: the write never runs; created only in hidden windows: it runs once
        // shown, and whyNot says why not from load. When it runs at load whyNot is left as it was.
        if (!any) {
            write.neverRuns = true;
            write.whyNot = "its gauge is only in " + notCreatedIn +
                           ", a window the simulator does not create";
        } else if (!write.runsAtLoad) {
            write.whyNot =
                "its gauge is only in " + hiddenIn +
                ", hidden when the panel loads: under the strict view of hidden windows it runs "
                "only once that window is shown";
        }
    }

    // JudgeRunning, with an <Update Hidden="Yes"> running in a window
    // hidden at load as if shown.
    void JudgeScriptRunning(const ModelGaugeFile& file, const GaugeScript& text,
                            WindowIdWrite& write) const {
        JudgeRunning(file, write);
        JudgeHiddenUpdate(file, text, write);
    }

    // After JudgeRunning: an <Update Hidden="Yes"> in a window hidden at
    // load runs from the load.
    void JudgeHiddenUpdate(const ModelGaugeFile& file, const GaugeScript& text,
                           WindowIdWrite& write) const {
        // Applies only to a script marked to run while hidden, in a file that runs somewhere but
        // not from load.
        if (!text.runsWhileHidden || !write.runs || write.runsAtLoad) return;
        write.runsAtLoad = true;
        write.hiddenUpdate = true;
        // The first window where the file waits to be shown is the one named in the message.
        for (const std::size_t index : file.lines) {
            const ModelGaugeLine& line = model_.lines[index];
            if (line.running != GaugeRunning::WhileShown) continue;
            write.hiddenIn = "[" + model_.WindowOf(line).section + "]";
            break;
        }
        // What JudgeRunning said against running at load no longer holds.
        write.whyNot.clear();
    }

    void FindWrites() {
        // Every WindowId write of every file becomes one entry of windowIdWrites, in file order,
        // then in use order.
        for (std::size_t f = 0; f < model_.files.size(); ++f) {
            const ModelGaugeFile& file = model_.files[f];
            // Where the file runs is judged once for all its writes.
            std::optional<WindowIdWrite> running;
            // Counted before the family check, so the ordinal counts all of the script's writes
            // and lines up with localWriteDoubts.
            std::vector<std::size_t> writesSeen(file.scripts.size());  // by script: its L: writes so far
            for (const VariableUse& use : file.uses) {
                if (!use.isWrite) continue;
                const std::size_t ordinal = writesSeen[use.script]++;
                WindowIdWrite write;
                write.name = ReadModuleVariableName(use.name);
                if (write.name.family != ModuleVariableFamily::WindowId) continue;
                write.use = &use;
                write.file = f;
                const ModelScript& script = file.scripts[use.script];
                if (ordinal < script.localWriteDoubts.size())
                    write.doubt = script.localWriteDoubts[ordinal];
                // A script that cannot run keeps only its reason; a click script may still run
                // when the pilot acts, so it is not marked as never running.
                const std::string why = WhyScriptDoesNotRun(script, file.gauge.scripts[use.script]);
                if (!why.empty()) {
                    write.whyNot = why;
                    write.neverRuns = file.gauge.scripts[use.script].kind != ScriptKind::Click;
                } else {
                    // Judged lazily, at the first running write of the file, and reused for the
                    // rest.
                    if (!running) JudgeRunning(file, running.emplace());
                    // Everything JudgeRunning says, then this write's own name, place and doubt.
                    WindowIdWrite judged = *running;
                    judged.name = write.name;
                    judged.use = write.use;
                    judged.file = write.file;
                    judged.doubt = std::move(write.doubt);
                    write = std::move(judged);
                    // The hidden-update rule depends on the script, so it is applied per write on
                    // top of the file's judgement.
                    JudgeHiddenUpdate(file, file.gauge.scripts[use.script], write);
                }
                model_.windowIdWrites.push_back(std::move(write));
            }
        }
        // Within one script the last write of a name is the one in force:
        // from the last write back, each whose script and name come again
        // later is superseded (a set of those seen, not a scan of the later
        // writes for each one).
        std::set<std::tuple<std::size_t, std::size_t, std::string>> later;
        // Walking backwards, the first sighting of (file, script, lowercased name) is the last
        // write; each earlier one is superseded. Example: a script writing L:window_id_01 then
        // L:WINDOW_ID_01 leaves only the second in force.
        for (auto write = model_.windowIdWrites.rbegin(); write != model_.windowIdWrites.rend();
             ++write) {
            if (!later.emplace(write->file, write->use->script, LowerAscii(write->use->name)).second)
                write->superseded = true;
        }
    }

    // The write of TesselQuorinWindowCount in force when the module reads
    // it at update `update`, among the scripts that run from the panel's
    // load: an Update script due at that update runs before the module's
    // gauge, an element script runs after it, every cycle; the later in
    // that order wins, then the later in panel order. `others` receives the
    // other writes that may be in force.
    const VariableUse* CountWriteByUpdate(std::int64_t update,
                                          std::vector<const VariableUse*>& others) const {
        // `when` is (cycle of the last run, order within that cycle): 0 before the module's gauge,
        // 1 after it; pairs compare cycle first.
        const VariableUse* inForce = nullptr;
        std::pair<std::int64_t, int> latest{-1, 0};
        for (const ModelGaugeFile& file : model_.files) {
            for (const VariableUse& use : file.uses) {
                if (!use.isWrite ||
                    ReadModuleVariableName(use.name).family != ModuleVariableFamily::Count)
                    continue;
                const GaugeScript& text = file.gauge.scripts[use.script];
                WindowIdWrite probe;
                // Scripts that never run, or run only once shown, cannot supply the count the
                // module reads.
                if (!WhyScriptDoesNotRun(file.scripts[use.script], text).empty()) continue;
                JudgeScriptRunning(file, text, probe);
                if (!probe.runsAtLoad) continue;
                // An element script last wrote after the module in the cycle before, e.g. (5, 1)
                // for update 6.
                std::pair<std::int64_t, int> when{update - 1, 1};
                if (text.kind == ScriptKind::Update) {
                    const std::int64_t due = FirstUpdateDue(text.hasFrequency, text.frequency,
                                                            kGaugeUpdateRate);
                    // An Update first due after `update` has not yet written.
                    if (due > update) continue;
                    // The last cycle at or before `update` at which it ran.
                    std::int64_t last = update;
                    // Steps back one cycle at a time; it stops at `due` at the latest, which is a
                    // due cycle.
                    while (last > due &&
                           !UpdateScriptDue(text.hasFrequency, text.frequency, last, kGaugeUpdateRate))
                        --last;
                    when = {last, 0};
                }
                // Equal times: the later in panel order runs later.
                if (inForce != nullptr && when < latest) {
                    others.push_back(&use);
                    continue;
                }
                if (inForce != nullptr) others.push_back(inForce);
                inForce = &use;
                latest = when;
            }
        }
        return inForce;
    }

    // With no chosen placement nothing is settled and `placed` stays false.
    void SettleCount() {
        ModelCount& count = model_.count;
        const PanelGaugeLine* line = model_.ChosenLine();
        if (line == nullptr) return;
        count.placed = true;
        count.textLeftOut = !line->hasParameterText;
        if (line->hasParameterText && !line->parameterText.empty()) {
            const std::int32_t fromText = WindowCountFromText(line->parameterText.c_str());
            // A text that gives no count of at least 1 leaves the count unsettled.
            if (fromText < 1) return;
            count.settles = true;
            count.count = fromText;
            // A count from the text is settled at the first update.
            count.settledAtUpdate = 1;
            count.source = "from the parameter text \"" + PrintableExcerpt(line->parameterText) + "\"";
        } else {
            // With the text empty or left out, the module reads the count variable on the update
            // after its wait, and that is when the count is settled.
            const std::int64_t consulted = kEmptyParameterUpdatesWaited + 1;
            const std::string variable = kWindowCountVariableName;
            const VariableUse* write = CountWriteByUpdate(consulted, count.otherCountWrites);
            count.countWrite = write;
            count.settles = true;
            count.settledAtUpdate = static_cast<int>(consulted);
            // The default and its source are set first; a found write below replaces them.
            count.count = kDefaultWindowCount;
            count.source = "the default of 20, as no gauge sets " + variable;
            if (write != nullptr && write->constantKnown) {
                const CountFromValue fromValue = WindowCountFromValue(write->constant);
                count.source = "from " + variable + " = " + FormatValue(write->constant) + " (" +
                               FormatLocation(write->where) + ")";
                // 0 or below: the module takes the default; a value below
                // 1 (0.5) or NaN gives no window, and it seeks the count again.
                if (fromValue.settles && fromValue.count >= 1) {
                    count.count = fromValue.count;
                } else if (!(write->constant <= 0.0)) {
                    count.settles = false;
                    count.count = 0;
                    return;
                }
            } else if (write != nullptr) {
                count.source = "from " + variable + ", whose value a script computes (" +
                               FormatLocation(write->where) + "); 20 is assumed";
            }
        }
        // Example: a parameter text of "8" settles at update 1, giving 1 + 1 + 8 = 10.
        count.updatesUntilRegistered = count.settledAtUpdate + 1 + count.count;
    }

    // The indices behind UnreadableLines(), WritesOf(), WindowWithIdent()
    // and StatusRead().
    void Index() {
        for (std::size_t i = 0; i < model_.lines.size(); ++i) {
            const ModelGaugeLine& line = model_.lines[i];
            // A near miss of the module's own line is judged as such, not as a gauge.
            const bool nearModule = MeansTheModule(model_.GaugeOf(line));
            // An XML file found but unreadable has a finding of its own.
            const bool xmlFound = line.lookup.kind == GaugeFileKind::XmlFile;
            // Listed only for created, non-module lines that are no near miss of the module, found
            // no XML and have no file read.
            if (!line.isModule && !nearModule && !xmlFound && line.file < 0 && line.created)
                model_.unreadableLines.push_back(i);
        }
        for (std::size_t i = 0; i < model_.windowIdWrites.size(); ++i) {
            const ModuleVariableName& name = model_.windowIdWrites[i].name;
            // Only published names have an index to file the write under; the rest are left to the
            // text of NeverPublishedText.
            if (name.published) model_.writesByIndex[name.index].push_back(i);
        }
        const std::vector<PanelWindow>& windows = model_.config.windows;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const PanelWindow& window = windows[i];
            // Only created 2D windows with a known ident; emplace keeps the first window when two
            // share an ident.
            if (!window.isVirtualCockpit && model_.Created(window) && window.identKnown)
                model_.windowByIdent.emplace(window.identValue, i);
        }
        for (const ModelGaugeFile& file : model_.files) {
            for (const VariableUse& use : file.uses) {
                if (use.isWrite) continue;
                const ModuleVariableName name = ReadModuleVariableName(use.name);
                // Only published status names are recorded, by index, for StatusRead.
                if (name.family == ModuleVariableFamily::Status && name.published)
                    model_.statusReads.insert(name.index);
            }
        }
    }

    PanelModel& model_;
    std::map<std::string, GaugeFileLookup> lookups_;
    // Shared across lookups, so each folder is listed once.
    FolderListings folders_;  // the folders' listings, kept from one gauge line to the next
};

}  // namespace

std::string HiddenWindowViewText(HiddenWindowView view) {
    return view == HiddenWindowView::Strict
               ? "hidden 2D windows: their gauges run nothing until shown (the strict view; "
                 "--hidden-windows run for the other)"
               : "hidden 2D windows: their gauges run as if shown (--hidden-windows run)";
}

const PanelGaugeLine* PanelModel::ChosenLine() const {
    // A negative chosenPlacement means no created placement was found.
    if (chosenPlacement < 0) return nullptr;
    return &GaugeOf(lines[static_cast<std::size_t>(chosenPlacement)]);
}

bool PanelModel::Created(const PanelWindow& window) const {
    // A virtual cockpit is always created; a 2D window only when the config has a title for its
    // number.
    return window.isVirtualCockpit || config.TitleOf(window.number) != nullptr;
}

bool PanelModel::PastTitlesGap(const PanelWindow& window) const {
    // A created 2D window numbered at or beyond createdWindowCount.
    return !window.isVirtualCockpit && Created(window) && window.number >= config.createdWindowCount;
}

// The pointers point into windowIdWrites and hold only while that vector is unchanged; an unknown
// index gives an empty list.
std::vector<const WindowIdWrite*> PanelModel::WritesOf(int index) const {
    std::vector<const WindowIdWrite*> found;
    const auto writes = writesByIndex.find(index);
    if (writes == writesByIndex.end()) return found;
    for (const std::size_t write : writes->second) found.push_back(&windowIdWrites[write]);
    return found;
}

const PanelWindow* PanelModel::WindowWithIdent(std::int64_t ident) const {
    const auto window = windowByIdent.find(ident);
    return window == windowByIdent.end() ? nullptr : &config.windows[window->second];
}

bool PanelModel::StatusRead(int index) const { return statusReads.count(index) > 0; }

// When the written name matches a published one under another spelling, that name is given;
// otherwise the whole published range is named.
std::string NeverPublishedText(const std::string& written, const ModuleVariableName& name) {
    const bool ids = name.family == ModuleVariableFamily::WindowId;
    std::string text = PrintableExcerpt(written, 60) + " is never published by the module; ";
    if (!name.publishedName.empty())
        return text + "its name for window " + std::to_string(name.index) + " is " + name.publishedName;
    return text + "it watches at most 1000 windows, " +
           (ids ? "window_id_00 to window_id_999" : "tessel_quorin_00 to tessel_quorin_999");
}

std::string BeyondCountText(const std::string& written, const ModuleVariableName& name,
                            const ModelCount& count) {
    // The last watched index is count - 1, e.g. window_id_19 for a count of 20.
    const std::string last = name.family == ModuleVariableFamily::WindowId
                                 ? WindowIdName(count.count - 1)
                                 : StatusName(count.count - 1);
    return PrintableExcerpt(written, 60) + " is beyond the " + Plural(count.count, "window", "windows") +
           " the module watches (up to " + last + ", " + count.source + ")";
}

std::string TextLeftOutText(const ModelCount& count) {
    return "this line has no sixth field, the parameter text: the simulator passes the gauge either an "
           "empty text (then the module waits five updates and takes " +
           std::string(kWindowCountVariableName) + ", else 20: here " +
           Plural(count.count, "window", "windows") +
           ") or none (then no window is watched at all); which one is not documented, and runs "
           "here take the empty text: write the number of windows to watch";
}

std::string IdentWordText(const VariableUse& use) {
    return PrintableExcerpt(use.identWord, 60) +
           " is an ident name of panel.cfg, which scripts do not know: write " +
           std::to_string(use.identWordValue) + " instead";
}

// Only created placements are looked at; a 2D placement counts as shown under the Run view even
// when hidden at load.
ModulePlacementViews PlacementViews(const PanelModel& model) {
    ModulePlacementViews views;
    for (const std::size_t index : model.placements) {
        const ModelGaugeLine& placement = model.lines[index];
        const PanelWindow& window = model.WindowOf(placement);
        if (window.isVirtualCockpit) {
            views.virtualCockpit = true;
        } else if (placement.shownAtLoad || model.view == HiddenWindowView::Run) {
            if (model.PastTitlesGap(window))
                views.twoDPastGap = true;
            else
                views.twoD = true;
        } else {
            views.hiddenTwoD = true;
        }
    }
    return views;
}

bool ModuleUpdatedAtLoad(const PanelModel& model) {
    const ModulePlacementViews views = PlacementViews(model);
    // A module placed only in hidden 2D windows is not updated from the load.
    return views.twoD || views.twoDPastGap || views.virtualCockpit;
}

std::string UnsetWindowText(int index) {
    return "no gauge writes " + WindowIdName(index) + ", which reads 0: " + StatusName(index) +
           " follows window 0 (MAIN_PANEL)";
}

// Each gauge name, without letter case, is counted once, under the kind of its first unreadable
// line; at most kNamesShown names are listed per kind.
std::string UnreadGaugesSummary(const PanelModel& model) {
    constexpr std::size_t kNamesShown = 4;
    struct Kind {
        GaugeFileKind kind;
        const char* one;
        const char* many;
        std::vector<std::string> names;
    };
    Kind kinds[] =
        {{GaugeFileKind::NotFound, "not found", "not found", {}},
         {GaugeFileKind::Cabinet,
          "in a cabinet, which is not opened",
          "in cabinets, which are not opened",
          {}},
         {GaugeFileKind::Module, "gauge DLL, which is not run", "gauge DLLs, which are not run", {}}};
    std::set<std::string> seen;
    std::size_t total = 0;
    for (const std::size_t index : model.UnreadableLines()) {
        const ModelGaugeLine& line = model.lines[index];
        const PanelGaugeLine& gauge = model.GaugeOf(line);
        // A name already seen under any kind is skipped, so total counts distinct names.
        if (!seen.insert(LowerAscii(gauge.name)).second) continue;
        for (Kind& kind : kinds) {
            if (kind.kind == line.lookup.kind) kind.names.push_back(PrintableExcerpt(gauge.name, 60));
        }
        ++total;
    }
    if (total == 0) return "";
    // Example: two gauges not found and one in a cabinet give "3 gauges are not read, ...: 2 not
    // found (a, b); 1 in a cabinet, which is not opened (c)".
    std::string text = Plural(static_cast<long long>(total), "gauge", "gauges") +
                       (total == 1 ? " is" : " are") + " not read, so no script of " +
                       (total == 1 ? "it" : "theirs") + " is checked or run:";
    bool first = true;
    for (const Kind& kind : kinds) {
        if (kind.names.empty()) continue;
        text += std::string(first ? " " : "; ") + std::to_string(kind.names.size()) + " " +
                (kind.names.size() == 1 ? kind.one : kind.many) + " (";
        for (std::size_t i = 0; i < kind.names.size() && i < kNamesShown; ++i)
            text += (i == 0 ? "" : ", ") + kind.names[i];
        if (kind.names.size() > kNamesShown) text += ", ...";
        text += ")";
        first = false;
    }
    // The hint is added only when no gauge folder was given.
    if (!model.gaugeFoldersGiven) text += "; give the simulator's Gauges folder with --gauges";
    return text;
}

std::string DoubtfulWriteText(const WindowIdWrite& write) {
    // write.doubt is the "LINE: reason" text made by Analyse.
    return PrintableExcerpt(write.use->name, 60) +
           " is written by a script whose effect here is not known (line " + write.doubt +
           "): what the module reads is unknown; runs take the effect assumed there";
}

std::string HiddenUpdateText(const WindowIdWrite& write) {
    return PrintableExcerpt(write.use->name, 60) + " is written by an <Update Hidden=\"Yes\"> in " +
           write.hiddenIn +
           ", hidden when the panel loads: it is taken as running while its window is hidden, as the "
           "FS2004 schema says; what later versions of the simulator do with the attribute is not "
           "documented";
}

std::string StackUnderflowText(const ModelStackFinding& finding) {
    return finding.text +
           "; what the simulator does then is not documented: runs take each missing value as 0 "
           "and go on, and the writes after it happen";
}

// An empty result means the script runs; Click and Other scripts get their reason before the
// compile check, so a click script that would not compile is still told as a click script.
std::string WhyScriptDoesNotRun(const ModelScript& script, const GaugeScript& text) {
    switch (text.kind) {
    case ScriptKind::Click:
        return (EqualsIgnoringCase(text.element, "On") ? std::string("a key script (<On>)")
                                                       : "a " + text.element + " script") +
               " runs only when the pilot acts, never by itself";
    case ScriptKind::Other:
        return "a text block (" + text.element + "), which only formats what is drawn";
    case ScriptKind::Update:
        // kindRuns is false for an Update only when FirstUpdateDue found no cycle.
        if (!script.kindRuns) return "its Frequency is 0 or less: the Update never runs";
        break;
    case ScriptKind::Visible:
    case ScriptKind::Value: break;
    }
    if (!script.compiles) return "the script cannot run: " + DescribeRefusal(script.refusal);
    return "";
}

namespace {

// The panel.cfg a folder given in its place holds, itself or in its panel
// folder (an aircraft's folder given), letters in any case; empty when none.
std::string PanelConfigIn(const std::string& folder) {
    FolderListings listings;
    const std::string here = listings.FindFile(folder, "panel.cfg");
    // The panel folder inside the given folder is looked at only when the folder itself holds no
    // panel.cfg.
    return here.empty() ? listings.FindFile(folder, "panel/panel.cfg") : here;
}

}  // namespace

bool BuildPanelModel(const std::string& path, const std::vector<std::string>& gaugeFolders,
                     HiddenWindowView view, PanelModel& model, std::string& error) {
    std::string content;
    // On a failed read the model is left untouched; for a folder, the error names the panel.cfg
    // found in it, if any.
    if (!ReadFileText(path, content, error)) {
        if (KindOfPath(path) == PathKind::Folder) {
            const std::string config = PanelConfigIn(path);
            if (!config.empty()) error += "; give its panel.cfg: " + config;
        }
        return false;
    }
    // The model is reset only once the file is read, so the previous model survives a failed read.
    model = PanelModel{};
    model.path = path;
    model.folder = FolderOf(path);
    // A bare file name has no folder part, so the current folder is used.
    if (model.folder.empty()) model.folder = ".";
    model.gaugeFolders = gaugeFolders;
    model.gaugeFoldersGiven = !gaugeFolders.empty();
    model.view = view;
    model.config = ReadPanelConfig(content, path);
    Builder(model).Run();
    return true;
}

bool UpdateScriptDue(bool hasFrequency, double frequency, std::int64_t update, double rate) {
    // With no Frequency, or one at least the rate, the script runs every update; a Frequency of 0
    // or less, NaN, or an update below 1 never runs.
    if (!hasFrequency || frequency >= rate) return true;
    if (!(frequency > 0.0) || update < 1) return false;
    // Multiplied before divided, so that whole ratios stay exact.
    return std::floor(static_cast<double>(update) * frequency / rate) >
           std::floor(static_cast<double>(update - 1) * frequency / rate);
}

std::int64_t FirstUpdateDue(bool hasFrequency, double frequency, double rate) {
    // 1 means the first update; 0 means never, which the model reads as an Update that does not
    // run.
    if (!hasFrequency || frequency >= rate) return 1;
    if (!(frequency > 0.0)) return 0;
    // Beyond any run's length: a script that runs once in years.
    if (rate / frequency > 1e12) return static_cast<std::int64_t>(1e12);
    // Starts near rate / frequency, then corrects for rounding: down while the update before is
    // also due, up until one is. Example with rate 18 and frequency 4: ceil(4.5) = 5; update 4 is
    // not due, update 5 is, so 5.
    std::int64_t update = static_cast<std::int64_t>(std::ceil(rate / frequency));
    if (update < 1) update = 1;
    while (update > 1 && UpdateScriptDue(true, frequency, update - 1, rate)) --update;
    while (!UpdateScriptDue(true, frequency, update, rate)) ++update;
    return update;
}

// Setting a panel up for a run from its model (see panel_setup.h).
#include "emulator/run/panel_setup.h"

#include <map>
#include <set>

#include "emulator/panel/window_idents.h"
#include "emulator/text/text_encoding.h"

namespace {

// True when some recorded use in the file is a read, not a write, by script number `script` of a
// name in the Status family. A script that only writes such a variable does not count. The result
// sets showsChanges on Visible scripts only.
bool ReadsStatusVariable(const ModelGaugeFile& file, std::size_t script) {
    for (const VariableUse& use : file.uses) {
        if (use.script == script && !use.isWrite &&
            ReadModuleVariableName(use.name).family == ModuleVariableFamily::Status)
            return true;
    }
    return false;
}

// Every note this file adds reads as "FILE:LINE: text", the form PanelSetup.notes documents.
void Note(PanelSetup& setup, const SourceLocation& where, const std::string& text) {
    setup.notes.push_back(FormatLocation(where) + ": " + text);
}

void AddWindow(PanelSetup& setup, const PanelModel& model, const PanelWindow& window) {
    // Virtual cockpit windows, windows with no ident and windows the model does not create are
    // left out without a note. Only an ident that is present but unusable is worth telling.
    if (window.isVirtualCockpit || !window.hasIdent || !model.Created(window)) return;
    if (!window.identKnown) {
        Note(setup, window.identWhere,
             "ident " + PrintableExcerpt(window.identText) +
                 " is not a known name: the window is left out");
        return;
    }
    // The bounds keep the cast to std::uint32_t below lossless; GateOf applies the same test.
    if (window.identValue < 0 || window.identValue > 0xFFFFFFFFll) {
        Note(setup, window.identWhere,
             "ident " + window.identText + " is out of range: the window is left out");
        return;
    }
    // Two windows with one ident: the simulator's answer for that ident is
    // not documented; a run takes it as shown while either window is.
    const auto identifier = static_cast<std::uint32_t>(window.identValue);
    // A second window with the same identifier adds no entry. The first window keeps its ident
    // text, section and title, and only `visible` is merged. For example, a first window without
    // visible=1 and a second with it give one entry that is shown.
    for (PanelWindowSetup& known : setup.windows) {
        if (known.identifier != identifier) continue;
        known.visible = known.visible || (window.hasVisible && window.visible);
        return;
    }
    PanelWindowSetup added;
    added.identifier = identifier;
    added.identText = window.identText;
    added.section = window.section;
    added.visible = window.hasVisible && window.visible;
    // Titles are looked up by the window's number; without one the title stays empty and
    // DescribePanelWindow leaves it out.
    if (const PanelWindowTitle* title = model.config.TitleOf(window.number)) added.title = title->title;
    setup.windows.push_back(added);
}

PanelGaugeGate GateOf(const PanelModel& model, const ModelGaugeLine& line) {
    const PanelWindow& window = model.WindowOf(line);
    PanelGaugeGate gate;
    gate.running = line.running;
    gate.shownAtLoad = line.shownAtLoad;
    // Only a gauge that runs while shown, in a window with a usable ident, gets an identifier. Any
    // other gauge keeps hasWindowIdentifier false and so falls back on shownAtLoad.
    if (line.running == GaugeRunning::WhileShown && window.identKnown && window.identValue >= 0 &&
        window.identValue <= 0xFFFFFFFFll) {
        gate.hasWindowIdentifier = true;
        gate.windowIdentifier = static_cast<std::uint32_t>(window.identValue);
    }
    return gate;
}

// The scripts of the gauge file on one gauge line, as that placement runs them.
void AddScripts(PanelSetup& setup, const PanelModel& model, std::size_t lineIndex,
                std::size_t& refusedElsewhere, std::string& firstRefused) {
    const ModelGaugeLine& line = model.lines[lineIndex];
    // line.file is used as an index; LoadPanelSetup skips lines whose file is negative before
    // calling here.
    const ModelGaugeFile& file = model.files[static_cast<std::size_t>(line.file)];
    const PanelWindow& window = model.WindowOf(line);
    const PanelGaugeLine& gaugeLine = model.GaugeOf(line);
    // When the gauge field is empty, the module name stands for the gauge in labels.
    const std::string gaugeName = gaugeLine.gauge.empty() ? gaugeLine.module : gaugeLine.gauge;
    for (std::size_t i = 0; i < file.gauge.scripts.size(); ++i) {
        const GaugeScript& script = file.gauge.scripts[i];
        const ModelScript& judged = file.scripts[i];
        if (!judged.kindRuns) continue;
        // Only refused scripts that touch none of the module's variables are dropped into the
        // summary count. Refused scripts that do touch the module are still added with
        // reportRefusal set, so that loading names each of them.
        if (!judged.compiles && !judged.touchesModule) {
            // Counted once for the file, whichever placement comes first.
            if (file.lines.front() == lineIndex) {
                if (refusedElsewhere++ == 0)
                    firstRefused = script.where.file + ":" + DescribeRefusal(judged.refusal);
            }
            continue;
        }
        PanelScriptSetup added;
        added.gauge = gaugeLine.name;
        // Update scripts are labelled by the gauge name alone, element scripts by the name plus
        // their owner. gaugeNameLength marks where the name ends, so a section can later be
        // inserted between name and owner.
        added.label = script.kind == ScriptKind::Update ? gaugeName : gaugeName + " " + script.owner;
        added.gaugeNameLength = gaugeName.size();
        added.section = window.section;
        added.placementLine = gaugeLine.where.line;
        added.file = script.where.file;
        added.line = script.where.line;
        added.kind = script.kind;
        added.hasFrequency = script.hasFrequency;
        added.frequency = script.frequency;
        added.text = script.text;
        added.gate = GateOf(model, line);
        added.showsChanges = script.kind == ScriptKind::Visible && ReadsStatusVariable(file, i);
        added.reportRefusal = true;
        setup.scripts.push_back(added);
    }
}

// A gauge file placed on several gauge lines (on the 2D panel and in a
// virtual cockpit, say) runs once for each; its labels then carry the
// section, so that the timeline tells the instances apart.
void NameRepeatedPlacements(PanelSetup& setup) {
    // Only files that contributed at least one script appear here. For example, a file with
    // scripts placed on two gauge lines has a set of size 2. Each of its labels then becomes
    // "window_lamps [Window00] Element …", with the section inserted right after the gauge name.
    std::map<std::string, std::set<int>> placementsByFile;
    for (const PanelScriptSetup& script : setup.scripts) {
        placementsByFile[script.file].insert(script.placementLine);
    }
    for (PanelScriptSetup& script : setup.scripts) {
        if (placementsByFile[script.file].size() < 2) continue;
        script.label.insert(script.gaugeNameLength, " [" + script.section + "]");
    }
}

}  // namespace

bool LoadPanelSetup(const std::string& panelPath, const std::vector<std::string>& gaugeFolders,
                    HiddenWindowView view, PanelSetup& setup, std::string& error) {
    auto model = std::make_shared<PanelModel>();
    // A model that cannot be built returns false before `setup` is reset, so the caller's previous
    // set-up stays as it was.
    if (!BuildPanelModel(panelPath, gaugeFolders, view, *model, error)) return false;
    setup = PanelSetup{};
    setup.path = panelPath;
    setup.model = model;
    setup.filesRead.push_back(panelPath);
    // Notes keep this order: the panel.cfg's problems, then each gauge file's, then file errors,
    // then window notes, then the summaries below.
    for (const ReadProblem& problem : model->config.problems) {
        setup.notes.push_back(FormatLocation(problem.where) + ": " + problem.message);
    }
    for (const ModelGaugeFile& file : model->files) {
        setup.filesRead.push_back(file.path);
        for (const ReadProblem& problem : file.gauge.problems) {
            setup.notes.push_back(FormatLocation(problem.where) + ": " + problem.message);
        }
    }
    for (const ReadProblem& fault : model->fileErrors)
        setup.notes.push_back(FormatLocation(fault.where) + ": " + fault.message);
    for (const PanelWindow& window : model->config.windows) AddWindow(setup, *model, window);
    std::size_t refused = 0;
    std::string firstRefused;
    for (std::size_t i = 0; i < model->lines.size(); ++i) {
        const ModelGaugeLine& line = model->lines[i];
        // A negative file means no XML gauge file was found for the line; lines that never run add
        // no scripts.
        if (line.file < 0 || line.running == GaugeRunning::Never) continue;
        AddScripts(setup, *model, i, refused, firstRefused);
    }
    // This runs after every line has added its scripts, because a repeated placement is only known
    // once all are in.
    NameRepeatedPlacements(setup);
    const std::vector<std::size_t> unread = model->UnreadableLines();
    // All unreadable lines give a single note, placed at the first of them.
    if (!unread.empty()) {
        const PanelGaugeLine& first = model->GaugeOf(model->lines[unread.front()]);
        Note(setup, first.where, UnreadGaugesSummary(*model));
    }
    // For example, refused = 1 gives "1 script that uses none of the module's variables cannot run
    // and is left out (the first: …)".
    if (refused > 0) {
        const bool one = refused == 1;
        setup.notes.push_back(std::to_string(refused) +
                              (one ? " script that uses" : " scripts that use") +
                              " none of the module's variables cannot run and " + (one ? "is" : "are") +
                              " left out (the first: " + firstRefused + ")");
    }
    // A chosen module line always sets hasParameterText. moduleGates gets one gate per entry of
    // model->placements, and the module's gauge is updated while any of them is open.
    if (const PanelGaugeLine* line = model->ChosenLine()) {
        setup.hasModuleGauge = true;
        // A sixth field left out is run as an empty text (see panel_model.h).
        setup.hasParameterText = true;
        setup.parameterText = line->parameterText;
        for (const std::size_t placement : model->placements)
            setup.moduleGates.push_back(GateOf(*model, model->lines[placement]));
    } else {
        setup.notes.push_back(panelPath + ": no gauge line places " + kModuleGaugeLine +
                              ": the module's gauge gets no parameter text and no updates of its own");
    }
    return true;
}

// The first pass compares case-insensitively, against titles when `quoted` and against ident text
// otherwise. An unquoted name that matched no text is then read as an ident value, so "225" finds
// a window whose ident is written by name. The first match in `windows` order wins.
const PanelWindowSetup* FindPanelWindow(const PanelSetup& setup, const std::string& name, bool quoted) {
    for (const PanelWindowSetup& window : setup.windows) {
        if (quoted ? EqualsIgnoringCase(window.title, name)
                   : EqualsIgnoringCase(window.identText, name)) {
            return &window;
        }
    }
    if (quoted) return nullptr;
    const IdentReading reading = ReadIdent(name);
    if (!reading.known) return nullptr;
    for (const PanelWindowSetup& window : setup.windows) {
        if (static_cast<std::int64_t>(window.identifier) == reading.value) return &window;
    }
    return nullptr;
}

std::string DescribePanelWindow(const PanelWindowSetup& window) {
    const std::string number = std::to_string(window.identifier);
    // An ident written as its own number is shown once: "10002" gives `10002`, while GPS_PANEL
    // with value 225 gives `GPS_PANEL (225)`.
    std::string text = window.identText == number ? number : window.identText + " (" + number + ")";
    if (!window.title.empty()) text += " \"" + window.title + "\"";
    return text;
}

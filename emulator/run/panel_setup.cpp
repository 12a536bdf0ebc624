// Reading a panel for the emulator (see panel_setup.h).
#include "emulator/run/panel_setup.h"

#include <map>
#include <set>

#include "emulator/files/file_text.h"
#include "emulator/panel/gauge_locator.h"
#include "emulator/panel/panel_config.h"
#include "emulator/panel/window_idents.h"
#include "emulator/script/script_tokenizer.h"
#include "emulator/text/text_encoding.h"

namespace {

constexpr char kModuleGaugeName[] = "tessel_quorin";
constexpr char kStatusPrefix[] = "tessel_quorin_";

bool ReadsStatusVariable(const std::string& text) {
    for (const ScriptToken& token : TokenizeScript(text, 1)) {
        if (token.kind == ScriptTokenKind::Read && token.variableKind == "L" &&
            token.name.size() > sizeof kStatusPrefix - 1 &&
            StartsWithIgnoringCase(token.name, kStatusPrefix)) {
            return true;
        }
    }
    return false;
}

void Note(PanelSetup& setup, const SourceLocation& where, const std::string& text) {
    setup.notes.push_back(FormatLocation(where) + ": " + text);
}

void AddWindow(PanelSetup& setup, const PanelConfig& config, const PanelWindow& window) {
    if (window.isVirtualCockpit || !window.hasIdent) return;
    if (window.number >= config.createdWindowCount) {
        Note(setup, window.where, window.section + " lies past the windows the simulator creates");
        return;
    }
    if (!window.identKnown) {
        Note(setup, window.identWhere,
             "ident " + window.identText + " is not a known name: the window is left out");
        return;
    }
    if (window.identValue < 0 || window.identValue > 0xFFFFFFFFll) {
        Note(setup, window.identWhere,
             "ident " + window.identText + " is out of range: the window is left out");
        return;
    }
    PanelWindowSetup added;
    added.identifier = static_cast<std::uint32_t>(window.identValue);
    added.identText = window.identText;
    added.section = window.section;
    added.visible = window.hasVisible && window.visible;
    if (const PanelWindowTitle* title = config.TitleOf(window.number)) added.title = title->title;
    setup.windows.push_back(added);
}

void AddXmlGauge(PanelSetup& setup, const PanelWindow& window, const PanelGaugeLine& line,
                 const std::string& path) {
    std::string content;
    std::string error;
    if (!ReadFileText(path, content, error)) {
        Note(setup, line.where, line.name + ": " + error);
        return;
    }
    setup.filesRead.push_back(path);
    const XmlGauge gauge = ReadXmlGauge(content, path);
    for (const ReadProblem& problem : gauge.problems) {
        setup.notes.push_back(FormatLocation(problem.where) + ": " + problem.message);
    }
    const std::string gaugeName = line.gauge.empty() ? line.module : line.gauge;
    for (const GaugeScript& script : gauge.scripts) {
        const bool run = script.kind == ScriptKind::Update ||
                         (script.kind == ScriptKind::Visible && ReadsStatusVariable(script.text));
        if (!run) continue;
        PanelScriptSetup added;
        added.gauge = line.name;
        added.label = script.kind == ScriptKind::Update ? gaugeName : gaugeName + " " + script.owner;
        added.gaugeNameLength = gaugeName.size();
        added.section = window.section;
        added.placementLine = line.where.line;
        added.file = script.where.file;
        added.line = script.where.line;
        added.kind = script.kind;
        added.hasFrequency = script.hasFrequency;
        added.frequency = script.frequency;
        added.text = script.text;
        setup.scripts.push_back(added);
    }
}

void AddGauge(PanelSetup& setup, const PanelWindow& window, const PanelGaugeLine& line,
              const std::string& panelFolder, const std::vector<std::string>& gaugeFolders) {
    if (EqualsIgnoringCase(line.gauge, kModuleGaugeName)) {
        setup.hasModuleGauge = true;
        setup.hasParameterText = line.hasParameterText;
        setup.parameterText = line.parameterText;
        return;
    }
    const GaugeFileLookup found = LocateGaugeFile(line.module, line.gauge, panelFolder, gaugeFolders);
    switch (found.kind) {
    case GaugeFileKind::XmlFile: AddXmlGauge(setup, window, line, found.path); break;
    case GaugeFileKind::Module:
        Note(setup, line.where, line.name + ": a gauge DLL other than the module is not run");
        break;
    case GaugeFileKind::Cabinet:
        Note(setup, line.where, line.name + ": gauges inside a .cab archive are not read");
        break;
    case GaugeFileKind::NotFound:
        Note(setup, line.where, line.name + ": not found in the panel folder or a gauge folder");
        break;
    }
}

// A gauge file placed on several gauge lines (on the 2D panel and in a
// virtual cockpit, say) runs once for each; its labels then carry the
// section, so that the timeline tells the instances apart.
void NameRepeatedPlacements(PanelSetup& setup) {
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
                    PanelSetup& setup, std::string& error) {
    std::string content;
    if (!ReadFileText(panelPath, content, error)) return false;
    const PanelConfig config = ReadPanelConfig(content, panelPath);
    setup = PanelSetup{};
    setup.path = panelPath;
    setup.filesRead.push_back(panelPath);
    for (const ReadProblem& problem : config.problems) {
        setup.notes.push_back(FormatLocation(problem.where) + ": " + problem.message);
    }
    const std::string panelFolder = FolderOf(panelPath);
    for (const PanelWindow& window : config.windows) {
        AddWindow(setup, config, window);
        for (const PanelGaugeLine& line : window.gauges)
            AddGauge(setup, window, line, panelFolder, gaugeFolders);
    }
    NameRepeatedPlacements(setup);
    if (!setup.hasModuleGauge) {
        setup.notes.push_back(panelPath + ": no gauge line places MODULE!" + kModuleGaugeName +
                              ": the module's gauge gets no parameter text and no updates of its own");
    }
    return true;
}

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
    std::string text = window.identText == number ? number : window.identText + " (" + number + ")";
    if (!window.title.empty()) text += " \"" + window.title + "\"";
    return text;
}

// The lint of a whole aircraft (see aircraft_lint.h).
#include "emulator/lint/aircraft_lint.h"

#include <algorithm>
#include <utility>

#include "emulator/files/file_text.h"
#include "emulator/lint/gauge_file_lint.h"
#include "emulator/lint/name_lint.h"
#include "emulator/lint/panel_lint.h"
#include "emulator/lint/script_lint.h"
#include "emulator/panel/xml_document.h"
#include "emulator/script/script_tokenizer.h"
#include "emulator/text/nearest_name.h"
#include "emulator/text/text_encoding.h"

namespace {

// True only when the path is longer than the folder, starts with it (case-sensitively) and
// continues at a separator: with folder "gauges", "gauges/a.xml" matches but "gaugesX/a.xml" does
// not, while a folder ending in '/' or '\\' accepts whatever follows.
bool InFolder(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    const char next = path[folder.size()];
    return next == '/' || next == '\\' || folder.back() == '/' || folder.back() == '\\';
}

// With lintStock every file is linted; otherwise a file under any stock folder is skipped, and
// with no stock folders listed every file is linted.
bool Linted(const std::string& path, const LintOptions& options) {
    if (options.lintStock) return true;
    for (const std::string& folder : options.stockFolders) {
        if (InFolder(path, folder)) return false;
    }
    return true;
}

// Each macro used that the gauge does not define, with the nearest that it
// does; the scripts that use one are not linted further (their text is not
// what their author wrote).
void LintUndefinedMacros(const XmlGauge& gauge, LintSink& sink) {
    std::vector<std::string_view> defined(gauge.macroNames.begin(), gauge.macroNames.end());
    for (const UndefinedMacroUse& use : gauge.undefinedMacros) {
        const std::string shown = "@" + PrintableExcerpt(use.name, 60);
        // A name that matches a definition only when case is ignored gets a MacroCase finding
        // suggesting the defined spelling, and is not also reported as undefined.
        if (!use.definedInOtherCase.empty()) {
            const std::string meant = "@" + PrintableExcerpt(use.definedInOtherCase, 60);
            std::string message = shown;
            message += " is defined in this gauge only as ";
            message += meant;
            message +=
                "; whether the simulator takes one for the other is not documented: write it as "
                "defined";
            sink.Add(FindingRuleId::MacroCase, use.where, std::move(message), meant);
            continue;
        }
        // Only the single nearest defined name is asked for; when none is near, the suggestion is
        // empty and the message has no "nearest" part.
        const std::vector<std::string> nearest = NearestNames(use.name, defined, 1);
        const std::string suggestion = nearest.empty() ? std::string() : "@" + nearest.front();
        std::string message = "the macro " + shown;
        message +=
            " is defined nowhere in this gauge: the script keeps it as written and does not run "
            "as meant";
        if (!suggestion.empty()) message += "; nearest: " + suggestion;
        sink.Add(FindingRuleId::MacroUndefined, use.where, std::move(message), suggestion);
    }
    // When the gauge's list of undefined uses was cut short, one extra finding at the last listed
    // use says so; an empty list leaves no place to attach it.
    if (gauge.moreUndefinedMacros && !gauge.undefinedMacros.empty()) {
        sink.Add(FindingRuleId::MacroUndefined, gauge.undefinedMacros.back().where,
                 "more macros that this gauge defines nowhere are used after this one; they are not "
                 "listed");
    }
}

void LintScripts(const ModelGaugeFile& file, LintSink& sink, std::vector<std::string>& luaTexts) {
    LintUndefinedMacros(file.gauge, sink);
    GaugeRegisters registers;
    int luaScripts = 0;
    SourceLocation firstLua;
    // Lua scripts are only counted and located here, so a single LuaNotLinted finding at the first
    // of them covers them all.
    for (std::size_t i = 0; i < file.gauge.scripts.size(); ++i) {
        const GaugeScript& script = file.gauge.scripts[i];
        if (IsLuaScript(script.text)) {
            if (luaScripts++ == 0) firstLua = script.where;
            continue;
        }
        if (script.usesUndefinedMacro) {
            // Its findings would be about a name left as written; its
            // registers still count for the gauge's other scripts.
            std::vector<LintFinding> unsaid;
            // The findings land in `unsaid` and are dropped when this branch ends, while
            // `registers` still takes the script's uses.
            LintSink quiet(unsaid);
            LintScript(script, TokenizeScript(script.text, script.where.line), quiet, registers);
            continue;
        }
        LintScript(script, TokenizeScript(script.text, script.where.line), sink, registers);
        // Indexes file.scripts with the position in gauge.scripts, so the two lists must line up
        // and file.scripts must be at least as long.
        LintScriptWords(script, file.scripts[i], sink);
    }
    // Judged once, after every non-Lua script of the gauge has added its register uses.
    LintRegisters(registers, sink);
    if (luaScripts > 0) {
        sink.Add(FindingRuleId::LuaNotLinted, firstLua,
                 std::to_string(luaScripts) + (luaScripts == 1 ? " script" : " scripts") +
                     " of this gauge " + (luaScripts == 1 ? "is" : "are") +
                     " written in Lua (!lua), which the lint does not read");
    }
    // Lower-cased Lua texts go to LintVariableNames, so names a Lua script mentions count across
    // the aircraft even though the script is not linted.
    for (const GaugeScript& script : file.gauge.scripts) {
        if (IsLuaScript(script.text)) luaTexts.push_back(LowerAscii(script.text));
    }
}

}  // namespace

bool UsesModuleVariables(const PanelModel& model) {
    for (const ModelGaugeFile& file : model.files) {
        for (const VariableUse& use : file.uses) {
            if (ReadModuleVariableName(use.name).family != ModuleVariableFamily::None) return true;
        }
    }
    return false;
}

LintResult LintAircraft(const PanelModel& model, const LintOptions& options) {
    LintResult result;
    LintSink sink(result.findings);
    FolderListings folders;
    std::vector<std::string> luaTexts;
    std::vector<NamedUse> uses;
    // Counting first lets `uses` reserve once; each NamedUse points into the model's own use
    // lists, which stay put while this function runs.
    std::size_t useCount = 0;
    for (const ModelGaugeFile& file : model.files) useCount += file.uses.size();
    uses.reserve(useCount);
    for (const ModelGaugeFile& file : model.files) {
        const bool linted = Linted(file.path, options);
        // Uses of stock files join the list marked as not linted, so the names they write still
        // count when the other gauges' names are judged; their Lua texts are kept for the same
        // reason.
        for (const VariableUse& use : file.uses) uses.push_back({&use, linted});
        if (!linted) {
            for (const GaugeScript& script : file.gauge.scripts) {
                if (IsLuaScript(script.text)) luaTexts.push_back(LowerAscii(script.text));
            }
            continue;
        }
        LintScripts(file, sink, luaTexts);
        // The ranges the file's disable comments silence, kept by path for the filtering below and
        // for the caller.
        result.silenced[file.path] = LintGaugeFile(file.path, file.content, file.document, folders,
                                                   sink);
    }
    // Names are judged only after every file, stock or not, has added its uses and Lua texts.
    LintVariableNames(uses, luaTexts, sink);
    std::string panelText;
    std::string problem;
    // The panel.cfg is linted only when its text can be read; otherwise this step adds nothing.
    if (ReadFileText(model.path, panelText, problem))
        LintPanelConfig(model, panelText, !options.stockFolders.empty(), sink);
    // Silenced findings out; then by file, in the order the panel meets
    // them, and line.
    std::vector<LintFinding> kept;
    kept.reserve(result.findings.size());
    for (LintFinding& finding : result.findings) {
        // A finding whose file has no entry here, such as the panel.cfg or a stock gauge, is
        // always kept.
        const auto silenced = result.silenced.find(finding.where.file);
        if (silenced != result.silenced.end() &&
            IsSilenced(silenced->second, &RuleOf(finding.rule), finding.where.line))
            continue;
        kept.push_back(std::move(finding));
    }
    // Filtering first means only kept findings are ranked and sorted.
    OrderByFileAndLine(model, kept);
    result.findings = std::move(kept);
    return result;
}

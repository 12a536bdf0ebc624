// Script extraction from a parsed XML gauge. Elements that hold a script as
// their text: Update, Visible/Visibility, Value/Expression, Click/
// CallbackCode, and the new schema's Script (whose kind is its parent's). Formatted text (String,
// GaugeString, tooltips) holds scripts in %( ... )% blocks. What each
// element inherits from its ancestors (being inside a comment, the nearest
// labelled owner) is worked out once, parents before children, so the work
// grows with the file, not with its depth times its breadth.
#include "emulator/panel/gauge_scripts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "emulator/panel/macro_expansion.h"
#include "emulator/text/text_encoding.h"
#include "emulator/panel/xml_document.h"

namespace {

bool IsBlankText(std::string_view text) { return TrimBlanks(text).empty(); }

// `text` without its leading blanks; `line` counts the line ends skipped.
std::string_view SkipLeadingBlanks(std::string_view text, int& line) {
    std::size_t skipped = 0;
    while (skipped < text.size() && IsBlankOrLineEnd(text[skipped])) {
        if (text[skipped] == '\n') ++line;
        ++skipped;
    }
    return text.substr(skipped);
}

// An element's text from its first character that is not blank (the
// element's textLine is that character's line).
std::string_view ElementScriptText(const XmlElement& element) {
    int ignored = 0;
    return SkipLeadingBlanks(element.text, ignored);
}

bool NameIs(const XmlElement& element, const char* name) {
    return EqualsIgnoringCase(element.name, name);
}

// The kind of a script held directly by an element of this name; false for
// an element that holds no script.
bool KindOfHolder(std::string_view name, ScriptKind& kind) {
    struct Holder {
        const char* name;
        ScriptKind kind;
    };
    static const Holder kHolders[] = {
        {"Update", ScriptKind::Update},      {"Visible", ScriptKind::Visible},
        {"Visibility", ScriptKind::Visible}, {"Value", ScriptKind::Value},
        {"Expression", ScriptKind::Value},   {"Click", ScriptKind::Click},
        {"MouseClick", ScriptKind::Click},   {"CallbackCode", ScriptKind::Click},
        {"On", ScriptKind::Click},  // <Keys><On Event=...>, <On Key=...>: run when the pilot acts
    };
    for (const Holder& holder : kHolders) {
        if (EqualsIgnoringCase(name, holder.name)) {
            kind = holder.kind;
            return true;
        }
    }
    return false;
}

// A gauge holds far fewer scripts; beyond this the rest are not read.
constexpr std::size_t kMaxGaugeScripts = 50000;
// Problems about macros listed a gauge; more are summed up in one.
constexpr std::size_t kMaxMacroProblems = 50;
// An element's name or label within an owner's description.
constexpr std::size_t kOwnerExcerpt = 60;

bool IsFormattedText(std::string_view name) {
    static const char* const kNames[] = {"String", "GaugeString", "Tooltip", "TooltipText", "TooltipID"};
    for (const char* candidate : kNames) {
        if (EqualsIgnoringCase(name, candidate)) return true;
    }
    return false;
}

class Extractor {
public:
    Extractor(const XmlDocument& doc, XmlGauge& gauge, std::size_t fileSize)
        : doc_(doc), gauge_(gauge), path_(gauge.path), expander_(CollectMacros(doc), fileSize) {}

    void Run() {
        DetectSchema();
        ComputeInherited();
        for (std::size_t i = 1; i < doc_.elements.size() && !full_; ++i) {
            const XmlElement& element = doc_.elements[i];
            if (element.textLine == 0 || hidden_[i] || IsBlankText(element.text)) continue;
            ScriptKind kind = ScriptKind::Other;
            if (NameIs(element, "Script")) {
                KindOfHolder(doc_.elements[element.parent].name, kind);
                AddScript(i, kind, ElementScriptText(element), element.textLine);
            } else if (KindOfHolder(element.name, kind)) {
                AddScript(i, kind, ElementScriptText(element), element.textLine);
            } else if (IsFormattedText(element.name)) {
                AddFormattedBlocks(i);
            }
        }
    }

private:
    void DetectSchema() {
        for (const std::size_t child : doc_.elements[0].children) {
            const XmlElement& root = doc_.elements[child];
            if (NameIs(root, "Gauge")) {
                gauge_.schema = GaugeSchema::Old;
                if (const auto name = doc_.Attribute(root, "Name")) gauge_.name = std::string(*name);
            } else if (NameIs(root, "SimBase.Document")) {
                gauge_.schema = GaugeSchema::New;
                for (const std::size_t inner : root.children) {
                    const XmlElement& element = doc_.elements[inner];
                    if (!NameIs(element, "SimGauge.Gauge")) continue;
                    if (const auto name = doc_.Attribute(element, "id"))
                        gauge_.name = std::string(*name);
                }
            }
        }
    }

    static std::vector<GaugeMacro> CollectMacros(const XmlDocument& doc) {
        std::vector<GaugeMacro> macros;
        for (const XmlElement& element : doc.elements) {
            if (!NameIs(element, "Macro")) continue;
            auto name = doc.Attribute(element, "Name");
            if (!name) name = doc.Attribute(element, "id");
            if (!name) continue;
            const std::string* body = &element.text;
            for (const std::size_t child : element.children) {
                if (NameIs(doc.elements[child], "MacroValue")) body = &doc.elements[child].text;
            }
            macros.push_back({std::string(*name), std::string(TrimBlanks(*body))});
        }
        return macros;
    }

    // For every element, parents first: whether it lies inside a <Comment>
    // or a <Macro> (whose text is no script of its own), and its nearest
    // ancestor-or-self with an id or Name other than the root, with that
    // label.
    void ComputeInherited() {
        const std::size_t count = doc_.elements.size();
        hidden_.assign(count, false);
        labelled_.assign(count, 0);
        labels_.assign(count, std::string_view());
        for (std::size_t i = 1; i < count; ++i) {
            const XmlElement& element = doc_.elements[i];
            hidden_[i] = hidden_[element.parent] || NameIs(element, "Comment") ||
                         NameIs(element, "Macro");
            labelled_[i] = labelled_[element.parent];
            if (IsRoot(element)) continue;
            auto label = doc_.Attribute(element, "id");
            if (!label) label = doc_.Attribute(element, "Name");
            if (label) {
                labelled_[i] = static_cast<std::uint32_t>(i);
                labels_[i] = *label;
            }
        }
    }

    // Each element's 1-based position among its parent's children of the
    // same name, and how many such siblings it has; computed once.
    void ComputePositions() {
        positions_.assign(doc_.elements.size(), 1);
        sameNamed_.assign(doc_.elements.size(), 1);
        for (const XmlElement& element : doc_.elements) {
            std::unordered_map<std::string, std::size_t> seen;
            for (const std::size_t child : element.children) {
                positions_[child] = ++seen[doc_.elements[child].name];
            }
            for (const std::size_t child : element.children) {
                sameNamed_[child] = seen[doc_.elements[child].name];
            }
        }
    }

    static bool IsRoot(const XmlElement& element) {
        return NameIs(element, "Gauge") || NameIs(element, "SimGauge.Gauge") ||
               NameIs(element, "SimBase.Document");
    }

    // The nearest enclosing element with an id or Name, else the position
    // path of the holder's parent ("Gauge/Element[3]/Select").
    std::string OwnerOf(std::size_t holder) {
        const std::size_t start = doc_.elements[holder].parent;
        if (const std::uint32_t owner = labelled_[start]; owner != 0) {
            return PrintableExcerpt(doc_.elements[owner].name, kOwnerExcerpt) + " \"" +
                   PrintableExcerpt(labels_[owner], kOwnerExcerpt) + "\"";
        }
        if (positions_.empty()) ComputePositions();
        // Steps from the holder's parent up, joined from the top down.
        std::vector<std::string> steps;
        for (std::size_t i = start; i != 0 && steps.size() < 12; i = doc_.elements[i].parent) {
            std::string step = PrintableExcerpt(doc_.elements[i].name, kOwnerExcerpt);
            if (sameNamed_[i] > 1) step.append("[").append(std::to_string(positions_[i])).append("]");
            steps.push_back(std::move(step));
        }
        std::string path;
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            if (!path.empty()) path += '/';
            path += *step;
        }
        return path.empty() ? "(the document)" : path;
    }

    struct Frequency {
        bool present = false;
        double value = 0.0;
    };

    // An Update's rate: a Frequency attribute (old schema) or child element
    // (new; the last one counts). Read once an Update, however many scripts
    // it holds.
    Frequency FrequencyOf(std::size_t update) {
        const auto known = frequencies_.find(update);
        if (known != frequencies_.end()) return known->second;
        const XmlElement& element = doc_.elements[update];
        std::optional<std::string_view> written = doc_.Attribute(element, "Frequency");
        for (const std::size_t child : element.children) {
            if (NameIs(doc_.elements[child], "Frequency")) written = doc_.elements[child].text;
        }
        Frequency frequency;
        if (written) {
            // A number is short; the rest of a long text is no part of it.
            const std::string text(TrimBlanks(*written).substr(0, 40));
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (end != text.c_str()) frequency = {true, value};
        }
        frequencies_.emplace(update, frequency);
        return frequency;
    }

    // `raw` begins on `line`; the script starts at its first character that
    // is not blank.
    void AddScript(std::size_t holder, ScriptKind kind, std::string_view raw, int line) {
        if (gauge_.scripts.size() >= kMaxGaugeScripts) {
            full_ = true;
            gauge_.problems.push_back(
                {{path_, line}, "more scripts than any gauge holds; the rest of the file is not read"});
            return;
        }
        const std::string_view body = SkipLeadingBlanks(raw, line);
        const XmlElement& element = doc_.elements[holder];
        GaugeScript script;
        script.where = {path_, line};
        script.kind = kind;
        script.element = element.name;  // one of the few names that hold scripts
        if (kind == ScriptKind::Update) {
            const std::size_t update = NameIs(element, "Script") ? element.parent : holder;
            const Frequency frequency = FrequencyOf(update);
            script.hasFrequency = frequency.present;
            script.frequency = frequency.value;
            const auto hidden = doc_.Attribute(doc_.elements[update], "Hidden");
            script.runsWhileHidden = hidden && EqualsIgnoringCase(TrimBlanks(*hidden), "Yes");
        }
        script.owner = OwnerOf(holder);
        MacroExpansion expansion = expander_.Expand(body);
        script.usesUndefinedMacro = !expansion.undefined.empty();
        for (const std::string& name : expansion.undefined) NoteUndefinedMacro(body, line, name);
        if (expansion.moreUndefined) gauge_.moreUndefinedMacros = true;
        if (expansion.limited) {
            MacroProblem(script.where,
                         "macros expand beyond any real script's size; the expansion is cut short");
        }
        script.text = std::move(expansion.text);
        // Expansion grows the text by doubling; what is kept is its size.
        if (script.text.capacity() > script.text.size() + script.text.size() / 8)
            script.text.shrink_to_fit();
        gauge_.scripts.push_back(std::move(script));
    }

    // `name`, used in `body` (which begins on `line`) and defined nowhere.
    void NoteUndefinedMacro(std::string_view body, int line, const std::string& name) {
        if (gauge_.undefinedMacros.size() >= kMaxMacroProblems) {
            gauge_.moreUndefinedMacros = true;
            return;
        }
        if (gauge_.macroNames.empty()) {
            for (const GaugeMacro& macro : expander_.Macros()) gauge_.macroNames.push_back(macro.name);
        }
        UndefinedMacroUse use;
        // Its line: the first `@name` of the body that ends there. A use
        // made by another macro's text is not in the body: the script's line.
        use.where = {path_, line};
        for (std::size_t at = body.find('@'); at != std::string_view::npos;
             at = body.find('@', at + 1)) {
            const std::size_t end = at + 1 + name.size();
            if (body.compare(at + 1, name.size(), name) != 0) continue;
            if (end < body.size() && IsMacroNameChar(body[end])) continue;
            use.where.line += static_cast<int>(std::count(body.begin(), body.begin() + at, '\n'));
            break;
        }
        use.name = name;
        for (const std::string& defined : gauge_.macroNames) {
            if (EqualsIgnoringCase(defined, name)) use.definedInOtherCase = defined;
        }
        gauge_.undefinedMacros.push_back(std::move(use));
    }

    void MacroProblem(const SourceLocation& where, std::string message) {
        if (macroProblems_ < kMaxMacroProblems) {
            gauge_.problems.push_back({where, std::move(message)});
        } else if (macroProblems_ == kMaxMacroProblems) {
            gauge_.problems.push_back({where, "more faults with macros follow; they are not listed"});
        }
        ++macroProblems_;
    }

    // Each %( ... )% block of a formatted text is a script of its own.
    void AddFormattedBlocks(std::size_t holder) {
        const XmlElement& element = doc_.elements[holder];
        const std::string_view text = ElementScriptText(element);
        std::size_t from = 0;
        int line = element.textLine;
        while (!full_) {
            const std::size_t open = text.find("%(", from);
            if (open == std::string_view::npos) return;
            std::size_t close = text.find(")%", open + 2);
            if (close == std::string_view::npos) close = text.size();
            for (std::size_t i = from; i < open + 2; ++i) line += text[i] == '\n' ? 1 : 0;
            AddScript(holder, ScriptKind::Other, text.substr(open + 2, close - open - 2), line);
            if (close >= text.size()) return;
            for (std::size_t i = open + 2; i < close + 2; ++i) line += text[i] == '\n' ? 1 : 0;
            from = close + 2;
        }
    }

    const XmlDocument& doc_;
    XmlGauge& gauge_;
    SharedPath path_;  // the gauge's path, shared by every script read
    MacroExpander expander_;
    std::vector<bool> hidden_;
    std::vector<std::uint32_t> labelled_;  // 0: no labelled ancestor
    std::vector<std::string_view> labels_;
    std::unordered_map<std::size_t, Frequency> frequencies_;  // by Update element
    std::vector<std::size_t> positions_;
    std::vector<std::size_t> sameNamed_;
    std::size_t macroProblems_ = 0;
    bool full_ = false;
};

}  // namespace

const char* ScriptKindName(ScriptKind kind) {
    switch (kind) {
    case ScriptKind::Update: return "Update";
    case ScriptKind::Visible: return "Visible";
    case ScriptKind::Value: return "Value";
    case ScriptKind::Click: return "Click";
    case ScriptKind::Other: break;
    }
    return "other";
}

XmlGauge ReadXmlGauge(const std::string& content, const std::string& path) {
    return ReadXmlGauge(content, ParseXml(content), path);
}

XmlGauge ReadXmlGauge(const std::string& content, const XmlDocument& doc, const std::string& path) {
    XmlGauge gauge;
    gauge.path = path;
    for (const XmlProblem& problem : doc.problems)
        gauge.problems.push_back({{path, problem.line}, problem.message});
    Extractor(doc, gauge, content.size()).Run();
    if (gauge.schema == GaugeSchema::Unknown) {
        gauge.problems.push_back({{path, 1}, "neither a <Gauge> nor a <SimBase.Document> gauge"});
    }
    return gauge;
}

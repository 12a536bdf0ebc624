// Script extraction from a parsed XML gauge. Elements that hold a script as
// their text: Update, Visible/Visibility, Value/Expression, Click/
// CallbackCode, and the new schema's Script (whose kind is its parent's). Formatted text (String,
// GaugeString, tooltips) holds scripts in %( ... )% blocks.
#include "emulator/panel/gauge_scripts.h"

#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "emulator/panel/macro_expansion.h"
#include "emulator/text/text_encoding.h"
#include "emulator/panel/xml_document.h"

namespace {

bool IsBlankText(std::string_view text) { return TrimBlanks(text).empty(); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// `text` without its leading blanks; `line` counts the line ends skipped.
std::string_view SkipLeadingBlanks(std::string_view text, int& line) {
    std::size_t skipped = 0;
    while (skipped < text.size() && IsBlank(text[skipped])) {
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

bool IsFormattedText(std::string_view name) {
    static const char* const kNames[] = {"String", "GaugeString", "Tooltip", "TooltipText", "TooltipID"};
    for (const char* candidate : kNames) {
        if (EqualsIgnoringCase(name, candidate)) return true;
    }
    return false;
}

class Extractor {
public:
    Extractor(const XmlDocument& doc, XmlGauge& gauge) : doc_(doc), gauge_(gauge) {}

    void Run() {
        DetectSchema();
        CollectMacros();
        for (std::size_t i = 1; i < doc_.elements.size(); ++i) {
            const XmlElement& element = doc_.elements[i];
            if (element.textLine == 0 || IsBlankText(element.text) || InsideComment(i)) continue;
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
                if (const std::string* name = root.Attribute("Name")) gauge_.name = *name;
            } else if (NameIs(root, "SimBase.Document")) {
                gauge_.schema = GaugeSchema::New;
                for (const std::size_t inner : root.children) {
                    const XmlElement& element = doc_.elements[inner];
                    if (!NameIs(element, "SimGauge.Gauge")) continue;
                    if (const std::string* name = element.Attribute("id")) gauge_.name = *name;
                }
            }
        }
    }

    void CollectMacros() {
        for (const XmlElement& element : doc_.elements) {
            if (!NameIs(element, "Macro")) continue;
            const std::string* name = element.Attribute("Name");
            if (name == nullptr) name = element.Attribute("id");
            if (name == nullptr) continue;
            std::string body = element.text;
            for (const std::size_t child : element.children) {
                if (NameIs(doc_.elements[child], "MacroValue")) body = doc_.elements[child].text;
            }
            macros_.push_back({*name, std::string(TrimBlanks(body))});
        }
    }

    bool InsideComment(std::size_t index) const {
        for (std::size_t i = index; i != 0; i = doc_.elements[i].parent) {
            const XmlElement& element = doc_.elements[i];
            if (NameIs(element, "Comment") || NameIs(element, "Macro")) return true;
        }
        return false;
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
        for (std::size_t i = start; i != 0; i = doc_.elements[i].parent) {
            const XmlElement& element = doc_.elements[i];
            const std::string* label = element.Attribute("id");
            if (label == nullptr) label = element.Attribute("Name");
            if (label != nullptr && !IsRoot(element)) {
                return element.name + " \"" + PrintableExcerpt(*label, 60) + "\"";
            }
        }
        if (positions_.empty()) ComputePositions();
        // Steps from the holder's parent up, joined from the top down.
        std::vector<std::string> steps;
        for (std::size_t i = start; i != 0 && steps.size() < 12; i = doc_.elements[i].parent) {
            std::string step = doc_.elements[i].name;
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

    // An Update's rate: a Frequency attribute (old schema) or element (new).
    void ReadFrequency(const XmlElement& update, GaugeScript& script) const {
        const std::string* frequency = update.Attribute("Frequency");
        for (const std::size_t child : update.children) {
            if (NameIs(doc_.elements[child], "Frequency")) frequency = &doc_.elements[child].text;
        }
        if (frequency == nullptr) return;
        const std::string text(TrimBlanks(*frequency));
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end != text.c_str()) {
            script.hasFrequency = true;
            script.frequency = value;
        }
    }

    // `raw` begins on `line`; the script starts at its first character that
    // is not blank.
    void AddScript(std::size_t holder, ScriptKind kind, std::string_view raw, int line) {
        const std::string_view body = SkipLeadingBlanks(raw, line);
        const XmlElement& element = doc_.elements[holder];
        GaugeScript script;
        script.where = {gauge_.path, line};
        script.kind = kind;
        script.element = element.name;
        const XmlElement& update = NameIs(element, "Script") ? doc_.elements[element.parent] : element;
        if (kind == ScriptKind::Update) ReadFrequency(update, script);
        script.owner = OwnerOf(holder);
        MacroExpansion expansion = ExpandMacros(body, macros_);
        for (const std::string& name : expansion.undefined) {
            gauge_.problems.push_back({script.where, "the macro @" + PrintableExcerpt(name, 60) +
                                                         " is defined nowhere in this gauge"});
        }
        if (expansion.limited) {
            gauge_.problems.push_back({script.where,
                                       "macros expand beyond any real script's size; "
                                       "the expansion is cut short"});
        }
        script.text = std::move(expansion.text);
        gauge_.scripts.push_back(std::move(script));
    }

    // Each %( ... )% block of a formatted text is a script of its own.
    void AddFormattedBlocks(std::size_t holder) {
        const XmlElement& element = doc_.elements[holder];
        const std::string_view text = ElementScriptText(element);
        std::size_t from = 0;
        int line = element.textLine;
        while (true) {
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
    std::vector<GaugeMacro> macros_;
    std::vector<std::size_t> positions_;
    std::vector<std::size_t> sameNamed_;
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
    XmlGauge gauge;
    gauge.path = path;
    const XmlDocument doc = ParseXml(content);
    for (const XmlProblem& problem : doc.problems)
        gauge.problems.push_back({{path, problem.line}, problem.message});
    Extractor(doc, gauge).Run();
    if (gauge.schema == GaugeSchema::Unknown) {
        gauge.problems.push_back({{path, 1}, "neither a <Gauge> nor a <SimBase.Document> gauge"});
    }
    return gauge;
}

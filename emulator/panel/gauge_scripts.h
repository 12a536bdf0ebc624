// The XML gauge reader: every script of a gauge file, in both schemas (old
// `<Gauge>`, new `<SimBase.Document>`/`<SimGauge.Gauge>`), with its file,
// line, kind, the Update's frequency, the element it belongs to, and its
// text after macro expansion and entity decoding. `<Comment>` prose is not
// code and yields no script.
#pragma once

#include <string>
#include <vector>

#include "emulator/panel/source_location.h"

struct XmlDocument;

enum class GaugeSchema { Unknown, Old, New };

enum class ScriptKind { Update, Visible, Value, Click, Other };

// "Update", "Visible", "Value", "Click", "other".
const char* ScriptKindName(ScriptKind kind);

struct GaugeScript {
    SourceLocation where;  // the line of the script's first character
    ScriptKind kind = ScriptKind::Other;
    std::string element;        // the element that holds the text: "Visible", "Script", "String"
    bool hasFrequency = false;  // an <Update Frequency="N">
    double frequency = 0.0;
    // <Update Hidden="Yes"> (the FS2004 schema's attribute): the Update runs
    // while its window is hidden. What later versions do with it is not
    // documented.
    bool runsWhileHidden = false;
    std::string owner;  // for display: `Element "lamp"` or a position, `Gauge/Element[3]`
    // A macro it uses is defined nowhere in the gauge: its text holds the
    // name as written, so it is not the script its author meant.
    bool usesUndefinedMacro = false;
    // After macro expansion and entity decoding. Starts at the script's
    // first character; its line ends are the file's, so line k of the text
    // is line where.line + k - 1 of the file.
    std::string text;
};

// A use of a macro that no <Macro> of the gauge defines.
struct UndefinedMacroUse {
    SourceLocation where;  // the line of `@name` in the script, or the script's first line
    std::string name;
    // Defined with these letters in another case (`Sw` for a use `@sw`);
    // empty when none is. Whether the simulator matches macro names without
    // regard to case is not documented, so such a use is not expanded here.
    std::string definedInOtherCase;
};

struct XmlGauge {
    std::string path;
    GaugeSchema schema = GaugeSchema::Unknown;
    std::string name;                  // the gauge's Name attribute, if any
    std::vector<GaugeScript> scripts;  // in document order
    std::vector<ReadProblem> problems;
    // Undefined macros, the first few of the gauge; `moreUndefinedMacros`
    // when more are used. The gauge's macro names are kept only then.
    std::vector<UndefinedMacroUse> undefinedMacros;
    bool moreUndefinedMacros = false;
    std::vector<std::string> macroNames;
};

// Reads an XML gauge's content; `path` is used in locations only.
XmlGauge ReadXmlGauge(const std::string& content, const std::string& path);
// The same from `content` already parsed into `doc`.
XmlGauge ReadXmlGauge(const std::string& content, const XmlDocument& doc, const std::string& path);

// The L: variables an XML gauge's scripts read and write, each with its
// line, and for a write the constant the script pushes just before it (or
// the panel.cfg ident name written there in its place).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/panel/gauge_scripts.h"
#include "emulator/panel/source_location.h"
#include "emulator/script/script_tokenizer.h"

struct VariableUse {
    SourceLocation where;
    std::string name;                // as written, blanks around it trimmed
    std::string variableKind = "L";  // the letter(s) before the colon: "L", "A", "K"
    bool isWrite = false;
    bool constantKnown = false;  // a write right after a number
    double constant = 0.0;
    // A write right after a word that is a panel.cfg ident name
    // (GPS_PANEL): scripts know no such word; `identWordValue` is the number.
    std::string identWord;
    std::int64_t identWordValue = 0;
    // A write inside an if{ } or els{ } block: whether it runs depends on
    // values known only when the script runs.
    bool conditional = false;
    ScriptKind kind = ScriptKind::Other;
    std::size_t script = 0;  // index in the gauge's scripts
};

// Every L: read and write of every script of `gauge`, in file order.
std::vector<VariableUse> FindLocalVariableUses(const XmlGauge& gauge);
// The L: uses of one script (the gauge's `index`th) added
// to `localUses`, and those of every other kind (A:, K:, G:..., so that one
// of the module's names written with another prefix can be told) to
// `otherKindUses`; either may be null. From the script's tokens
// (TokenizeScript(script.text, script.where.line)), which the caller cuts
// once for this and for its code.
void FindScriptVariableUses(const GaugeScript& script, std::size_t index,
                            const std::vector<ScriptToken>& tokens, std::vector<VariableUse>* localUses,
                            std::vector<VariableUse>* otherKindUses);

// How many references the scripts of `gauge` hold at most, L: and other,
// counted from their texts without cutting them into tokens: what the
// lists of uses are sized for, so that they are allocated once.
struct ReferenceCounts {
    std::size_t local = 0;
    std::size_t otherKind = 0;
};
ReferenceCounts CountReferences(const XmlGauge& gauge);

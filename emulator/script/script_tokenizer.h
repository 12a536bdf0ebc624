// The tokenizer of the gauges' reverse-Polish scripts: it cuts a script's
// text into numbers, string literals, variable reads and writes, and words
// (operators, blocks, labels, registers and anything else), each with the
// line it starts on. It never fails: whatever it cannot read as something
// else becomes a word, for the caller to judge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ScriptTokenKind {
    Number,  // 12, -3.5, 1e3, 0x1F
    String,  // 'text'
    Read,    // (L:name, unit), (A:NAME), (C:module:name)
    Write,   // (>L:name, unit), (>K:EVENT)
    Word,    // + if{ } g3 :3 s0 sp1 l2 %( )% @macro, and anything else
};

// The texts of a token are views of the script it was cut from: they live
// as long as that text, and cost no copy (a gauge's scripts are cut into
// tokens more than once, and the tokens are most of a check's work).
struct ScriptToken {
    ScriptTokenKind kind = ScriptTokenKind::Word;
    std::string_view text;     // as written; a reference with its parentheses
    double number = 0.0;       // Number: its value
    std::string_view content;  // String: the characters between the quotes
    std::string variableKind;  // Read, Write: "L", "A", "K", ... or "C:module", upper-cased letters
    std::string_view name;     // Read, Write: the name, blanks around it trimmed
    std::string_view unit;     // Read, Write: the unit, empty when none is given
    int line = 0;              // 1-based line the token starts on
};

// Cuts `script` into tokens; `(* ... *)` comments are dropped. `firstLine` is
// the line of the script's first character in its file. The tokens' texts
// point into `script`.
std::vector<ScriptToken> TokenizeScript(std::string_view script, int firstLine);

const char* ScriptTokenKindName(ScriptTokenKind kind);

// L: variable uses through the scripts' tokenizer: a Write token right
// after a Number token writes that constant; any other value is unknown
// before the script runs.
#include "emulator/panel/variable_uses.h"

#include "emulator/panel/window_idents.h"

// Each Read or Write token becomes a use: L: ones go to localUses, all others to otherKindUses,
// and a null list drops that kind. The script's index is recorded as given.
void FindScriptVariableUses(const GaugeScript& script, std::size_t index,
                            const std::vector<ScriptToken>& tokens, std::vector<VariableUse>* localUses,
                            std::vector<VariableUse>* otherKindUses) {
    int blockDepth = 0;  // if{ and els{ blocks open at this token
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const ScriptToken& token = tokens[i];
        if (token.kind == ScriptTokenKind::Word) {
            if (token.text == "if{" || token.text == "els{") ++blockDepth;
            // Any "}" closes one open block, and only when one is open, so a stray "}" never
            // drives the depth below zero.
            if (token.text == "}" && blockDepth > 0) --blockDepth;
        }
        const bool read = token.kind == ScriptTokenKind::Read;
        const bool write = token.kind == ScriptTokenKind::Write;
        if (!read && !write) continue;
        std::vector<VariableUse>* uses = token.variableKind == "L" ? localUses : otherKindUses;
        if (uses == nullptr) continue;
        VariableUse& use = uses->emplace_back();
        use.variableKind = token.variableKind;
        use.where = {script.where.file, token.line};
        use.name = token.name;
        use.isWrite = write;
        // A write inside any if{ or els{ block may not happen, so it is marked conditional.
        use.conditional = write && blockDepth > 0;
        use.kind = script.kind;
        use.script = index;
        // Only a Number right before the write makes its value known: "1 (>L:x)" gives constant 1,
        // while "(L:a) (>L:x)" leaves it unknown.
        if (write && i > 0 && tokens[i - 1].kind == ScriptTokenKind::Number) {
            use.constantKnown = true;
            use.constant = tokens[i - 1].number;
        } else if (write && i > 0 && tokens[i - 1].kind == ScriptTokenKind::Word) {
            // A word that ReadIdent knows as a name rather than a number is kept with its value,
            // so the write is reported by that word.
            const IdentReading ident = ReadIdent(tokens[i - 1].text);
            if (ident.known && !ident.isNumber) {
                use.identWord = tokens[i - 1].text;
                use.identWordValue = ident.value;
            }
        }
    }
}

// Passing null for other kinds keeps only L: uses, tokenized from each script's own starting line.
std::vector<VariableUse> FindLocalVariableUses(const XmlGauge& gauge) {
    std::vector<VariableUse> uses;
    for (std::size_t index = 0; index < gauge.scripts.size(); ++index) {
        const GaugeScript& script = gauge.scripts[index];
        FindScriptVariableUses(script, index, TokenizeScript(script.text, script.where.line), &uses,
                               nullptr);
    }
    return uses;
}

// Counts on the raw text, not on tokens. A "(" with an optional ">", then letters, then ":" counts
// as one reference. It is local only when that is a single L or l: "(>L:x" is local, "(LA:x" is
// not.
ReferenceCounts CountReferences(const XmlGauge& gauge) {
    ReferenceCounts counts;
    for (const GaugeScript& script : gauge.scripts) {
        const std::string& text = script.text;
        for (std::size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
            std::size_t i = at + 1;
            if (i < text.size() && text[i] == '>') ++i;
            const std::size_t letters = i;
            while (i < text.size() &&
                   ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')))
                ++i;
            if (i == letters || i >= text.size() || text[i] != ':') continue;
            const bool local = i == letters + 1 && (text[letters] == 'L' || text[letters] == 'l');
            ++(local ? counts.local : counts.otherKind);
        }
    }
    return counts;
}

// L: variable uses through the scripts' tokenizer: a Write token right
// after a Number token writes that constant; any other value is unknown
// before the script runs.
#include "emulator/panel/variable_uses.h"

#include "emulator/panel/window_idents.h"
#include "emulator/script/script_tokenizer.h"

namespace {

// One pass over each script's tokens fills both lists, so that each script
// is tokenized once for both.
void FindVariableUses(const XmlGauge& gauge, std::vector<VariableUse>* localUses,
                      std::vector<VariableUse>* otherKindUses) {
    for (std::size_t index = 0; index < gauge.scripts.size(); ++index) {
        const GaugeScript& script = gauge.scripts[index];
        const std::vector<ScriptToken> tokens = TokenizeScript(script.text, script.where.line);
        int blockDepth = 0;  // if{ and els{ blocks open at this token
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const ScriptToken& token = tokens[i];
            if (token.kind == ScriptTokenKind::Word) {
                if (token.text == "if{" || token.text == "els{") ++blockDepth;
                if (token.text == "}" && blockDepth > 0) --blockDepth;
            }
            const bool read = token.kind == ScriptTokenKind::Read;
            const bool write = token.kind == ScriptTokenKind::Write;
            if (!read && !write) continue;
            std::vector<VariableUse>* uses = token.variableKind == "L" ? localUses : otherKindUses;
            if (uses == nullptr) continue;
            VariableUse use;
            use.variableKind = token.variableKind;
            use.where = {gauge.path, token.line};
            use.name = token.name;
            use.isWrite = write;
            use.conditional = write && blockDepth > 0;
            use.kind = script.kind;
            use.script = index;
            if (write && i > 0 && tokens[i - 1].kind == ScriptTokenKind::Number) {
                use.constantKnown = true;
                use.constant = tokens[i - 1].number;
            } else if (write && i > 0 && tokens[i - 1].kind == ScriptTokenKind::Word) {
                const IdentReading ident = ReadIdent(tokens[i - 1].text);
                if (ident.known && !ident.isNumber) {
                    use.identWord = tokens[i - 1].text;
                    use.identWordValue = ident.value;
                }
            }
            uses->push_back(std::move(use));
        }
    }
}

}  // namespace

std::vector<VariableUse> FindLocalVariableUses(const XmlGauge& gauge) {
    std::vector<VariableUse> uses;
    FindVariableUses(gauge, &uses, nullptr);
    return uses;
}

std::vector<VariableUse> FindOtherKindVariableUses(const XmlGauge& gauge) {
    std::vector<VariableUse> uses;
    FindVariableUses(gauge, nullptr, &uses);
    return uses;
}

void FindAllVariableUses(const XmlGauge& gauge, std::vector<VariableUse>& localUses,
                         std::vector<VariableUse>& otherKindUses) {
    FindVariableUses(gauge, &localUses, &otherKindUses);
}

// The script compiler (see script_program.h): one pass over the tokens that
// looks up each word in the language's table, then the jumps resolved, then
// the references bound.
#include "emulator/script/script_program.h"

#include <map>
#include <utility>

#include "emulator/text/text_encoding.h"

namespace {

// Compiles one token list into the caller's script and fills the caller's refusal. It keeps
// references to all three, so they must outlive it. Compile must run and succeed before Bind,
// since Bind walks the code that Compile emitted.
class Compiler {
public:
    Compiler(const std::vector<ScriptToken>& tokens, CompiledScript& script, ScriptRefusal& refusal)
        : tokens_(tokens), script_(script), refusal_(refusal) {}

    // Goto targets are resolved only after every token is compiled, so a jump may name a label
    // that comes later. index_ is a member, so CloseBlock can move it past an els{ that it takes
    // for itself.
    bool Compile() {
        for (index_ = 0; index_ < tokens_.size(); ++index_) {
            if (!CompileToken(tokens_[index_])) return false;
        }
        if (!blocks_.empty()) {
            // The innermost open block is reported, at the if{ or els{ that opened it.
            return Refuse(script_.code[blocks_.back().instruction].token, "if{ is never closed by }");
        }
        for (const auto& [instruction, label] : gotos_) {
            const auto found = labels_.find(label);
            if (found == labels_.end()) {
                refusal_.notEvaluable = true;
                return Refuse(script_.code[instruction].token,
                              "jumps to label :" + std::to_string(label) +
                                  ", which the script lacks; what the simulator does then is not "
                                  "documented");
            }
            // The jump's operand becomes the instruction index that was recorded for the label.
            script_.code[instruction].operand = found->second;
        }
        return true;
    }

    // Only instructions whose word has the Reference form are bound. Their token index reaches
    // into tokens_, the same list that Compile read.
    bool Bind(ScriptVariables& variables) {
        for (ScriptInstruction& instruction : script_.code) {
            if (ScriptWordOf(instruction.op).form != WordForm::Reference) {
                continue;
            }
            std::string reason;
            // variables.Bind receives the instruction's operand, which holds the slot per
            // ScriptInstruction. A failed bind is refused with the reason that Bind writes.
            if (!variables.Bind(tokens_[instruction.token], instruction.operand, reason)) {
                return Refuse(instruction.token, reason);
            }
        }
        return true;
    }

private:
    // isElse marks a block opened by els{, so its closing } cannot take a further els{.
    struct Block {
        bool isElse;
        std::size_t instruction;  // the jump to patch at its end
    };

    // A read or write whose unit is "string", in any case, uses the text form. A write to a "K"
    // variable always sends an event, whatever its unit.
    bool CompileToken(const ScriptToken& token) {
        switch (token.kind) {
        case ScriptTokenKind::Number: Emit(ScriptOp::Push).number = token.number; return true;
        case ScriptTokenKind::String:
            Emit(ScriptOp::PushText).operand = static_cast<std::uint32_t>(script_.texts.size());
            script_.texts.emplace_back(token.content);
            return true;
        case ScriptTokenKind::Read:
        case ScriptTokenKind::Write: {
            const bool text = EqualsIgnoringCase(token.unit, "string");
            if (token.kind == ScriptTokenKind::Read) {
                Emit(text ? ScriptOp::ReadText : ScriptOp::Read);
            } else if (token.variableKind == "K") {
                Emit(ScriptOp::SendEvent);
            } else {
                Emit(text ? ScriptOp::WriteText : ScriptOp::Write);
            }
            return true;
        }
        case ScriptTokenKind::Word: return CompileWord(token.text);
        }
        // This is reached only for a kind outside the enumerators handled above.
        return Refuse(index_, "unknown token");
    }

    bool CompileWord(std::string_view word) {
        std::uint32_t number = 0;
        // For numbered words such as gN, :N, sN, spN and lN, the lookup writes N into number.
        const ScriptWord* entry = FindScriptWord(word, &number);
        if (entry == nullptr) return RefuseUnknown(word);
        switch (entry->op) {
        case ScriptOp::If:
            if (blocks_.size() >= kScriptMaxNesting) {
                return Refuse(index_,
                              "if{ blocks nest deeper than " + std::to_string(kScriptMaxNesting));
            }
            // The If's index is recorded before it is emitted, so the matching } can patch its
            // operand.
            blocks_.push_back(Block{false, script_.code.size()});
            Emit(ScriptOp::If);
            return true;
        case ScriptOp::EndBlock: return CloseBlock();
        // An els{ is refused here only when it does not directly follow a }; otherwise CloseBlock
        // has already consumed it.
        case ScriptOp::Else: return Refuse(index_, "els{ does not follow the } of an if{");
        case ScriptOp::Jump:
            gotos_.emplace_back(script_.code.size(), number);
            Emit(ScriptOp::Jump);
            return true;
        case ScriptOp::Label:
            // A label emits nothing and maps to the index of the next instruction. For example,
            // ":3" read when the code holds 5 instructions maps 3 to 5. A second definition of the
            // same label is refused.
            if (!labels_.emplace(number, static_cast<std::uint32_t>(script_.code.size())).second) {
                return Refuse(index_, "label :" + std::to_string(number) + " is defined twice");
            }
            return true;
        case ScriptOp::Store:
        case ScriptOp::StoreAndPop:
        case ScriptOp::Load: return EmitRegister(entry->op, number);
        default: Emit(entry->op); return true;
        }
    }

    bool RefuseUnknown(std::string_view word) {
        if (StartsWith(word, "%(") || StartsWith(word, ")%"))
            return Refuse(index_, "formatting blocks %( )% are not evaluated");
        if (StartsWith(word, "@")) return Refuse(index_, "a macro that was not expanded");
        refusal_.unknownWord = true;
        refusal_.nearest = NearestScriptWord(word);
        if (!refusal_.nearest.empty())
            return Refuse(index_, "unknown word (did you mean " + refusal_.nearest + "?)");
        return Refuse(index_, "unknown word");
    }

    // The If's operand is patched after any Else is emitted. For example, if{ at 2 with a body at
    // 3 and 4, then } els{, emits the Else at 5 and sets the If's operand to 6, the start of the
    // else body. The Else's own operand is patched at its own }.
    bool CloseBlock() {
        if (blocks_.empty()) return Refuse(index_, "} closes no if{");
        const Block block = blocks_.back();
        blocks_.pop_back();
        // The next token must be a word spelled exactly "els{", with no case folding.
        const bool elseFollows = !block.isElse && index_ + 1 < tokens_.size() &&
                                 tokens_[index_ + 1].kind == ScriptTokenKind::Word &&
                                 tokens_[index_ + 1].text == "els{";
        if (elseFollows) {
            ++index_;  // the els{ belongs to this }
            blocks_.push_back(Block{true, script_.code.size()});
            Emit(ScriptOp::Else);
        }
        script_.code[block.instruction].operand = static_cast<std::uint32_t>(script_.code.size());
        return true;
    }

    // The register number comes from the word, and only 0 to kScriptRegisters - 1 is accepted.
    bool EmitRegister(ScriptOp op, std::uint32_t number) {
        if (number >= kScriptRegisters) {
            return Refuse(index_, "register " + std::to_string(number) + " is outside 0-" +
                                      std::to_string(kScriptRegisters - 1));
        }
        Emit(op).operand = number;
        return true;
    }

    // A negative count in the table, meaning the count varies, is stored as 0. The returned
    // reference is only valid until the next push_back, so callers set their fields at once.
    ScriptInstruction& Emit(ScriptOp op) {
        ScriptInstruction instruction;
        instruction.op = op;
        const int takes = ScriptWordOf(op).takes;
        instruction.takes = static_cast<std::uint8_t>(takes > 0 ? takes : 0);
        instruction.token = static_cast<std::uint32_t>(index_);
        script_.code.push_back(instruction);
        return script_.code.back();
    }

    // Refuse takes a token index, not an instruction index. It always returns false, so callers
    // can return its result directly.
    bool Refuse(std::size_t token, const std::string& reason) {
        refusal_.line = tokens_[token].line;
        refusal_.token = tokens_[token].text;
        refusal_.reason = reason;
        return false;
    }

    const std::vector<ScriptToken>& tokens_;
    CompiledScript& script_;
    ScriptRefusal& refusal_;
    std::size_t index_ = 0;
    std::vector<Block> blocks_;
    std::map<std::uint32_t, std::uint32_t> labels_;             // label -> instruction
    std::vector<std::pair<std::size_t, std::uint32_t>> gotos_;  // instruction -> label
};

// This returns true when the text is refused. The refusal shows the first 20 bytes followed by
// "...", and the limit is given in KiB, 256 with the current constant.
bool RefuseIfTooLong(std::string_view text, int firstLine, ScriptRefusal& refusal) {
    if (text.size() <= kMaxScriptLength) return false;
    refusal.line = firstLine;
    refusal.token = std::string(text.substr(0, 20)) + "...";
    refusal.reason = "a script of " + std::to_string(text.size()) + " bytes, longer than any gauge's (" +
                     std::to_string(kMaxScriptLength / 1024) + " KiB at most)";
    return true;
}

}  // namespace

// The outputs are reset and the length is checked before TokenizeScript runs, so an oversized text
// is never cut into tokens.
bool CompileScript(std::string_view text, int firstLine, ScriptVariables& variables,
                   CompiledScript& script, ScriptRefusal& refusal) {
    refusal = ScriptRefusal{};
    script = CompiledScript{};
    // Too long a script is refused before it is cut into tokens.
    if (RefuseIfTooLong(text, firstLine, refusal)) return false;
    return CompileScriptTokens(text, firstLine, TokenizeScript(text, firstLine), variables, script,
                               refusal);
}

bool CompileScriptTokens(std::string_view text, int firstLine, const std::vector<ScriptToken>& tokens,
                         ScriptVariables& variables, CompiledScript& script, ScriptRefusal& refusal) {
    refusal = ScriptRefusal{};
    script = CompiledScript{};
    if (RefuseIfTooLong(text, firstLine, refusal)) return false;
    // Only a first token that is exactly "!lua" marks a Lua script.
    if (!tokens.empty() && tokens.front().text == "!lua") {
        refusal.line = tokens.front().line;
        refusal.token = std::string(tokens.front().text);
        refusal.reason = "a Lua script, not a reverse-Polish one: it is not run here";
        refusal.notEvaluable = true;
        return false;
    }
    // script.tokens mirrors the input one to one, so an instruction's token index serves both the
    // compiler's tokens and the report places.
    script.tokens.reserve(tokens.size());
    script.code.reserve(tokens.size());
    for (const ScriptToken& token : tokens) {
        script.tokens.push_back({std::string(token.text), token.line, token.variableKind,
                                 token.kind == ScriptTokenKind::Write});
    }
    Compiler compiler(tokens, script, refusal);
    // Bind runs only when Compile succeeds. On either failure only the code is cleared; the token
    // places and text literals stay.
    if (!compiler.Compile() || !compiler.Bind(variables)) {
        script.code.clear();
        return false;
    }
    return true;
}

// The line, token and reason are joined with ": ", and the caller adds the file.
std::string DescribeRefusal(const ScriptRefusal& refusal) {
    return std::to_string(refusal.line) + ": " + refusal.token + ": " + refusal.reason;
}

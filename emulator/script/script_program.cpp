// The script compiler (see script_program.h): one pass over the tokens that
// looks up each word, then the jumps resolved, then the references bound.
#include "emulator/script/script_program.h"

#include <map>
#include <utility>

#include "emulator/text/text_encoding.h"

namespace {

struct WordOp {
    const char* word;
    ScriptOp op;
};

// Every operator word the evaluator runs, with its alternative spellings.
// `int` truncates toward zero and `ceil` rounds up; `div` divides as `/`.
constexpr WordOp kOperators[] = {
    {"+", ScriptOp::Add},          {"-", ScriptOp::Subtract},    {"*", ScriptOp::Multiply},
    {"/", ScriptOp::Divide},       {"div", ScriptOp::Divide},    {"%", ScriptOp::Modulo},
    {"++", ScriptOp::Increment},   {"--", ScriptOp::Decrement},  {"/-/", ScriptOp::Negate},
    {"neg", ScriptOp::Negate},     {"==", ScriptOp::Equal},      {"!=", ScriptOp::NotEqual},
    {">", ScriptOp::Greater},      {"<", ScriptOp::Less},        {">=", ScriptOp::GreaterOrEqual},
    {"<=", ScriptOp::LessOrEqual}, {"!", ScriptOp::Not},         {"not", ScriptOp::Not},
    {"&&", ScriptOp::And},         {"and", ScriptOp::And},       {"||", ScriptOp::Or},
    {"or", ScriptOp::Or},          {"&", ScriptOp::BitAnd},      {"|", ScriptOp::BitOr},
    {"<<", ScriptOp::ShiftLeft},   {">>", ScriptOp::ShiftRight}, {"?", ScriptOp::Choose},
    {"rng", ScriptOp::InRange},    {"min", ScriptOp::Min},       {"max", ScriptOp::Max},
    {"pow", ScriptOp::Power},      {"abs", ScriptOp::Absolute},  {"flr", ScriptOp::Floor},
    {"near", ScriptOp::Nearest},   {"int", ScriptOp::Truncate},  {"ceil", ScriptOp::Ceiling},
    {"pi", ScriptOp::Pi},          {"d", ScriptOp::Duplicate},   {"p", ScriptOp::Drop},
    {"r", ScriptOp::Swap},         {"case", ScriptOp::Case},     {"quit", ScriptOp::Quit},
};

// Words that work on text, which the evaluator does not evaluate.
constexpr const char* kTextOperators[] = {
    "scmp",  "sicmp", "scat", "slen", "ssub", "sstr", "schr",
    "ssymb", "uc",    "lc",   "cap",  "symb", "chr",  "ord",
};

bool FindOperator(const std::string& word, ScriptOp& op) {
    for (const WordOp& entry : kOperators) {
        if (word == entry.word) {
            op = entry.op;
            return true;
        }
    }
    return false;
}

bool IsTextOperator(const std::string& word) {
    for (const char* text : kTextOperators) {
        if (word == text) return true;
    }
    return false;
}

// "g12" with prefix "g" gives 12. Digits only, at most nine of them.
bool NumberAfter(const std::string& word, const char* prefix, std::uint32_t& number) {
    const std::string_view view(word);
    const std::string_view head(prefix);
    if (view.size() <= head.size() || view.size() > head.size() + 9 ||
        view.substr(0, head.size()) != head) {
        return false;
    }
    std::uint32_t value = 0;
    for (const char c : view.substr(head.size())) {
        if (c < '0' || c > '9') return false;
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    }
    number = value;
    return true;
}

class Compiler {
public:
    Compiler(const std::vector<ScriptToken>& tokens, CompiledScript& script, ScriptRefusal& refusal)
        : tokens_(tokens), script_(script), refusal_(refusal) {}

    bool Compile() {
        for (index_ = 0; index_ < tokens_.size(); ++index_) {
            if (!CompileToken(tokens_[index_])) return false;
        }
        if (!blocks_.empty()) {
            return Refuse(script_.code[blocks_.back().instruction].token, "if{ is never closed by }");
        }
        for (const auto& [instruction, label] : gotos_) {
            const auto found = labels_.find(label);
            if (found == labels_.end()) {
                return Refuse(script_.code[instruction].token,
                              "jumps to label :" + std::to_string(label) + ", which the script lacks");
            }
            script_.code[instruction].operand = found->second;
        }
        return true;
    }

    bool Bind(ScriptVariables& variables) {
        for (ScriptInstruction& instruction : script_.code) {
            if (instruction.op != ScriptOp::Read && instruction.op != ScriptOp::Write &&
                instruction.op != ScriptOp::SendEvent) {
                continue;
            }
            std::string reason;
            if (!variables.Bind(tokens_[instruction.token], instruction.operand, reason)) {
                return Refuse(instruction.token, reason);
            }
        }
        return true;
    }

private:
    struct Block {
        bool isElse;
        std::size_t instruction;  // the jump to patch at its end
    };

    bool CompileToken(const ScriptToken& token) {
        switch (token.kind) {
        case ScriptTokenKind::Number: Emit(ScriptOp::Push).number = token.number; return true;
        case ScriptTokenKind::String: return Refuse(index_, "text values are not evaluated");
        case ScriptTokenKind::Read:
        case ScriptTokenKind::Write:
            if (EqualsIgnoringCase(token.unit, "string")) {
                return Refuse(index_, "text values are not evaluated");
            }
            if (token.kind == ScriptTokenKind::Read) {
                Emit(ScriptOp::Read);
            } else {
                Emit(token.variableKind == "K" ? ScriptOp::SendEvent : ScriptOp::Write);
            }
            return true;
        case ScriptTokenKind::Word: return CompileWord(token.text);
        }
        return Refuse(index_, "unknown token");
    }

    bool CompileWord(const std::string& word) {
        ScriptOp op = ScriptOp::Push;
        std::uint32_t number = 0;
        if (FindOperator(word, op)) {
            Emit(op);
        } else if (word == "if{") {
            if (blocks_.size() >= kScriptMaxNesting) {
                return Refuse(index_,
                              "if{ blocks nest deeper than " + std::to_string(kScriptMaxNesting));
            }
            blocks_.push_back(Block{false, script_.code.size()});
            Emit(ScriptOp::JumpIfZero);
        } else if (word == "}") {
            return CloseBlock();
        } else if (word == "els{") {
            return Refuse(index_, "els{ does not follow the } of an if{");
        } else if (NumberAfter(word, "g", number)) {
            gotos_.emplace_back(script_.code.size(), number);
            Emit(ScriptOp::Jump);
        } else if (NumberAfter(word, ":", number)) {
            if (!labels_.emplace(number, static_cast<std::uint32_t>(script_.code.size())).second) {
                return Refuse(index_, "label :" + std::to_string(number) + " is defined twice");
            }
        } else if (NumberAfter(word, "sp", number)) {
            return EmitRegister(ScriptOp::StoreAndPop, number);
        } else if (NumberAfter(word, "s", number)) {
            return EmitRegister(ScriptOp::Store, number);
        } else if (NumberAfter(word, "l", number)) {
            return EmitRegister(ScriptOp::Load, number);
        } else if (IsTextOperator(word)) {
            return Refuse(index_, "text operators are not evaluated");
        } else if (word.rfind("%(", 0) == 0 || word.rfind(")%", 0) == 0) {
            return Refuse(index_, "formatting blocks %( )% are not evaluated");
        } else if (word.rfind('@', 0) == 0) {
            return Refuse(index_, "a macro that was not expanded");
        } else {
            return Refuse(index_, "unknown word");
        }
        return true;
    }

    bool CloseBlock() {
        if (blocks_.empty()) return Refuse(index_, "} closes no if{");
        const Block block = blocks_.back();
        blocks_.pop_back();
        const bool elseFollows = !block.isElse && index_ + 1 < tokens_.size() &&
                                 tokens_[index_ + 1].kind == ScriptTokenKind::Word &&
                                 tokens_[index_ + 1].text == "els{";
        if (elseFollows) {
            ++index_;  // the els{ belongs to this }
            blocks_.push_back(Block{true, script_.code.size()});
            Emit(ScriptOp::Jump);
        }
        script_.code[block.instruction].operand = static_cast<std::uint32_t>(script_.code.size());
        return true;
    }

    bool EmitRegister(ScriptOp op, std::uint32_t number) {
        if (number >= kScriptRegisters) {
            return Refuse(index_, "register " + std::to_string(number) + " is outside 0-" +
                                      std::to_string(kScriptRegisters - 1));
        }
        Emit(op).operand = number;
        return true;
    }

    ScriptInstruction& Emit(ScriptOp op) {
        ScriptInstruction instruction;
        instruction.op = op;
        instruction.token = static_cast<std::uint32_t>(index_);
        script_.code.push_back(instruction);
        return script_.code.back();
    }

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

}  // namespace

bool CompileScript(std::string_view text, int firstLine, ScriptVariables& variables,
                   CompiledScript& script, ScriptRefusal& refusal) {
    script = CompiledScript{};
    if (text.size() > kMaxScriptLength) {
        refusal.line = firstLine;
        refusal.token = std::string(text.substr(0, 20)) + "...";
        refusal.reason = "a script of " + std::to_string(text.size()) +
                         " bytes, longer than any gauge's (" + std::to_string(kMaxScriptLength / 1024) +
                         " KiB at most)";
        return false;
    }
    const std::vector<ScriptToken> tokens = TokenizeScript(text, firstLine);
    script = CompiledScript{};
    script.tokens.reserve(tokens.size());
    script.code.reserve(tokens.size());
    for (const ScriptToken& token : tokens) script.tokens.push_back({token.text, token.line});
    Compiler compiler(tokens, script, refusal);
    if (!compiler.Compile() || !compiler.Bind(variables)) {
        script.code.clear();
        return false;
    }
    return true;
}

std::string DescribeRefusal(const ScriptRefusal& refusal) {
    return std::to_string(refusal.line) + ": " + refusal.token + ": " + refusal.reason;
}

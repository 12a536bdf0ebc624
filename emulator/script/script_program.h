// A script compiled once into a flat list of instructions: words looked up
// in the language's table (script_language.h), variable references bound
// to slots, `if{ } els{ }` blocks and `gN` jumps turned into jumps to
// instruction indices. A script that is not well formed (an unknown word,
// a block never closed, a missing label, a macro left unexpanded) is
// refused whole, with the first such token and its line. Words whose effect
// is unsure compile: they run an assumed effect, and the script's analysis
// (script_analysis.h) tells what depends on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/script/script_language.h"
#include "emulator/script/script_variables.h"

struct ScriptInstruction {
    ScriptOp op = ScriptOp::Push;
    std::uint32_t operand = 0;  // slot, register, jump target or text (index in texts)
    double number = 0.0;        // Push
    std::uint32_t token = 0;    // index of the token it came from, for reports
    // Values it takes, from the language's table (0 for a varying count,
    // which the machine works out when it runs it).
    std::uint8_t takes = 0;
};

// Where a token stood, for reports.
struct ScriptTokenPlace {
    std::string text;
    int line = 0;
    // For a reference: its kind ("L", "A", "C:module") and whether it writes.
    std::string variableKind;
    bool writes = false;
};

// Registers sN / spN / lN: 0 to 49.
constexpr std::uint32_t kScriptRegisters = 50;
// `if{` blocks may nest this deep.
constexpr std::size_t kScriptMaxNesting = 32;
// A longer script is refused whole: real ones stay far below, and each
// token costs some hundred bytes while the script is compiled, so this
// bounds that memory.
constexpr std::size_t kMaxScriptLength = std::size_t{256} * 1024;

struct CompiledScript {
    std::vector<ScriptInstruction> code;
    std::vector<ScriptTokenPlace> tokens;
    std::vector<std::string> texts;  // the 'text' literals, by PushText's operand
};

struct ScriptRefusal {
    int line = 0;
    std::string token;   // as written
    std::string reason;  // "unknown word", "} closes no if{", ...
    // The script may well work in the simulator, but what it does is not
    // known here: a Lua script (`!lua`), a jump to a label the script
    // lacks (shipped gauges end their branches so). Its effect is unknown,
    // not a fault of the script.
    bool notEvaluable = false;
    // A word the language does not have, and the known word nearest it
    // ("" when none is near).
    bool unknownWord = false;
    std::string nearest;
};

// Compiles `text` (whose first line is `firstLine` in its file) and binds its
// references through `variables` (nothing is bound when a word is refused).
// True on success; false with `refusal` filled.
bool CompileScript(std::string_view text, int firstLine, ScriptVariables& variables,
                   CompiledScript& script, ScriptRefusal& refusal);
// The same for a script its caller has already cut into `tokens`
// (TokenizeScript(text, firstLine)), so that a reader who needs the tokens
// too cuts each script once.
bool CompileScriptTokens(std::string_view text, int firstLine, const std::vector<ScriptToken>& tokens,
                         ScriptVariables& variables, CompiledScript& script, ScriptRefusal& refusal);

// "LINE: TOKEN: reason" without the file, which the caller prefixes.
std::string DescribeRefusal(const ScriptRefusal& refusal);

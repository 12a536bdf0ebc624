// A script compiled once into a flat list of instructions: operators looked
// up, variable references bound to slots, `if{ } els{ }` blocks and `gN`
// jumps turned into jumps to instruction indices. A script that holds
// anything the evaluator does not know is refused whole, with the first
// such token and its line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/script/script_variables.h"

enum class ScriptOp : std::uint8_t {
    Push,
    Read,
    Write,
    SendEvent,  // (>K:EVENT): pops its value, or sends 0 from an empty stack
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Increment,
    Decrement,
    Negate,
    Equal,
    NotEqual,
    Greater,
    Less,
    GreaterOrEqual,
    LessOrEqual,
    Not,
    And,
    Or,
    BitAnd,
    BitOr,
    ShiftLeft,
    ShiftRight,
    Choose,
    InRange,
    Min,
    Max,
    Power,
    Absolute,
    Floor,
    Nearest,
    Truncate,
    Ceiling,
    Pi,
    Duplicate,
    Drop,
    Swap,
    Store,
    StoreAndPop,
    Load,
    Case,
    Jump,
    JumpIfZero,
    Quit,
};

struct ScriptInstruction {
    ScriptOp op = ScriptOp::Push;
    std::uint32_t operand = 0;  // slot, register or jump target
    double number = 0.0;        // Push
    std::uint32_t token = 0;    // index of the token it came from, for reports
};

// Where a token stood, for reports.
struct ScriptTokenPlace {
    std::string text;
    int line = 0;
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
};

struct ScriptRefusal {
    int line = 0;
    std::string token;   // as written
    std::string reason;  // "unknown word", "text operators are not evaluated", ...
};

// Compiles `text` (whose first line is `firstLine` in its file) and binds its
// references through `variables` (nothing is bound when a word is refused).
// True on success; false with `refusal` filled.
bool CompileScript(std::string_view text, int firstLine, ScriptVariables& variables,
                   CompiledScript& script, ScriptRefusal& refusal);

// "LINE: TOKEN: reason" without the file, which the caller prefixes.
std::string DescribeRefusal(const ScriptRefusal& refusal);

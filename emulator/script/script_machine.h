// Runs compiled scripts. The stack, the registers and the space for texts
// are fixed arrays inside the machine, so a run allocates nothing. A word
// that finds too few values on the stack does not stop the run: what the
// simulator does then is not documented, and shipped gauges do it and still
// work, so each missing value is taken as 0 and the underflow is recorded
// (the first instruction and how many), and the writes after it happen.
// Faults that stop a run are returned, never thrown: stack overflow, a
// `case` selector out of range, more steps than a run may take (an endless
// `g` loop), or more text made than the text space holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "emulator/script/script_program.h"
#include "emulator/script/script_text.h"

constexpr std::size_t kScriptStackDepth = 128;
constexpr std::uint32_t kScriptMaxSteps = 100000;

enum class ScriptFault : std::uint8_t {
    None,
    StackOverflow,
    CaseOutOfRange,
    TooManySteps,
    TextSpaceFull,
};

struct ScriptRunResult {
    ScriptFault fault = ScriptFault::None;
    std::uint32_t instruction = 0;  // where the fault arose
    bool hasValue = false;          // the stack held a value at the end
    double value = 0.0;             // its top, the script's result (a text's number)
    bool valueIsText = false;
    std::string_view text;             // the result when a text; valid until the next run
    std::uint32_t underflows = 0;      // instructions run that found too few values
    std::uint32_t firstUnderflow = 0;  // the first of them, when any
};

class ScriptMachine {
public:
    // Runs `script` from its first instruction, with registers at 0.
    ScriptRunResult Run(const CompiledScript& script, ScriptVariables& variables);

    // The values left on the stack by the last run, bottom first; a text's
    // number is the number it reads as.
    std::size_t Depth() const { return depth_; }
    double At(std::size_t index) const;
    bool IsText(std::size_t index) const { return stack_[index].text != nullptr; }
    std::string_view TextAt(std::size_t index) const;
    double Register(std::uint32_t number) const { return registers_[number].number; }

    // A value on the stack: a number, or a text in the script or the text space.
    struct Value {
        double number = 0.0;
        const char* text = nullptr;  // null for a number
        std::uint32_t length = 0;
    };

private:
    bool Step(const ScriptInstruction& in, const CompiledScript& script, ScriptVariables& variables,
              std::size_t& pc, ScriptRunResult& result);
    bool Unary(ScriptOp op, Value& value);
    bool Binary(ScriptOp op, Value& a, const Value& b);
    bool TextResult(Value& into, std::string_view text);
    bool NumberText(const Value& value, std::array<char, kNumberTextSize>& buffer,
                    std::string_view& text) const;
    void PadBottom(std::size_t missing, ScriptRunResult& result, std::size_t at);

    std::array<Value, kScriptStackDepth> stack_{};
    std::array<Value, kScriptRegisters> registers_{};
    std::size_t depth_ = 0;
    ScriptTextSpace texts_;
};

// "LINE: TOKEN: what went wrong", for a faulted run, without the file.
std::string DescribeFault(const CompiledScript& script, const ScriptRunResult& result);
// "LINE: TOKEN: takes more values than the stack holds; ...", for a run
// that underflowed, without the file.
std::string DescribeUnderflow(const CompiledScript& script, const ScriptRunResult& result);

// Runs compiled scripts. The stack and the registers are fixed arrays inside
// the machine, so a run allocates nothing. Faults stop the run and are
// returned, never thrown: stack underflow or overflow, a `case` selector out
// of range, or more steps than a run may take (an endless `g` loop).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "emulator/script/script_program.h"

constexpr std::size_t kScriptStackDepth = 128;
constexpr std::uint32_t kScriptMaxSteps = 100000;

enum class ScriptFault : std::uint8_t {
    None,
    StackUnderflow,
    StackOverflow,
    CaseOutOfRange,
    TooManySteps,
};

struct ScriptRunResult {
    ScriptFault fault = ScriptFault::None;
    std::uint32_t instruction = 0;  // where the fault arose
    bool hasValue = false;          // the stack held a value at the end
    double value = 0.0;             // its top, the script's result
};

class ScriptMachine {
public:
    // Runs `script` from its first instruction, with registers at 0.
    ScriptRunResult Run(const CompiledScript& script, ScriptVariables& variables);

    // The values left on the stack by the last run, bottom first.
    std::size_t Depth() const { return depth_; }
    double At(std::size_t index) const { return stack_[index]; }
    double Register(std::uint32_t number) const { return registers_[number]; }

private:
    std::array<double, kScriptStackDepth> stack_{};
    std::array<double, kScriptRegisters> registers_{};
    std::size_t depth_ = 0;
};

// "LINE: TOKEN: what went wrong", for a faulted run, without the file.
std::string DescribeFault(const CompiledScript& script, const ScriptRunResult& result);

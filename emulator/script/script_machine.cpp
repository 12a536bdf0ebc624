// The script machine (see script_machine.h): a loop over the instructions
// with a fixed stack. Numbers are doubles throughout; bitwise operators work
// on the values truncated to 64-bit integers (NaN as 0, beyond the range
// saturated); `/` and `%` follow IEEE arithmetic (x / 0 is infinite).
#include "emulator/script/script_machine.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

// How many values an operator takes from the stack.
int Pops(ScriptOp op) {
    switch (op) {
    case ScriptOp::Push:
    case ScriptOp::Read:
    case ScriptOp::SendEvent:  // takes a value when there is one
    case ScriptOp::Pi:
    case ScriptOp::Load:
    case ScriptOp::Jump:
    case ScriptOp::Quit: return 0;
    case ScriptOp::Add:
    case ScriptOp::Subtract:
    case ScriptOp::Multiply:
    case ScriptOp::Divide:
    case ScriptOp::Modulo:
    case ScriptOp::Equal:
    case ScriptOp::NotEqual:
    case ScriptOp::Greater:
    case ScriptOp::Less:
    case ScriptOp::GreaterOrEqual:
    case ScriptOp::LessOrEqual:
    case ScriptOp::And:
    case ScriptOp::Or:
    case ScriptOp::BitAnd:
    case ScriptOp::BitOr:
    case ScriptOp::ShiftLeft:
    case ScriptOp::ShiftRight:
    case ScriptOp::Min:
    case ScriptOp::Max:
    case ScriptOp::Power:
    case ScriptOp::Swap: return 2;
    case ScriptOp::Choose:
    case ScriptOp::InRange: return 3;
    case ScriptOp::Case: return 2;  // k and i; the k values are checked when k is known
    default: return 1;
    }
}

// Whether an operator leaves one value more than it found (none leaves more).
bool Grows(ScriptOp op) {
    return op == ScriptOp::Push || op == ScriptOp::Read || op == ScriptOp::Pi || op == ScriptOp::Load ||
           op == ScriptOp::Duplicate;
}

std::int64_t ToInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

double FromInteger(std::int64_t value) { return static_cast<double>(value); }

double Shift(double value, double count, bool left) {
    const std::int64_t bits = ToInteger(value);
    const std::int64_t by = ToInteger(count);
    if (by < 0 || by > 63) return bits < 0 && !left ? -1.0 : 0.0;
    const auto unsignedBits = static_cast<std::uint64_t>(bits);
    if (left) return FromInteger(static_cast<std::int64_t>(unsignedBits << by));
    // An arithmetic shift: the sign is kept.
    const std::uint64_t shifted = bits < 0 ? ~(~unsignedBits >> by) : unsignedBits >> by;
    return FromInteger(static_cast<std::int64_t>(shifted));
}

double Truth(bool value) { return value ? 1.0 : 0.0; }

}  // namespace

ScriptRunResult ScriptMachine::Run(const CompiledScript& script, ScriptVariables& variables) {
    ScriptRunResult result;
    registers_.fill(0.0);
    depth_ = 0;
    const std::size_t size = script.code.size();
    std::size_t pc = 0;
    std::size_t current = 0;
    std::size_t lastJump = 0;  // a run that never ends goes through a jump
    std::uint32_t steps = 0;
    const auto fault = [&](ScriptFault kind, std::size_t at) {
        result.fault = kind;
        result.instruction = static_cast<std::uint32_t>(at);
        return result;
    };
    while (pc < size) {
        current = pc;
        if (++steps > kScriptMaxSteps) return fault(ScriptFault::TooManySteps, lastJump);
        const ScriptInstruction& in = script.code[pc];
        if (depth_ < static_cast<std::size_t>(Pops(in.op)))
            return fault(ScriptFault::StackUnderflow, current);
        if (depth_ == kScriptStackDepth && Grows(in.op))
            return fault(ScriptFault::StackOverflow, current);
        double* top = stack_.data() + depth_;  // one past the top
        ++pc;
        switch (in.op) {
        case ScriptOp::Push:
            *top = in.number;
            ++depth_;
            break;
        case ScriptOp::Read:
            *top = variables.Read(in.operand);
            ++depth_;
            break;
        case ScriptOp::Write:
            variables.Write(in.operand, top[-1]);
            --depth_;
            break;
        case ScriptOp::SendEvent:
            // Events without an argument are written with nothing before
            // them, `(>K:AP_MASTER)`: they are sent with 0.
            if (depth_ == 0) {
                variables.Write(in.operand, 0.0);
            } else {
                variables.Write(in.operand, top[-1]);
                --depth_;
            }
            break;
        case ScriptOp::Pi:
            *top = kPi;
            ++depth_;
            break;
        case ScriptOp::Load:
            *top = registers_[in.operand];
            ++depth_;
            break;
        case ScriptOp::Store: registers_[in.operand] = top[-1]; break;
        case ScriptOp::StoreAndPop:
            registers_[in.operand] = top[-1];
            --depth_;
            break;
        case ScriptOp::Duplicate:
            *top = top[-1];
            ++depth_;
            break;
        case ScriptOp::Drop: --depth_; break;
        case ScriptOp::Swap: std::swap(top[-1], top[-2]); break;
        case ScriptOp::Increment: top[-1] += 1.0; break;
        case ScriptOp::Decrement: top[-1] -= 1.0; break;
        case ScriptOp::Negate: top[-1] = -top[-1]; break;
        case ScriptOp::Not: top[-1] = Truth(top[-1] == 0.0); break;
        case ScriptOp::Absolute: top[-1] = std::fabs(top[-1]); break;
        case ScriptOp::Floor: top[-1] = std::floor(top[-1]); break;
        case ScriptOp::Nearest: top[-1] = std::round(top[-1]); break;
        case ScriptOp::Truncate: top[-1] = std::trunc(top[-1]); break;
        case ScriptOp::Ceiling: top[-1] = std::ceil(top[-1]); break;
        case ScriptOp::Jump:
            lastJump = current;
            pc = in.operand;
            break;
        case ScriptOp::JumpIfZero:
            --depth_;
            if (top[-1] == 0.0) pc = in.operand;
            break;
        case ScriptOp::Quit: pc = size; break;
        case ScriptOp::Choose:
            // a b c -> c ? a : b
            top[-3] = top[-1] != 0.0 ? top[-3] : top[-2];
            depth_ -= 2;
            break;
        case ScriptOp::InRange:
            // lo hi x -> lo <= x <= hi
            top[-3] = Truth(top[-3] <= top[-1] && top[-1] <= top[-2]);
            depth_ -= 2;
            break;
        case ScriptOp::Case: {
            // v1 ... vk k i -> the value i places below the top of the list:
            // i = 0 selects vk, the last one pushed.
            const double count = top[-2];
            const double index = std::trunc(top[-1]);
            if (!(count >= 1.0) || count != std::trunc(count) || !(index >= 0.0) || index >= count) {
                return fault(ScriptFault::CaseOutOfRange, current);
            }
            if (count > static_cast<double>(depth_ - 2))
                return fault(ScriptFault::StackUnderflow, current);
            const auto k = static_cast<std::size_t>(count);
            const auto i = static_cast<std::size_t>(index);
            const double selected = top[-3 - static_cast<std::ptrdiff_t>(i)];
            depth_ -= k + 2;
            stack_[depth_++] = selected;
            break;
        }
        default: {
            // The binary operators: a b -> a op b.
            const double a = top[-2];
            const double b = top[-1];
            double value = 0.0;
            switch (in.op) {
            case ScriptOp::Add: value = a + b; break;
            case ScriptOp::Subtract: value = a - b; break;
            case ScriptOp::Multiply: value = a * b; break;
            case ScriptOp::Divide: value = a / b; break;
            case ScriptOp::Modulo: value = std::fmod(a, b); break;
            case ScriptOp::Equal: value = Truth(a == b); break;
            case ScriptOp::NotEqual: value = Truth(a != b); break;
            case ScriptOp::Greater: value = Truth(a > b); break;
            case ScriptOp::Less: value = Truth(a < b); break;
            case ScriptOp::GreaterOrEqual: value = Truth(a >= b); break;
            case ScriptOp::LessOrEqual: value = Truth(a <= b); break;
            case ScriptOp::And: value = Truth(a != 0.0 && b != 0.0); break;
            case ScriptOp::Or: value = Truth(a != 0.0 || b != 0.0); break;
            case ScriptOp::BitAnd: value = FromInteger(ToInteger(a) & ToInteger(b)); break;
            case ScriptOp::BitOr: value = FromInteger(ToInteger(a) | ToInteger(b)); break;
            case ScriptOp::ShiftLeft: value = Shift(a, b, true); break;
            case ScriptOp::ShiftRight: value = Shift(a, b, false); break;
            case ScriptOp::Min: value = std::fmin(a, b); break;
            case ScriptOp::Max: value = std::fmax(a, b); break;
            case ScriptOp::Power: value = std::pow(a, b); break;
            default: break;
            }
            top[-2] = value;
            --depth_;
            break;
        }
        }
    }
    if (depth_ > 0) {
        result.hasValue = true;
        result.value = stack_[depth_ - 1];
    }
    return result;
}

std::string DescribeFault(const CompiledScript& script, const ScriptRunResult& result) {
    std::string what;
    switch (result.fault) {
    case ScriptFault::None: what = "no fault"; break;
    case ScriptFault::StackUnderflow: what = "takes more values than the stack holds"; break;
    case ScriptFault::StackOverflow:
        what = "the stack overflows (more than " + std::to_string(kScriptStackDepth) + " values)";
        break;
    case ScriptFault::CaseOutOfRange: what = "the case count or selector is outside the list"; break;
    case ScriptFault::TooManySteps:
        what = "the run exceeds " + std::to_string(kScriptMaxSteps) +
               " steps (an endless loop through g jumps)";
        break;
    }
    if (result.instruction >= script.code.size()) return what;
    const ScriptTokenPlace& place = script.tokens[script.code[result.instruction].token];
    return std::to_string(place.line) + ": " + place.text + ": " + what;
}

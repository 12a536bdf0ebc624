// The script machine (see script_machine.h): a loop over the instructions
// with a fixed stack. Numbers are doubles throughout; bitwise operators work
// on the values truncated to 64-bit integers (NaN as 0, beyond the range
// saturated); `/` and `%` follow IEEE arithmetic (x / 0 is infinite). A
// text on the stack carries the number it reads as, which numeric words
// take; a text word given a number takes the number as written (see
// script_text.h for both assumptions).
#include "emulator/script/script_machine.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "emulator/text/text_encoding.h"

namespace {

// Used by the pi word and by rddg, dgrd and rnor.
constexpr double kPi = 3.14159265358979323846;

using Value = ScriptMachine::Value;

// Whether an instruction leaves more values than it takes.
bool Grows(ScriptOp op) {
    // Run checks this before each step when the stack is already full. These ops write one value
    // at stack_[depth_] without taking any, so running them on a full stack would write past its
    // end; they are stopped with StackOverflow instead.
    switch (op) {
    case ScriptOp::Push:
    case ScriptOp::PushText:
    case ScriptOp::Read:
    case ScriptOp::ReadText:
    case ScriptOp::Pi:
    case ScriptOp::Load:
    case ScriptOp::Duplicate: return true;
    default: return false;
    }
}

// NaN gives 0. Values at or beyond the int64 limits saturate instead of reaching an out-of-range
// cast. The literal 9223372036854775807.0 rounds to 2^63 as a double, so the first test catches
// every value too large to convert. Other values truncate toward zero: -2.7 gives -2.
std::int64_t ToInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

double FromInteger(std::int64_t value) { return static_cast<double>(value); }

// A count outside 0..63 shifts every bit out: the result is 0, or -1 for a right shift of a
// negative value, as a full arithmetic shift would give. For example, 8 shifted by 70 gives 0, and
// -8 shifted right by 70 gives -1.
double Shift(double value, double count, bool left) {
    const std::int64_t bits = ToInteger(value);
    const std::int64_t by = ToInteger(count);
    if (by < 0 || by > 63) return bits < 0 && !left ? -1.0 : 0.0;
    // The shift is done on the unsigned form, because left-shifting a negative signed value is
    // undefined before C++20.
    const auto unsignedBits = static_cast<std::uint64_t>(bits);
    if (left) return FromInteger(static_cast<std::int64_t>(unsignedBits << by));
    // An arithmetic shift: the sign is kept.
    const std::uint64_t shifted = bits < 0 ? ~(~unsignedBits >> by) : unsignedBits >> by;
    return FromInteger(static_cast<std::int64_t>(shifted));
}

double Truth(bool value) { return value ? 1.0 : 0.0; }

// `angle` brought into [0, period).
double Normalize(double angle, double period) {
    // fmod keeps the sign of the angle, so a negative remainder is lifted by one period. For -90
    // with 360: fmod gives -90, and adding 360 gives 270. 720 gives 0.
    const double wrapped = std::fmod(angle, period);
    return wrapped < 0.0 ? wrapped + period : wrapped;
}

// A null text pointer and zero length mark a plain number. NumberText and Run tell texts from
// numbers by text != nullptr.
Value Number(double number) { return Value{number, nullptr, 0}; }

std::string_view TextView(const Value& value) { return {value.text, value.length}; }

}  // namespace

// No bounds check: index must be below the current depth.
double ScriptMachine::At(std::size_t index) const { return stack_[index].number; }

std::string_view ScriptMachine::TextAt(std::size_t index) const { return TextView(stack_[index]); }

// A text kept in the text space, as a value; false when the space is full.
bool ScriptMachine::TextResult(Value& into, std::string_view text) {
    // The value's number is what the text reads as, so numeric words can still use a text result.
    const char* kept = texts_.Keep(text);
    if (kept == nullptr) return false;
    into = Value{TextAsNumber(text), kept, static_cast<std::uint32_t>(text.size())};
    return true;
}

// A value as a text: a text as it is, a number written out in `buffer`.
bool ScriptMachine::NumberText(const Value& value, std::array<char, kNumberTextSize>& buffer,
                               std::string_view& text) const {
    // A text is viewed where it lies. A number is written into the caller's buffer, so `text`
    // stays valid only while that buffer lives. The function always returns true.
    if (value.text != nullptr) {
        text = TextView(value);
    } else {
        text = std::string_view(buffer.data(), NumberAsText(value.number, buffer));
    }
    return true;
}

// Zeros go below the existing values, so the values present stay on top in their order. For
// example, "5 -" on an empty stack is padded from [5] to [0, 5] and gives -5. underflows counts
// every padding, and only the first one records its instruction.
void ScriptMachine::PadBottom(std::size_t missing, ScriptRunResult& result, std::size_t at) {
    if (result.underflows++ == 0) result.firstUnderflow = static_cast<std::uint32_t>(at);
    // memmove, because the source and destination ranges overlap.
    std::memmove(stack_.data() + missing, stack_.data(), depth_ * sizeof(Value));
    for (std::size_t i = 0; i < missing; ++i) stack_[i] = Number(0.0);
    depth_ += missing;
}

// Number-only words are handled in the first switch. The rest see the value as text, a number
// through its written form. The result is false only when the text space is full.
bool ScriptMachine::Unary(ScriptOp op, Value& value) {
    const double x = value.number;
    std::array<char, kNumberTextSize> buffer{};
    std::string_view text;
    switch (op) {
    case ScriptOp::Increment: value = Number(x + 1.0); return true;
    case ScriptOp::Decrement: value = Number(x - 1.0); return true;
    case ScriptOp::Negate: value = Number(-x); return true;
    case ScriptOp::Not: value = Number(Truth(x == 0.0)); return true;
    case ScriptOp::BitNot: value = Number(FromInteger(~ToInteger(x))); return true;
    case ScriptOp::Absolute: value = Number(std::fabs(x)); return true;
    case ScriptOp::Floor: value = Number(std::floor(x)); return true;
    case ScriptOp::Nearest: value = Number(std::round(x)); return true;
    case ScriptOp::Truncate: value = Number(std::trunc(x)); return true;
    case ScriptOp::Ceiling: value = Number(std::ceil(x)); return true;
    case ScriptOp::Square: value = Number(x * x); return true;
    case ScriptOp::SquareRoot: value = Number(std::sqrt(x)); return true;
    case ScriptOp::NaturalLog: value = Number(std::log(x)); return true;
    case ScriptOp::Exponential: value = Number(std::exp(x)); return true;
    case ScriptOp::Log10: value = Number(std::log10(x)); return true;
    case ScriptOp::Sine: value = Number(std::sin(x)); return true;
    case ScriptOp::Cosine: value = Number(std::cos(x)); return true;
    case ScriptOp::Tangent: value = Number(std::tan(x)); return true;
    case ScriptOp::Cotangent: value = Number(1.0 / std::tan(x)); return true;
    case ScriptOp::ArcSine: value = Number(std::asin(x)); return true;
    case ScriptOp::ArcCosine: value = Number(std::acos(x)); return true;
    case ScriptOp::ArcTangent: value = Number(std::atan(x)); return true;
    case ScriptOp::RadiansToDegrees: value = Number(x * 180.0 / kPi); return true;
    case ScriptOp::DegreesToRadians: value = Number(x * kPi / 180.0); return true;
    case ScriptOp::NormalizeRadians: value = Number(Normalize(x, 2.0 * kPi)); return true;
    case ScriptOp::NormalizeDegrees: value = Number(Normalize(x, 360.0)); return true;
    case ScriptOp::Char: {
        // A code outside 1-255 gives the empty text.
        const double code = std::trunc(x);
        // The code is truncated, then range-checked: 65.9 gives the one-character text "A", while
        // 0 or 256 give the empty text.
        const char c = static_cast<char>(code >= 1.0 && code <= 255.0 ? static_cast<int>(code) : 0);
        return TextResult(value, c == 0 ? std::string_view() : std::string_view(&c, 1));
    }
    default: break;
    }
    // The result is ignored, since NumberText always returns true.
    NumberText(value, buffer, text);
    switch (op) {
    case ScriptOp::Ord:
        // The byte is cast through unsigned char so that a byte above 127 gives 128-255, not a
        // negative code. An empty text gives 0.
        value = Number(text.empty() ? 0.0 : static_cast<double>(static_cast<unsigned char>(text[0])));
        return true;
    case ScriptOp::TextLength: value = Number(static_cast<double>(text.size())); return true;
    case ScriptOp::Lower:
    case ScriptOp::Upper:
    case ScriptOp::Capitalize: {
        // The result needs its own room: `text` may point into the local buffer, which dies when
        // this function returns.
        char* out = texts_.Reserve(text.size());
        if (out == nullptr) return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // For cap, only the first character is raised and the rest are kept as they are, so
            // "hELLO" gives "HELLO". lc and uc map every character.
            const bool upper = op == ScriptOp::Upper || (op == ScriptOp::Capitalize && i == 0);
            out[i] = op == ScriptOp::Capitalize && i > 0 ? text[i]
                     : upper                             ? UpperAsciiChar(text[i])
                                                         : LowerAsciiChar(text[i]);
        }
        const std::string_view made(out, text.size());
        value = Value{TextAsNumber(made), out, static_cast<std::uint32_t>(made.size())};
        return true;
    }
    // Any other op leaves the value as it is.
    default: return true;
    }
}

// `a` is the deeper operand and receives the result, and Step then drops `b`; so "A B -" computes
// A-B. Numeric ops use a text's number.
bool ScriptMachine::Binary(ScriptOp op, Value& a, const Value& b) {
    const double x = a.number;
    const double y = b.number;
    switch (op) {
    case ScriptOp::Add: a = Number(x + y); return true;
    case ScriptOp::Subtract: a = Number(x - y); return true;
    case ScriptOp::Multiply: a = Number(x * y); return true;
    case ScriptOp::Divide: a = Number(x / y); return true;
    // fmod keeps the dividend's sign: 5 3 % gives 2, and -5 3 % gives -2. A divisor of 0 gives
    // NaN.
    case ScriptOp::Modulo: a = Number(std::fmod(x, y)); return true;
    // Divides, then truncates: 7 2 div gives 3.5 and then 3; -7 2 div gives -3.
    case ScriptOp::IntegerDivide: a = Number(std::trunc(x / y)); return true;
    case ScriptOp::Equal: a = Number(Truth(x == y)); return true;
    case ScriptOp::NotEqual: a = Number(Truth(x != y)); return true;
    case ScriptOp::Greater: a = Number(Truth(x > y)); return true;
    case ScriptOp::Less: a = Number(Truth(x < y)); return true;
    case ScriptOp::GreaterOrEqual: a = Number(Truth(x >= y)); return true;
    case ScriptOp::LessOrEqual: a = Number(Truth(x <= y)); return true;
    case ScriptOp::And: a = Number(Truth(x != 0.0 && y != 0.0)); return true;
    case ScriptOp::Or: a = Number(Truth(x != 0.0 || y != 0.0)); return true;
    case ScriptOp::BitAnd: a = Number(FromInteger(ToInteger(x) & ToInteger(y))); return true;
    case ScriptOp::BitOr: a = Number(FromInteger(ToInteger(x) | ToInteger(y))); return true;
    case ScriptOp::BitXor: a = Number(FromInteger(ToInteger(x) ^ ToInteger(y))); return true;
    case ScriptOp::ShiftLeft: a = Number(Shift(x, y, true)); return true;
    case ScriptOp::ShiftRight: a = Number(Shift(x, y, false)); return true;
    // fmin and fmax return the other operand when one of them is NaN.
    case ScriptOp::Min: a = Number(std::fmin(x, y)); return true;
    case ScriptOp::Max: a = Number(std::fmax(x, y)); return true;
    case ScriptOp::Power: a = Number(std::pow(x, y)); return true;
    // 8 2 log is ln 8 / ln 2 = 3.
    case ScriptOp::LogBase: a = Number(std::log(x) / std::log(y)); return true;
    case ScriptOp::ArcTangent2: a = Number(std::atan2(x, y)); return true;
    default: break;
    }
    std::array<char, kNumberTextSize> bufferA{};
    std::array<char, kNumberTextSize> bufferB{};
    std::string_view first;
    std::string_view second;
    NumberText(a, bufferA, first);
    NumberText(b, bufferB, second);
    switch (op) {
    case ScriptOp::TextCompare: a = Number(CompareTexts(first, second, false)); return true;
    case ScriptOp::TextCompareNoCase: a = Number(CompareTexts(first, second, true)); return true;
    case ScriptOp::TextFind: a = Number(FindInText(first, second)); return true;
    case ScriptOp::TextFindChar: {
        // The character as a text's first one, or as a code.
        const char c = b.text != nullptr ? (second.empty() ? '\0' : second[0])
                                         : static_cast<char>(static_cast<int>(ToInteger(y) & 0xFF));
        a = Number(FindInText(first, std::string_view(&c, 1)));
        return true;
    }
    case ScriptOp::TextSymbol: {
        // A negative or too large index leaves the empty text.
        const std::int64_t at = ToInteger(std::trunc(y));
        const bool inside = at >= 0 && static_cast<std::uint64_t>(at) < first.size();
        return TextResult(a,
                          inside ? first.substr(static_cast<std::size_t>(at), 1) : std::string_view());
    }
    case ScriptOp::TextConcat: {
        // Both parts are copied into one reservation, since either may point into the local
        // buffers. Each memcpy is skipped for an empty part, whose data pointer may be null.
        char* out = texts_.Reserve(first.size() + second.size());
        if (out == nullptr) return false;
        if (!first.empty()) std::memcpy(out, first.data(), first.size());
        if (!second.empty()) std::memcpy(out + first.size(), second.data(), second.size());
        const std::string_view made(out, first.size() + second.size());
        a = Value{TextAsNumber(made), out, static_cast<std::uint32_t>(made.size())};
        return true;
    }
    default: return true;
    }
}

// Run has already advanced pc past `in`, so pc - 1 is this instruction's index; jumps overwrite
// pc. Run has also padded the stack to in.takes, which makes the top[-n] reads below valid. On a
// fault the kind and instruction are recorded and false is returned.
bool ScriptMachine::Step(const ScriptInstruction& in, const CompiledScript& script,
                         ScriptVariables& variables, std::size_t& pc, ScriptRunResult& result) {
    const std::size_t current = pc - 1;
    const auto fault = [&](ScriptFault kind) {
        result.fault = kind;
        result.instruction = static_cast<std::uint32_t>(current);
        return false;
    };
    // top[-1] is the top value and top[-2] the one below it.
    Value* top = stack_.data() + depth_;  // one past the top
    switch (in.op) {
    case ScriptOp::Push:
        *top = Number(in.number);
        ++depth_;
        return true;
    case ScriptOp::PushText: {
        // A pushed literal points into script.texts, not into the text space.
        const std::string& text = script.texts[in.operand];
        *top = Value{TextAsNumber(text), text.data(), static_cast<std::uint32_t>(text.size())};
        ++depth_;
        return true;
    }
    case ScriptOp::Read:
        *top = Number(variables.Read(in.operand));
        ++depth_;
        return true;
    case ScriptOp::ReadText:
        if (!TextResult(*top, variables.ReadText(in.operand))) return fault(ScriptFault::TextSpaceFull);
        ++depth_;
        return true;
    case ScriptOp::Write:
        // A text value is written as its number.
        variables.Write(in.operand, top[-1].number);
        --depth_;
        return true;
    case ScriptOp::WriteText: {
        std::array<char, kNumberTextSize> buffer{};
        std::string_view text;
        NumberText(top[-1], buffer, text);
        variables.WriteText(in.operand, text, top[-1].number);
        --depth_;
        return true;
    }
    case ScriptOp::SendEvent:
        // Events without an argument are written with nothing before
        // them, `(>K:AP_MASTER)`: they are sent with 0.
        if (depth_ == 0) {
            variables.Write(in.operand, 0.0);
        } else {
            variables.Write(in.operand, top[-1].number);
            // When the stack holds a value, it is taken.
            --depth_;
        }
        return true;
    case ScriptOp::Pi:
        *top = Number(kPi);
        ++depth_;
        return true;
    case ScriptOp::Load:
        *top = registers_[in.operand];
        ++depth_;
        return true;
    // Store leaves the value on the stack. Registers keep the whole value, its text pointer
    // included.
    case ScriptOp::Store: registers_[in.operand] = top[-1]; return true;
    case ScriptOp::StoreAndPop:
        registers_[in.operand] = top[-1];
        --depth_;
        return true;
    case ScriptOp::Duplicate:
        *top = top[-1];
        ++depth_;
        return true;
    case ScriptOp::Drop: --depth_; return true;
    case ScriptOp::Swap: std::swap(top[-1], top[-2]); return true;
    // Empties the stack whatever its depth.
    case ScriptOp::Clear: depth_ = 0; return true;
    case ScriptOp::Backup: return true;  // its effect is not known: run as nothing
    case ScriptOp::If:
        // depth_ is lowered first, but top still points one past the old top, so top[-1] is the
        // condition just taken.
        --depth_;
        if (top[-1].number == 0.0) pc = in.operand;
        return true;
    case ScriptOp::Else:
    case ScriptOp::Jump: pc = in.operand; return true;
    // Setting pc to the end ends Run's loop normally, so the top of the stack still becomes the
    // result.
    case ScriptOp::Quit: pc = script.code.size(); return true;
    case ScriptOp::Choose:
        // a b c -> c ? a : b
        top[-3] = top[-1].number != 0.0 ? top[-3] : top[-2];
        depth_ -= 2;
        return true;
    case ScriptOp::InRange:
        // lo hi x -> lo <= x <= hi
        top[-3] = Number(Truth(top[-3].number <= top[-1].number && top[-1].number <= top[-2].number));
        depth_ -= 2;
        return true;
    case ScriptOp::TextSub: {
        // text start length -> the part of text from start (from 0), at most length long
        std::array<char, kNumberTextSize> buffer{};
        std::string_view text;
        NumberText(top[-3], buffer, text);
        const std::int64_t start = ToInteger(std::trunc(top[-2].number));
        const std::int64_t length = ToInteger(std::trunc(top[-1].number));
        std::string_view part;
        // A negative start, a start at or past the end, or a length of zero or less gives the
        // empty text. substr clamps the length to what remains: "ABCDE" 3 10 gives "DE".
        if (start >= 0 && length > 0 && static_cast<std::uint64_t>(start) < text.size())
            part = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
        // top is not moved, so top[-3] is still the text's slot, which becomes the new top.
        depth_ -= 2;
        if (!TextResult(top[-3], part)) return fault(ScriptFault::TextSpaceFull);
        return true;
    }
    case ScriptOp::Case: {
        // v1 ... vk k i -> the value i places below the top of the list:
        // i = 0 selects vk, the last one pushed.
        if (depth_ < 2) PadBottom(2 - depth_, result, current);
        top = stack_.data() + depth_;
        const double count = top[-2].number;
        const double index = std::trunc(top[-1].number);
        // The count must be a whole number from 1 to the stack size, and the truncated index must
        // run from 0 to count-1. The negated comparisons also reject NaN. Traced: 7 8 9 3 2 case
        // has k=3, i=2 and selects top[-5], which is 7.
        if (!(count >= 1.0) || count != std::trunc(count) || count > kScriptStackDepth ||
            !(index >= 0.0) || index >= count) {
            return fault(ScriptFault::CaseOutOfRange);
        }
        const auto k = static_cast<std::size_t>(count);
        const auto i = static_cast<std::size_t>(index);
        // List values that are missing are padded below as zeros.
        if (k > depth_ - 2) {
            PadBottom(k - (depth_ - 2), result, current);
            top = stack_.data() + depth_;
        }
        const Value selected = top[-3 - static_cast<std::ptrdiff_t>(i)];
        // The k list values, the count and the index are removed and the selection is pushed back,
        // so the depth falls by k+1.
        depth_ -= k + 2;
        stack_[depth_++] = selected;
        return true;
    }
    default: break;
    }
    // The remaining ops are told apart only by their takes: 1 is unary, and anything else runs as
    // binary.
    if (in.takes == 1) {
        if (!Unary(in.op, top[-1])) return fault(ScriptFault::TextSpaceFull);
        return true;
    }
    if (!Binary(in.op, top[-2], top[-1])) return fault(ScriptFault::TextSpaceFull);
    // The result sits in top[-2]; dropping one value leaves it on top.
    --depth_;
    return true;
}

// Every run starts with cleared registers, an empty stack and an empty text space, so nothing
// carries over from one run to the next.
ScriptRunResult ScriptMachine::Run(const CompiledScript& script, ScriptVariables& variables) {
    ScriptRunResult result;
    registers_.fill(Value{});
    depth_ = 0;
    texts_.Clear();
    const std::size_t size = script.code.size();
    std::size_t pc = 0;
    // When the step limit is hit, the fault is reported at the last g or els{ that was run.
    std::size_t lastJump = 0;  // a run that never ends goes through a jump
    std::uint32_t steps = 0;
    while (pc < size) {
        const std::size_t current = pc;
        const ScriptInstruction& in = script.code[pc++];
        // The count is taken before each instruction, so a run stops on its first instruction
        // beyond kScriptMaxSteps.
        if (++steps > kScriptMaxSteps) {
            result.fault = ScriptFault::TooManySteps;
            result.instruction = static_cast<std::uint32_t>(lastJump);
            return result;
        }
        // An underflow never stops a run: the missing values become zeros.
        if (depth_ < in.takes) PadBottom(in.takes - depth_, result, current);
        // Checked after padding. Only the ops listed in Grows are stopped on a full stack.
        if (depth_ == kScriptStackDepth && Grows(in.op)) {
            result.fault = ScriptFault::StackOverflow;
            result.instruction = static_cast<std::uint32_t>(current);
            return result;
        }
        if (in.op == ScriptOp::Jump || in.op == ScriptOp::Else) lastJump = current;
        if (!Step(in, script, variables, pc, result)) return result;
    }
    // An empty stack at the end leaves hasValue false. Otherwise only the top value is the result,
    // and anything below it is ignored.
    if (depth_ > 0) {
        const Value& top = stack_[depth_ - 1];
        result.hasValue = true;
        result.value = top.number;
        result.valueIsText = top.text != nullptr;
        // A view, not a copy. It may point into the text space, which the next Run clears.
        result.text = TextView(top);
    }
    return result;
}

namespace {

std::string AtToken(const CompiledScript& script, std::uint32_t instruction) {
    // An instruction index past the code gives an empty prefix. Otherwise the prefix is "line:
    // token: ".
    if (instruction >= script.code.size()) return "";
    const ScriptTokenPlace& place = script.tokens[script.code[instruction].token];
    return std::to_string(place.line) + ": " + place.text + ": ";
}

}  // namespace

std::string DescribeFault(const CompiledScript& script, const ScriptRunResult& result) {
    std::string what;
    switch (result.fault) {
    case ScriptFault::None: what = "no fault"; break;
    case ScriptFault::StackOverflow:
        what = "the stack overflows (more than " + std::to_string(kScriptStackDepth) + " values)";
        break;
    case ScriptFault::CaseOutOfRange: what = "the case count or selector is outside the list"; break;
    case ScriptFault::TooManySteps:
        what = "the run exceeds " + std::to_string(kScriptMaxSteps) +
               " steps (an endless loop through g jumps)";
        break;
    case ScriptFault::TextSpaceFull:
        // Integer division, so the size is given in whole KiB.
        what = "the run makes more than " + std::to_string(kScriptTextSpace / 1024) + " KiB of text";
        break;
    }
    return AtToken(script, result.instruction) + what;
}

std::string DescribeUnderflow(const CompiledScript& script, const ScriptRunResult& result) {
    // firstUnderflow is set by PadBottom only when underflows is above 0.
    return AtToken(script, result.firstUnderflow) +
           "takes more values than the stack holds; what the simulator does then is not "
           "documented: each missing value is taken as 0 and the script goes on";
}

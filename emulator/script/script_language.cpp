// The table of the script language (see script_language.h). Certainty and
// effects as the simulator's public references and shipped gauges give
// them; where they disagree or say nothing, the word is marked unsure and
// its `effect` says which reading the evaluator runs.
#include "emulator/script/script_language.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "emulator/text/edit_distance.h"

namespace {

using C = WordCertainty;
using F = WordForm;
// kAny goes in a row's contexts field when no rule is known for where the word may appear.
constexpr std::uint8_t kAny = kContextAny;
// kVary goes in a row's takes or leaves where the count depends on the values or on the stack:
// case, c, b and the event send.
constexpr int kVary = kVaryingCount;

// One row an instruction, in the order of ScriptOp.
constexpr ScriptWord kWords[] = {
    {ScriptOp::Push, {"1.5"}, F::Literal, 0, 1, C::Sure, false, false, kAny, "a number"},
    {ScriptOp::PushText, {"'text'"}, F::Literal, 0, 1, C::Likely, false, true, kAny, "a text"},
    {ScriptOp::Read,
     {"(X:NAME, unit)"},
     F::Reference,
     0,
     1,
     C::Sure,
     false,
     false,
     kAny,
     "reads a variable"},
    {ScriptOp::ReadText,
     {"(X:NAME, string)"},
     F::Reference,
     0,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "reads a text variable (A:TITLE, string)"},
    {ScriptOp::Write,
     {"(>X:NAME, unit)"},
     F::Reference,
     1,
     0,
     C::Sure,
     false,
     false,
     kAny,
     "writes a variable"},
    {ScriptOp::WriteText,
     {"(>X:NAME, string)"},
     F::Reference,
     1,
     0,
     C::Likely,
     false,
     true,
     kAny,
     "writes a text variable"},
    {ScriptOp::SendEvent,
     {"(>K:EVENT)"},
     F::Reference,
     kVary,
     0,
     C::Likely,
     false,
     false,
     kAny,
     "sends an event, with the value on top when there is one (0 from an empty stack)"},
    {ScriptOp::Add, {"+"}, F::Spelled, 2, 1, C::Sure, false, false, kAny, "A B + is A+B"},
    {ScriptOp::Subtract, {"-"}, F::Spelled, 2, 1, C::Sure, false, false, kAny, "A B - is A-B"},
    {ScriptOp::Multiply, {"*"}, F::Spelled, 2, 1, C::Sure, false, false, kAny, "A B * is A*B"},
    {ScriptOp::Divide, {"/"}, F::Spelled, 2, 1, C::Sure, false, false, kAny, "A B / is A/B"},
    {ScriptOp::Modulo,
     {"%"},
     F::Spelled,
     2,
     1,
     C::Unsure,
     true,
     false,
     kAny,
     "remainder: 2 -> 1 in one reference (5 3 % is 2, run here), 1 -> 1 in another"},
    {ScriptOp::IntegerDivide,
     {"div"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "A B div is A/B truncated toward zero"},
    {ScriptOp::Increment, {"++"}, F::Spelled, 1, 1, C::Sure, false, false, kAny, "adds 1"},
    {ScriptOp::Decrement, {"--"}, F::Spelled, 1, 1, C::Sure, false, false, kAny, "takes 1 away"},
    {ScriptOp::Negate,
     {"neg", "/-/"},
     F::Spelled,
     1,
     1,
     C::Sure,
     false,
     false,
     kAny,
     "changes the sign"},
    {ScriptOp::Equal, {"=="}, F::Spelled, 2, 1, C::Sure, false, false, kAny, "1 when equal"},
    {ScriptOp::NotEqual, {"!="}, F::Spelled, 2, 1, C::Sure, false, false, kAny, "1 when not equal"},
    {ScriptOp::Greater, {">"}, F::Spelled, 2, 1, C::Sure, false, false, kAny, "A B > is 1 when A > B"},
    {ScriptOp::Less, {"<"}, F::Spelled, 2, 1, C::Likely, false, false, kAny, "A B < is 1 when A < B"},
    {ScriptOp::GreaterOrEqual,
     {">="},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "A B >= is 1 when A >= B"},
    {ScriptOp::LessOrEqual,
     {"<="},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "A B <= is 1 when A <= B"},
    {ScriptOp::Not, {"!", "not"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "1 when 0, else 0"},
    {ScriptOp::And,
     {"&&", "and"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "1 when both are not 0"},
    {ScriptOp::Or,
     {"||", "or"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "1 when either is not 0"},
    {ScriptOp::BitAnd, {"&"}, F::Spelled, 2, 1, C::Likely, false, false, kAny, "bitwise and"},
    {ScriptOp::BitOr, {"|"}, F::Spelled, 2, 1, C::Likely, false, false, kAny, "bitwise or"},
    {ScriptOp::BitXor, {"^"}, F::Spelled, 2, 1, C::Likely, false, false, kAny, "bitwise exclusive or"},
    {ScriptOp::BitNot, {"~"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "bitwise not"},
    {ScriptOp::ShiftLeft,
     {"<<"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "A B << shifts A left"},
    {ScriptOp::ShiftRight,
     {">>"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "A B >> shifts A right"},
    {ScriptOp::Choose,
     {"?"},
     F::Spelled,
     3,
     1,
     C::Unsure,
     true,
     false,
     kAny,
     "picks one of two values; which operand is the condition is not known (run here: A B C ? "
     "is A when C is not 0, else B)"},
    {ScriptOp::InRange,
     {"rng"},
     F::Spelled,
     3,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "lo hi x rng is 1 when lo <= x <= hi"},
    {ScriptOp::Min, {"min"}, F::Spelled, 2, 1, C::Likely, false, false, kAny, "the smaller"},
    {ScriptOp::Max, {"max"}, F::Spelled, 2, 1, C::Likely, false, false, kAny, "the larger"},
    {ScriptOp::Power, {"pow"}, F::Spelled, 2, 1, C::Likely, false, false, kAny, "A B pow is A to the B"},
    {ScriptOp::LogBase,
     {"log"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "A B log is the logarithm of A in base B"},
    {ScriptOp::ArcTangent2,
     {"atg2"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "A B atg2 is the angle of the point (B, A), in radians"},
    {ScriptOp::Absolute, {"abs"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "absolute value"},
    {ScriptOp::Floor, {"flr"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "rounds down"},
    {ScriptOp::Nearest,
     {"near"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "rounds to the nearest whole number"},
    {ScriptOp::Truncate,
     {"int"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "drops the fraction (toward zero)"},
    {ScriptOp::Ceiling, {"ceil"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "rounds up"},
    {ScriptOp::Square, {"sqr"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "the square"},
    {ScriptOp::SquareRoot, {"sqrt"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "the square root"},
    {ScriptOp::NaturalLog, {"ln"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "natural logarithm"},
    {ScriptOp::Exponential, {"exp"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "e to the power"},
    {ScriptOp::Log10, {"lg"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "logarithm in base 10"},
    {ScriptOp::Sine, {"sin"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "sine of radians"},
    {ScriptOp::Cosine, {"cos"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "cosine of radians"},
    {ScriptOp::Tangent, {"tan"}, F::Spelled, 1, 1, C::Likely, false, false, kAny, "tangent of radians"},
    {ScriptOp::Cotangent,
     {"ctg"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "cotangent of radians"},
    {ScriptOp::ArcSine,
     {"asin"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "arc sine, in radians"},
    {ScriptOp::ArcCosine,
     {"acos"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "arc cosine, in radians"},
    {ScriptOp::ArcTangent,
     {"atan"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "arc tangent, in radians"},
    {ScriptOp::RadiansToDegrees,
     {"rddg"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "radians to degrees"},
    {ScriptOp::DegreesToRadians,
     {"dgrd"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "degrees to radians"},
    {ScriptOp::NormalizeRadians,
     {"rnor"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "an angle in radians brought into 0 to 2 pi"},
    {ScriptOp::NormalizeDegrees,
     {"dnor"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "an angle in degrees brought into 0 to 360"},
    {ScriptOp::Pi, {"pi"}, F::Spelled, 0, 1, C::Likely, false, false, kAny, "3.14159..."},
    {ScriptOp::Duplicate, {"d"}, F::Spelled, 1, 2, C::Likely, false, false, kAny, "duplicates the top"},
    {ScriptOp::Drop, {"p"}, F::Spelled, 1, 0, C::Likely, false, false, kAny, "drops the top"},
    {ScriptOp::Swap, {"r"}, F::Spelled, 2, 2, C::Likely, false, false, kAny, "swaps the top two"},
    {ScriptOp::Clear, {"c"}, F::Spelled, kVary, 0, C::Likely, false, false, kAny, "clears the stack"},
    {ScriptOp::Backup,
     {"b"},
     F::Spelled,
     kVary,
     kVary,
     C::Unsure,
     true,
     false,
     kAny,
     "\"backs up the stack\": its effect is not known (run here as doing nothing)"},
    {ScriptOp::Store,
     {"s"},
     F::Numbered,
     1,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "sN stores the top in register N (0-49) and keeps it"},
    {ScriptOp::StoreAndPop,
     {"sp"},
     F::Numbered,
     1,
     0,
     C::Likely,
     false,
     false,
     kAny,
     "spN stores the top in register N (0-49) and drops it"},
    {ScriptOp::Load,
     {"l"},
     F::Numbered,
     0,
     1,
     C::Likely,
     false,
     false,
     kAny,
     "lN loads register N (0-49)"},
    {ScriptOp::Case,
     {"case"},
     F::Spelled,
     kVary,
     1,
     C::Unsure,
     true,
     false,
     kAny,
     "picks one of several values by an index; how many values it takes is not known (run here: "
     "v1 .. vk k i case leaves the value i places below the top of the list)"},
    {ScriptOp::If,
     {"if{"},
     F::Spelled,
     1,
     0,
     C::Likely,
     false,
     false,
     kAny,
     "runs its block when the value taken is not 0"},
    {ScriptOp::Else,
     {"els{"},
     F::Spelled,
     0,
     0,
     C::Likely,
     false,
     false,
     kAny,
     "after the } of an if{ block: runs when that block did not"},
    {ScriptOp::EndBlock,
     {"}"},
     F::Spelled,
     0,
     0,
     C::Likely,
     false,
     false,
     kAny,
     "closes an if{ or els{ block"},
    {ScriptOp::Jump,
     {"g"},
     F::Numbered,
     0,
     0,
     C::Likely,
     false,
     false,
     kAny,
     "gN goes on at the label :N of the same script"},
    {ScriptOp::Label, {":"}, F::Numbered, 0, 0, C::Likely, false, false, kAny, ":N, a label for gN"},
    {ScriptOp::Quit, {"quit"}, F::Spelled, 0, 0, C::Likely, false, false, kAny, "stops the script"},
    {ScriptOp::TextCompare,
     {"scmp"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "compares two texts: 0 when equal (else -1 or 1 as the first sorts before or after, assumed)"},
    {ScriptOp::TextCompareNoCase,
     {"scmi", "sicmp"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "compares two texts without regard to case: 0 when equal"},
    {ScriptOp::TextConcat,
     {"scat"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "A B scat is A followed by B"},
    {ScriptOp::TextSub,
     {"ssub"},
     F::Spelled,
     3,
     1,
     C::Unsure,
     true,
     true,
     kAny,
     "a part of a text: 2 -> 1 in one source, 3 -> 1 in another (run here: T start length ssub, "
     "from 0)"},
    {ScriptOp::TextSymbol,
     {"symb"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "T N symb is the character at N (from 0, assumed) as a text"},
    {ScriptOp::TextFind,
     {"sstr"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "T U sstr is where U first stands in T (from 0, -1 when not, assumed)"},
    {ScriptOp::TextFindChar,
     {"schr"},
     F::Spelled,
     2,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "T C schr is where the character C first stands in T (from 0, -1 when not, assumed)"},
    {ScriptOp::Lower, {"lc"}, F::Spelled, 1, 1, C::Likely, false, true, kAny, "the text in lower case"},
    {ScriptOp::Upper, {"uc"}, F::Spelled, 1, 1, C::Likely, false, true, kAny, "the text in upper case"},
    {ScriptOp::Capitalize,
     {"cap"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "the text with its first letter in upper case"},
    {ScriptOp::Char,
     {"chr"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "the character of a code, as a text"},
    {ScriptOp::Ord,
     {"ord"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "the code of a text's first character"},
    {ScriptOp::TextLength,
     {"slen"},
     F::Spelled,
     1,
     1,
     C::Likely,
     false,
     true,
     kAny,
     "the length of a text"},
};

// ScriptWordOf indexes this table by the op's number, so there must be exactly one row per
// ScriptOp before Count. Adding an op without a row, or a row without an op, stops the build here.
static_assert(sizeof(kWords) / sizeof(kWords[0]) == static_cast<std::size_t>(ScriptOp::Count),
              "one row an instruction");

// Checked at compile time: row i must hold the op whose value is i, or ScriptWordOf would return a
// wrong row. For example, kWords[7] must be Add, after the seven literal and reference rows.
constexpr bool InOrder() {
    for (std::size_t i = 0; i < sizeof(kWords) / sizeof(kWords[0]); ++i) {
        // The first row out of place makes the assertion below fail.
        if (static_cast<std::size_t>(kWords[i].op) != i) return false;
    }
    return true;
}
static_assert(InOrder(), "rows in the order of ScriptOp");

// "g12" with prefix "g" gives 12. Digits only, at most nine of them.
bool NumberAfter(std::string_view word, std::string_view prefix, std::uint32_t& number) {
    // This rejects a bare prefix ("g" alone), more than nine digits, and a word that does not
    // start with the prefix. Nine digits are at most 999,999,999, below the uint32 limit, so the
    // accumulation below cannot overflow.
    if (word.size() <= prefix.size() || word.size() > prefix.size() + 9 ||
        word.substr(0, prefix.size()) != prefix) {
        return false;
    }
    std::uint32_t value = 0;
    // Every character after the prefix must be a digit, so "g1a" and "g-1" fail. Leading zeros are
    // accepted: "g007" gives 7.
    for (const char c : word.substr(prefix.size())) {
        if (c < '0' || c > '9') return false;
        // Decimal accumulation: "g12" reads 1, then 1*10+2 = 12.
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    }
    // The number is written only on success; on false the caller's variable keeps what it held.
    number = value;
    return true;
}

}  // namespace

namespace {

// The spelled words by their spellings, sorted once: every word of every
// script is looked up here. Where two entries share a spelling, the first
// of the table is found, as a walk through the table would find it.
using Spelling = std::pair<std::string_view, const ScriptWord*>;

// Built on the first call as a function-local static and kept for the program's life. Only Spelled
// rows go in. Numbered prefixes such as "s" or "g" are matched separately in FindScriptWord, and
// literals and references never appear here.
const std::vector<Spelling>& SpelledWords() {
    static const std::vector<Spelling> spelled = [] {
        std::vector<Spelling> list;
        for (const ScriptWord& entry : kWords) {
            if (entry.form != WordForm::Spelled) continue;
            // A row has up to three spellings, and unused slots are null. Each spelling gets its
            // own entry pointing at the row, so "neg" and "/-/" both lead to Negate.
            for (const char* spelling : entry.spellings) {
                if (spelling != nullptr) list.emplace_back(spelling, &entry);
            }
        }
        // stable_sort keeps table order among equal spellings, so lower_bound lands on the
        // earliest row's entry. The order is byte-wise string_view order, so lookups are
        // case-exact: "AND" does not find "and".
        std::stable_sort(list.begin(), list.end(),
                         [](const Spelling& a, const Spelling& b) { return a.first < b.first; });
        return list;
    }();
    return spelled;
}

}  // namespace

// Spelled words are tried first by binary search; the numbered prefixes are tried only when that
// fails. A spelled word that begins like a prefix, such as "sqrt" or "scat", matches exactly
// there. NumberAfter would also reject its tail of letters.
const ScriptWord* FindScriptWord(std::string_view word, std::uint32_t* number) {
    const std::vector<Spelling>& spelled = SpelledWords();
    // lower_bound gives the first entry not less than the word, and the equality test decides
    // whether it is an exact match. For example, "sq" lands on "sqr", is not equal to it, and
    // falls through to the numbered prefixes.
    const auto spelledAs = std::lower_bound(spelled.begin(), spelled.end(), word,
                                            [](const Spelling& entry, std::string_view key) {
                                                return entry.first < key;
                                            });
    if (spelledAs != spelled.end() && spelledAs->first == word) return spelledAs->second;
    // `sp` before `s`: "sp1" is a store-and-drop, not register "p1".
    static constexpr ScriptOp kNumbered[] = {ScriptOp::StoreAndPop, ScriptOp::Store, ScriptOp::Load,
                                             ScriptOp::Jump, ScriptOp::Label};
    // Traced: "sp12" matches prefix "sp" with 12. "s12" fails "sp" at its second character, then
    // matches "s" with 12. "sp1" tried against "s" would see "p1" and fail on the letter.
    for (const ScriptOp op : kNumbered) {
        const ScriptWord& entry = ScriptWordOf(op);
        std::uint32_t found = 0;
        // spellings[0] is the prefix of a Numbered row. The register range 0-49 is not checked
        // here: "s99" is found with 99 and left to the caller.
        if (NumberAfter(word, entry.spellings[0], found)) {
            // number may be null when the caller only wants the word.
            if (number != nullptr) *number = found;
            return &entry;
        }
    }
    // Also reached for a prefix with no digits after it, such as "l" alone, and for any unknown
    // word.
    return nullptr;
}

// Direct index by the op's value; it holds only because of the two static_asserts above. op must
// be below Count.
const ScriptWord& ScriptWordOf(ScriptOp op) { return kWords[static_cast<std::size_t>(op)]; }

// count gets the number of rows, which equals the number of ScriptOp values before Count. The
// pointer is to static storage.
const ScriptWord* AllScriptWords(std::size_t& count) {
    count = sizeof(kWords) / sizeof(kWords[0]);
    return kWords;
}

// A five-letter slip such as "sqrtt" may be two edits away from a spelling; a three-letter one
// only one edit. best starts one above allowed, so only a distance within the allowance can win.
std::string NearestScriptWord(std::string_view unknown) {
    const std::size_t allowed = unknown.size() <= 4 ? 1 : 2;
    const char* nearest = nullptr;
    std::size_t best = allowed + 1;
    for (const ScriptWord& entry : kWords) {
        if (entry.form != WordForm::Spelled) continue;
        for (const char* spelling : entry.spellings) {
            if (spelling == nullptr) continue;
            // The current best is passed to EditDistance as a limit. Only a strictly smaller
            // distance replaces the choice, so on a tie the spelling earlier in the table wins.
            const std::size_t distance = EditDistance(unknown, spelling, best);
            // A one-letter word is not offered for a longer slip.
            if (distance < best && distance < std::string_view(spelling).size()) {
                best = distance;
                nearest = spelling;
            }
        }
    }
    // Empty when no spelling came within the allowance.
    return nearest == nullptr ? std::string() : std::string(nearest);
}

const char* CertaintyWord(WordCertainty certainty) {
    switch (certainty) {
    case WordCertainty::Sure: return "sure";
    case WordCertainty::Likely: return "likely";
    case WordCertainty::Unsure: return "unsure";
    }
    // Reached only for a value outside the three enumerators, which falls back to "unsure".
    return "unsure";
}

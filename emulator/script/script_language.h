// The gauges' script language in one table: every word the simulator's
// calculator knows, with its spellings, the values it takes from the stack
// and leaves there, how sure that is, whether it works on text, and where it
// may appear. The compiler turns words into instructions through it, and
// checks of scripts read it: a word whose effect is marked unsure must not
// be the ground of any finding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One instruction of a compiled script; each has one entry in the table.
enum class ScriptOp : std::uint8_t {
    Push,       // a number
    PushText,   // a 'text'
    Read,       // (X:NAME, unit)
    ReadText,   // (X:NAME, string)
    Write,      // (>X:NAME, unit)
    WriteText,  // (>X:NAME, string)
    SendEvent,  // (>K:EVENT): takes its value when the stack holds one
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    IntegerDivide,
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
    BitXor,
    BitNot,
    ShiftLeft,
    ShiftRight,
    Choose,
    InRange,
    Min,
    Max,
    Power,
    LogBase,
    ArcTangent2,
    Absolute,
    Floor,
    Nearest,
    Truncate,
    Ceiling,
    Square,
    SquareRoot,
    NaturalLog,
    Exponential,
    Log10,
    Sine,
    Cosine,
    Tangent,
    Cotangent,
    ArcSine,
    ArcCosine,
    ArcTangent,
    RadiansToDegrees,
    DegreesToRadians,
    NormalizeRadians,
    NormalizeDegrees,
    Pi,
    Duplicate,
    Drop,
    Swap,
    Clear,
    Backup,
    Store,
    StoreAndPop,
    Load,
    Case,
    If,        // if{: jumps past its block when the value taken is 0
    Else,      // els{ (with the } before it): jumps past its block
    EndBlock,  // } closing a block: no instruction is made for it
    Jump,      // gN
    Label,     // :N: no instruction is made for it
    Quit,
    TextCompare,
    TextCompareNoCase,
    TextConcat,
    TextSub,
    TextSymbol,
    TextFind,
    TextFindChar,
    Lower,
    Upper,
    Capitalize,
    Char,
    Ord,
    TextLength,
    Count  // not an instruction: the number of them
};

// How much the sources agree on a word (see the language's description).
enum class WordCertainty : std::uint8_t { Sure, Likely, Unsure };

// How a word is written.
enum class WordForm : std::uint8_t {
    Spelled,    // one of its spellings, exactly (operators are case-exact)
    Numbered,   // a spelling followed by a number: s0..s49, sp0, l0, g3, :3
    Literal,    // a number or a 'text'
    Reference,  // (X:NAME, unit) or (>X:NAME, unit)
};

// The kinds of script of a gauge, as bits, for where a word may appear.
enum ScriptContextBits : std::uint8_t {
    kContextUpdate = 1,   // <Update>
    kContextElement = 2,  // <Value>, <Visible>, <Expression>: one result
    kContextEvent = 4,    // <Click>, <On Key>: run when the pilot acts
    kContextText = 8,     // %( )% in a text
    kContextAny = 15,
};

// The value counts a word whose count depends on the values themselves
// (`case`) or on the stack (`(>K:EVENT)` takes one only when there is one).
constexpr int kVaryingCount = -1;

struct ScriptWord {
    ScriptOp op;
    // The usual spelling first; the others are the same word. For a
    // Numbered word, the prefix before its number.
    std::array<const char*, 3> spellings;
    WordForm form;
    int takes;   // values taken from the stack, or kVaryingCount
    int leaves;  // values left, or kVaryingCount (`c` leaves none of any)
    WordCertainty certainty;
    // The effect on the stack or the value left is not known: the compiler
    // runs an assumed effect, and no finding may depend on it.
    bool effectUnsure;
    bool onText;            // takes or leaves text values
    std::uint8_t contexts;  // ScriptContextBits where it may appear (kContextAny: no rule known)
    const char* effect;     // one line: what it does, with the assumption run when unsure
};

// The word spelt `word` ("+", "and", "scmp", "s12", ":3", "g3"), or null;
// for a Numbered word, `number` gets the number after its prefix (at most
// nine digits). Literals and references are tokens, not words: they are
// never found here.
const ScriptWord* FindScriptWord(std::string_view word, std::uint32_t* number = nullptr);

// The entry of one instruction.
const ScriptWord& ScriptWordOf(ScriptOp op);

// Every word, in the table's order (one per instruction, literals and
// references included).
const ScriptWord* AllScriptWords(std::size_t& count);

// The spelling nearest to an unknown word by edit distance (case ignored),
// when one is near enough to be a slip of the keyboard (one letter in a
// word of up to four, two in a longer one); empty otherwise. Only spelled
// words are offered: a register or label number is never guessed.
std::string NearestScriptWord(std::string_view unknown);

// "sure", "likely", "unsure".
const char* CertaintyWord(WordCertainty certainty);

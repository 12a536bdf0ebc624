// What can be told of a compiled script without running it, path by path
// through `if{ } els{ }` blocks and `gN` jumps: the stack's depth along
// each path (values taken that are not there; values left over where the
// script's kind wants none, or more than one), and which writes and which
// result rest on a word whose effect is not known (`case`, `?`, `%`,
// `ssub`, `b`), on a text taken as a number or the reverse, or on the
// values a stack underflow made up. A finding about the stack is given only
// where no such unknown effect could change it: on a path after `%` or `b`
// the depth itself is not known, and nothing is said there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/script/script_program.h"

// The kind of script, for what it must leave on the stack.
enum class ScriptContext : std::uint8_t {
    Update,   // <Update>: wants no value
    Element,  // <Value>, <Visible>, <Expression>, a %( )% text: wants one
    Event,    // <Click>, <On Key>: wants no value
};

enum class StackFindingKind : std::uint8_t {
    Underflow,    // a word takes more values than the stack holds on some path
    LeftOver,     // values left at the end where the kind wants none
    MoreThanOne,  // more than one value left where the kind wants one
};

struct StackFinding {
    StackFindingKind kind = StackFindingKind::Underflow;
    std::uint32_t token = 0;  // the word that takes, or the last word run (index in script.tokens)
    int line = 0;
    int count = 0;  // values missing, or left
};

// A write, or the script's result, whose value or whose happening rests
// on an effect that is not known.
struct DoubtfulEffect {
    std::uint32_t instruction = 0;  // the write; for the result, the script's size
    std::uint32_t token = 0;        // its token
    std::uint32_t because = 0;      // the token of the word or underflow it rests on
    std::string reason;             // "? picks one of two values; which operand is ..."
};

struct ScriptAnalysis {
    // False when the script has more paths than are followed: nothing is
    // said of it then (no finding, no doubtful write).
    bool complete = true;
    std::vector<StackFinding> findings;    // each word and kind once, in token order
    std::vector<DoubtfulEffect> doubtful;  // writes, in instruction order
    bool resultDoubtful = false;           // an Element's result
    DoubtfulEffect result;                 // when resultDoubtful
};

ScriptAnalysis AnalyzeScript(const CompiledScript& script, ScriptContext context);

// The doubt on the write at `instruction`; null when it is certain.
const DoubtfulEffect* DoubtOnWrite(const ScriptAnalysis& analysis, std::uint32_t instruction);

// "TOKEN: takes 2 values more than the stack holds (on one path at least)":
// the finding without its file and line (finding.line).
std::string DescribeStackFinding(const CompiledScript& script, const StackFinding& finding);

// The evaluator: one table of scripts with the stack and the variable writes
// they leave; then the scripts it refuses, and the runs it stops, with their
// reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "emulator/script/script_machine.h"
#include "emulator/script/script_program.h"
#include "script_test_variables.h"

namespace {

// Each table's cases are named by their `name`.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    // Serves as the name generator of each INSTANTIATE_TEST_SUITE_P below; gtest wants these names
    // unique and made only of letters, digits and underscores, so every `name` in the tables keeps
    // to that.
    return param.param.name;
}

struct EvaluationCase {
    const char* name;
    const char* script;
    std::vector<double> stack;        // bottom first
    std::vector<std::string> writes;  // in order
};

class EvaluatorTable : public testing::TestWithParam<EvaluationCase> {};

TEST_P(EvaluatorTable, LeavesStackAndVariables) {
    const EvaluationCase& c = GetParam();
    ScriptTestVariables variables;
    // Both presets exist before compiling, so binding finds their slots: LampLit compares the 7,
    // and OtherKindRead halves the 90 to 45.
    variables.Set("L:seven", 7);
    variables.Set("A:NAV1 OBS", 90);
    CompiledScript script;
    ScriptRefusal refusal;
    // A refusal here means a broken table row, so the test stops and prints DescribeRefusal
    // instead of checking a stack that was never run.
    ASSERT_TRUE(CompileScript(c.script, 1, variables, script, refusal)) << DescribeRefusal(refusal);
    ScriptMachine machine;
    // Run binds nothing; it reads and writes through the slots that CompileScript stored in
    // `script`.
    const ScriptRunResult result = machine.Run(script, variables);
    ASSERT_EQ(result.fault, ScriptFault::None) << DescribeFault(script, result);
    std::vector<double> stack;
    stack.reserve(machine.Depth());
    // The machine keeps its stack after Run returns, and At(0) is the bottom, so this copy lines
    // up with `c.stack`, which is also bottom first.
    for (std::size_t i = 0; i < machine.Depth(); ++i) stack.push_back(machine.At(i));
    ASSERT_EQ(stack.size(), c.stack.size()) << c.script;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        // NaN never compares equal, so expected NaNs, such as the 0 0 / of DivisionByZero, are
        // matched by kind only.
        if (std::isnan(c.stack[i])) {
            EXPECT_TRUE(std::isnan(stack[i])) << c.script << " at " << i;
        } else {
            // EXPECT_DOUBLE_EQ allows a few units in the last place, which lets rows such as
            // Trigonometry give plain decimal expectations for library results.
            EXPECT_DOUBLE_EQ(stack[i], c.stack[i]) << c.script << " at " << i;
        }
    }
    // hasValue must be true exactly when something is left, and the value is then the top of the
    // stack: Empty and WriteIdent leave nothing and so have no value.
    EXPECT_EQ(result.hasValue, !c.stack.empty());
    if (result.hasValue) {
        // NaN-ness is compared first because the EXPECT_EQ below would fail for two NaNs.
        EXPECT_EQ(std::isnan(result.value), std::isnan(stack.back()));
        if (!std::isnan(result.value)) {
            EXPECT_EQ(result.value, stack.back());
        }
    }
    // The whole list is compared, so a missing, extra or reordered write fails; names show
    // upper-cased because ScriptTestVariables records its keys that way.
    EXPECT_EQ(variables.writes, c.writes) << c.script;
}

// A NaN counts as true: in NaNIsTrue, 0 0 / makes one and ! turns it into 0; in
// BitwiseTruncatesAndSaturates, | takes it as 0, and & cuts 7.9 to 7 first.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// In DivisionByZero, 1 0 / and -1 0 / give signed infinities and the run goes on; nothing about
// dividing by zero stops it.
const double kInf = std::numeric_limits<double>::infinity();

// Worked rows: Arithmetic computes 7 2 - = 5, 5 * 3 = 15 and 15 / 4 = 3.75, then leaves 10 3 % = 1
// above it; DupDropSwap turns 1 d into 1 1, 2 3 p into 2, and 4 r swaps to 4 2; in Registers, s0
// stores 5 and keeps it until p, while sp1 stores 6 and pops it, so l0 l1 + gives 11;
// CaseSelectsFromTheTop picks 30 with selector 0, 10 with 2, and 20 with 1.7 taken as 1; -9 2 div
// gives -4, so div cuts toward zero.
const EvaluationCase kEvaluations[] = {
    {"Empty", "", {}, {}},
    {"LampLit", "(L:seven, number) 7 ==", {1}, {}},
    {"WriteIdent", "10002 (>L:window_id_00, number)", {}, {"L:WINDOW_ID_00=10002"}},
    {"NamesIgnoreCase", "(L:Seven) 1 + (>L:SEVEN) (l:seven)", {8}, {"L:SEVEN=8"}},
    {"OtherKindRead", "(A:NAV1 OBS, degrees) 2 /", {45}, {}},
    {"Arithmetic", "7 2 - 3 * 4 / 10 3 %", {3.75, 1}, {}},
    {"DivisionByZero", "1 0 / -1 0 / 0 0 /", {kInf, -kInf, kNaN}, {}},
    {"IncrementNegate", "5 ++ 5 -- 3 /-/ 4 neg", {6, 4, -3, -4}, {}},
    {"Comparisons", "1 2 == 1 2 != 1 2 > 1 2 < 2 2 >= 3 2 <=", {0, 1, 0, 1, 1, 0}, {}},
    {"Logic", "0 ! 5 not 1 0 && 1 2 and 0 0 || 0 3 or", {1, 0, 0, 1, 0, 1}, {}},
    {"NaNIsTrue", "0 0 / !", {0}, {}},
    {"Bitwise", "12 10 & 12 10 | 1 4 << 256 4 >> -16 2 >>", {8, 14, 16, 16, -4}, {}},
    {"BitwiseTruncatesAndSaturates",
     "7.9 3 & 0 0 / 1 | 1e300 1 >> 1 64 <<",
     {3, 1, 4611686018427387904.0, 0},
     {}},
    {"ChooseTakesTheThirdAsCondition", "10 20 1 ? 10 20 0 ?", {10, 20}, {}},
    {"Range", "1 5 3 rng 1 5 6 rng 1 5 5 rng", {1, 0, 1}, {}},
    {"MinMaxPowDiv", "3 9 min 3 9 max 2 10 pow 9 2 div -9 2 div", {3, 9, 1024, 4, -4}, {}},
    {"ExclusiveOrAndNot", "12 10 ^ 0 ~ 5 ~", {6, -1, -6}, {}},
    {"PowersAndLogarithms", "3 sqr 16 sqrt 1 exp ln 1000 lg 8 2 log 0 exp", {9, 4, 1, 3, 3, 1}, {}},
    {"Trigonometry",
     "0 sin 0 cos 0 tan 1 asin 1 acos 1 atan 1 1 atg2 pi 4 / ctg",
     {0, 1, 0, 1.5707963267948966, 0, 0.78539816339744828, 0.78539816339744828, 1.0000000000000002},
     {}},
    {"AnglesConverted",
     "pi rddg 180 dgrd 7 rnor -90 dnor 725 dnor",
     {180, 3.14159265358979323846, 7 - 2 * 3.14159265358979323846, 270, 5},
     {}},
    {"ClearEmptiesTheStack", "1 2 3 c 4", {4}, {}},
    {"Rounding",
     "-2.5 abs 2.7 flr -2.5 near 2.5 near -2.7 int 2.1 ceil -2.7 flr",
     {2.5, 2, -3, 3, -2, 3, -3},
     {}},
    {"Pi", "pi", {3.14159265358979323846}, {}},
    {"DupDropSwap", "1 d 2 3 p 4 r", {1, 1, 4, 2}, {}},
    {"Registers", "5 s0 p 6 sp1 l0 l1 + 7 s49 l49", {11, 7, 7}, {}},
    {"RegistersStartAtZero", "l3 l49", {0, 0}, {}},
    {"IfTaken", "1 if{ 10 } 20", {10, 20}, {}},
    {"IfSkipped", "0 if{ 10 } 20", {20}, {}},
    {"IfElse", "1 if{ 10 } els{ 11 } 0 if{ 12 } els{ 13 }", {10, 13}, {}},
    {"NestedIfs", "1 if{ 0 if{ 1 } els{ 2 if{ 3 } els{ 4 } } } els{ 5 }", {3}, {}},
    {"QuitEnds", "1 quit 2", {1}, {}},
    {"QuitInsideIf", "(L:seven) 7 == if{ 1 (>L:lit) quit } 0 (>L:lit)", {}, {"L:LIT=1"}},
    {"JumpForward", "1 g1 2 :1 3", {1, 3}, {}},
    // Counts l0 from 0 up to 5 by a backward jump.
    {"LoopThroughLabels", "0 sp0 :1 l0 ++ s0 5 < if{ g1 } l0", {5}, {}},
    {"CaseSelectsFromTheTop",
     "10 20 30 3 0 case 10 20 30 3 2 case 10 20 30 3 1.7 case",
     {30, 10, 20},
     {}},
    {"CaseKeepsWhatLiesBelow", "99 10 20 2 1 case", {99, 10}, {}},
    {"WritesInOrder", "1 (>L:a) 2 (>L:b) (L:a) (L:b) + (>A:SUM)", {}, {"L:A=1", "L:B=2", "A:SUM=3"}},
    {"CommentsIgnored", "1 (* 2 + *) 3 +", {4}, {}},
};

// Each row becomes its own test, Scripts/EvaluatorTable.LeavesStackAndVariables/<name>, so a
// failing row can be run alone with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Scripts, EvaluatorTable, testing::ValuesIn(kEvaluations),
                         CaseName<EvaluatorTable::ParamType>);

// --- Texts ----------------------------------------------------------------

// The stack as text: numbers as %g, texts in quotes.
std::vector<std::string> RenderedStack(const ScriptMachine& machine) {
    std::vector<std::string> stack;
    for (std::size_t i = 0; i < machine.Depth(); ++i) {
        // Quoting keeps texts apart from numbers in one expected list: a text 6 renders as '6' and
        // the number as 6.
        if (machine.IsText(i)) {
            stack.push_back("'" + std::string(machine.TextAt(i)) + "'");
        } else {
            char number[64];
            // %g keeps six significant digits, so a large value shows in exponent form; a failed
            // snprintf returns a negative length and renders as ?.
            const int length = std::snprintf(number, sizeof number, "%g", machine.At(i));
            stack.push_back(length > 0 ? std::string(number) : std::string("?"));
        }
    }
    return stack;
}

// Like EvaluationCase, except that the stack is compared through RenderedStack, so numbers are
// written the way %g prints them.
struct TextCase {
    const char* name;
    const char* script;
    std::vector<std::string> stack;   // bottom first, texts quoted
    std::vector<std::string> writes;  // in order
};

class TextTable : public testing::TestWithParam<TextCase> {};

TEST_P(TextTable, LeavesStackAndVariables) {
    const TextCase& c = GetParam();
    // L:seven is not preset in this table, so TextChosenByIf reads 0 and leaves 'dark'.
    ScriptTestVariables variables;
    // Presets for reads with the unit string; SetText also gives each of them the number 0.
    variables.SetText("A:TITLE", "Cessna 172 Skyhawk");
    variables.SetText("A:ATC ID", "N172SP");
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript(c.script, 1, variables, script, refusal)) << DescribeRefusal(refusal);
    ScriptMachine machine;
    const ScriptRunResult result = machine.Run(script, variables);
    ASSERT_EQ(result.fault, ScriptFault::None) << DescribeFault(script, result);
    // A text row must not underflow, because a missing value is filled with 0 without a fault and
    // could still happen to leave the expected stack.
    EXPECT_EQ(result.underflows, 0u) << DescribeUnderflow(script, result);
    EXPECT_EQ(RenderedStack(machine), c.stack) << c.script;
    EXPECT_EQ(variables.writes, c.writes) << c.script;
    // When the last value is a text, result.text must equal the quoted top of the stack; numeric
    // results are checked through the stack comparison only.
    if (result.hasValue && result.valueIsText) {
        EXPECT_EQ("'" + std::string(result.text) + "'", c.stack.back());
    }
}

// Worked rows: scmp gives -1, 0 or 1, and 'ab' against 'abc' gives -1; the case-exact scmp puts
// upper case before lower case, while scmi and sicmp give 0; sstr and schr count from 0, so '72'
// is found at 2 and code 49 at 1; ssub takes a start and a length, clips 4 99 to 'SP' and gives ''
// past the end; a text read as a number skips leading blanks and stops at the first non-number, so
// ' 2.5kg' is 2.5 and 'abc' is 0.
const TextCase kTexts[] = {
    {"TitleMatches", "(A:TITLE, string) 'Cessna 172 Skyhawk' scmp 0 == if{ 1 (>L:x) }", {}, {"L:X=1"}},
    {"TitleDiffers",
     "(A:TITLE, string) 'Cessna' scmp 0 == if{ 1 (>L:x) } els{ 2 (>L:x) }",
     {},
     {"L:X=2"}},
    {"CompareGivesTheOrder",
     "'abc' 'abd' scmp 'abd' 'abc' scmp 'ab' 'abc' scmp 'a' 'a' scmp",
     {"-1", "1", "-1", "0"},
     {}},
    {"CompareIgnoringCase",
     "'CESSNA' 'cessna' scmi 'CESSNA' 'cessna' sicmp 'CESSNA' 'cessna' scmp",
     {"0", "0", "-1"},
     {}},
    {"UnitCaseIgnored", "(A:ATC ID, String) slen", {"6"}, {}},
    {"UnknownTextVariableIsEmpty", "(A:ATC AIRLINE, string) slen", {"0"}, {}},
    {"Concatenate", "'N' '172' scat 'SP' scat", {"'N172SP'"}, {}},
    {"CaseWords",
     "'Cessna Sky' uc 'Cessna Sky' lc 'cessna sky' cap",
     {"'CESSNA SKY'", "'cessna sky'", "'Cessna sky'"},
     {}},
    {"Characters", "65 chr 'A' ord '' ord 0 chr slen 300 chr slen", {"'A'", "65", "0", "0", "0"}, {}},
    {"Find",
     "'N172SP' '72' sstr 'N172SP' 'Q' sstr 'N172SP' 'S' schr 'N172SP' 49 schr",
     {"2", "-1", "4", "1"},
     {}},
    {"Symbol", "'N172SP' 0 symb 'N172SP' 5 symb 'N172SP' 6 symb", {"'N'", "'P'", "''"}, {}},
    {"SubstringAsRun",
     "'N172SP' 1 3 ssub 'N172SP' 4 99 ssub 'N172SP' 9 1 ssub",
     {"'172'", "'SP'", "''"},
     {}},
    {"NumberAsText", "12.5 slen 'x' 7 scat", {"4", "'x7'"}, {}},
    {"TextAsNumber", "'42' 1 + ' 2.5kg' 2 * 'abc' 1 +", {"43", "5", "1"}, {}},
    {"TextsInRegisters", "'ON' s0 p 'OFF' sp1 l1 l0 scat", {"'OFFON'"}, {}},
    {"TextWritten",
     "'ON' (>L:switch, string) 'ON' (>L:lamp, number)",
     {},
     {"L:SWITCH='ON'", "L:LAMP=0"}},
    {"TextChosenByIf", "(L:seven) 7 == if{ 'lit' } els{ 'dark' }", {"'dark'"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, TextTable, testing::ValuesIn(kTexts), CaseName<TextTable::ParamType>);

TEST(ScriptEvaluator, TextsBeyondTheSpaceStopTheRunNotTheProcess) {
    ScriptTestVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    // Doubles a text until it no longer fits.
    ASSERT_TRUE(CompileScript("'0123456789' :1 d scat g1", 1, variables, script, refusal));
    ScriptMachine machine;
    const ScriptRunResult result = machine.Run(script, variables);
    // Text space is a fixed budget per run: running out ends the run with TextSpaceFull and names
    // the scat that crossed it, rather than taking the process down.
    EXPECT_EQ(result.fault, ScriptFault::TextSpaceFull);
    EXPECT_EQ(DescribeFault(script, result), "1: scat: the run makes more than 16 KiB of text");
    // The space is whole again for the next run.
    ASSERT_TRUE(CompileScript("'a' 'b' scat", 1, variables, script, refusal));
    // The same machine is reused, so this run needs the space that the first run used up.
    const ScriptRunResult next = machine.Run(script, variables);
    EXPECT_EQ(next.fault, ScriptFault::None);
    // next.text holds the final text value, the join of 'a' and 'b'.
    EXPECT_EQ(next.text, "ab");
}

// --- Underflows: the run goes on with 0 for each missing value --------------

struct UnderflowCase {
    const char* name;
    const char* script;
    std::vector<std::string> stack;   // bottom first, texts quoted
    std::vector<std::string> writes;  // in order: writes after the underflow still happen
    // Counts underflowing words, not missing values: ChooseMissingTwo lacks two values at one ?
    // and counts 1, while DropOnEmpty's two p count 2.
    std::uint32_t underflows;
    const char* report;  // DescribeUnderflow, the first underflow
};

class UnderflowTable : public testing::TestWithParam<UnderflowCase> {};

TEST_P(UnderflowTable, GoesOnWithZerosAndRecordsTheFirst) {
    const UnderflowCase& c = GetParam();
    ScriptTestVariables variables;
    // SwapOneValue reads this 7 and swaps it with the 0 taken for the missing value, leaving 7
    // below 0.
    variables.Set("L:seven", 7);
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript(c.script, 1, variables, script, refusal)) << DescribeRefusal(refusal);
    ScriptMachine machine;
    const ScriptRunResult result = machine.Run(script, variables);
    // An underflow is not a fault: the run completes and only counts it.
    EXPECT_EQ(result.fault, ScriptFault::None) << DescribeFault(script, result);
    EXPECT_EQ(RenderedStack(machine), c.stack) << c.script;
    EXPECT_EQ(variables.writes, c.writes) << c.script;
    EXPECT_EQ(result.underflows, c.underflows) << c.script;
    // Only the position and the word differ between rows; the sentence after them is the same for
    // every underflow.
    EXPECT_EQ(DescribeUnderflow(script, result),
              std::string(c.report) +
                  ": takes more values than the stack holds; what the simulator does then is not "
                  "documented: each missing value is taken as 0 and the script goes on");
}

const UnderflowCase kUnderflows[] = {
    {"OperatorTakesZeroBelow", "5 -", {"-5"}, {}, 1, "1: -"},
    {"DivisionByTheMissingValue", "5 /", {"0"}, {}, 1, "1: /"},
    {"WriteOfNothingWritesZero",
     "\n(>L:a) 10002 (>L:window_id_00)",
     {},
     {"L:A=0", "L:WINDOW_ID_00=10002"},
     1,
     "2: (>L:a)"},
    {"IfOnNothingSkipsItsBlock", "if{ 1 (>L:a) } 2 (>L:b)", {}, {"L:B=2"}, 1, "1: if{"},
    {"DropOnEmpty", "p p 3", {"3"}, {}, 2, "1: p"},
    {"ChooseMissingTwo", "1 ?", {"0"}, {}, 1, "1: ?"},
    {"CaseListShort", "10 20 3 0 case", {"20"}, {}, 1, "1: case"},
    {"ClearThenWrite", "1 c (>L:a)", {}, {"L:A=0"}, 1, "1: (>L:a)"},
    {"SwapOneValue", "(L:seven) r", {"7", "0"}, {}, 1, "1: r"},
    {"TextWordOnNothing", "scat slen", {"2"}, {}, 1, "1: scat"},  // "0" "0" scat
};

INSTANTIATE_TEST_SUITE_P(Scripts, UnderflowTable, testing::ValuesIn(kUnderflows),
                         CaseName<UnderflowTable::ParamType>);

// --- Scripts that are not run at all -------------------------------------

struct RefusalCase {
    const char* name;
    const char* script;
    const char* report;  // DescribeRefusal, the script starting on line 10
};

class RefusedScripts : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedScripts, AreReportedAndBindNothing) {
    ScriptTestVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    // Reports count lines from 10 here, so UnknownWord's second line shows as 11, and so does
    // LuaScript's !lua after its leading newline.
    EXPECT_FALSE(CompileScript(GetParam().script, 10, variables, script, refusal));
    EXPECT_EQ(DescribeRefusal(refusal), GetParam().report);
    // A refused script leaves `script.code` empty.
    EXPECT_TRUE(script.code.empty());
    // Only what may well work in the simulator is "not evaluable"; the rest is a fault.
    const std::string name = GetParam().name;
    EXPECT_EQ(refusal.notEvaluable, name == "MissingLabel" || name == "LuaScript") << name;
    // RefusedKind binds (L:a) before (>K:TOGGLE) is refused, so one binding is counted; every
    // other row must be refused before any reference is bound.
    if (name != "RefusedKind") {
        EXPECT_EQ(variables.bindings, 0);
    }
}

const RefusalCase kRefusals[] = {
    {"UnknownWord", "(L:a) 1 +\n  frobnicate (>L:a)", "11: frobnicate: unknown word"},
    {"OperatorsAreCaseExact", "1 2 AND", "10: AND: unknown word (did you mean and?)"},
    {"NearestWordOffered", "'a' 'b' scmpp", "10: scmpp: unknown word (did you mean scmp?)"},
    {"WordNotInTheLanguage", "'a' ssymb", "10: ssymb: unknown word (did you mean symb?)"},
    {"FormattingBlock", "%((L:a))%!d!", "10: %(: formatting blocks %( )% are not evaluated"},
    {"LeftOverMacro", "@lamp 1 ==", "10: @lamp: a macro that was not expanded"},
    {"UnclosedComment", "1 (* 2", "10: (*: unknown word"},
    {"RegisterOutOfRange", "1 s50", "10: s50: register 50 is outside 0-49"},
    {"MissingLabel", "1 g7 :6",
     "10: g7: jumps to label :7, which the script lacks; what the simulator does then is not "
     "documented"},
    {"LuaScript", "\n  !lua\n  local x = 1",
     "11: !lua: a Lua script, not a reverse-Polish one: it is not run here"},
    {"LabelTwice", ":1 :1", "10: :1: label :1 is defined twice"},
    {"UnclosedIf", "1 if{ 2\n", "10: if{: if{ is never closed by }"},
    {"StrayClose", "1 }", "10: }: } closes no if{"},
    {"ElseWithoutIf", "1 els{ 2 }", "10: els{: els{ does not follow the } of an if{"},
    {"ElseAfterElse", "1 if{ } els{ } els{ }", "10: els{: els{ does not follow the } of an if{"},
    {"NestedTooDeep",
     "1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ "
     "1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ 1 if{ "
     "1 if{ 1 if{ 1 if{",
     "10: if{: if{ blocks nest deeper than 32"},
    {"RefusedKind", "(L:a) (>K:TOGGLE)", "10: (>K:TOGGLE): no K: variables here"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, RefusedScripts, testing::ValuesIn(kRefusals),
                         CaseName<RefusedScripts::ParamType>);

TEST(ScriptEvaluator, AScriptBeyondTheLengthBoundIsRefusedWhole) {
    std::string longest;
    while (longest.size() + 2 <= kMaxScriptLength) longest += "1 ";
    ScriptTestVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    EXPECT_TRUE(CompileScript(longest, 10, variables, script, refusal)) << DescribeRefusal(refusal);
    // Four more bytes put it over the bound whether kMaxScriptLength is odd or even.
    const std::string tooLong = longest + "1 1 ";
    EXPECT_FALSE(CompileScript(tooLong, 10, variables, script, refusal));
    // The report quotes only the opening words of the script, ended by ..., and gives the full
    // size in bytes.
    EXPECT_EQ(DescribeRefusal(refusal), "10: 1 1 1 1 1 1 1 1 1 1 ...: a script of " +
                                            std::to_string(tooLong.size()) +
                                            " bytes, longer than any gauge's (256 KiB at most)");
    // `script` still held the code compiled just above, so a refusal also empties an output that
    // was already filled.
    EXPECT_TRUE(script.code.empty());
}

// --- Runs that stop with a fault ----------------------------------------

struct FaultCase {
    const char* name;
    const char* script;
    ScriptFault fault;
    const char* report;  // DescribeFault
};

class FaultedRuns : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultedRuns, StopWithAReport) {
    ScriptTestVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript(GetParam().script, 1, variables, script, refusal))
        << DescribeRefusal(refusal);
    ScriptMachine machine;
    const ScriptRunResult result = machine.Run(script, variables);
    EXPECT_EQ(result.fault, GetParam().fault);
    // A faulted run gives no value even when it had pushed some, as the 128 values of Overflow
    // show.
    EXPECT_FALSE(result.hasValue);
    EXPECT_EQ(DescribeFault(script, result), GetParam().report);
    // The machine is whole again for the next run.
    CompiledScript plain;
    // Compiled fresh, so only the machine carries over from the faulted run.
    ASSERT_TRUE(CompileScript("1 2 +", 1, variables, plain, refusal));
    const ScriptRunResult next = machine.Run(plain, variables);
    EXPECT_EQ(next.fault, ScriptFault::None);
    EXPECT_EQ(next.value, 3.0);
}

// Concatenates `times` copies; zero or fewer gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

const std::string kOverflow = Repeat("1 ", 128) + "\n2";
const std::string kOverflowByDup = "1" + Repeat(" d", 127) + "\nd";

// CaseSelectorOutside has two entries, so only selectors 0 and 1 are valid; CaseOnNothing shows
// that a case with nothing below it is a fault, not an underflow filled with zeros; EndlessLoop's
// g4 jumps back to :4 on every pass and is stopped by the step bound.
const FaultCase kFaults[] = {
    {"CaseSelectorOutside", "10 20 2 2 case", ScriptFault::CaseOutOfRange,
     "1: case: the case count or selector is outside the list"},
    {"CaseNegativeSelector", "10 20 2 -1 case", ScriptFault::CaseOutOfRange,
     "1: case: the case count or selector is outside the list"},
    {"CaseOnNothing", "case 5", ScriptFault::CaseOutOfRange,
     "1: case: the case count or selector is outside the list"},
    {"CaseNaNCount", "10 0 0 / 0 case", ScriptFault::CaseOutOfRange,
     "1: case: the case count or selector is outside the list"},
    {"Overflow", kOverflow.c_str(), ScriptFault::StackOverflow,
     "2: 2: the stack overflows (more than 128 values)"},
    {"OverflowByDup", kOverflowByDup.c_str(), ScriptFault::StackOverflow,
     "2: d: the stack overflows (more than 128 values)"},
    {"EndlessLoop", "1 :4 ++ g4", ScriptFault::TooManySteps,
     "1: g4: the run exceeds 100000 steps (an endless loop through g jumps)"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, FaultedRuns, testing::ValuesIn(kFaults),
                         CaseName<FaultedRuns::ParamType>);

TEST(ScriptEvaluator, ReferencesAreBoundOnceAtCompile) {
    ScriptTestVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript("(L:a) 1 + (>L:a)", 1, variables, script, refusal));
    // Bind is called once per reference, two here, even though both name L:a and share one slot.
    EXPECT_EQ(variables.bindings, 2);
    ScriptMachine machine;
    for (int run = 0; run < 3; ++run) EXPECT_EQ(machine.Run(script, variables).fault, ScriptFault::None);
    // The three runs call no Bind; each adds 1 to L:a from its start at 0, which gives 3.
    EXPECT_EQ(variables.bindings, 2);
    EXPECT_EQ(variables.Get("L:a"), 3.0);
}

}  // namespace

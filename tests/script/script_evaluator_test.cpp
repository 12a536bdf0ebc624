// The evaluator: one table of scripts with the stack and the variable writes
// they leave; then the scripts it refuses, and the runs it stops, with their
// reports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "emulator/script/script_machine.h"
#include "emulator/script/script_program.h"
#include "script_test_variables.h"

namespace {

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
    variables.Set("L:seven", 7);
    variables.Set("A:NAV1 OBS", 90);
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript(c.script, 1, variables, script, refusal)) << DescribeRefusal(refusal);
    ScriptMachine machine;
    const ScriptRunResult result = machine.Run(script, variables);
    ASSERT_EQ(result.fault, ScriptFault::None) << DescribeFault(script, result);
    std::vector<double> stack;
    stack.reserve(machine.Depth());
    for (std::size_t i = 0; i < machine.Depth(); ++i) stack.push_back(machine.At(i));
    ASSERT_EQ(stack.size(), c.stack.size()) << c.script;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (std::isnan(c.stack[i])) {
            EXPECT_TRUE(std::isnan(stack[i])) << c.script << " at " << i;
        } else {
            EXPECT_DOUBLE_EQ(stack[i], c.stack[i]) << c.script << " at " << i;
        }
    }
    EXPECT_EQ(result.hasValue, !c.stack.empty());
    if (result.hasValue) {
        EXPECT_EQ(std::isnan(result.value), std::isnan(stack.back()));
        if (!std::isnan(result.value)) {
            EXPECT_EQ(result.value, stack.back());
        }
    }
    EXPECT_EQ(variables.writes, c.writes) << c.script;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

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
    {"MinMaxPowDiv", "3 9 min 3 9 max 2 10 pow 9 2 div", {3, 9, 1024, 4.5}, {}},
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

INSTANTIATE_TEST_SUITE_P(Scripts, EvaluatorTable, testing::ValuesIn(kEvaluations),
                         [](const testing::TestParamInfo<EvaluationCase>& param) {
                             return std::string(param.param.name);
                         });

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
    EXPECT_FALSE(CompileScript(GetParam().script, 10, variables, script, refusal));
    EXPECT_EQ(DescribeRefusal(refusal), GetParam().report);
    EXPECT_TRUE(script.code.empty());
    if (std::string(GetParam().name) != "RefusedKind") {
        EXPECT_EQ(variables.bindings, 0);
    }
}

const RefusalCase kRefusals[] = {
    {"UnknownWord", "(L:a) 1 +\n  frobnicate (>L:a)", "11: frobnicate: unknown word"},
    {"OperatorsAreCaseExact", "1 2 AND", "10: AND: unknown word"},
    {"TextOperator", "(L:a) 'ON' 'OFF' ? slen", "10: 'ON': text values are not evaluated"},
    {"TextOperatorAlone", "1 chr", "10: chr: text operators are not evaluated"},
    {"TextUnit", "(A:ATC ID, String)", "10: (A:ATC ID, String): text values are not evaluated"},
    {"FormattingBlock", "%((L:a))%!d!", "10: %(: formatting blocks %( )% are not evaluated"},
    {"LeftOverMacro", "@lamp 1 ==", "10: @lamp: a macro that was not expanded"},
    {"UnclosedComment", "1 (* 2", "10: (*: unknown word"},
    {"RegisterOutOfRange", "1 s50", "10: s50: register 50 is outside 0-49"},
    {"MissingLabel", "1 g7 :6", "10: g7: jumps to label :7, which the script lacks"},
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
                         [](const testing::TestParamInfo<RefusalCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ScriptEvaluator, AScriptBeyondTheLengthBoundIsRefusedWhole) {
    std::string longest;
    while (longest.size() + 2 <= kMaxScriptLength) longest += "1 ";
    ScriptTestVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    EXPECT_TRUE(CompileScript(longest, 10, variables, script, refusal)) << DescribeRefusal(refusal);
    const std::string tooLong = longest + "1 1 ";
    EXPECT_FALSE(CompileScript(tooLong, 10, variables, script, refusal));
    EXPECT_EQ(DescribeRefusal(refusal), "10: 1 1 1 1 1 1 1 1 1 1 ...: a script of " +
                                            std::to_string(tooLong.size()) +
                                            " bytes, longer than any gauge's (256 KiB at most)");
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
    EXPECT_FALSE(result.hasValue);
    EXPECT_EQ(DescribeFault(script, result), GetParam().report);
    // The machine is whole again for the next run.
    CompiledScript plain;
    ASSERT_TRUE(CompileScript("1 2 +", 1, variables, plain, refusal));
    const ScriptRunResult next = machine.Run(plain, variables);
    EXPECT_EQ(next.fault, ScriptFault::None);
    EXPECT_EQ(next.value, 3.0);
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

const std::string kOverflow = Repeat("1 ", 128) + "\n2";
const std::string kOverflowByDup = "1" + Repeat(" d", 127) + "\nd";

const FaultCase kFaults[] = {
    {"UnderflowOnOperator", "1 +", ScriptFault::StackUnderflow,
     "1: +: takes more values than the stack holds"},
    {"UnderflowOnWrite", "\n(>L:a)", ScriptFault::StackUnderflow,
     "2: (>L:a): takes more values than the stack holds"},
    {"UnderflowOnIf", "if{ 1 }", ScriptFault::StackUnderflow,
     "1: if{: takes more values than the stack holds"},
    {"UnderflowOnChoose", "1 2 ?", ScriptFault::StackUnderflow,
     "1: ?: takes more values than the stack holds"},
    {"UnderflowOnCaseList", "10 20 3 0 case", ScriptFault::StackUnderflow,
     "1: case: takes more values than the stack holds"},
    {"CaseSelectorOutside", "10 20 2 2 case", ScriptFault::CaseOutOfRange,
     "1: case: the case count or selector is outside the list"},
    {"CaseNegativeSelector", "10 20 2 -1 case", ScriptFault::CaseOutOfRange,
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
                         [](const testing::TestParamInfo<FaultCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ScriptEvaluator, ReferencesAreBoundOnceAtCompile) {
    ScriptTestVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript("(L:a) 1 + (>L:a)", 1, variables, script, refusal));
    EXPECT_EQ(variables.bindings, 2);
    ScriptMachine machine;
    for (int run = 0; run < 3; ++run) EXPECT_EQ(machine.Run(script, variables).fault, ScriptFault::None);
    EXPECT_EQ(variables.bindings, 2);
    EXPECT_EQ(variables.Get("L:a"), 3.0);
}

}  // namespace

// The analysis of a script without running it: one table of scripts with
// the stack findings each gives, path by path, and the writes (and
// result) that rest on an unknown effect, with the word they rest on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/script/script_analysis.h"

namespace {

struct AnalysisCase {
    const char* name;
    const char* script;
    ScriptContext context;
    std::vector<std::string> findings;  // "LINE: " and DescribeStackFinding, in token order
    std::vector<std::string> doubtful;  // "WRITE <- WORD", writes then the result as "result <- WORD"
};

class AnalysisTable : public testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisTable, FindsWhatEachPathDoes) {
    const AnalysisCase& c = GetParam();
    JudgingVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript(c.script, 1, variables, script, refusal)) << DescribeRefusal(refusal);
    const ScriptAnalysis analysis = AnalyzeScript(script, c.context);
    ASSERT_TRUE(analysis.complete);
    std::vector<std::string> findings;
    findings.reserve(analysis.findings.size());
    for (const StackFinding& finding : analysis.findings)
        findings.push_back(std::to_string(finding.line) + ": " + DescribeStackFinding(script, finding));
    EXPECT_EQ(findings, c.findings) << c.script;
    std::vector<std::string> doubtful;
    for (const DoubtfulEffect& effect : analysis.doubtful) {
        doubtful.push_back(script.tokens[effect.token].text + " <- " +
                           script.tokens[effect.because].text);
        EXPECT_NE(effect.reason, "") << c.script;
        EXPECT_EQ(DoubtOnWrite(analysis, effect.instruction), &effect);
    }
    if (analysis.resultDoubtful)
        doubtful.push_back("result <- " + script.tokens[analysis.result.because].text);
    EXPECT_EQ(doubtful, c.doubtful) << c.script;
}

constexpr ScriptContext kUpdate = ScriptContext::Update;
constexpr ScriptContext kElement = ScriptContext::Element;
constexpr ScriptContext kEvent = ScriptContext::Event;

const AnalysisCase kAnalyses[] = {
    {"Balanced", "(L:a) 1 + (>L:a) 10002 (>L:window_id_00)", kUpdate, {}, {}},
    {"LampResult", "(L:tessel_quorin_00) 1 ==", kElement, {}, {}},
    {"UnderflowOnEveryPath",
     "1 (>L:a) +\n (>L:b)",
     kUpdate,
     {"1: +: takes 2 values more than the stack holds (on one path at least)"},
     {"(>L:b) <- +"}},
    {"UnderflowOnOnePathOnly",
     "(L:a) if{ 1 } + (>L:b)",
     kUpdate,
     {"1: +: takes 1 value more than the stack holds (on one path at least)"},
     {"(>L:b) <- +"}},
    {"BalancedBranches", "(L:a) if{ 1 } els{ 2 } (>L:b)", kUpdate, {}, {}},
    {"UnbalancedBranchesLeaveOver",
     "(L:a) if{ 1 2 } els{ 3 } (>L:b)",
     kUpdate,
     {"1: (>L:b): the script ends with 1 value left on the stack, where its kind wants none (on one "
      "path at least)"},
     {}},
    {"LeftOverInAClick",
     "1 2 (>L:a)",
     kEvent,
     {"1: (>L:a): the script ends with 1 value left on the stack, where its kind wants none (on one "
      "path at least)"},
     {}},
    {"QuitEndsThePath",
     "(L:a) if{ 5 quit } 1 (>L:b)",
     kUpdate,
     {"1: quit: the script ends with 1 value left on the stack, where its kind wants none (on one "
      "path at least)"},
     {}},
    {"TwoResults",
     "(L:a) (L:b)",
     kElement,
     {"1: (L:b): the script ends with 2 values on the stack, where its kind wants one (on one path at "
      "least)"},
     {}},
    {"EventTakesItsValueOnlyWhenThere", "(>K:AP_MASTER) 1 (>K:AP_ALT_HOLD)", kUpdate, {}, {}},
    {"ClearThenTake",
     "1 2 c (>L:a)",
     kUpdate,
     {"1: (>L:a): takes 1 value more than the stack holds (on one path at least)"},
     {"(>L:a) <- (>L:a)"}},
    // Words whose effect is unsure: nothing said of the stack after them,
    // and what rests on them is doubtful.
    {"ModuloShapeUnknown", "7 3 % (>L:a) +", kUpdate, {}, {"(>L:a) <- %"}},
    {"ChooseDecidesTheWrite",
     "1 2 (L:c) ? (>L:window_id_00) 10002 (>L:window_id_01)",
     kUpdate,
     {},
     {"(>L:window_id_00) <- ?"}},
    {"ChooseDecidesTheCondition",
     "1 0 (L:c) ? if{ 10002 (>L:window_id_00) } 10003 (>L:window_id_01)",
     kUpdate,
     {},
     {"(>L:window_id_00) <- ?"}},
    {"CaseLeavesTheDepthUnknown", "10 20 2 (L:i) case (>L:a) p p p", kUpdate, {}, {"(>L:a) <- case"}},
    {"BackupDoubtsEverything", "1 b (>L:a) 2 (>L:b)", kUpdate, {}, {"(>L:a) <- b"}},
    {"SubstringUnsure",
     "'N172' 1 2 ssub 'SP' scmp 0 == if{ 1 (>L:x) }",
     kUpdate,
     {},
     {"(>L:x) <- ssub"}},
    {"UnsureResult", "(L:a) 2 %", kElement, {}, {"result <- %"}},
    // Texts: compared, they decide nothing unknown; taken as numbers, they do.
    {"TitleCompared", "(A:TITLE, string) 'Cessna' scmp 0 == if{ 1 (>L:x) }", kUpdate, {}, {}},
    {"TextTakenAsNumber", "'42' 1 + (>L:x)", kUpdate, {}, {"(>L:x) <- +"}},
    {"NumberTakenAsText", "42 slen (>L:x)", kUpdate, {}, {"(>L:x) <- slen"}},
    {"TextWrittenAsNumber", "'ON' (>L:x)", kUpdate, {}, {"(>L:x) <- (>L:x)"}},
    {"TextWrittenAsText", "'ON' (>L:x, string)", kUpdate, {}, {}},
    // Registers carry the doubt; a block whose condition is doubtful passes
    // its doubt to what it writes, not past its end when balanced.
    {"DoubtThroughARegister", "1 2 (L:c) ? sp0 5 (>L:a) l0 (>L:b)", kUpdate, {}, {"(>L:b) <- ?"}},
    {"DoubtEndsWithItsBlock",
     "1 0 (L:c) ? if{ 1 (>L:a) } els{ 2 (>L:a) } 3 (>L:b)",
     kUpdate,
     {},
     {"(>L:a) <- ?", "(>L:a) <- ?"}},
    {"DoubtStaysAfterAnUnbalancedBlock",
     "1 0 (L:c) ? if{ 1 } 3 (>L:b) p",
     kUpdate,
     {"1: p: takes 1 value more than the stack holds (on one path at least)"},
     {"(>L:b) <- ?"}},
    // Loops end: states already seen are not followed again.
    {"LoopThroughLabels", "0 sp0 :1 l0 ++ s0 5 < if{ g1 } l0 (>L:a)", kUpdate, {}, {}},
    {"EndlessLoopEnds", ":1 g1", kUpdate, {}, {}},
    {"GrowingLoopStopsAtTheStacksDepth", ":1 1 g1", kUpdate, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, AnalysisTable, testing::ValuesIn(kAnalyses),
                         [](const testing::TestParamInfo<AnalysisCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ScriptAnalysis, TooManyPathsSayNothing) {
    // Each of 40 doubtful conditions leaves the stack at a depth of its
    // own: the states do not merge, and the analysis gives up whole.
    std::string text;
    for (int i = 0; i < 40; ++i) text += "1 2 (L:c) ? if{ " + std::to_string(i) + " } ";
    text += "+ + + + + +";
    JudgingVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript(text, 1, variables, script, refusal)) << DescribeRefusal(refusal);
    const ScriptAnalysis analysis = AnalyzeScript(script, ScriptContext::Update);
    EXPECT_FALSE(analysis.complete);
    EXPECT_TRUE(analysis.findings.empty());
    EXPECT_TRUE(analysis.doubtful.empty());
}

}  // namespace

// The script tokenizer: what each piece of a script reads as, on which line,
// and that no input, however broken, makes it fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "emulator/script/script_tokenizer.h"

namespace {

// One token in a short readable form: "number 2.5", "string [a b]",
// "read L [name] [unit]", "write C:fs9gps [Name] []", "word if{";
// with "@N" appended when it is not on the script's first line.
std::string Describe(const ScriptToken& token, int firstLine) {
    std::string text;
    switch (token.kind) {
    case ScriptTokenKind::Number: {
        char buffer[64];
        // %g prints infinities as inf, which is how HugeAndTinyNumbers expects 1e999 to read.
        const int length = std::snprintf(buffer, sizeof buffer, "number %g", token.number);
        text = length > 0 ? std::string(buffer) : std::string("number ?");
        break;
    }
    case ScriptTokenKind::String: text = "string [" + std::string(token.content) + "]"; break;
    case ScriptTokenKind::Read:
    case ScriptTokenKind::Write:
        // variableKind may carry a module after its letter, as in C:fs9gps, and a missing unit
        // shows as [].
        text = std::string(ScriptTokenKindName(token.kind)) + " " + token.variableKind + " [" +
               std::string(token.name) + "] [" + std::string(token.unit) + "]";
        break;
    case ScriptTokenKind::Word: text = "word " + std::string(token.text); break;
    }
    // Only tokens after the first line carry a line mark, which keeps most expectations short.
    if (token.line != firstLine) text += " @" + std::to_string(token.line);
    return text;
}

std::vector<std::string> DescribeAll(const std::string& script, int firstLine = 1) {
    std::vector<std::string> described;
    for (const ScriptToken& token : TokenizeScript(script, firstLine)) {
        described.push_back(Describe(token, firstLine));
    }
    return described;
}

struct TokenizerCase {
    const char* name;
    const char* script;
    std::vector<std::string> tokens;
};

class TokenizerTable : public testing::TestWithParam<TokenizerCase> {};

TEST_P(TokenizerTable, ReadsTheTokens) {
    // Compared as a whole list, so an extra or a missing token fails as well.
    EXPECT_EQ(DescribeAll(GetParam().script), GetParam().tokens) << GetParam().script;
}

const TokenizerCase kCases[] = {
    {"Empty", "", {}},
    {"OnlyBlanks", " \t\r\n  ", {}},
    {"LampScript",
     "(L:tessel_quorin_00, number) 1 ==",
     {"read L [tessel_quorin_00] [number]", "number 1", "word =="}},
    {"WriteWithUnit",
     "10002 (>L:window_id_00, number)",
     {"number 10002", "write L [window_id_00] [number]"}},
    {"ReadWithoutUnit", "(L:x)", {"read L [x] []"}},
    {"BlanksInNameAndAroundFields",
     "( L:COM1 Mic pressed ,  bool )",
     {"word (", "word L:COM1", "word Mic", "word pressed", "word ,", "word bool", "word )"}},
    {"BlanksInsideName", "(L:COM1 Mic pressed ,  bool )", {"read L [COM1 Mic pressed] [bool]"}},
    {"NoBlankAfterComma", "(L:a,bool)", {"read L [a] [bool]"}},
    {"LowerCaseKind", "(l:a) (>k:TOGGLE_GPS)", {"read L [a] []", "write K [TOGGLE_GPS] []"}},
    {"OtherKinds",
     "(A:NAV1 OBS:1, degrees) (E:ABSOLUTE TIME, seconds) (P:units of measure, enum) (G:Var1) "
     "(M:Event) (>K:AP_MASTER)",
     {"read A [NAV1 OBS:1] [degrees]", "read E [ABSOLUTE TIME] [seconds]",
      "read P [units of measure] [enum]", "read G [Var1] []", "read M [Event] []",
      "write K [AP_MASTER] []"}},
    {"ModuleVariable",
     "(C:fs9gps:WaypointAirportIdent, string) (>C:fs9gps:IcaoSearchStartCursor)",
     {"read C:fs9gps [WaypointAirportIdent] [string]", "write C:fs9gps [IcaoSearchStartCursor] []"}},
    {"ModuleVariableWithoutModule", "(C:Name)", {"read C [Name] []"}},
    {"ReferencesAgainstEachOther",
     "(L:a)(L:b)!(>L:c)",
     {"read L [a] []", "read L [b] []", "word !", "write L [c] []"}},
    {"Numbers",
     "0 -1 +2 3.5 .25 -.5 1e3 2.5E-1 0x1F -0x10",
     {"number 0", "number -1", "number 2", "number 3.5", "number 0.25", "number -0.5", "number 1000",
      "number 0.25", "number 31", "number -16"}},
    {"NotNumbers",
     "- + . 1e e1 1.2.3 inf nan 0x 0xG 12abc",
     {"word -", "word +", "word .", "word 1e", "word e1", "word 1.2.3", "word inf", "word nan",
      "word 0x", "word 0xG", "word 12abc"}},
    {"HugeAndTinyNumbers", "1e999 -1e999 1e-999", {"number inf", "number -inf", "number 0"}},
    {"Strings", "'GPS' '' 'a b' 'x'", {"string [GPS]", "string []", "string [a b]", "string [x]"}},
    {"UnclosedString", "1 'abc def", {"number 1", "word 'abc", "word def"}},
    {"Comments", "1 (* a comment, with (L:x) inside *) 2 (**) 3", {"number 1", "number 2", "number 3"}},
    {"UnclosedComment", "1 (* never closed", {"number 1", "word (*", "word never", "word closed"}},
    {"Operators",
     "+ - * / % ++ -- /-/ neg == != > < >= <= ! && || & | << >> ? d p r",
     {"word +",   "word -",   "word *",  "word /",  "word %", "word ++", "word --",
      "word /-/", "word neg", "word ==", "word !=", "word >", "word <",  "word >=",
      "word <=",  "word !",   "word &&", "word ||", "word &", "word |",  "word <<",
      "word >>",  "word ?",   "word d",  "word p",  "word r"}},
    {"BlocksLabelsRegisters",
     "if{ 1 } els{ 2 } g3 :3 s0 sp1 l49 quit case",
     {"word if{", "number 1", "word }", "word els{", "number 2", "word }", "word g3", "word :3",
      "word s0", "word sp1", "word l49", "word quit", "word case"}},
    {"FormattingBlock", "%((L:x))%!d!", {"word %(", "read L [x] []", "word )%!d!"}},
    {"LeftOverMacro", "@lamp (L:@name)", {"word @lamp", "read L [@name] []"}},
    {"ReferenceNotClosedOnItsLine", "(L:a\n) 1", {"word (L:a", "word ) @2", "number 1 @2"}},
    {"ParenthesisWithoutKind", "(5) (:x) (L1:x)", {"word (5)", "word (:x)", "word (L1:x)"}},
    {"LinesCounted",
     "1\n\n2 (* two\nlines *) 3\r\n(L:a,\tbool)",
     {"number 1", "number 2 @3", "number 3 @4", "read L [a] [bool] @5"}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, TokenizerTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TokenizerCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ScriptTokenizer, KeepsTheTextAsWritten) {
    // text keeps the raw spelling with its parentheses and blanks, while name and unit are trimmed
    // but keep their case.
    const auto tokens = TokenizeScript("(>L:Window ID , Number) 'a b' 0x1f if{", 1);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].text, "(>L:Window ID , Number)");
    EXPECT_EQ(tokens[0].name, "Window ID");  // as written: matching ignores case elsewhere
    EXPECT_EQ(tokens[0].unit, "Number");
    EXPECT_EQ(tokens[1].text, "'a b'");
    EXPECT_EQ(tokens[2].text, "0x1f");
    EXPECT_EQ(tokens[3].text, "if{");
}

TEST(ScriptTokenizer, LinesStartAtTheCallersLine) {
    // The first token takes the line passed in; the empty line before + still counts, so + is on
    // 43, not 42.
    const auto tokens = TokenizeScript("1\n  (L:a)\n\n+", 40);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].line, 40);
    EXPECT_EQ(tokens[1].line, 41);
    EXPECT_EQ(tokens[2].line, 43);
}

// Any bytes at all, NULs included, give tokens that cover what is not blank
// or comment, and never a crash (the sanitizer build checks the reads).
TEST(ScriptTokenizer, AnyBytesTokenize) {
    // A fixed seed: every run tries the same inputs, so a failure reproduces.
    std::mt19937 random(7);  // NOLINT(bugprone-random-generator-seed)
    // Appending '\0' as a char keeps the NUL in the string, since inside the quoted literal it
    // would end the text; the other bytes are those that start references, strings, comments,
    // blocks and numbers.
    const std::string alphabet = std::string("()>:,'*% \n\tLAKC1.-e@{}x") + '\0' + "\xff";
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 39, so empty scripts are tried too.
        std::string script(static_cast<std::size_t>(random() % 40), ' ');
        for (char& c : script) c = alphabet[random() % alphabet.size()];
        const auto tokens = TokenizeScript(script, 1);
        int previousLine = 1;
        for (const ScriptToken& token : tokens) {
            ASSERT_FALSE(token.text.empty()) << script;
            // Each token's text must occur in the input, so no token holds characters the script
            // lacks.
            ASSERT_NE(script.find(token.text), std::string::npos) << script;
            // Line numbers never go backwards from one token to the next.
            ASSERT_GE(token.line, previousLine) << script;
            previousLine = token.line;
        }
    }
}

}  // namespace

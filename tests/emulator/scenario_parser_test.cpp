// The scenario language: what each command reads as, and, for malformed
// lines, the line number and what was expected there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "emulator/run/scenario.h"

namespace {

TEST(ScenarioParser, ReadsEveryCommandWithItsLine) {
    const ParsedScenario parsed = ParseScenario(
        "# a panel\n"
        "parameter \"12 windows\"\n"
        "parameter \"\"\n"
        "parameter null\n"
        "\n"
        "set window_id_00 = 10001   # the main panel\n"
        "window 10001 shown\n"
        "window 7\n"
        "show 7\n"
        "hide 10001\n"
        "updates start\n"
        "wait 1.5s\n"
        "wait 250 ms\n"
        "wait 12 updates\n"
        "updates stop\n"
        "updates start 30/s\n"
        "wait 1 update\n"
        "expect tessel_quorin_00 = -2.5e1\n");
    // The message is streamed only when the assertion fails, with an error at hand.
    // cppcheck-suppress containerOutOfBounds
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front().message;
    const auto& c = parsed.commands;
    ASSERT_EQ(c.size(), 16u);

    EXPECT_EQ(c[0].kind, CommandKind::SetParameterText);
    EXPECT_EQ(c[0].line, 2);
    // The quotes are not part of the stored text.
    EXPECT_EQ(c[0].parameterText, "12 windows");
    EXPECT_EQ(c[1].kind, CommandKind::SetParameterText);
    EXPECT_EQ(c[1].parameterText, "");
    // An empty quoted text is a SetParameterText with empty text, while null is a command kind of
    // its own that clears the text.
    EXPECT_EQ(c[2].kind, CommandKind::ClearParameterText);

    EXPECT_EQ(c[3].kind, CommandKind::SetVariable);
    EXPECT_EQ(c[3].line, 6);
    EXPECT_EQ(c[3].name, "window_id_00");
    EXPECT_EQ(c[3].value, 10001.0);
    // The command text keeps the words as written but drops the trailing comment and the blanks
    // before it.
    EXPECT_EQ(c[3].text, "set window_id_00 = 10001");  // without its comment

    EXPECT_EQ(c[4].kind, CommandKind::AddWindow);
    EXPECT_EQ(c[4].window, 10001u);
    EXPECT_TRUE(c[4].shown);
    EXPECT_EQ(c[5].kind, CommandKind::AddWindow);
    EXPECT_FALSE(c[5].shown);  // hidden unless said
    EXPECT_EQ(c[6].kind, CommandKind::ShowWindow);
    // "show 7" is accepted because "window 7" added that window on an earlier line.
    EXPECT_EQ(c[6].window, 7u);
    EXPECT_EQ(c[7].kind, CommandKind::HideWindow);

    EXPECT_EQ(c[8].kind, CommandKind::StartUpdates);
    EXPECT_EQ(c[8].rate, 0.0);  // the run's default
    EXPECT_EQ(c[9].kind, CommandKind::WaitTime);
    // "1.5s" and "250 ms" are both read, with or without a space before the unit, and milliseconds
    // are turned into seconds.
    EXPECT_DOUBLE_EQ(c[9].seconds, 1.5);
    EXPECT_DOUBLE_EQ(c[10].seconds, 0.25);
    EXPECT_EQ(c[11].kind, CommandKind::WaitUpdates);
    EXPECT_EQ(c[11].updates, 12);
    EXPECT_EQ(c[12].kind, CommandKind::StopUpdates);
    EXPECT_EQ(c[13].kind, CommandKind::StartUpdates);
    EXPECT_EQ(c[13].rate, 30.0);
    // The singular "update" is read like "updates".
    EXPECT_EQ(c[14].updates, 1);

    EXPECT_EQ(c[15].kind, CommandKind::Expect);
    EXPECT_EQ(c[15].line, 18);
    EXPECT_EQ(c[15].name, "tessel_quorin_00");
    // Exponent notation is read, so -2.5e1 gives -25.
    EXPECT_EQ(c[15].value, -25.0);
}

// Both L: and l: are dropped from the stored name, and the rest keeps its case. The command text
// keeps the prefix as written, and a trailing comment is cut from it.
TEST(ScenarioParser, ReadsTheLPrefixWithinReloadAndService) {
    const ParsedScenario parsed = ParseScenario(
        "set L:window_id_00 = 10001\n"
        "set l:Window_ID_01 = 7\n"
        "updates start\n"
        "expect L:tessel_quorin_00 = 1 within 12 updates\n"
        "expect tessel_quorin_00 = 1 within 1 update\n"
        "reload\n"
        "service 13   # another service code\n");
    // The message is streamed only when the assertion fails, with an error at hand.
    // cppcheck-suppress containerOutOfBounds
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front().message;
    const auto& c = parsed.commands;
    // "updates start" comes first because an expect with within is refused while the updates are
    // stopped.
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].name, "window_id_00");
    EXPECT_EQ(c[1].name, "Window_ID_01");
    EXPECT_EQ(c[3].kind, CommandKind::Expect);
    EXPECT_EQ(c[3].name, "tessel_quorin_00");
    EXPECT_EQ(c[3].updates, 12);
    EXPECT_EQ(c[3].text, "expect L:tessel_quorin_00 = 1 within 12 updates");
    EXPECT_EQ(c[4].updates, 1);
    EXPECT_EQ(c[5].kind, CommandKind::Reload);
    EXPECT_EQ(c[6].kind, CommandKind::SendService);
    EXPECT_EQ(c[6].serviceCode, 13);
    EXPECT_EQ(c[6].text, "service 13");
}

TEST(ScenarioParser, AnExpectWithoutWithinChecksAtOnce) {
    const ParsedScenario parsed = ParseScenario("expect a = 1\n");
    ASSERT_TRUE(parsed.errors.empty());
    // Without within, updates stays 0, and no running updates are needed.
    EXPECT_EQ(parsed.commands.at(0).updates, 0);
}

// The L: prefix does not count toward the bound, so a name of exactly kMaxNameLength bytes passes
// after it. One byte more on either line gives one error for that line, naming the length found.
TEST(ScenarioParser, TextsAndNamesHaveTheirLengthBounds) {
    const std::string longestName(kMaxNameLength, 'n');
    const std::string longestText(kMaxParameterTextLength, '7');
    EXPECT_TRUE(ParseScenario("set L:" + longestName + " = 1\nparameter \"" + longestText + "\"\n")
                    .errors.empty());

    const ParsedScenario parsed = ParseScenario("set " + longestName + "x = 1\nparameter \"" +
                                                longestText + "7\"\n");
    // Both lines are reported, so parsing goes on after the first error.
    ASSERT_EQ(parsed.errors.size(), 2u);
    EXPECT_EQ(parsed.errors[0].message, "expected a variable name of at most 255 bytes, found 256");
    EXPECT_EQ(parsed.errors[1].message, "expected a parameter text of at most 1000 bytes, found 1001");
}

TEST(ScenarioParser, HashInsideQuotesIsText) {
    // A hash inside the quotes belongs to the text; the one after the closing quote starts a
    // comment.
    const ParsedScenario parsed = ParseScenario("parameter \"3 # not a comment\" # a comment\n");
    ASSERT_TRUE(parsed.errors.empty());
    EXPECT_EQ(parsed.commands.at(0).parameterText, "3 # not a comment");
}

TEST(ScenarioParser, AssignmentNeedsNoSpacesAroundTheEqualsSign) {
    const ParsedScenario parsed = ParseScenario("set a=1\nexpect a =nan\n");
    ASSERT_TRUE(parsed.errors.empty());
    EXPECT_EQ(parsed.commands.at(0).value, 1.0);
    // NaN never compares equal to itself, so std::isnan is the only way to check it.
    EXPECT_TRUE(std::isnan(parsed.commands.at(1).value));
}

// One table row: a scenario, the line its single error must name, and a substring of that error's
// message.
struct MalformedCase {
    const char* scenario;
    int line;
    const char* message;  // a part of what the parser must say
};

// Each scenario has one malformed line; lines before it set up the context
// that some checks depend on.
const MalformedCase kMalformedCases[] = {
    {"frobnicate 3\n", 1, "unknown command \"frobnicate\""},
    {"\"set\" a = 1\n", 1, "expected a command, found the quoted text \"set\""},
    {"set = 1\n", 1, "expected a variable name after \"set\", found \"=\""},
    {"set 9lives = 1\n", 1, "expected a variable name after \"set\", found \"9lives\""},
    {"# comment\nset x 1\n", 2, "expected \"=\" after the variable name, found \"1\""},
    {"set x = abc\n", 1, "expected a number (1, 0.5, -3, nan, inf) after \"=\", found \"abc\""},
    {"set x =\n", 1, "expected a number (1, 0.5, -3, nan, inf) after \"=\", found the end of the line"},
    {"set x = 1 2\n", 1, "expected the end of the line, found \"2\""},
    {"expect x == 1\n", 1, "after \"=\", found \"=\""},
    {"expect tessel_quorin_00\n", 1,
     "expected \"=\" after the variable name, found the end of the line"},
    {"window\n", 1,
     "expected a window identifier (0 to 65535; the module keeps the low 16 bits of larger ones) after \"window\""},
    {"window -1\n", 1,
     "expected a window identifier (0 to 65535; the module keeps the low 16 bits of larger ones) after \"window\", found \"-1\""},
    {"window 65536\n", 1,
     "expected a window identifier (0 to 65535; the module keeps the low 16 bits of larger ones) after \"window\", found \"65536\""},
    {"window 12 visible\n", 1,
     "expected \"shown\" or \"hidden\" after the window identifier, found \"visible\""},
    {"window 10\n\nwindow 10 shown\n", 3, "window 10 is already added (line 1)"},
    {"window 10\nshow 11\n", 2, "window 11 is not added: expected \"window 11\" on an earlier line"},
    {"hide\n", 1,
     "expected a window identifier (0 to 65535; the module keeps the low 16 bits of larger ones) after \"hide\""},
    {"updates go\n", 1, "expected \"start\" or \"stop\" after \"updates\", found \"go\""},
    {"updates start\nwait 1s\nupdates start\n", 3, "the updates already run (started on line 1)"},
    {"updates stop\n", 1, "the updates are not running here"},
    {"updates start 2000/s\n", 1, "expected a rate such as 18/s"},
    {"updates start 18\n", 1,
     "expected a rate such as 18/s (above 0, at most 1000) after \"start\", found \"18\""},
    {"wait\n", 1,
     "expected a time (1.5s, 300ms; at most 3600s) or a number of updates (12 updates; 1 to 1000000) after \"wait\", found the end of the line"},
    {"wait 5 minutes\n", 1, "expected a time (1.5s, 300ms; at most 3600s)"},
    {"wait 0s\n", 1, "expected a time"},
    {"wait -1s\n", 1, "expected a time"},
    {"updates start\nwait 2.5 updates\n", 2, "or a number of updates (12 updates; 1 to 1000000)"},
    {"wait 3 updates\n", 1, "the updates are stopped here, so this wait would never end"},
    {"updates start\nupdates stop\nwait 3 updates\n", 3, "the updates are stopped here"},
    {"parameter 3\n", 1,
     "expected a quoted text (\"3\", \"\") or null after \"parameter\", found \"3\""},
    {"parameter \"3\n", 1, "unterminated quoted text"},
    {"parameter \"3\" \"4\"\n", 1, "expected the end of the line, found the quoted text \"4\""},
    // Prefixes: L: is the named variable itself; other kinds are set for the
    // gauges' scripts (quoted when the name holds blanks) and never expected.
    {"set A:PLANE ALTITUDE = 3\n", 1, "expected \"=\" after the variable name, found \"ALTITUDE\""},
    {"expect E:TIME = 1\n", 1, "found \"E:TIME\": expect reads L: variables only"},
    {"set L: = 1\n", 1,
     "expected a variable name (NAME, L:NAME, or another kind such as A:NAME) after \"set\", found \"L:\""},
    {"set 1:x = 1\n", 1, "after \"set\", found \"1:x\""},
    {"set L:L:x = 1\n", 1, "found \"L:L:x\""},
    // The bounds of every number.
    {"set x = 1e400\n", 1, "expected a number (1, 0.5, -3, nan, inf) after \"=\", found \"1e400\""},
    {"set x = -1e309\n", 1, "found \"-1e309\""},
    {"updates start 0/s\n", 1, "expected a rate such as 18/s (above 0, at most 1000)"},
    {"updates start 1000.5/s\n", 1, "expected a rate such as 18/s (above 0, at most 1000)"},
    {"wait 3600.001s\n", 1, "(1.5s, 300ms; at most 3600s)"},
    {"wait 3600001ms\n", 1, "(1.5s, 300ms; at most 3600s)"},
    {"wait 1e9s\n", 1, "found \"1e9s\""},
    {"updates start\nwait 1000001 updates\n", 2,
     "(12 updates; 1 to 1000000) after \"wait\", found \"1000001\""},
    {"updates start\nwait 0 updates\n", 2, "(12 updates; 1 to 1000000)"},
    {"updates start\nwait 99999999999999999999 updates\n", 2, "(12 updates; 1 to 1000000)"},
    {"show 70000\n", 1,
     "expected a window identifier (0 to 65535; the module keeps the low 16 bits of larger ones)"},
    {"service 256\n", 1, "expected a service code (0 to 255) after \"service\", found \"256\""},
    {"service -1\n", 1, "expected a service code (0 to 255) after \"service\", found \"-1\""},
    {"service\n", 1, "expected a service code (0 to 255) after \"service\", found the end of the line"},
    {"service 6 7\n", 1, "expected the end of the line, found \"7\""},
    {"reload now\n", 1, "expected the end of the line, found \"now\""},
    {"updates start\nexpect x = 1 within 0 updates\n", 2,
     "expected a number of updates (1 to 1000000) after \"within\", such as \"within 12 updates\", found \"0\""},
    {"updates start\nexpect x = 1 within 1000001 updates\n", 2, "found \"1000001\""},
    {"updates start\nexpect x = 1 within 5\n", 2,
     "expected \"updates\" after the number, found the end of the line"},
    {"updates start\nexpect x = 1 within 5 seconds\n", 2,
     "expected \"updates\" after the number, found \"seconds\""},
    {"expect x = 1 within 5 updates\n", 1, "the updates are stopped here, so no update would come"},
    {"set x = 1 within 5 updates\n", 1, "expected the end of the line, found \"within\""},
    {"expect x = 1 after 5 updates\n", 1, "expected the end of the line, found \"after\""},
};

// Prints the scenario in quotes. The instantiation gives no names, so gtest numbers the cases and
// this text is what identifies a failing one.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << "\"" << c.scenario << "\""; }

class MalformedLine : public ::testing::TestWithParam<MalformedCase> {};

// Each case must give exactly one error, on the named line, with a message that contains the
// expected part.
TEST_P(MalformedLine, IsReportedWithItsLineAndWhatWasExpected) {
    const MalformedCase& c = GetParam();
    const ParsedScenario parsed = ParseScenario(c.scenario);
    ASSERT_EQ(parsed.errors.size(), 1u) << c.scenario;
    EXPECT_EQ(parsed.errors[0].line, c.line) << c.scenario;
    EXPECT_NE(parsed.errors[0].message.find(c.message), std::string::npos)
        << "message: " << parsed.errors[0].message << "\nexpected a part: " << c.message;
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedLine, ::testing::ValuesIn(kMalformedCases));

TEST(ScenarioParser, ReportsEveryMalformedLineAndKeepsTheGoodOnes) {
    const ParsedScenario parsed = ParseScenario(
        "set a = 1\n"
        "set b 2\n"
        "window 5\n"
        "wait forever\n"
        "show 6\n"
        "expect a = 1\n");
    ASSERT_EQ(parsed.errors.size(), 3u);
    EXPECT_EQ(parsed.errors[0].line, 2);
    EXPECT_EQ(parsed.errors[1].line, 4);
    EXPECT_EQ(parsed.errors[2].line, 5);
    ASSERT_EQ(parsed.commands.size(), 3u);
    EXPECT_EQ(parsed.commands[2].line, 6);
}

// The caller supplies the file name; the error itself holds only the line and the message.
TEST(ScenarioParser, ErrorsReadAsFileLineMessage) {
    EXPECT_EQ(FormatScenarioError("examples/demo.scenario", ScenarioError{7, "expected a time"}),
              "examples/demo.scenario:7: expected a time");
}

// One number text, whether it must be accepted, and the value expected when it is.
struct NumberCase {
    const char* text;
    bool valid;
    double value;
};

// Accepted: a sign, a dot at either end of the digits, an exponent in either case, and inf or
// -inf. Refused: hex, a comma, trailing letters, the word infinity, and anything beyond the double
// range such as 1e400. 1.7e308 still fits below the largest double, about 1.8e308.
const NumberCase kNumberCases[] = {
    {"1", true, 1.0},           {"-3", true, -3.0},    {"+0.5", true, 0.5},    {".5", true, 0.5},
    {"5.", true, 5.0},          {"1e3", true, 1000.0}, {"2.5E-1", true, 0.25}, {"-inf", true, -HUGE_VAL},
    {"inf", true, HUGE_VAL},    {"", false, 0},        {"-", false, 0},        {".", false, 0},
    {"1e", false, 0},           {"0x10", false, 0},    {"1,5", false, 0},      {"12abc", false, 0},
    {"infinity", false, 0},     {"e5", false, 0},      {"1e400", false, 0},    {"-1e309", false, 0},
    {"1.7e308", true, 1.7e308},
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class ScenarioNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ScenarioNumber, IsReadOrRefused) {
    const NumberCase& c = GetParam();
    // Starts at -999 so that a valid case passes only if the parser writes the value. A refused
    // case's value is not checked.
    double value = -999.0;
    EXPECT_EQ(ParseScenarioNumber(c.text, value), c.valid) << "\"" << c.text << "\"";
    if (c.valid) {
        // Exact equality also works for the infinities; the table holds no NaN, which would need
        // isnan.
        EXPECT_EQ(value, c.value) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScenarioNumber, ::testing::ValuesIn(kNumberCases));

}  // namespace

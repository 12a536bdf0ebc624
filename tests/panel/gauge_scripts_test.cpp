// The XML gauge reader: scripts of both schemas with their lines, kinds,
// owners and expanded text; comments and <Comment> prose left out; broken
// files reported with their line.
#include <gtest/gtest.h>

#include <string>

#include "emulator/files/file_text.h"
#include "emulator/panel/gauge_scripts.h"
#include "support/source_paths.h"

namespace {

XmlGauge ReadFixture(const std::string& name) {
    std::string text;
    std::string error;
    // A failed read is only an EXPECT, so the test goes on and parses whatever text was read. The
    // fixture's relative name doubles as the gauge's file name.
    EXPECT_TRUE(ReadFileText(PanelFixturesDir() + "/" + name, text, error)) << error;
    return ReadXmlGauge(text, name);
}

// One expected script: the line it starts on, its kind, the tag that held its text, a description
// of its owner in the form each schema uses, and its text after entities and macros are expanded.
struct ExpectedScript {
    int line;
    ScriptKind kind;
    const char* element;
    const char* owner;
    const char* text;
};

void ExpectScripts(const XmlGauge& gauge, const std::vector<ExpectedScript>& expected) {
    // ASSERT on the count stops before the loop could index past the shorter list; each later
    // mismatch is tagged with its index.
    ASSERT_EQ(gauge.scripts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const GaugeScript& script = gauge.scripts[i];
        EXPECT_EQ(script.where.line, expected[i].line) << i;
        EXPECT_EQ(script.kind, expected[i].kind) << i;
        EXPECT_EQ(script.element, expected[i].element) << i;
        EXPECT_EQ(script.owner, expected[i].owner) << i;
        EXPECT_EQ(script.text, expected[i].text) << i;
    }
}

TEST(GaugeScriptReader, OldSchemaWithMacrosCommentsAndFormattedText) {
    const XmlGauge gauge = ReadFixture("gauges/Cockpit/lamps.xml");
    EXPECT_EQ(gauge.schema, GaugeSchema::Old);
    EXPECT_EQ(gauge.name, "lamps");
    // The message after << is built only when the check fails, that is when problems is non-empty,
    // so front() is never reached on an empty vector.
    EXPECT_TRUE(gauge.problems.empty()) << gauge.problems.front().message;
    // In the old schema the kind follows the script's own tag, and the two String children of Text
    // count as Other. The Update keeps its CRLF line ends and the "(* old comment *)", which is
    // script text, not an XML comment.
    ExpectScripts(
        gauge,
        {
            // The XML comment leaves its two line ends, so line 14 stays line 14.
            {11, ScriptKind::Update, "Update", "Gauge",
             "10002 (>L:window_id_00, number)\r\n    \n\r\n    50 (>L:window_id_01,number) (* old comment *)\r\n  "},
            {17, ScriptKind::Visible, "Visible", "Element \"gps lamp\"",
             "(L:tessel_quorin_00, number) 1 =="},
            {22, ScriptKind::Value, "Value", "Gauge/Element[2]/Select",
             "(L:tessel_quorin_01, bool) if{ 1 } els{ 0 }"},
            {24, ScriptKind::Other, "String", "Gauge/Element[2]/Text", "(L:tessel_quorin_00, number)"},
            {25, ScriptKind::Other, "String", "Gauge/Element[2]/Text", "(L:tessel_quorin_01, number)"},
            {28, ScriptKind::Click, "Click", "Gauge/Mouse",
             "(L:window_id_02) 1 + (>L:window_id_02) & A"},
        });
    // The Update's Frequency="6" is read as 6.0 and flagged; the Visible script carries no
    // frequency.
    EXPECT_TRUE(gauge.scripts[0].hasFrequency);
    EXPECT_EQ(gauge.scripts[0].frequency, 6.0);
    EXPECT_FALSE(gauge.scripts[1].hasFrequency);
}

TEST(GaugeScriptReader, NewSchemaScriptsTakeTheirParentsKind) {
    const XmlGauge gauge = ReadFixture("gauges/Cockpit/radio.xml");
    EXPECT_EQ(gauge.schema, GaugeSchema::New);
    EXPECT_EQ(gauge.name, "Radio");
    EXPECT_TRUE(gauge.problems.empty());
    // New-schema scripts sit in Script or CallbackCode elements. Expression gives Value, and both
    // MouseClick and MouseArea give Click. The owner is the parent's tag and id in quotes, or a
    // path from the root.
    ExpectScripts(gauge, {
                             {10, ScriptKind::Update, "Script", "Update \"Update\"",
                              "50 (>L:window_id_03, number)"},
                             {14, ScriptKind::Visible, "Script", "Element \"Radio lamp\"",
                              "(L:tessel_quorin_03, number)"},
                             {21, ScriptKind::Value, "Script",
                              "SimBase.Document/SimGauge.Gauge/Element[2]/Expression",
                              "(L:tessel_quorin_03, number) 10 *\n                "},
                             {27, ScriptKind::Click, "Script", "MouseClick \"MouseClick\"",
                              "1 (>L:window_id_04, number)"},
                             {31, ScriptKind::Click, "CallbackCode", "MouseArea \"Knob\"",
                              "(M:Event) 'LeftSingle' scmp 0 == if{ 50 (>L:window_id_05, number) }"},
                         });
    EXPECT_TRUE(gauge.scripts[0].hasFrequency);
    EXPECT_EQ(gauge.scripts[0].frequency, 6.0);
}

TEST(GaugeScriptReader, BrokenFilesGiveProblemsWithTheirLines) {
    struct Case {
        const char* name;
        std::string content;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"unterminated", "<Gauge>\n<Element>\n<Visible>(L:a)", 2, "<Element> is never closed"},
        {"cut tag", "<Gauge>\n<Update Frequency=\"6\"", 2, "the tag <Update is never closed"},
        {"stray less-than", "<Gauge>\n<Visible>(L:a) 1 < 2</Visible></Gauge>", 2,
         "a '<' that starts no element"},
        {"unknown entity", "<Gauge>\n\n<Visible>(L:a) &nbsp;</Visible></Gauge>", 3,
         "unknown or malformed entity"},
        {"entity on a later line of its text",
         "<Gauge>\n<Update>\n1\n2 &amp&amp; 3\n4\n</Update></Gauge>", 4, "unknown or malformed entity"},
        {"entity bomb",
         "<!DOCTYPE g [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>\n<Gauge>&b;</Gauge>", 1,
         "entity declarations are not expanded"},
        {"wrong end tag", "<Gauge>\n<Element>\n</Gauge>", 2,
         "<Element> is not closed before </Gauge> at line 3"},
        {"unopened end tag", "<Gauge>\n</Element>\n</Gauge>", 2, "</Element> closes no open element"},
        {"not a gauge", "<Panel/>", 1, "neither a <Gauge> nor a <SimBase.Document> gauge"},
        {"binary", std::string("\x00\x01<\xff\xfe>", 6), 1, "neither a <Gauge>"},
    };
    for (const Case& c : cases) {
        const XmlGauge gauge = ReadXmlGauge(c.content, "g.xml");
        bool found = false;
        for (const ReadProblem& problem : gauge.problems) {
            // Matching by substring lets a message carry more detail, as the binary case's
            // "neither a <Gauge>" shows.
            if (problem.message.find(c.message) != std::string::npos) {
                found = true;
                EXPECT_EQ(problem.where.line, c.line) << c.name;
            }
        }
        EXPECT_TRUE(found) << c.name << ": no problem saying \"" << c.message << "\"";
    }
}

TEST(GaugeScriptReader, MacrosExpandAsTextAndKeepTheScriptsLines) {
    // The source lines are: Update on 6, "@Pair(3," on 7, "(L:x))" on 8, and "@Missing" on 9.
    // Pair's two arguments fill @1 and @2, and @3 stays as written. The line end inside the call
    // is kept after the expansion, and @Var expands inside the variable reference.
    const std::string content =
        "<Gauge>\n"
        "<Macro Name=\"Two\">1\n2</Macro>\n"
        "<Macro Name=\"Pair\">@1 @2 @3</Macro>\n"
        "<Macro Name=\"Var\">L:tessel_quorin_00</Macro>\n"
        "<Update>@Two (>L:a)\n"
        "@Pair(3,\n(L:x)) (>L:b)\n"
        "(@Var, number) @Missing @ 5</Update>\n"
        "</Gauge>\n";
    const XmlGauge gauge = ReadXmlGauge(content, "m.xml");
    ASSERT_EQ(gauge.scripts.size(), 1u);
    // The body's line end becomes a blank; the call's line end stays; a
    // missing argument and an unknown macro stay as written; a macro expands
    // inside a variable reference too.
    EXPECT_EQ(gauge.scripts[0].text,
              "1 2 (>L:a)\n"
              "3 (L:x) @3\n (>L:b)\n"
              "(L:tessel_quorin_00, number) @Missing @ 5");
    EXPECT_EQ(gauge.scripts[0].where.line, 6);
    // An undefined macro is not a read problem; it is reported through undefinedMacros and the
    // script's mark instead.
    EXPECT_TRUE(gauge.problems.empty());
    // The unknown macro is noted at the line of its use, with the gauge's
    // macros for the nearest; the script is marked as not what was meant.
    EXPECT_TRUE(gauge.scripts[0].usesUndefinedMacro);
    ASSERT_EQ(gauge.undefinedMacros.size(), 1u);
    EXPECT_EQ(gauge.undefinedMacros[0].name, "Missing");
    EXPECT_EQ(gauge.undefinedMacros[0].where.line, 9);
    EXPECT_EQ(gauge.undefinedMacros[0].definedInOtherCase, "");
    // macroNames keeps the order the macros are defined in.
    EXPECT_EQ(gauge.macroNames, (std::vector<std::string>{"Two", "Pair", "Var"}));
}

TEST(GaugeScriptReader, AMacroUsedInAnotherCaseIsNotExpandedAndSaysWhichIsDefined) {
    const XmlGauge gauge = ReadXmlGauge(
        "<Gauge>\n<Macro Name=\"Sw\">(L:s)</Macro>\n<Update>@Sw\n@sw 1 (>L:a)</Update>\n"
        "<Visible>1</Visible></Gauge>\n",
        "c.xml");
    ASSERT_EQ(gauge.scripts.size(), 2u);
    EXPECT_EQ(gauge.scripts[0].text, "(L:s)\n@sw 1 (>L:a)");
    EXPECT_TRUE(gauge.scripts[0].usesUndefinedMacro);
    EXPECT_FALSE(gauge.scripts[1].usesUndefinedMacro);
    ASSERT_EQ(gauge.undefinedMacros.size(), 1u);
    EXPECT_EQ(gauge.undefinedMacros[0].where.line, 4);
    EXPECT_EQ(gauge.undefinedMacros[0].definedInOtherCase, "Sw");
}

TEST(GaugeScriptReader, AnUpdatesFrequencyIsItsAttributeOrItsChildElement) {
    struct Case {
        const char* name;
        std::string content;
        bool hasFrequency;
        double frequency;
    };
    const std::string aceHead = "<SimBase.Document Type=\"AceXML\"><SimGauge.Gauge id=\"g\">";
    const std::string aceTail = "</SimGauge.Gauge></SimBase.Document>";
    // Frequency comes from the Update's attribute or from a Frequency child, in either schema,
    // before or after the script, with blanks trimmed (" 30\n" gives 30). Text that is no number
    // leaves hasFrequency false and frequency 0.
    const Case cases[] = {
        {"old attribute", "<Gauge><Update Frequency=\"6\">1 (>L:a)</Update></Gauge>", true, 6.0},
        {"child element above 18",
         aceHead + "<Update><Frequency>50</Frequency><Script>1 (>L:a)</Script></Update>" + aceTail, true,
         50.0},
        {"child element after the script",
         aceHead + "<Update><Script>1 (>L:a)</Script><Frequency> 30\n</Frequency></Update>" + aceTail,
         true, 30.0},
        {"child element in the old schema",
         "<Gauge><Update>1 (>L:a)<Frequency>4</Frequency></Update></Gauge>", true, 4.0},
        {"none", aceHead + "<Update><Script>1 (>L:a)</Script></Update>" + aceTail, false, 0.0},
        {"not a number",
         aceHead + "<Update><Frequency>often</Frequency><Script>1 (>L:a)</Script></Update>" + aceTail,
         false, 0.0},
    };
    for (const Case& c : cases) {
        const XmlGauge gauge = ReadXmlGauge(c.content, "f.xml");
        // A count of one shows that a Frequency child is never taken for a second script.
        ASSERT_EQ(gauge.scripts.size(), 1u) << c.name;
        EXPECT_EQ(gauge.scripts[0].kind, ScriptKind::Update) << c.name;
        EXPECT_EQ(gauge.scripts[0].hasFrequency, c.hasFrequency) << c.name;
        EXPECT_EQ(gauge.scripts[0].frequency, c.frequency) << c.name;
    }
}

TEST(GaugeScriptReader, AnUpdateHiddenYesRunsWhileItsWindowIsHidden) {
    const struct {
        const char* content;
        bool runsWhileHidden;
    } cases[] = {
        {"<Gauge><Update Hidden=\"Yes\">1 (>L:a)</Update></Gauge>", true},
        {"<Gauge><Update hidden=\" yes \" Frequency=\"6\">1 (>L:a)</Update></Gauge>", true},
        {"<Gauge><Update Hidden=\"No\">1 (>L:a)</Update></Gauge>", false},
        {"<Gauge><Update Hidden=\"1\">1 (>L:a)</Update></Gauge>", false},
        {"<Gauge><Update>1 (>L:a)</Update></Gauge>", false},
        // The attribute belongs to the Update: its Script children share it.
        {"<SimBase.Document><SimGauge.Gauge id=\"g\"><Update Hidden=\"Yes\"><Script>1 (>L:a)</Script>"
         "</Update></SimGauge.Gauge></SimBase.Document>",
         true},
        // Only Updates have it.
        {"<Gauge><Element><Visible Hidden=\"Yes\">1</Visible></Element></Gauge>", false},
    };
    for (const auto& c : cases) {
        const XmlGauge gauge = ReadXmlGauge(c.content, "f.xml");
        ASSERT_EQ(gauge.scripts.size(), 1u) << c.content;
        EXPECT_EQ(gauge.scripts[0].runsWhileHidden, c.runsWhileHidden) << c.content;
    }
}

TEST(GaugeScriptReader, MacrosInsideMacroArgumentsExpand) {
    struct Case {
        const char* name;
        const char* script;
        const char* expanded;
    };
    // Arguments are expanded and trimmed before substitution, and a body may pass its own
    // parameter on (Wrap(7) gives "[ 7 ]"). A line end inside the list moves after the expansion.
    // An argument list that is never closed expands with no arguments and keeps "( 1" as text.
    const Case cases[] = {
        {"plain", "@Outer(@Inner)", "[ 225 ]"},
        {"inner with arguments", "@Outer(@Add(1, 2))", "[ 1 2 + ]"},
        {"several, trimmed", "@Pair( @Inner , @Add(3,4) )", "225 3 4 +"},
        {"an argument passed on", "@Wrap(7)", "[ 7 ]"},
        {"nested three deep", "@Outer(@Outer(@Outer(@Inner)))", "[ [ [ 225 ] ] ]"},
        {"an argument over two lines", "@Outer(@Add(1,\n2)) 5", "[ 1 2 + ]\n 5"},
        {"a list never closed", "@Outer( 1", "[ @1 ]( 1"},
    };
    for (const Case& c : cases) {
        const std::string content =
            "<Gauge>"
            "<Macro Name=\"Inner\">225</Macro>"
            "<Macro Name=\"Outer\">[ @1 ]</Macro>"
            "<Macro Name=\"Add\">@1 @2 +</Macro>"
            "<Macro Name=\"Pair\">@1 @2</Macro>"
            "<Macro Name=\"Wrap\">@Outer(@1)</Macro>"
            "<Update>" +
            std::string(c.script) + "</Update></Gauge>";
        const XmlGauge gauge = ReadXmlGauge(content, "m.xml");
        ASSERT_EQ(gauge.scripts.size(), 1u) << c.name;
        EXPECT_EQ(gauge.scripts[0].text, c.expanded) << c.name;
        // As above, front() is reached only when problems is non-empty.
        EXPECT_TRUE(gauge.problems.empty()) << c.name << ": " << gauge.problems.front().message;
    }
}

// 40 nested calls go past the depth the expander allows. The calls beyond it stay as written, so
// "@Outer(" survives in the text, and a problem reports the cut.
TEST(GaugeScriptReader, MacroArgumentsNestOnlyAsDeepAsMacros) {
    std::string calls;
    for (int i = 0; i < 40; ++i) calls += "@Outer(";
    calls += "1";
    for (int i = 0; i < 40; ++i) calls += ")";
    const XmlGauge gauge = ReadXmlGauge("<Gauge><Macro Name=\"Outer\">[@1]</Macro><Update>" + calls +
                                            " @Missing</Update></Gauge>",
                                        "n.xml");
    ASSERT_EQ(gauge.scripts.size(), 1u);
    EXPECT_NE(gauge.scripts[0].text.find("@Outer("),
              std::string::npos);  // the call too deep stays as written
    bool cutShort = false;
    // The cut-short problem need not come first, so every problem is searched.
    for (const ReadProblem& problem : gauge.problems)
        cutShort = cutShort || problem.message.find("the expansion is cut short") != std::string::npos;
    EXPECT_TRUE(cutShort);
}

TEST(GaugeScriptReader, ManyUndefinedMacrosAreListedUpToABound) {
    // Each of the 10 Updates uses the same 30 names, u0 to u29.
    std::string script;
    for (int i = 0; i < 30; ++i) script += "@u" + std::to_string(i) + " ";
    std::string content = "<Gauge>";
    for (int i = 0; i < 10; ++i) content += "<Update>" + script + "</Update>";
    content += "</Gauge>";
    const XmlGauge gauge = ReadXmlGauge(content, "u.xml");
    ASSERT_EQ(gauge.scripts.size(), 10u);
    EXPECT_EQ(gauge.scripts[0].text, script);
    // Ten names a script are listed, up to fifty for the gauge; that more
    // are used is kept, and every script is marked.
    EXPECT_TRUE(gauge.problems.empty());
    // At most ten names are listed per script, so the first script gives u0 to u9 and the second
    // starts over at u0 (index 10). Five scripts fill the gauge's fifty, and the rest only set
    // moreUndefinedMacros.
    ASSERT_EQ(gauge.undefinedMacros.size(), 50u);
    EXPECT_EQ(gauge.undefinedMacros[0].name, "u0");
    EXPECT_EQ(gauge.undefinedMacros[9].name, "u9");
    EXPECT_EQ(gauge.undefinedMacros[10].name, "u0");
    EXPECT_TRUE(gauge.moreUndefinedMacros);
    for (const GaugeScript& each : gauge.scripts) EXPECT_TRUE(each.usesUndefinedMacro);
}

TEST(GaugeScriptReader, DeepNestingAndMacroBombsStayBounded) {
    std::string deep = "<Gauge>";
    // 100000 unclosed tags: the first problem must report nesting deeper than 256 rather than the
    // reader following every level.
    for (int i = 0; i < 100000; ++i) deep += "<E>";
    const XmlGauge nested = ReadXmlGauge(deep, "deep.xml");
    ASSERT_FALSE(nested.problems.empty());
    EXPECT_NE(nested.problems.front().message.find("nested deeper than 256"), std::string::npos);

    // Each macro uses the one before it ten times: 10^12 copies if expanded.
    std::string bomb = "<Gauge><Macro Name=\"m0\">(L:x)</Macro>";
    // Each m_i's body calls m_{i-1} ten times, so m12 would expand to 10^12 copies of "(L:x)". The
    // kept text must stay within 1 MiB plus 64 bytes, and the first problem reports the cut.
    for (int i = 1; i <= 12; ++i) {
        bomb += "<Macro Name=\"m" + std::to_string(i) + "\">";
        for (int k = 0; k < 10; ++k) bomb += "@m" + std::to_string(i - 1) + " ";
        bomb += "</Macro>";
    }
    bomb += "<Update>@m12</Update></Gauge>";
    const XmlGauge expanded = ReadXmlGauge(bomb, "bomb.xml");
    ASSERT_EQ(expanded.scripts.size(), 1u);
    EXPECT_LE(expanded.scripts[0].text.size(), 1024u * 1024u + 64u);
    ASSERT_FALSE(expanded.problems.empty());
    EXPECT_NE(expanded.problems.front().message.find("expansion is cut short"), std::string::npos);
}

}  // namespace

// The lint's output and options: --disable (and a name no rule has, refused
// with the nearest), the count by rule, --format json with its escaping,
// and docs/check-and-try.md listing every rule with an example.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/check_command.h"
#include "emulator/panel/finding_rules.h"
#include "emulator/text/json_text.h"
#include "support/source_paths.h"

namespace {

namespace fs = std::filesystem;

// Holds what one run of the check command gave back: its exit code and, apart, what it wrote to
// standard output and to standard error.
struct CheckRun {
    int exitCode = 0;
    std::string out;
    std::string err;
};

// A panel without the module, one gauge reading an L: name nobody writes
// and storing into a register past the last.
class LintOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes that run at the same time from
        // sharing one folder.
        folder_ = fs::temp_directory_path() / ("tq-lint-output-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "G");
        // One window with one gauge, G!g, which is the gauge file g.xml in the folder G beside
        // panel.cfg.
        std::ofstream(folder_ / "panel.cfg")
            << "[Window Titles]\nWindow00=Main\n[Window00]\ngauge00=G!g, 0,0\n";
        std::ofstream(folder_ / "G" / "g.xml")
            << "<Gauge Name=\"g\">\n<Update>\n(L:Lonely \"x\", bool) 1 s50 p\n</Update>\n</Gauge>\n";
    }
    // Removes the folder and everything the tests wrote into it, including files a test rewrote.
    void TearDown() override { fs::remove_all(folder_); }

    // The panel path always goes first, before the test's own options, so each test lists only
    // flags and their values.
    CheckRun Check(std::vector<std::string> options) {
        options.insert(options.begin(), (folder_ / "panel.cfg").string());
        std::ostringstream out;
        std::ostringstream err;
        CheckRun run;
        // InspectDllHeaders is passed as the way the command looks into DLL gauges; the XML gauges
        // here need no DLL.
        run.exitCode = RunCheckCommand(options, InspectDllHeaders, out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    // The path spelled as the findings print it, so it can be matched as the prefix of a finding
    // line.
    std::string Gauge() const { return (folder_ / "G" / "g.xml").string(); }

    fs::path folder_;
};

// rfind with a start of 0 only matches at position 0, so the first check passes only if the output
// begins with the error line. Findings come before the counts and the summary.
TEST_F(LintOutput, FindingsComeFirstAndAreCountedByRule) {
    const CheckRun run = Check({});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(
        run.out.rfind(Gauge() +
                          ":3: error: s50: there are 50 registers, s0 to s49 [register-out-of-range]\n",
                      0),
        0u)
        << run.out;
    EXPECT_NE(
        run.out.find(
            "findings by rule: module-not-used 1, read-never-written 1, register-out-of-range 1\n"),
        std::string::npos)
        << run.out;
    // The two notes are module-not-used and read-never-written; only the error makes the exit code
    // 1.
    EXPECT_NE(run.out.find("check: 1 error, 0 warnings, 2 notes;"), std::string::npos) << run.out;
}

TEST_F(LintOutput, DisableSilencesARuleAndTheExitCodeFollows) {
    // The second name is written in capitals and still matches read-never-written, so rule names
    // are matched whatever their case.
    const CheckRun run = Check(
        {"--disable", "register-out-of-range", "--disable", "READ-never-written"});
    // With the error disabled only the module-not-used note is left. A note alone does not fail
    // the check, so the exit code is 0.
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.find("[register-out-of-range]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[read-never-written]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("check: 0 errors, 0 warnings, 1 note;"), std::string::npos) << run.out;
}

// A gauge's XML fault is told with the lint's findings of that gauge, at
// its line, before the next gauge's: one file's findings come together.
TEST_F(LintOutput, AFilesOwnFaultsComeAmongItsLintFindings) {
    // Rewriting panel.cfg and g.xml replaces what SetUp wrote; the window now holds two gauges, g
    // and h.
    std::ofstream(folder_ / "panel.cfg")
        << "[Window Titles]\nWindow00=Main\n[Window00]\ngauge00=G!g, 0,0\ngauge01=G!h, 0,0\n";
    std::ofstream(folder_ / "G" / "g.xml")
        << "<Gauge Name=\"g\">\n<Update>\n(L:Lonely, bool) 1 s50 p\n"
           "(L:Lonely, bool) 2 &lt; 3 &amp&amp; p\n</Update>\n</Gauge>\n";
    std::ofstream(folder_ / "G" / "h.xml")
        << "<Gauge Name=\"h\">\n<Update>\n1 s60 p\n</Update>\n</Gauge>\n";
    const CheckRun run = Check({});
    const std::string h = (folder_ / "G" / "h.xml").string();
    const std::size_t registerOfG = run.out.find(Gauge() + ":3: error: s50");
    const std::size_t entityOfG = run.out.find(Gauge() + ":4: warning: an unknown or malformed entity");
    const std::size_t registerOfH = run.out.find(h + ":3: error: s60");
    ASSERT_NE(registerOfG, std::string::npos) << run.out;
    ASSERT_NE(entityOfG, std::string::npos) << run.out;
    ASSERT_NE(registerOfH, std::string::npos) << run.out;
    EXPECT_LT(registerOfG, entityOfG) << run.out;
    EXPECT_LT(entityOfG, registerOfH) << run.out;
}

// As in a gauge's comment, one --disable may name several rules.
TEST_F(LintOutput, DisableTakesAListOfRules) {
    // The list is split at commas and the space after a comma is dropped.
    const CheckRun run = Check({"--disable", "register-out-of-range, read-never-written"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("[register-out-of-range]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[read-never-written]"), std::string::npos) << run.out;
    // One wrong name in a list refuses the whole command, even though the other name is valid.
    const CheckRun wrong = Check({"--disable", "register-out-of-range,stak-underflow"});
    EXPECT_EQ(wrong.exitCode, kCheckUnreadable);
    EXPECT_NE(wrong.err.find("no rule is named \"stak-underflow\"; did you mean stack-underflow?"),
              std::string::npos)
        << wrong.err;
    // A list that names no rule at all is refused too.
    EXPECT_EQ(Check({"--disable", ","}).exitCode, kCheckUnreadable);
}

TEST_F(LintOutput, DisableOfNoRuleIsAUsageErrorWithTheNearest) {
    const CheckRun run = Check({"--disable", "register-out-of-rnage"});
    EXPECT_EQ(run.exitCode, kCheckUnreadable);
    EXPECT_NE(run.err.find("--disable: no rule is named \"register-out-of-rnage\"; did you mean "
                           "register-out-of-range?"),
              std::string::npos)
        << run.err;
    // A format other than the ones the command knows is the same usage error.
    EXPECT_EQ(Check({"--format", "xml"}).exitCode, kCheckUnreadable);
}

TEST_F(LintOutput, JsonGivesOneObjectAFinding) {
    // In json format each finding is one line holding one JSON object, and there is no summary
    // line. Three findings give exactly three lines.
    const CheckRun run = Check({"--format", "json"});
    EXPECT_EQ(run.exitCode, 1);
    std::vector<std::string> lines;
    std::istringstream stream(run.out);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // A finding with no column gives 0, and one with no suggestion gives an empty string instead
    // of leaving the key out.
    EXPECT_EQ(lines[0],
              "{\"file\":" + JsonString(Gauge()) +
                  ",\"line\":3,\"column\":0,\"severity\":\"error\",\"rule\":\"register-out-of-range\","
                  "\"message\":\"s50: there are 50 registers, s0 to s49\",\"suggestion\":\"\"}");
    // The quotes from the gauge's L:Lonely "x" come back escaped inside the message.
    EXPECT_NE(lines[1].find("\"message\":\"L:Lonely \\\"x\\\" is read, but no XML gauge writes it"),
              std::string::npos)
        << lines[1];
}

// The aircraft's own gauges are linted: the panel's folder and the add-on's
// Gauges folders; the simulator's stock (--gauges) only with --lint-stock,
// though the names its gauges write still count.
TEST(LintScope, StockGaugesOnlyWhenAsked) {
    // The stock gauge s writes L:Stock Lamp and stores into s60. The add-on's gauge a reads that
    // name and stores into s70.
    const fs::path folder = fs::temp_directory_path() / ("tq-lint-scope-" + std::to_string(::getpid()));
    fs::create_directories(folder / "panel");
    fs::create_directories(folder / "Stock" / "S");
    fs::create_directories(folder / "Package" / "Gauges" / "A");
    std::ofstream(folder / "panel" / "panel.cfg")
        << "[Window Titles]\nWindow00=Main\n[Window00]\ngauge00=S!s, 0,0\ngauge01=A!a, 0,0\n";
    std::ofstream(folder / "Stock" / "S" / "s.xml")
        << "<Gauge Name=\"s\">\n<Update>\n1 s60 p 1 (>L:Stock Lamp, bool)\n</Update>\n</Gauge>\n";
    std::ofstream(folder / "Package" / "Gauges" / "A" / "a.xml")
        << "<Gauge Name=\"a\">\n<Update>\n1 s70 p (L:Stock Lamp, bool) p\n</Update>\n</Gauge>\n";
    // The component's Path, Gauges, is taken relative to add-on.xml's folder, so it points at
    // Package/Gauges, where A/a.xml lives.
    std::ofstream(folder / "Package" / "add-on.xml")
        << "<SimBase.Document Type=\"AddOnXml\" version=\"4,0\" id=\"add-on\">\n<AddOn.Component>\n"
           "<Category>Gauges</Category>\n<Path>Gauges</Path>\n</AddOn.Component>\n</SimBase.Document>\n";
    // Runs the check with the same stock folder and add-on each time, and differs only by
    // --lint-stock. The exit code is not kept.
    const auto check = [&](bool lintStock) {
        std::vector<std::string> arguments{(folder / "panel" / "panel.cfg").string(), "--gauges",
                                           (folder / "Stock").string(), "--addon",
                                           (folder / "Package" / "add-on.xml").string()};
        if (lintStock) arguments.emplace_back("--lint-stock");
        std::ostringstream out;
        std::ostringstream err;
        RunCheckCommand(arguments, InspectDllHeaders, out, err);
        return out.str();
    };
    const std::string own = check(false);
    const std::string all = check(true);
    // Both outputs are already held as strings, so the folder can be removed before the
    // expectations run.
    fs::remove_all(folder);
    EXPECT_NE(own.find("a.xml:3: error: s70: there are 50 registers"), std::string::npos) << own;
    // Without --lint-stock the stock gauge's own s60 error is not reported.
    EXPECT_EQ(own.find("s60"), std::string::npos) << own;
    EXPECT_EQ(own.find("Stock Lamp"), std::string::npos) << own;  // written by the stock gauge
    // With --lint-stock the stock gauge's findings appear beside the add-on's.
    EXPECT_NE(all.find("s.xml:3: error: s60: there are 50 registers"), std::string::npos) << all;
    EXPECT_NE(all.find("a.xml:3: error: s70"), std::string::npos) << all;
}

TEST(JsonString, EscapesWhatJsonMust) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "\"plain\""},
        {"a \"q\" \\ b", "\"a \\\"q\\\" \\\\ b\""},
        {"line\nnext\r\ttab", "\"line\\nnext\\r\\ttab\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1f\x7f", "\"\\u001f\\u007f\""},
        {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},
        {"bad \xff byte", "\"bad \xef\xbf\xbd byte\""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(JsonString(text), expected) << text;
}

// Each rule of the table has its entry in the user's guide, with an example.
TEST(LintRulesDocs, EveryRuleIsListedInTheGuide) {
    // The guide is found from the examples folder: docs sits beside it under the same parent.
    std::ifstream page(fs::path(ExamplesDir()).parent_path() / "docs" / "check-and-try.md");
    ASSERT_TRUE(page);
    std::stringstream text;
    text << page.rdbuf();
    const std::string guide = text.str();
    // Headings are searched for only after the Rules section starts, so a rule named earlier in
    // the guide does not count.
    const std::size_t section = guide.find("## Rules");
    ASSERT_NE(section, std::string::npos);
    std::size_t count = 0;
    const FindingRule* rules = AllRules(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each rule needs a level-three heading with its name in backquotes, at the start of a
        // line.
        const std::string heading = std::string("\n### `") + rules[i].name + "`";
        const std::size_t at = guide.find(heading, section);
        ASSERT_NE(at, std::string::npos) << rules[i].name;
        // An entry runs up to the next level-three heading, or to the end of the file for the last
        // rule.
        const std::size_t next = guide.find("\n### ", at + 1);
        const std::string entry = guide.substr(at, next == std::string::npos ? std::string::npos
                                                                             : next - at);
        EXPECT_NE(entry.find("```"), std::string::npos) << rules[i].name << ": no example";
        // The entry must also name the rule's severity, in the word SeverityWord gives for it.
        EXPECT_NE(entry.find(SeverityWord(rules[i].severity)), std::string::npos) << rules[i].name;
    }
}

}  // namespace

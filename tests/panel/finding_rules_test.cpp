// The table of findings' rules: one entry per rule, in order, each named
// once, so --disable and the printed names always find the rule meant.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "emulator/panel/finding_rules.h"

namespace {

TEST(FindingRules, EachRuleSitsAtItsIdAndHasAUniqueName) {
    std::size_t count = 0;
    // AllRules returns the table and passes its length out through count. The length must equal
    // FindingRuleId::Count.
    const FindingRule* rules = AllRules(count);
    ASSERT_EQ(count, static_cast<std::size_t>(FindingRuleId::Count));
    std::set<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        const FindingRule& rule = rules[i];
        // Each entry's id must equal its index, and RuleOf must hand back that very entry, which
        // the address comparison checks.
        EXPECT_EQ(static_cast<std::size_t>(rule.id), i) << rule.name;
        EXPECT_EQ(&RuleOf(rule.id), &rule) << rule.name;
        // std::set::insert reports false for a name already seen.
        EXPECT_TRUE(names.insert(rule.name).second) << "named twice: " << rule.name;
        // Names may hold only lowercase letters, digits and '-'. The unsigned char casts keep
        // islower and isdigit defined for bytes above 127.
        for (const char* c = rule.name; *c != '\0'; ++c) {
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(*c)) ||
                        std::isdigit(static_cast<unsigned char>(*c)) || *c == '-')
                << rule.name;
        }
        EXPECT_NE(std::string(rule.summary), "") << rule.name;
    }
}

TEST(FindingRules, NamesAreFoundInAnyCaseAndUnknownOnesAreNot) {
    // Lookup ignores case, so "FILE-Unreadable" is found. A prefix one letter short is not found,
    // and neither is the empty name.
    const FindingRule* rule = FindRuleNamed("FILE-Unreadable");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->id, FindingRuleId::FileUnreadable);
    EXPECT_EQ(FindRuleNamed("file-unreadabl"), nullptr);
    EXPECT_EQ(FindRuleNamed(""), nullptr);
}

TEST(FindingRules, SeverityWords) {
    EXPECT_STREQ(SeverityWord(FindingSeverity::Error), "error");
    EXPECT_STREQ(SeverityWord(FindingSeverity::Warning), "warning");
    EXPECT_STREQ(SeverityWord(FindingSeverity::Note), "note");
}

}  // namespace

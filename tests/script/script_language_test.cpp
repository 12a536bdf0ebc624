// The language's table: each word found by each of its spellings, the
// numbered words with their numbers, the words marked unsure exactly those
// whose effect the sources disagree on, and the nearest word of a slip.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "emulator/script/script_language.h"

namespace {

TEST(ScriptLanguage, EverySpellingFindsItsWord) {
    std::size_t count = 0;
    const ScriptWord* words = AllScriptWords(count);
    // The table holds one entry per ScriptOp.
    ASSERT_EQ(count, static_cast<std::size_t>(ScriptOp::Count));
    std::set<std::string> seen;
    for (std::size_t i = 0; i < count; ++i) {
        const ScriptWord& word = words[i];
        // ScriptWordOf must return this very entry, not an equal copy, so each op owns exactly one
        // element of the array.
        EXPECT_EQ(&ScriptWordOf(word.op), &word);
        // Numbered words such as s0 or g3 carry their number in the spelling, so only spelled
        // words are looked up by their listed spellings.
        if (word.form != WordForm::Spelled) continue;
        for (const char* spelling : word.spellings) {
            // Spelling slots that a word does not use are null.
            if (spelling == nullptr) continue;
            // `seen` spans all words, so a spelling given to two words fails.
            EXPECT_TRUE(seen.insert(spelling).second) << spelling << " spelt twice";
            EXPECT_EQ(FindScriptWord(spelling), &word) << spelling;
        }
    }
}

TEST(ScriptLanguage, WordsAsTheSimulatorSpellsThem) {
    const struct {
        const char* word;
        ScriptOp op;
        std::uint32_t number;
    } cases[] = {
        {"and", ScriptOp::And, 0},
        {"&&", ScriptOp::And, 0},
        {"/-/", ScriptOp::Negate, 0},
        {"neg", ScriptOp::Negate, 0},
        {"sicmp", ScriptOp::TextCompareNoCase, 0},
        {"scmi", ScriptOp::TextCompareNoCase, 0},
        {"s0", ScriptOp::Store, 0},
        {"s49", ScriptOp::Store, 49},
        {"sp7", ScriptOp::StoreAndPop, 7},  // not register "p7" stored
        {"l12", ScriptOp::Load, 12},
        {"g3", ScriptOp::Jump, 3},
        {":3", ScriptOp::Label, 3},
        {"if{", ScriptOp::If, 0},
        {"els{", ScriptOp::Else, 0},
        {"}", ScriptOp::EndBlock, 0},
        {"^", ScriptOp::BitXor, 0},
        {"~", ScriptOp::BitNot, 0},
        {"c", ScriptOp::Clear, 0},
        {"b", ScriptOp::Backup, 0},
    };
    for (const auto& c : cases) {
        // 99 is no case's number, so a lookup that leaves the out-parameter untouched is caught.
        std::uint32_t number = 99;
        const ScriptWord* word = FindScriptWord(c.word, &number);
        ASSERT_NE(word, nullptr) << c.word;
        EXPECT_EQ(word->op, c.op) << c.word;
        if (word->form == WordForm::Numbered) {
            EXPECT_EQ(number, c.number) << c.word;
        }
    }
    // Case is exact, a bare prefix such as s, sp, g or : needs its number, trailing characters
    // after the number and a label number this long are refused, and the empty string finds
    // nothing.
    for (const char* unknown : {"AND", "Scmp", "s", "sp", "g", ":", "s1x", "g1234567890", "ssymb", ""}) {
        EXPECT_EQ(FindScriptWord(unknown), nullptr) << unknown;
    }
}

TEST(ScriptLanguage, OnlyTheDisputedWordsAreUnsure) {
    std::size_t count = 0;
    const ScriptWord* words = AllScriptWords(count);
    std::set<std::string> unsure;
    std::set<std::string> text;
    for (std::size_t i = 0; i < count; ++i) {
        // spellings[0] serves as a word's main name in both sets.
        if (words[i].effectUnsure) unsure.insert(words[i].spellings[0]);
        EXPECT_EQ(words[i].effectUnsure, words[i].certainty == WordCertainty::Unsure)
            << words[i].spellings[0];
        if (words[i].onText && words[i].form == WordForm::Spelled) text.insert(words[i].spellings[0]);
        EXPECT_NE(std::string(words[i].effect), "") << words[i].spellings[0];
    }
    // Exactly these five are unsure, so setting or clearing the flag on any other word fails this.
    EXPECT_EQ(unsure, (std::set<std::string>{"%", "?", "b", "case", "ssub"}));
    EXPECT_EQ(text, (std::set<std::string>{"scmp", "scmi", "scat", "ssub", "symb", "sstr", "schr", "lc",
                                           "uc", "cap", "chr", "ord", "slen"}));
    EXPECT_EQ(ScriptWordOf(ScriptOp::Add).certainty, WordCertainty::Sure);
    EXPECT_EQ(ScriptWordOf(ScriptOp::Less).certainty, WordCertainty::Likely);
    // takes and leaves are each word's stack counts: a read takes none, a write takes one, rng
    // takes three, and d leaves two.
    EXPECT_EQ(ScriptWordOf(ScriptOp::Read).takes, 0);
    EXPECT_EQ(ScriptWordOf(ScriptOp::Write).takes, 1);
    EXPECT_EQ(ScriptWordOf(ScriptOp::InRange).takes, 3);
    EXPECT_EQ(ScriptWordOf(ScriptOp::Duplicate).leaves, 2);
    EXPECT_STREQ(CertaintyWord(WordCertainty::Unsure), "unsure");
}

TEST(ScriptLanguage, NearestWordOfASlip) {
    const struct {
        const char* unknown;
        const char* nearest;
    } cases[] = {
        {"AND", "and"},  {"scmpp", "scmp"}, {"sqrtt", "sqrt"}, {"flor", "flr"},
        {"ceiling", ""}, {"els", "els{"},   {"if", "if{"},     {"frobnicate", ""},
        {"e", ""},       {"x", ""},         {"Quit", "quit"},
    };
    // An empty result means no word is close enough: ceiling and the one-letter e and x get none,
    // while a missing brace (if, els) or a wrong case (Quit) is matched.
    for (const auto& c : cases) EXPECT_EQ(NearestScriptWord(c.unknown), c.nearest) << c.unknown;
}

}  // namespace

// Formatting with snprintf's result checked: whole texts of any length,
// texts cut to a fixed buffer, and encoding errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emulator/text/text_format.h"

namespace {

// %.17g shows the full nearest double to 0.1, and the 5000-character word checks that the result
// is not limited to a fixed buffer.
TEST(FormatTextTest, GivesTheWholeTextHoweverLong) {
    EXPECT_EQ(FormatText("%.17g", 0.1), "0.10000000000000001");
    EXPECT_EQ(FormatText("%9s  %6lld  ", "set-up", 42LL), "   set-up      42  ");
    const std::string longWord(5000, 'x');
    EXPECT_EQ(FormatText("<%s>", longWord.c_str()), "<" + longWord + ">");
    EXPECT_EQ(FormatText("%s", ""), "");
}

TEST(FormatTextTest, AnEncodingErrorGivesAnEmptyText) {
    // In the "C" locale a wide character beyond ASCII has no narrow form.
    const wchar_t wide[] = {L'a', static_cast<wchar_t>(0x20AC), L'\0'};
    // The result is empty, not the "value a" written before the failing character.
    EXPECT_EQ(FormatText("value %ls", wide), "");
}

struct CutCase {
    const char* name;
    std::size_t capacity;
    const char* argument;
    const char* format;
    const char* expected;
};

// When the text does not fit, as many characters are kept as leave room for "..." and the
// terminator. At capacity 8 that is four plus the mark, and with a final newline it is three, the
// mark and the newline.
TEST(FormatIntoTest, FitsOrIsCutWithAMarkKeepingTheFinalNewline) {
    const CutCase cases[] = {
        {"fits exactly", 6, "abcde", "%s", "abcde"},
        {"one too long", 6, "abcdef", "%s", "ab..."},
        {"much too long", 8, "abcdefghijklmnop", "%s", "abcd..."},
        {"newline kept", 8, "abcdefghijklmnop", "%s\n", "abc...\n"},
        {"newline fits", 8, "abcdef", "%s\n", "abcdef\n"},
        {"room for the mark only", 4, "abcdef", "%s", "..."},
        {"less room than the mark", 3, "abcdef", "%s", "ab"},
        {"one byte", 1, "abcdef", "%s\n", ""},
        {"two bytes with newline", 2, "abcdef", "%s\n", "\n"},
    };
    for (const CutCase& c : cases) {
        char text[32];
        // Pre-filling with '#' lets the check below catch a write at the capacity index, one past
        // the buffer the call was given.
        std::memset(text, '#', sizeof text);
        FormatInto(text, c.capacity, c.format, c.argument);
        EXPECT_STREQ(text, c.expected) << c.name;
        EXPECT_EQ(text[c.capacity], '#') << c.name << ": wrote past the buffer";
    }
}

TEST(FormatIntoTest, AnEncodingErrorGivesAnEmptyText) {
    const wchar_t wide[] = {static_cast<wchar_t>(0x20AC), L'\0'};
    // Starts non-empty so the test shows that FormatInto really clears it.
    char text[16] = "unchanged";
    FormatInto(text, sizeof text, "%ls", wide);
    EXPECT_STREQ(text, "");
}

TEST(LabelledFindingTest, PutsTheKindAfterTheLocationAsCompilersDo) {
    struct LabelCase {
        const char* message;
        const char* expected;
    };
    // A location is a path, a colon, digits and ": ". A drive letter's colon is passed over, only
    // the first location counts, and anything else puts the kind in front.
    const LabelCase cases[] = {
        {"panel.cfg:8: no sixth field", "panel.cfg:8: note: no sixth field"},
        {"C:\\Panels\\panel.cfg:12: text", "C:\\Panels\\panel.cfg:12: note: text"},
        {"./Cases/g.xml:3: a: b:4: c", "./Cases/g.xml:3: note: a: b:4: c"},
        {"panel.cfg: no gauge line", "note: panel.cfg: no gauge line"},
        {"panel.cfg:x: not a line", "note: panel.cfg:x: not a line"},
        {"panel.cfg:12 no separator", "note: panel.cfg:12 no separator"},
        {"", "note: "},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(LabelledFinding("note", c.message), c.expected) << c.message;
}

}  // namespace

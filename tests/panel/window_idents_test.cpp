// Idents written as numbers or as names.
#include <gtest/gtest.h>

#include <cstdint>

#include "emulator/text/printable_text.h"
#include "emulator/text/text_encoding.h"
#include "emulator/panel/window_idents.h"

namespace {

// Each case gives the text, whether ReadIdent recognises it, whether it was read as a number, and
// the value expected when it is recognised.
TEST(WindowIdents, NumbersAndNames) {
    struct Case {
        const char* text;
        bool known;
        bool isNumber;
        std::int64_t value;
    };
    // Surrounding spaces and a leading sign are accepted, and a number too large for 64 bits reads
    // as INT64_MAX. Names match without regard to case. A name not in the table, hex notation, two
    // numbers and an empty string are not recognised.
    const Case cases[] = {
        {"10002", true, true, 10002},
        {" -1 ", true, true, -1},
        {"+12", true, true, 12},
        {"99999999999999999999999", true, true, INT64_MAX},
        {"MAIN_PANEL", true, false, 0},
        {"main_panel_alt9", true, false, 9},
        {"GPS_PANEL", true, false, 225},
        {"MISC_POPUP_10", true, false, 269},
        {"USER_MAX", true, false, 19999},
        {"MINIPANEL", false, false, 0},
        {"0x2710", false, false, 0},
        {"12 13", false, false, 0},
        {"", false, false, 0},
    };
    for (const Case& c : cases) {
        const IdentReading reading = ReadIdent(c.text);
        EXPECT_EQ(reading.known, c.known) << c.text;
        EXPECT_EQ(reading.isNumber, c.isNumber) << c.text;
        // The value of an unrecognised reading is left unchecked.
        if (c.known) {
            EXPECT_EQ(reading.value, c.value) << c.text;
        }
    }
    EXPECT_EQ(IdentNameOfValue(250), "OVERHEAD_PANEL");
    // A value with no name gives an empty string.
    EXPECT_EQ(IdentNameOfValue(10002), "");
}

TEST(TextEncoding, Windows1252BecomesUtf8AndUtf8StaysAsItIs) {
    // Bytes 0xE9 and 0x80 become their multi-byte UTF-8 forms, while 0x81, which has no
    // Windows-1252 letter, becomes the code point of the same number.
    EXPECT_EQ(Windows1252ToUtf8("Caf\xE9 \x80 \x81"), "Caf\xC3\xA9 \xE2\x82\xAC \xC2\x81");
    EXPECT_EQ(Windows1252ToUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(PrintableExcerpt(std::string("a\0b", 3)), "a\\x00b");
    // A limit of 10 keeps the first 10 bytes and marks the cut with "...".
    EXPECT_EQ(PrintableExcerpt(std::string(100, 'y'), 10), std::string(10, 'y') + "...");
}

// Whatever bytes a file holds, an excerpt is valid UTF-8: bytes that are not
// (a Windows-1252 letter, an overlong form, a lone continuation byte) are
// written \xNN, and a cut never falls inside a character.
TEST(TextEncoding, ExcerptsAreValidUtf8) {
    EXPECT_EQ(PrintableExcerpt("Caf\xE9 \xC0\x80 \x80"), "Caf\\xE9 \\xC0\\x80 \\x80");
    // The limit of 3 falls inside a two-byte character, so the cut moves to that character's end
    // and four bytes are kept.
    EXPECT_EQ(PrintableExcerpt("ab\xC3\xA9"
                               "cd",
                               3),
              "ab\xC3\xA9...");
    EXPECT_EQ(PrintableExcerpt("\xE2\x80\x93\xE2\x80\x93", 1), "\xE2\x80\x93...");
    EXPECT_EQ(PrintableExcerpt("a\nb"), "a\\x0Ab");
    // EscapedUtf8 keeps the newline and the valid three-byte character, and writes only the
    // control byte and the invalid byte as \xNN.
    EXPECT_EQ(EscapedUtf8("\xEF\xBF\xBD ok\n\x01\xFF"), "\xEF\xBF\xBD ok\n\\x01\\xFF");
}

}  // namespace

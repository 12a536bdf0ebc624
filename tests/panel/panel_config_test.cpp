// The panel.cfg reader on a file written with the quirks of real panels,
// and on fragments that show one rule each.
#include <gtest/gtest.h>

#include <string>

#include "emulator/files/file_text.h"
#include "emulator/panel/panel_config.h"
#include "support/source_paths.h"

namespace {

// A failed read is only a non-fatal failure carrying the reader's error, so parsing still runs on
// whatever `text` holds. `name` is passed as the file name the reader records in each `where`.
PanelConfig ReadFixture(const std::string& name) {
    const std::string path = PanelFixturesDir() + "/" + name;
    std::string text;
    std::string error;
    EXPECT_TRUE(ReadFileText(path, text, error)) << error;
    return ReadPanelConfig(text, name);
}

// Compares the section exactly as written in the file, for example `window02` in lowercase. On a
// miss it records a failure and returns a static default window, so the caller's later checks fail
// instead of crashing.
const PanelWindow& WindowAt(const PanelConfig& config, const std::string& section) {
    for (const PanelWindow& window : config.windows) {
        if (window.section == section) return window;
    }
    ADD_FAILURE() << "no section " << section;
    static const PanelWindow none;
    return none;
}

// Five titles are kept, including one numbered 17 with its line, yet `createdWindowCount` is 4.
// The count stops at the first missing window number, and `TitleOf(5)` finds nothing.
TEST(PanelConfigReader, TitlesStopAtTheFirstGapAndReadAsUtf8) {
    const PanelConfig config = ReadFixture("quirks_panel.cfg");
    ASSERT_EQ(config.titles.size(), 5u);
    EXPECT_EQ(config.createdWindowCount, 4);
    EXPECT_EQ(config.TitleOf(1)->title, "Radios \xE2\x80\x93 COM/NAV");  // en dash from byte 0x96
    EXPECT_EQ(config.TitleOf(2)->title, "Caf\xC3\xA9 GPS");
    EXPECT_EQ(config.TitleOf(3)->title, "Overhead");
    EXPECT_EQ(config.TitleOf(17)->where.line, 8);
    EXPECT_EQ(config.TitleOf(5), nullptr);
}

// `Window02` and `window2` both mean number 2: the first one is what `TitleOf` returns, though
// both stay in `titles`, which has size 3.
TEST(PanelConfigReader, ATitleWrittenTwiceIsTheFirstAndTitlesAddedLaterAreFound) {
    PanelConfig config =
        ReadPanelConfig("[Window Titles]\nWindow02=First\nwindow2=Second\nWindow9999=Last\n", "p.cfg");
    ASSERT_EQ(config.titles.size(), 3u);
    EXPECT_EQ(config.TitleOf(2)->title, "First");
    EXPECT_EQ(config.TitleOf(9999)->title, "Last");
    EXPECT_EQ(config.TitleOf(3), nullptr);
    EXPECT_EQ(config.TitleOf(-1), nullptr);
    // The fields are where (file, line), number and title. Titles pushed after reading are found,
    // so `TitleOf` looks through `titles` as they stand, with numbers above four digits too.
    config.titles.push_back({{"p.cfg", 9}, 3, "Added"});
    config.titles.push_back({{"p.cfg", 10}, 12345, "Beyond four digits"});
    EXPECT_EQ(config.TitleOf(3)->title, "Added");
    EXPECT_EQ(config.TitleOf(12345)->title, "Beyond four digits");
    EXPECT_EQ(config.TitleOf(2)->title, "First");
}

// `main` has a known ident that is not a number, with `identValue` 0. Its `identWhere` is the
// ident's own line, 17, not the header's, 13.
TEST(PanelConfigReader, WindowsKeepIdentVisibilityAndLines) {
    const PanelConfig config = ReadFixture("quirks_panel.cfg");
    ASSERT_EQ(config.windows.size(), 5u);
    const PanelWindow& main = WindowAt(config, "Window00");
    EXPECT_EQ(main.where.line, 13);
    EXPECT_TRUE(main.visible);
    EXPECT_TRUE(main.identKnown);
    EXPECT_FALSE(main.identIsNumber);
    EXPECT_EQ(main.identValue, 0);
    EXPECT_EQ(main.identWhere.line, 17);

    const PanelWindow& radios = WindowAt(config, "Window01");
    EXPECT_EQ(radios.identValue, 50);
    // `hasVisible` tells a visible key that was written from one left out, as with `gps` below, so
    // `visible` false here was read from the file.
    EXPECT_TRUE(radios.hasVisible);
    EXPECT_FALSE(radios.visible);

    // A trailing comment is not part of the ident; the first ident counts.
    const PanelWindow& gps = WindowAt(config, "window02");
    EXPECT_EQ(gps.identText, "10002");
    EXPECT_EQ(gps.identValue, 10002);
    EXPECT_EQ(gps.identWhere.line, 32);
    EXPECT_FALSE(gps.hasVisible);

    // An ident the reader does not know is kept as text with `hasIdent` true and `identKnown`
    // false.
    const PanelWindow& overhead = WindowAt(config, "Window03");
    EXPECT_TRUE(overhead.hasIdent);
    EXPECT_FALSE(overhead.identKnown);
    EXPECT_EQ(overhead.identText, "MINIPANEL");

    // The `Vcockpit` prefix sets `isVirtualCockpit`, and the number comes from the section name.
    const PanelWindow& vc = WindowAt(config, "Vcockpit01");
    EXPECT_TRUE(vc.isVirtualCockpit);
    EXPECT_EQ(vc.number, 1);
    ASSERT_EQ(vc.gauges.size(), 1u);
    EXPECT_FALSE(vc.gauges[0].hasParameterText);
}

TEST(PanelConfigReader, GaugeLinesOfThreeToSixFields) {
    const PanelConfig config = ReadFixture("quirks_panel.cfg");
    const PanelWindow& main = WindowAt(config, "Window00");
    ASSERT_EQ(main.gauges.size(), 6u);  // the commented-out line is not one

    // The name splits at `!` into module and gauge. The text after the position fields is kept as
    // `parameterText` `"4"`.
    const PanelGaugeLine& module = main.gauges[0];
    EXPECT_EQ(module.where.line, 18);
    EXPECT_EQ(module.module, "kvr_p3d_tessel_quorin_x64");
    EXPECT_EQ(module.gauge, "tessel_quorin");
    EXPECT_TRUE(module.hasParameterText);
    EXPECT_EQ(module.parameterText, "4");

    // A backslash folder stays part of the module, a space stays part of the gauge, and a negative
    // position is kept as the text `"-4"`.
    const PanelGaugeLine& overhead = main.gauges[1];
    EXPECT_EQ(overhead.module, "LVLD\\B767oh");
    EXPECT_EQ(overhead.gauge, "Overhead Lights");
    EXPECT_EQ(overhead.positionFields, (std::vector<std::string>{"10", "-4"}));

    // The key keeps its capitals while `number` is parsed from it. Dots inside the module and
    // gauge do not split them. An empty field is kept as `""`, and a field that is not a number
    // stays as its text.
    const PanelGaugeLine& dotted = main.gauges[2];
    EXPECT_EQ(dotted.key, "GAUGE02");
    EXPECT_EQ(dotted.number, 2);
    EXPECT_EQ(dotted.module, "Vendor.r001.P04");
    EXPECT_EQ(dotted.gauge, "fuel.flow");
    EXPECT_EQ(dotted.positionFields, (std::vector<std::string>{"221", "", "FO"}));

    // Without `!` there is no gauge part, and the whole name is the module.
    const PanelGaugeLine& old = main.gauges[3];
    EXPECT_FALSE(old.hasBang);
    EXPECT_EQ(old.module, "Old.Gauge");

    // Commas and inner spaces inside the parameter text are kept as written.
    const PanelGaugeLine& text = main.gauges[4];
    EXPECT_EQ(text.parameterText, "a, b ,c");

    // The sixth entry is `gauge06`, not `gauge05`, since the commented-out line in between is not
    // counted.
    const PanelGaugeLine& commented = main.gauges[5];
    EXPECT_EQ(commented.number, 6);
    EXPECT_EQ(commented.positionFields, (std::vector<std::string>{"5", "6"}));
}

// Parameter text is whatever follows the comma after the fourth position field. For example,
// `"m!g, 0,0,1,1, 12 abc, d"` gives `"12 abc, d"`. A comma there with nothing or only spaces after
// it still sets `hasParameterText`, with empty text. Fewer fields leave it unset. A `;` at that
// point is kept as text, not read as a comment.
TEST(PanelConfigReader, ParameterTextCases) {
    struct Case {
        const char* value;
        bool hasText;
        const char* text;
    };
    const Case cases[] = {
        {"m!g, 0,0,1,1, 3", true, "3"},   {"m!g, 0,0,1,1,", true, ""},
        {"m!g, 0,0,1,1,   ", true, ""},   {"m!g, 0,0,1,1", false, ""},
        {"m!g,0,0", false, ""},           {"m!g, 0,0,1,1, 12 abc, d", true, "12 abc, d"},
        {"m!g, 0,0,1,1, ;x", true, ";x"},
    };
    for (const Case& c : cases) {
        const PanelGaugeLine line = ParseGaugeLineValue(c.value);
        EXPECT_EQ(line.hasParameterText, c.hasText) << c.value;
        EXPECT_EQ(line.parameterText, c.text) << c.value;
    }
}

TEST(PanelConfigReader, UnreadableLinesBecomeProblemsWithTheirLine) {
    std::string content = "[Window00]\nident=1\n\x01\x02 garbage\n[Window01\nident=2\n";
    // The length 21 is needed because of the embedded NULs: `"[Window02]\n"` is 11 bytes,
    // `"ident=3"` is 7, the two NULs are 2 and the last newline is 1. Without it the string would
    // stop at the first NUL.
    content += std::string("[Window02]\nident=3\0\0\n", 21);
    const PanelConfig config = ReadPanelConfig(content, "bad.cfg");
    ASSERT_EQ(config.problems.size(), 2u);
    EXPECT_EQ(config.problems[0].where.line, 3);
    // The message shows unprintable bytes as `\x` escapes.
    EXPECT_NE(config.problems[0].message.find("\\x01\\x02 garbage"), std::string::npos);
    EXPECT_EQ(config.problems[1].where.line, 4);
    EXPECT_NE(config.problems[1].message.find("closing ']'"), std::string::npos);
    // The keys of a section whose header is broken belong to no window.
    ASSERT_EQ(config.windows.size(), 2u);
    // A NUL byte ends the line, as for the simulator's C strings.
    EXPECT_EQ(config.windows[1].identText, "3");
    // The NULs do not reach `identText`, so the number still parses as 3.
    EXPECT_EQ(config.windows[1].identValue, 3);
}

TEST(PanelConfigReader, ProblemsAreBoundedAndHugeLinesSkipped) {
    std::string content = "[Window00]\n";
    // 1000 unreadable lines plus one 100000-byte line.
    for (int i = 0; i < 1000; ++i) content += "garbage\n";
    content += std::string(100000, 'x') + "\n";
    const PanelConfig config = ReadPanelConfig(content, "big.cfg");
    // Fifty problems are listed, then one closing note stands for the rest.
    ASSERT_EQ(config.problems.size(), 51u);
    EXPECT_EQ(config.problems.back().message,
              "more lines that cannot be read follow; they are not listed");
    // An overlong line, here even without a final newline, is reported by its size in bytes, not
    // by its content.
    const PanelConfig single = ReadPanelConfig("[Window00]\n" + std::string(100000, 'x'), "long.cfg");
    ASSERT_EQ(single.problems.size(), 1u);
    EXPECT_NE(single.problems[0].message.find("100000 bytes"), std::string::npos);
}

// A section written twice is one window: the first ident counts, the gauges
// of both are kept, and the second header is a problem at its line.
TEST(PanelConfigReader, ASectionWrittenTwiceIsOneWindow) {
    const PanelConfig config = ReadPanelConfig(
        "[Window01]\r\nident=10001\r\ngauge00=A!a, 0,0\r\n[VCOCKPIT01]\r\n[WINDOW01 ]\r\n"
        "ident=10002\r\ngauge01=A!b, 0,0\r\n[Vcockpit01]\r\n",
        "twice.cfg");
    ASSERT_EQ(config.windows.size(), 2u);
    EXPECT_EQ(config.windows[0].identValue, 10001);
    ASSERT_EQ(config.windows[0].gauges.size(), 2u);
    EXPECT_EQ(config.windows[0].gauges[1].where.line, 7);
    ASSERT_EQ(config.problems.size(), 2u);
    EXPECT_EQ(config.problems[0].where.line, 5);
    // The message names the header without the stray space and cites the first header's line.
    EXPECT_EQ(config.problems[0].message,
              "[WINDOW01] is written a second time (first at line 1); the simulator may read only the "
              "first one's keys");
    EXPECT_EQ(config.problems[1].where.line, 8);
}

}  // namespace

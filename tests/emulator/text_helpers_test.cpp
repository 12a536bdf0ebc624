// The text room's shared helpers, which every other room uses: the one
// UTF-8 reading, the one case folding, the module's variable names read
// back; and the path helpers of the files room.
#include <gtest/gtest.h>

#include <string>

#include "emulator/files/file_text.h"
#include "emulator/text/module_variable_names.h"
#include "emulator/text/text_encoding.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

// Well-formed UTF-8 as RFC 3629 has it. Overlong forms, surrogates and
// code points beyond U+10FFFF were once taken as valid by the panel
// reader's copy of the check, and reached titles unconverted.
const Utf8Case kUtf8Cases[] = {
    {"Ascii", "window_id_00", true},
    {"Empty", "", true},
    {"TwoThreeAndFourBytes", "\xC3\xA9\xE2\x80\x93\xF0\x9F\x98\x80", true},
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF", true},
    {"LastBeforeSurrogates", "\xED\x9F\xBF", true},
    {"LoneLatin1Byte", "Caf\xE9", false},
    {"LoneContinuation", "\x80", false},
    {"Truncated", "\xE2\x80", false},
    {"OverlongTwoBytes", "\xC0\xAF", false},
    {"OverlongThreeBytes", "\xE0\x80\xAF", false},
    {"OverlongFourBytes", "\xF0\x80\x80\xAF", false},
    {"Surrogate", "\xED\xA0\x80", false},
    {"BeyondUnicode", "\xF4\x90\x80\x80", false},
    {"LeadF5", "\xF5\x80\x80\x80", false},
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, IsWellFormedOnlyAsRfc3629Has) {
    EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid);
}

std::string Utf8Name(const ::testing::TestParamInfo<Utf8Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, Utf8, ::testing::ValuesIn(kUtf8Cases), Utf8Name);

TEST(Utf8, ASequenceIsReadWithItsCodePoint) {
    std::uint32_t codePoint = 0;
    EXPECT_EQ(Utf8SequenceAt("a\xE2\x80\x93", 1, codePoint), 3u);
    EXPECT_EQ(codePoint, 0x2013u);
    EXPECT_EQ(Utf8SequenceAt("\xE0\x80\xAF", 0, codePoint), 0u);
}

// A panel.cfg title with an overlong form is not UTF-8, so it is read as
// Windows-1252, byte by byte, and comes out as valid UTF-8.
TEST(Windows1252, ATitleWithAnOverlongFormIsConvertedByteByByte) {
    const std::string converted = Windows1252ToUtf8("A\xE0\x80\xAF");
    EXPECT_EQ(converted, "A\xC3\xA0\xE2\x82\xAC\xC2\xAF");
    EXPECT_TRUE(IsValidUtf8(converted));
}

TEST(CaseFolding, OnlyAsciiLettersFold) {
    EXPECT_EQ(LowerAscii("Window_ID_07 \xC3\x89"), "window_id_07 \xC3\x89");
    EXPECT_EQ(UpperAscii("l:name@[`{"), "L:NAME@[`{");
    const struct {
        const char* a;
        const char* b;
        bool equal;
        bool startsWith;  // a starts with b
    } cases[] = {
        {"Tessel_Quorin_00", "tessel_quorin_00", true, true},
        {"API-MS-win-core.dll", "api-ms-", false, true},
        {"api", "api-ms-", false, false},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false, false},  // É is not ASCII: kept
        {"a@", "A`", false, false},  // neighbours of the letters do not fold
        {"", "", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(StartsWithIgnoringCase(c.a, c.b), c.startsWith) << c.a << " / " << c.b;
    }
}

TEST(ModuleVariableNames, AWindowIsReadOnlyFromTheNameTheModulePublishes) {
    const struct {
        const char* name;
        ModuleVariableFamily family;
        int window;
    } cases[] = {
        {"tessel_quorin_07", ModuleVariableFamily::Status, 7},
        {"Tessel_Quorin_70", ModuleVariableFamily::Status, 70},
        {"TESSEL_QUORIN_999", ModuleVariableFamily::Status, 999},
        {"window_id_105", ModuleVariableFamily::WindowId, 105},
        {"tessel_quorin_7", ModuleVariableFamily::Status, -1},
        {"tessel_quorin_007", ModuleVariableFamily::Status, -1},
        {"tessel_quorin_1000", ModuleVariableFamily::Status, -1},
        {"tessel_quorin_00_shown", ModuleVariableFamily::Status, -1},
        {"window_id_07", ModuleVariableFamily::Status, -1},  // the other family
        {"TesselQuorinWindowCount", ModuleVariableFamily::Status, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(PublishedWindowOf(c.name, c.family), c.window) << c.name;
    EXPECT_EQ(StatusName(7), "tessel_quorin_07");
    EXPECT_EQ(WindowIdName(105), "window_id_105");
}

TEST(FilePaths, TheFolderTheFolderPrefixAndTheName) {
    const struct {
        const char* path;
        const char* folder;
        const char* prefix;
        const char* name;
    } cases[] = {
        {"C:\\Sim\\module.dll", "C:\\Sim", "C:\\Sim\\", "module.dll"},
        {"C:\\module.dll", "C:", "C:\\", "module.dll"},
        {"panels/a/panel.cfg", "panels/a", "panels/a/", "panel.cfg"},
        {"/panel.cfg", "/", "/", "panel.cfg"},
        {"panel.cfg", "", "", "panel.cfg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(FolderPrefixOf(c.path), c.prefix) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(FolderPrefixOf(c.path) + FileNameOf(c.path), c.path);
    }
}

}  // namespace

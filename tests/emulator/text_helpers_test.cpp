// The text room's shared helpers, which every other room uses: the one
// case folding and the module's variable names read back; and the path
// helpers of the files room. (The UTF-8 reading is tested with the user's
// text files, tests/panel/user_text_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "emulator/files/file_text.h"
#include "emulator/text/edit_distance.h"
#include "emulator/text/module_variable_names.h"
#include "emulator/text/text_encoding.h"

namespace {

TEST(EditDistance, CountsLettersInsertedRemovedOrReplacedWithoutCase) {
    const struct {
        const char* a;
        const char* b;
        std::size_t distance;
    } cases[] = {
        {"scmp", "scmp", 0},
        {"SCMP", "scmp", 0},
        {"scmpp", "scmp", 1},
        {"smcp", "scmp", 2},
        {"tesel_quorin_00", "tessel_quorin_00", 1},
        {"", "abc", 3},
        {"abc", "", 3},
        {"kitten", "sitting", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
    }
    // Only the first bytes count: a long tail is not compared.
    const std::string longA = std::string(kEditDistanceLength, 'a') + "xyz";
    const std::string longB = std::string(kEditDistanceLength, 'a') + "qqqqqq";
    EXPECT_EQ(EditDistance(longA, longB), 0u);
    // A limit stops the count there: farther names all read as the limit.
    EXPECT_EQ(EditDistance("kitten", "sitting", 2), 2u);
    EXPECT_EQ(EditDistance("kitten", "sitting", 4), 3u);
    EXPECT_EQ(EditDistance("a", "abcdefgh", 3), 3u);
    EXPECT_EQ(EditDistance("SCMP", "scmp", 1), 0u);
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

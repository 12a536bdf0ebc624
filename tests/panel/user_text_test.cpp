// A user's files as the readers get them: decoded to UTF-8 once, when read,
// whatever the editor saved (UTF-16 with a byte order mark, UTF-8, or
// Windows-1252), with a reason for every file that cannot be read; the one
// strict UTF-8 validator; the bounded whole-file read; and paths with any
// characters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulator/files/file_system.h"
#include "emulator/files/file_text.h"
#include "emulator/panel/gauge_locator.h"
#include "emulator/panel/panel_config.h"
#include "emulator/text/text_encoding.h"
#include "emulator/text/user_text.h"
#include "support/source_paths.h"

namespace {

// A static lambda makes one folder per process on the first call. The process id in the name keeps
// runs of the test binary that overlap in time from sharing files.
std::string Folder() {
    static const std::string folder = [] {
        std::string path = ::testing::TempDir() + "user-text-" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Parent folders are made first so names with folders, such as `"utf16/panel.cfg"`, work. Binary
// mode writes CRLF and high bytes unchanged. The temporary stream is closed at the end of the
// statement, so the file is complete before the path is returned.
std::string WriteBytes(const std::string& name, const std::string& bytes) {
    std::string path = Folder() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// UTF-8 text as UTF-16 bytes with the byte order mark of its endianness.
std::string Utf16Bytes(const std::string& utf8, bool littleEndian) {
    // The mark bytes come first, before any text.
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    // A character beyond 16 bits arrives from `Utf16FromUtf8` as two units (a surrogate pair).
    // Each unit is split into two bytes, so unit 0x0041 gives bytes 41 00 little-endian and 00 41
    // big-endian.
    for (const char16_t unit : Utf16FromUtf8(utf8)) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// `encoding` is expected even when decoding fails. `problem` need only be found within the
// reported message.
struct DecodeCase {
    const char* name;
    std::string bytes;
    bool decoded;
    std::string text;  // when decoded
    TextEncoding encoding;
    std::string problem;  // a part of it, when not decoded
};

TEST(UserText, EachEncodingBecomesUtf8AndWhatCannotBeDecodedSaysWhy) {
    // "Météo – 测试 𝄞", CRLF, in each encoding.
    const std::string text =
        "[Window Titles]\r\nWindow00=M\xC3\xA9t\xC3\xA9o \xE2\x80\x93 "
        "\xE6\xB5\x8B\xE8\xAF\x95 \xF0\x9D\x84\x9E\r\n";
    // `text` holds characters of 2, 3 and 4 UTF-8 bytes, so the UTF-16 cases include a surrogate
    // pair.
    const DecodeCase cases[] = {
        {"UTF-16 LE", Utf16Bytes(text, true), true, text, TextEncoding::Utf16LittleEndian, ""},
        {"UTF-16 BE", Utf16Bytes(text, false), true, text, TextEncoding::Utf16BigEndian, ""},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text, true, text, TextEncoding::Utf8WithMark, ""},
        {"UTF-8", text, true, text, TextEncoding::Utf8, ""},
        {"Windows-1252", "M\xE9t\xE9o \x96 \x80 \x81", true,
         "M\xC3\xA9t\xC3\xA9o \xE2\x80\x93 \xE2\x82\xAC \xC2\x81", TextEncoding::Windows1252, ""},
        // A mark, then bytes that are not UTF-8: the rest is Windows-1252.
        {"a UTF-8 mark on Windows-1252",
         "\xEF\xBB\xBF"
         "Caf\xE9",
         true, "Caf\xC3\xA9", TextEncoding::Windows1252, ""},
        // Overlong and surrogate forms are not UTF-8, so their bytes are Windows-1252.
        {"overlong slash", "a\xC0\xAF", true, "a\xC3\x80\xC2\xAF", TextEncoding::Windows1252, ""},
        {"empty", "", true, "", TextEncoding::Utf8, ""},
        {"UTF-16 cut short", Utf16Bytes("ab", true) + "c", false, "", TextEncoding::Utf16LittleEndian,
         "it is UTF-16 LE (it starts with that byte order mark) but holds an odd number of bytes"},
        {"UTF-16 with a lone surrogate on line 3",
         Utf16Bytes("a\nb\n", true) + std::string("\x3D\xD8x\0", 4), false, "",
         TextEncoding::Utf16LittleEndian,
         "it is UTF-16 LE, but line 3 holds a lone surrogate (a half of a character): the file is damaged"},
        {"UTF-16 without a mark", std::string("[\0W\0i\0", 6), false, "", TextEncoding::Utf8,
         "it looks like UTF-16 without a byte order mark"},
    };
    for (const DecodeCase& c : cases) {
        // The output starts non-empty so a failing case shows that decoding clears it.
        std::string decoded = "left over";
        std::string problem;
        TextEncoding encoding = TextEncoding::Utf8;
        EXPECT_EQ(DecodeUserText(c.bytes, decoded, problem, &encoding), c.decoded) << c.name;
        EXPECT_EQ(encoding, c.encoding) << c.name;
        if (c.decoded) {
            EXPECT_EQ(decoded, c.text) << c.name;
            // Every successful decode must also pass the strict validator.
            EXPECT_TRUE(IsValidUtf8(decoded)) << c.name;
        } else {
            EXPECT_EQ(decoded, "") << c.name;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        }
    }
}

TEST(UserText, TheUtf8ValidatorIsStrict) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", true},  // é € 😀 U+10FFFF
        {"\xC0\xAF", false},                                             // overlong '/'
        {"\xE0\x80\xAF", false},                                         // overlong, 3 bytes
        {"\xF0\x80\x80\xAF", false},                                     // overlong, 4 bytes
        {"\xED\xA0\x80", false},                                         // a surrogate
        {"\xF4\x90\x80\x80", false},                                     // above U+10FFFF
        {"\xE2\x82", false},                                             // cut short
        {"\x80", false},                                                 // a lone continuation
    };
    // On failure the raw bytes are streamed as the message.
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

// Valid UTF-8, including a four-byte character that becomes a surrogate pair, survives the round
// trip. Invalid input in either direction turns into U+FFFD instead of failing.
TEST(UserText, PathsConvertToUtf16AndBackWithoutFailing) {
    const std::string name = "J\xC3\xBCrgen/Flieger \xE6\xB5\x8B\xE8\xAF\x95/\xF0\x9D\x84\x9E";
    EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(name)), name);
    EXPECT_EQ(Utf16FromUtf8("\xF0\x9D\x84\x9E"), std::u16string(u"\U0001D11E"));
    // Bytes that are not UTF-8 (a raw Windows-1252 name) become U+FFFD.
    EXPECT_EQ(Utf16FromUtf8("M\xE9t"), std::u16string(u"M\uFFFDt"));
    EXPECT_EQ(Utf8FromUtf16(std::u16string(1, static_cast<char16_t>(0xDC00))), "\xEF\xBF\xBD");
}

// Everything the reader keeps of a panel, for comparing two readings.
std::string Summary(const PanelConfig& config) {
    std::string text;
    for (const PanelWindowTitle& title : config.titles)
        text += "title " + std::to_string(title.where.line) + " " + title.title + "\n";
    for (const PanelWindow& window : config.windows) {
        text += "window " + std::to_string(window.where.line) + " " + window.section + " ident " +
                window.identText + " visible " + std::to_string(window.visible) + "\n";
        for (const PanelGaugeLine& gauge : window.gauges) {
            text += "  gauge " + std::to_string(gauge.where.line) + " " + gauge.name + " [" +
                    gauge.parameterText + "]\n";
        }
    }
    for (const ReadProblem& problem : config.problems)
        text += "problem " + std::to_string(problem.where.line) + " " + problem.message + "\n";
    return text;
}

// The Windows-1252 fixture is rewritten as UTF-16 LE with a mark. Both files must decode to the
// same UTF-8 and parse to the same summary.
TEST(UserText, APanelCfgInUtf16WithAMarkReadsInFullAsItsWindows1252Original) {
    const std::string original = PanelFixturesDir() + "/quirks_panel.cfg";
    std::string bytes;
    std::string problem;
    ASSERT_TRUE(ReadFileBytes(original, bytes, problem)) << problem;
    const std::string utf8 = Windows1252ToUtf8(bytes);
    const std::string utf16Path = WriteBytes("utf16/panel.cfg", Utf16Bytes(utf8, true));

    std::string fromOriginal;
    std::string fromUtf16;
    ASSERT_TRUE(ReadFileText(original, fromOriginal, problem)) << problem;
    ASSERT_TRUE(ReadFileText(utf16Path, fromUtf16, problem)) << problem;
    EXPECT_EQ(fromUtf16, fromOriginal);
    const PanelConfig expected = ReadPanelConfig(fromOriginal, "panel.cfg");
    const PanelConfig utf16 = ReadPanelConfig(fromUtf16, "panel.cfg");
    EXPECT_EQ(Summary(utf16), Summary(expected));
    ASSERT_NE(utf16.TitleOf(1), nullptr);
    EXPECT_EQ(utf16.TitleOf(1)->title, "Radios \xE2\x80\x93 COM/NAV");
    EXPECT_EQ(utf16.TitleOf(17)->where.line, 8);  // the file's own line
    EXPECT_EQ(utf16.windows.size(), 5u);
}

TEST(UserText, AFileThatCannotBeReadOrDecodedIsRefusedWithItsReason) {
    // 1025 bytes is one more than the 1024 limit of the third case.
    const std::string tooBig = WriteBytes("big.cfg", std::string(1025, 'x'));
    const std::string cut = WriteBytes("cut.cfg", Utf16Bytes("[Window00]", true) + "x");
    std::filesystem::create_directories(Folder() + "a-folder.cfg");
    const struct {
        std::string path;
        std::size_t limit;
        std::string problem;
    } cases[] = {
        {Folder() + "no-such.cfg", kMaxUserFileBytes, "there is no such file"},
        {Folder() + "a-folder.cfg", kMaxUserFileBytes, "it is a folder, not a file"},
        {tooBig, 1024, "it is larger than 1024 bytes; it is not read"},
        {tooBig, 1 << 20, ""},
    };
    for (const auto& c : cases) {
        // Each case starts with non-empty bytes. A refusal must leave them empty, and a success
        // must hold all 1025 bytes.
        std::string bytes = "left over";
        std::string problem;
        EXPECT_EQ(ReadFileBytes(c.path, bytes, problem, c.limit), c.problem.empty()) << c.path;
        EXPECT_EQ(problem, c.problem) << c.path;
        EXPECT_EQ(bytes.size(), c.problem.empty() ? 1025u : 0u) << c.path;
    }
    std::string text;
    std::string problem;
    // Reading the bytes succeeds here; it is the UTF-16 decoding that refuses the file, for its
    // odd byte count.
    EXPECT_FALSE(ReadFileText(cut, text, problem));
    EXPECT_NE(problem.find("odd number of bytes"), std::string::npos) << problem;
}

TEST(UserText, AFolderNamedInWindows1252InAPanelIsFoundByItsUtf8Name) {
    // The gauge line names "Météo" in Windows-1252; the folder on disk has
    // the name in UTF-8, as a system that names files in Unicode shows it.
    const std::string panelFolder = Folder() + "J\xC3\xBCrgen/Flieger \xE6\xB5\x8B\xE8\xAF\x95";
    WriteBytes("J\xC3\xBCrgen/Flieger \xE6\xB5\x8B\xE8\xAF\x95/M\xC3\xA9t\xC3\xA9o/wind.xml",
               "<Gauge/>");
    const std::string panel = WriteBytes("J\xC3\xBCrgen/Flieger \xE6\xB5\x8B\xE8\xAF\x95/panel.cfg",
                                         "[Window00]\r\ngauge00=M\xE9t\xE9o!wind, 0,0\r\n");
    std::string text;
    std::string problem;
    ASSERT_TRUE(ReadFileText(panel, text, problem)) << problem;
    const PanelConfig config = ReadPanelConfig(text, panel);
    ASSERT_EQ(config.windows.size(), 1u);
    ASSERT_EQ(config.windows[0].gauges.size(), 1u);
    const PanelGaugeLine& line = config.windows[0].gauges[0];
    // `ReadFileText` has already turned the module into UTF-8, which is what lets the lookup match
    // the folder name.
    EXPECT_EQ(line.module, "M\xC3\xA9t\xC3\xA9o");
    // With an empty last argument, the lookup searches under the panel's folder and finds
    // `wind.xml` as an XML gauge.
    const GaugeFileLookup found = LocateGaugeFile(line.module, line.gauge, panelFolder, {});
    EXPECT_EQ(found.kind, GaugeFileKind::XmlFile);
    EXPECT_EQ(found.path, panelFolder + "/M\xC3\xA9t\xC3\xA9o/wind.xml");

    std::vector<std::string> names;
    ASSERT_TRUE(ListFolder(panelFolder, names));
    // `ListFolder` returns names in UTF-8, and `KindOfPath` tells a folder, a file and a missing
    // path apart.
    EXPECT_NE(std::find(names.begin(), names.end(), "M\xC3\xA9t\xC3\xA9o"), names.end());
    EXPECT_EQ(KindOfPath(panelFolder + "/M\xC3\xA9t\xC3\xA9o"), PathKind::Folder);
    EXPECT_EQ(KindOfPath(panel), PathKind::File);
    EXPECT_EQ(KindOfPath(panelFolder + "/nothing"), PathKind::Missing);
}

}  // namespace

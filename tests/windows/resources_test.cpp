// The DLL's resources as Windows reads them: bitmap 256, the gauge's 10 x 10
// black image, and version resource 1, both in English (United States).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/module_fixture.h"

namespace {

// Language ID 0x0409, the same language as the version query path and the translation check below;
// FindResourceExW matches it exactly, so a resource stored under another language is not found.
constexpr WORD kEnglishUnitedStates = 1033;
const LPCWSTR kBitmapType = MAKEINTRESOURCEW(2);    // RT_BITMAP
const LPCWSTR kVersionType = MAKEINTRESOURCEW(16);  // RT_VERSION

// The resource's bytes; empty when the DLL has none of that type, name and
// language.
std::vector<unsigned char> ResourceBytes(HMODULE module, LPCWSTR type, WORD id) {
    // Looks the resource up by numeric ID in this one language only, and a null handle gives the
    // empty vector the callers test for.
    HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), kEnglishUnitedStates);
    if (found == nullptr) return {};
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    // The length comes from the resource directory, so the vector holds exactly the resource's raw
    // bytes: here the DIB or the binary version block.
    return std::vector<unsigned char>(data, data + SizeofResource(module, found));
}

std::vector<unsigned char> VersionInformation() {
    const std::wstring path = ModulePath();
    DWORD ignored = 0;
    // Asks for the buffer size first. Zero means the file has no version information or cannot be
    // read, and the function then returns empty.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<unsigned char> information(size);
    // Reads through the file path rather than the loaded handle, so this checks the DLL on disk
    // beside the test program.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, information.data())) return {};
    return information;
}

// Gives the marker <missing> when the key is absent or its value has no characters, so callers can
// compare against that marker.
std::wstring VersionString(std::vector<unsigned char>& information, const wchar_t* name) {
    // The block path names language 0409 and code page 04b0 in hex, the single translation checked
    // in the version test. A string stored under another translation reads as missing.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    void* value = nullptr;
    UINT characters = 0;
    if (!VerQueryValueW(information.data(), query.c_str(), &value, &characters) || characters == 0) {
        return L"<missing>";
    }
    return std::wstring(static_cast<const wchar_t*>(value));
}

}  // namespace

TEST_F(GaugeModuleTest, Bitmap256IsTheTenByTenBlackImageWithAGreyPalette) {
    const std::vector<unsigned char> bitmap = ResourceBytes(module.handle, kBitmapType, 256);
    // The DIB without a file header: info header, palette, pixels.
    constexpr std::size_t kPaletteBytes = std::size_t{256} * 4;
    // An 8-bit row of 10 pixels is padded to a multiple of 4 bytes, so 10 becomes 12 and 10 rows
    // take 120 bytes. With the 40-byte header and the 1024-byte palette, the resource is 1184
    // bytes.
    constexpr std::size_t kPixelBytes = std::size_t{12} * 10;
    ASSERT_EQ(bitmap.size(), sizeof(BITMAPINFOHEADER) + kPaletteBytes + kPixelBytes);

    BITMAPINFOHEADER info;
    std::memcpy(&info, bitmap.data(), sizeof info);
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biWidth, 10);
    EXPECT_EQ(info.biHeight, 10) << "positive height: bottom-up";
    EXPECT_EQ(info.biPlanes, 1);
    EXPECT_EQ(info.biBitCount, 8);
    EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(info.biXPelsPerMeter, 7874);
    EXPECT_EQ(info.biYPelsPerMeter, 7874);
    // A biClrUsed of 0 means the full 2^8 = 256 entries, so both values describe the same palette.
    EXPECT_TRUE(info.biClrUsed == 0 || info.biClrUsed == 256) << info.biClrUsed;

    const unsigned char* palette = bitmap.data() + sizeof info;
    for (std::size_t i = 0; i < 256; ++i) {
        // Entry i holds blue, green, red and a reserved byte. All three colours equal i, giving a
        // grey ramp from black at 0 to white at 255.
        const unsigned char expected[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                                           static_cast<unsigned char>(i), 0};
        EXPECT_EQ(std::memcmp(palette + 4 * i, expected, 4), 0) << "palette entry " << i;
    }
    const unsigned char* pixels = palette + kPaletteBytes;
    // This also covers the two padding bytes of each row, so they too must be zero.
    for (std::size_t i = 0; i < kPixelBytes; ++i) {
        EXPECT_EQ(pixels[i], 0) << "pixel byte " << i;
    }
}

TEST_F(GaugeModuleTest, Bitmap256LoadsAsATenByTenGdiBitmap) {
    // Goes through GDI's own loader, so the header must be one Windows accepts, not only bytes
    // that pass the checks above.
    HBITMAP bitmap = LoadBitmapW(module.handle, MAKEINTRESOURCEW(256));
    ASSERT_NE(bitmap, nullptr);
    BITMAP description = {};
    ASSERT_NE(GetObjectW(bitmap, sizeof description, &description), 0);
    EXPECT_EQ(description.bmWidth, 10);
    EXPECT_EQ(description.bmHeight, 10);
    DeleteObject(bitmap);
}

TEST_F(GaugeModuleTest, VersionResourceOneGivesVersion100InEnglish) {
    // The version API below finds no resource by ID, so this check separately pins the resource's
    // ID and language.
    EXPECT_FALSE(ResourceBytes(module.handle, kVersionType, 1).empty())
        << "no version resource 1 in language 1033";

    std::vector<unsigned char> information = VersionInformation();
    ASSERT_FALSE(information.empty());

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path gives the fixed-size block. The same length variable is reused for the
    // translation query below.
    ASSERT_TRUE(VerQueryValueW(information.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The high word holds the major part and the low word the minor part, so 0x00010000 with a
    // zero low DWORD is version 1.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x10004u);
    EXPECT_EQ(fixed->dwFileType, 1u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(information.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Each translation is two WORDs, language then code page, so 4 bytes means exactly one
    // translation.
    ASSERT_EQ(length, 4u) << "one translation";
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);

    EXPECT_EQ(VersionString(information, L"FileVersion"), L"1.0.0");
    EXPECT_EQ(VersionString(information, L"ProductName"), L"Tessel Quorin");
    // The recorded file name must equal the name the tests load the DLL by.
    EXPECT_EQ(VersionString(information, L"OriginalFilename"), kModuleFileName);
    for (const wchar_t* name :
         {L"CompanyName", L"FileDescription", L"LegalCopyright", L"ProductVersion"}) {
        EXPECT_NE(VersionString(information, name), L"<missing>") << "no string " << name;
    }
}

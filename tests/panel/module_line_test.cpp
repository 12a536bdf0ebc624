// Which gauge lines mean the module: a table of lines as panel.cfg writes
// them, read by the panel reader, each with whether it means the module
// (placed right or spelt as a near miss) and whether it places it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/panel/module_line.h"

namespace {

// One row of the table. `name` becomes the last part of the test's name, so it must be unique and
// use only letters, digits and underscores. `meansTheModule` is the answer `MeansTheModule` must
// give for the line once the panel reader has parsed it.
struct ModuleLineCase {
    const char* name;
    const char* line;  // the first field of a gaugeNN= line
    bool meansTheModule;
};

// The true rows vary one thing each from the right line: case, the `_x64` suffix dropped or
// swapped, one letter missing, a copy's name, a folder before the module with either slash, a
// `.dll` left on, no gauge part, a misspelt gauge, or the right gauge under another module. The
// false rows are other modules and gauges, some sharing a word or a prefix with it.
std::vector<ModuleLineCase> Cases() {
    return {
        {"Right", "kvr_p3d_tessel_quorin_x64!tessel_quorin", true},
        {"RightInOtherCase", "Kvr_P3D_Tessel_Quorin_X64!Tessel_Quorin", true},
        {"WithoutTheSuffix", "kvr_p3d_tessel_quorin!tessel_quorin", true},
        {"ThirtyTwoBit", "kvr_p3d_tessel_quorin_x86!tessel_quorin", true},
        {"ALetterDropped", "kvr_p3d_tesel_quorin_x64!tessel_quorin", true},
        {"QuorinLeftOut", "kvr_p3d_tessel_x64!gauge", true},
        {"ACopysName", "kvr_p3d_tessel_quorin_x64 - Copy!tessel_quorin", true},
        {"InASubFolder", "Tessel\\kvr_p3d_tessel_quorin_x64!tessel_quorin", true},
        {"InASubFolderWithASlash", "Tessel/kvr_p3d_tessel_quorin_x64!tessel_quorin", true},
        {"TheDllLeftOn", "kvr_p3d_tessel_quorin_x64.dll!tessel_quorin", true},
        {"TheDllLeftOnInCapitals", "KVR_P3D_TESSEL_QUORIN_X64.DLL!TESSEL_QUORIN", true},
        {"WithoutTheGauge", "kvr_p3d_tessel_quorin_x64", true},
        {"TheGaugeMisspelt", "kvr_p3d_tessel_quorin_x64!tesel_quorn", true},
        {"TheGaugeUnderAnotherModule", "TesselQuorin!tessel_quorin", true},
        {"AnotherVendorsGauge", "Vendor!quorum", false},
        {"AStockGauge", "Cessna!Fuel", false},
        {"AGaugeNamedTessellation", "Vendor!tessellation", false},
        {"AModuleNamedTessellation", "tessellation!main", false},
        {"AModuleHoldingTheWord", "TesselQuorin!Main", false},
        {"AnotherModuleOfTheVendor", "kvr_p3d_radio_x64!radio", false},
        {"AnXmlGaugeFolder", "TesselPanel!window_lamps", false},
        {"TheGaugeFarOff", "Vendor!tessel_quorin_lamps", false},
    };
}

class ModuleLineTest : public ::testing::TestWithParam<ModuleLineCase> {};

// The line is wrapped in a minimal panel.cfg with a title, one window and `gauge00` followed by
// four position fields. This tests `MeansTheModule` on a `PanelGaugeLine` as `ReadPanelConfig`
// builds it, not on the raw text.
TEST_P(ModuleLineTest, MeansTheModuleOrNot) {
    const ModuleLineCase& c = GetParam();
    const PanelConfig config = ReadPanelConfig("[Window Titles]\nWindow00=Main\n[Window00]\ngauge00=" +
                                                   std::string(c.line) + ", 0,0,1,1\n",
                                               "panel.cfg");
    // These asserts stop the test before indexing if the reader dropped the window or the gauge
    // line.
    ASSERT_EQ(config.windows.size(), 1u);
    ASSERT_EQ(config.windows[0].gauges.size(), 1u);
    // The line text is streamed so a failing row shows which line was judged wrongly.
    EXPECT_EQ(MeansTheModule(config.windows[0].gauges[0]), c.meansTheModule) << c.line;
}

// The lambda names each instance after its row, giving test names such as
// `Table/ModuleLineTest.MeansTheModuleOrNot/Right`.
INSTANTIATE_TEST_SUITE_P(Table, ModuleLineTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ModuleLineCase>& entry) {
                             return std::string(entry.param.name);
                         });

// The result is lowercased and the folder before a backslash is dropped. Every trailing `.dll` is
// removed (both in the second case), while other dots stay. A bare `.dll` leaves an empty string.
TEST(ModuleFileName, LeavesTheFolderAndTheExtensionOut) {
    EXPECT_EQ(ModuleFileNameOf("TQ\\Kvr_P3D_Tessel_Quorin_X64.dll"), "kvr_p3d_tessel_quorin_x64");
    EXPECT_EQ(ModuleFileNameOf("kvr_p3d_tessel_quorin_x64.dll.dll"), "kvr_p3d_tessel_quorin_x64");
    EXPECT_EQ(ModuleFileNameOf("Vendor.r001.P04"), "vendor.r001.p04");
    EXPECT_EQ(ModuleFileNameOf(".dll"), "");
}

}  // namespace

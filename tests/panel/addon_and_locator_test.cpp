// The add-on reader's gauge folders, and the simulator's lookup order for
// the files behind a gauge line.
#include <gtest/gtest.h>

#include <string>

#include "emulator/panel/addon_package.h"
#include "emulator/files/file_text.h"
#include "emulator/panel/gauge_locator.h"
#include "support/source_paths.h"

namespace {

const std::string kFixtures = PanelFixturesDir();

TEST(AddonPackageReader, GaugesComponentsRelativeAndAbsolute) {
    const std::string path = kFixtures + "/addon/add-on.xml";
    std::string text;
    std::string error;
    ASSERT_TRUE(ReadFileText(path, text, error)) << error;
    const AddonPackage package = ReadAddonPackage(text, path);
    EXPECT_EQ(package.name, "Corvalis panel");
    ASSERT_EQ(package.gaugeFolders.size(), 2u);
    EXPECT_EQ(package.gaugeFolders[0].where.line, 10);
    EXPECT_EQ(package.gaugeFolders[0].resolved, kFixtures + "/addon/Gauges");
    EXPECT_EQ(package.gaugeFolders[1].written, "C:\\Vendors\\Shared Gauges");
    EXPECT_EQ(package.gaugeFolders[1].resolved, "C:\\Vendors\\Shared Gauges");
    ASSERT_EQ(package.problems.size(), 1u);
    EXPECT_EQ(package.problems[0].where.line, 16);
    EXPECT_EQ(package.problems[0].message, "a Gauges component without a <Path>");
}

TEST(AddonPackageReader, NotAnAddon) {
    const AddonPackage package = ReadAddonPackage("<Gauge/>", "x.xml");
    ASSERT_EQ(package.problems.size(), 1u);
    EXPECT_NE(package.problems[0].message.find("not an add-on.xml"), std::string::npos);
}

TEST(GaugeLocator, LooksInThePanelFolderThenEachGaugeFolder) {
    const std::string panel = kFixtures + "/gauges";
    const std::string addon = kFixtures + "/addon/Gauges";
    struct Case {
        const char* module;
        const char* gauge;
        GaugeFileKind kind;
        std::string path;
        std::size_t tried;
    };
    const Case cases[] = {
        {"Cockpit", "lamps", GaugeFileKind::XmlFile, panel + "/Cockpit/lamps.xml", 4},
        {"Cockpit", "fms", GaugeFileKind::XmlFile, addon + "/Cockpit/fms.xml", 8},
        {"Avionics", "fms", GaugeFileKind::Cabinet, addon + "/Avionics.cab", 7},
        {"kvr_p3d_tessel_quorin_x64", "tessel_quorin", GaugeFileKind::Module,
         addon + "/kvr_p3d_tessel_quorin_x64.dll", 6},
        // Names in another case are found as Windows finds them, under their
        // names on disk.
        {"COCKPIT", "Lamps", GaugeFileKind::XmlFile, panel + "/Cockpit/lamps.xml", 4},
        {"avionics", "fms", GaugeFileKind::Cabinet, addon + "/Avionics.cab", 7},
        {"KVR_P3D_Tessel_Quorin_X64", "tessel_quorin", GaugeFileKind::Module,
         addon + "/kvr_p3d_tessel_quorin_x64.dll", 6},
        {"Nowhere", "gauge", GaugeFileKind::NotFound, "", 8},
        {"Old.Gauge", "", GaugeFileKind::NotFound, "", 6},
    };
    // Each case alone, then all through one set of listings kept from one
    // lookup to the next, as a panel's gauge lines are looked up: a folder
    // listed for one name must answer the next as well.
    FolderListings shared;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            const GaugeFileLookup lookup = pass == 0 ? LocateGaugeFile(c.module, c.gauge, panel, {addon})
                                                     : LocateGaugeFile(c.module, c.gauge, panel, {addon},
                                                                       shared);
            EXPECT_EQ(lookup.kind, c.kind) << c.module << " pass " << pass;
            EXPECT_EQ(lookup.path, c.path) << c.module << " pass " << pass;
            EXPECT_EQ(lookup.tried.size(), c.tried) << c.module << " pass " << pass;
        }
    }
    // A backslash sub-path is a folder.
    const GaugeFileLookup sub = LocateGaugeFile("gauges\\Cockpit", "radio", kFixtures, {});
    EXPECT_EQ(sub.path, kFixtures + "/gauges/Cockpit/radio.xml");
    const GaugeFileLookup subInOtherCase = LocateGaugeFile("GAUGES\\cockpit", "RADIO", kFixtures, {});
    EXPECT_EQ(subInOtherCase.path, kFixtures + "/gauges/Cockpit/radio.xml");
}

}  // namespace

// Names found in folders whatever their case, each folder listed once (on
// POSIX file systems, where case counts and the listing decides).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "emulator/files/file_text.h"
#include "emulator/files/folder_listings.h"

namespace {

namespace fs = std::filesystem;

class FolderListingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("tq-listings-" + std::to_string(::getpid()))).string();
        fs::remove_all(root_);
        for (const char* folder : {"Panel", "Panel/Cockpit", "Gauges"})
            fs::create_directories(fs::path(root_) / folder);
        for (const char* file : {"Panel/Cockpit/Lamps.xml", "Panel/panel.cfg", "Gauges/Fuel.XML",
                                 "Gauges/fuel.xml", "Gauges/Pump.bmp"})
            std::ofstream(fs::path(root_) / file) << "x";
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string root_;
};

TEST_F(FolderListingsTest, FindsEachFileInAnyCaseUnderItsNameOnDisk) {
    struct Case {
        const char* folder;    // under the root
        const char* relative;  // as a gauge line or an image names it
        const char* found;     // under the root; "" for none
    };
    const Case cases[] = {
        {"Panel", "Cockpit/Lamps.xml", "Panel/Cockpit/Lamps.xml"},
        {"Panel", "COCKPIT/lamps.XML", "Panel/Cockpit/Lamps.xml"},
        {"Panel", "cockpit", ""},  // a folder is no file
        {"Panel", "Cockpit/Radio.xml", ""},
        {"Panel", "Cockpit/../panel.cfg", "Panel/Cockpit/../panel.cfg"},
        {"Panel", "Nowhere/lamps.xml", ""},
        {"Gauges", "PUMP.BMP", "Gauges/Pump.bmp"},
        {"Missing", "Pump.bmp", ""},
    };
    // Through one set of listings, twice over, and each alone: what a
    // folder's listing answered first must not change a later answer.
    FolderListings shared;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            const std::string folder = root_ + "/" + c.folder;
            const std::string expected = *c.found == '\0' ? "" : root_ + "/" + c.found;
            EXPECT_EQ(shared.FindFile(folder, c.relative), expected) << c.relative << " pass " << pass;
            EXPECT_EQ(FindFileIgnoringCase(folder, c.relative), expected) << c.relative;
        }
    }
}

TEST_F(FolderListingsTest, OfTwoNamesThatDifferInCaseOnlyTheOneSpeltAsAskedWins) {
    FolderListings folders;
    const std::string gauges = root_ + "/Gauges";
    EXPECT_EQ(folders.Entry(gauges, "fuel.xml"), gauges + "/fuel.xml");
    EXPECT_EQ(folders.Entry(gauges, "Fuel.XML"), gauges + "/Fuel.XML");
    // Neither spelt as asked: one of the two, never none.
    const std::string either = folders.Entry(gauges, "FUEL.xml");
    EXPECT_TRUE(either == gauges + "/fuel.xml" || either == gauges + "/Fuel.XML") << either;
    EXPECT_TRUE(folders.Holds(gauges, "FUEL.XML"));
    EXPECT_FALSE(folders.Holds(gauges, "fuel.xm"));
}
}  // namespace

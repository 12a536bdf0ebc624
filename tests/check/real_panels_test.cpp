// Panels written as real aircraft ship them, each with its exact findings:
// every finding the check prints must be one of those listed, and each
// listed one must be printed once, so that a false error or warning on a
// quirk of real files fails as surely as a missed fault.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "emulator/commands/check_command.h"
#include "support/source_paths.h"

namespace {

const std::string kFixtures = CheckFixturesDir() + "/";

struct RealPanel {
    const char* name;
    const char* panel;                // under the fixtures folder
    std::vector<std::string> gauges;  // --gauges folders, under the fixtures folder
    // "FILE:LINE: severity: " and the start of the message; FILE under the
    // fixtures folder.
    std::vector<std::string> findings;
    const char* summary;
    int exitCode;
};

std::vector<RealPanel> Panels() {
    return {
        // 33 windows with one past a gap, three virtual cockpits of 25 gauges,
        // the module on the main panel and in a virtual cockpit with one
        // count (trailing comments differ), idents outside the user range,
        // CRLF, Windows-1252, tabs, both schemas, macros inside a variable.
        {"Airliner",
         "airliner/panel/panel.cfg",
         {"airliner/Gauges"},
         {// The lint's: a sound gauge placed again in each virtual cockpit, an
          // engine variable of Prepar3D's, L: names the 3D model may use.
          "airliner/panel/panel.cfg:434: warning: [Vcockpit01] places SkyvaleSys.r001.P04!Sound Ctrl again as at ",
          "airliner/panel/panel.cfg:440: warning: [Vcockpit01] places SkyvaleSys.r001.P04!Sound Ctrl again as at ",
          "airliner/panel/panel.cfg:446: warning: [Vcockpit01] places SkyvaleSys.r001.P04!Sound Ctrl again as at ",
          "airliner/panel/panel.cfg:465: warning: [Vcockpit02] places SkyvaleSys.r001.P04!Sound Ctrl again as at ",
          "airliner/panel/panel.cfg:471: warning: [Vcockpit02] places SkyvaleSys.r001.P04!Sound Ctrl again as at ",
          "airliner/panel/panel.cfg:477: warning: [Vcockpit02] places SkyvaleSys.r001.P04!Sound Ctrl again as at ",
          "airliner/panel/panel.cfg:498: warning: [Vcockpit03] places SkyvaleSys.r001.P04!Sound Ctrl again as at ",
          "airliner/panel/panel.cfg:504: warning: [Vcockpit03] places SkyvaleSys.r001.P04!Sound Ctrl again as at ",
          "airliner/panel/panel.cfg:510: warning: [Vcockpit03] places SkyvaleSys.r001.P04!Sound Ctrl again as at ",
          "airliner/panel/B7X7/CDU.xml:2: note: L:CDU Lit is written, but no XML gauge reads it",
          "airliner/panel/B7X7/EICAS.xml:4: warning: A:GENERAL ENG N1:1 is not in the FSX/ESP-era list of aircraft variables",
          "airliner/panel/B7X7/PFD.xml:5: note: L:B7X7 PFD IAS is written, but no XML gauge reads it",
          "airliner/panel/B7X7/Window Monitor.xml:29: note: L:B7X7_Selected_Popup is read, but no XML gauge writes it",
          "airliner/panel/panel.cfg:40: note: window 40 (\"Maintenance \u00C9cran\"), ident 10040, may not be created: [Window Titles] stops at the gap after Window32",
          "airliner/panel/panel.cfg:72: note: 5 gauges are not read, so no script of theirs is checked or run: 2 not found (Clock.Digital, AirspeedInd); 1 in a cabinet, which is not opened (fs9gps!gps_500); 2 gauge DLLs, which are not run (SkyvaleSys.r001.P04!Sound Ctrl, SkyvaleAvionics!Transponder)",
          "airliner/panel/panel.cfg:313: warning: ident \"MINIPANEL\" is no name the simulator knows",
          "airliner/panel/panel.cfg:334: warning: [Window25] has ident 10024, as [Window24] has (",
          "airliner/panel/B7X7/Window Monitor.xml:29: note: window_id_16 is given a value the script computes",
          "airliner/panel/B7X7/Window Monitor.xml:29: note: window_id_00, window_id_01, window_id_02, window_id_03, window_id_04, window_id_05, window_id_06, window_id_07, window_id_08, window_id_09, window_id_10, window_id_11, window_id_12, window_id_13, window_id_14, window_id_15 and window_id_16 are first written at update 3 (an Update with a Frequency below 18)"},
         "check: 0 errors, 12 warnings, 7 notes; 40 windows watched, from the parameter text \"40\\x09; window monitor\"; 7 XML gauges read",
         0},
        // A pre-2000 panel carried forward in a variant folder: LF, lower-case
        // titles, Module.Gauge and bare names, the module in a virtual cockpit
        // only (a warning), gauges found in the simulator's folder, titles 00-05 then 17.
        {"ClassicVariantFolder",
         "classic/panel.IFR/panel.cfg",
         {"classic/Gauges"},
         {"classic/panel.IFR/panel.cfg:12: note: window 17 (\"Flight Engineer\"), ident 10017, may not be created: [Window Titles] stops at the gap after Window05",
          "classic/panel.IFR/panel.cfg:24: note: 3 gauges are not read, so no script of theirs is checked or run: 3 not found (Classic.Airspeed, Classic.Altimeter, magcompass)",
          "classic/panel.IFR/panel.cfg:71: warning: the module's gauge is only in virtual cockpits",
          "classic/panel.IFR/Classic/Window Watch.xml:9: note: window_id_00, window_id_01, window_id_02, window_id_03, window_id_04 and window_id_05 are first written at update 18"},
         "check: 0 errors, 1 warning, 3 notes; 6 windows watched, from the parameter text \"6\"; 3 XML gauges read",
         0},
    };
}

// The finding lines of a check's output: those before the table.
std::vector<std::string> FindingLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream stream(out);
    std::string line;
    while (std::getline(stream, line) && !line.empty()) lines.push_back(line);
    return lines;
}

void PrintTo(const RealPanel& panel, std::ostream* os) { *os << panel.name; }

class RealPanelTest : public ::testing::TestWithParam<RealPanel> {};

TEST_P(RealPanelTest, GivesExactlyItsFindings) {
    const RealPanel& panel = GetParam();
    std::vector<std::string> arguments{kFixtures + panel.panel};
    for (const std::string& folder : panel.gauges) {
        arguments.push_back("--gauges");
        arguments.push_back(kFixtures + folder);
    }
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunCheckCommand(arguments, InspectDllHeaders, out, err);
    const std::string output = out.str();
    EXPECT_EQ(exitCode, panel.exitCode) << output;
    EXPECT_EQ(err.str(), "");

    std::vector<bool> matched(panel.findings.size(), false);
    for (const std::string& line : FindingLines(output)) {
        bool known = false;
        for (std::size_t i = 0; i < panel.findings.size(); ++i) {
            if (line.rfind(kFixtures + panel.findings[i], 0) != 0) continue;
            EXPECT_FALSE(matched[i]) << "found twice: " << line;
            matched[i] = known = true;
        }
        EXPECT_TRUE(known) << "a finding not expected: " << line;
    }
    for (std::size_t i = 0; i < panel.findings.size(); ++i)
        EXPECT_TRUE(matched[i]) << "missing: " << panel.findings[i] << "\noutput:\n" << output;
    EXPECT_NE(output.find("\n" + std::string(panel.summary)), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Table, RealPanelTest, ::testing::ValuesIn(Panels()),
                         [](const ::testing::TestParamInfo<RealPanel>& panelInfo) {
                             return std::string(panelInfo.param.name);
                         });

}  // namespace

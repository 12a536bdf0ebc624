// `tessel-emulator try` against the monitor linked in: the table it prints
// and its exit code, on the example panel (every window follows) and on a
// panel whose radio gauge writes a wrong ident; its command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/console_app.h"
#include "emulator/text/printable_text.h"
#include "emulator/commands/try_app.h"
#include "emulator/host/emulated_host.h"
#include "emulator/run/try_run.h"
#include "in_process_module.h"
#include "support/source_paths.h"

namespace {

const std::string kFixtures = EmulatorFixturesDir();

struct TryOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

TryOutcome Try(const std::vector<std::string>& arguments) {
    TryOutcome outcome;
    TryOptions options;
    std::string error;
    if (!ParseTryOptions(arguments, options, error)) {
        outcome.err = error;
        outcome.exitCode = kExitUsage;
        return outcome;
    }
    std::ostringstream out;
    std::ostringstream err;
    const auto panel = LoadTryPanel(options, err);
    if (panel == nullptr) {
        outcome.exitCode = kExitUsage;
    } else {
        ResetInProcessModule();
        outcome.exitCode = RunTryAndReport(options, panel, panel->filesRead, "module", InProcessModule(),
                                           out, err);
    }
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

TEST(TryPanel, TheExamplePanelFollows) {
    const TryOutcome outcome = Try({ExamplesDir() + "/panel.cfg"});
    EXPECT_EQ(outcome.exitCode, kExitAllFollowed) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("00   10002 \"GPS\""), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("after 1 update        after 1 update        followed"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("1 of 1 window followed; the module watches 1"), std::string::npos)
        << outcome.out;
}

TEST(TryPanel, AWindowWhoseGaugeWritesTheWrongIdentIsNamed) {
    const TryOutcome outcome = Try(
        {kFixtures + "/try_panel/panel.cfg", "--gauges", kFixtures + "/try_gauges"});
    EXPECT_EQ(outcome.exitCode, kExitNotFollowed) << outcome.out << outcome.err;
    // The GPS by its ident name and title, the old-schema gauge's macro
    // giving its number; the radio's ident from the new-schema gauge.
    EXPECT_NE(outcome.out.find("00   GPS_PANEL (225) \"GPS\""), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find(
                  "01   10004                         no window of the panel has this ident"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("1 of 2 windows followed; the module watches 2"), std::string::npos)
        << outcome.out;
    // The gauge DLL that is not found is noted with its line, not guessed at.
    EXPECT_NE(outcome.out.find(
                  kFixtures +
                  "/try_panel/panel.cfg:22: note: 1 gauge is not read, so no script of it is "
                  "checked or run: 1 not found (VendorAP!Autopilot)"),
              std::string::npos)
        << outcome.out;
}

TEST(TryPanel, FollowingIsMeasuredPerWindow) {
    ResetInProcessModule();
    TryOptions options;
    options.panelPath = kFixtures + "/try_panel/panel.cfg";
    options.gaugeFolders.push_back(kFixtures + "/try_gauges");
    std::ostringstream err;
    const auto panel = LoadTryPanel(options, err);
    ASSERT_NE(panel, nullptr) << err.str();
    const TryResult result = RunTry(panel, RunSettings{}, InProcessModule());
    EXPECT_EQ(result.windowCount, 2);
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_TRUE(result.rows[0].panelHasWindow);
    EXPECT_EQ(result.rows[0].identifier, 225.0);
    EXPECT_EQ(result.rows[0].openedAfter, 1);
    EXPECT_EQ(result.rows[0].closedAfter, 1);
    EXPECT_FALSE(result.rows[1].panelHasWindow);
    EXPECT_EQ(result.rows[1].identifier, 10004.0);
    EXPECT_FALSE(result.Passes());
    // The lamps show in the run's timeline, each placement of the gauge
    // (main panel and virtual cockpit) under its own name.
    for (const char* placement : {"lamps [Window00]", "lamps [Vcockpit01]"}) {
        int lampChanges = 0;
        for (const TimelineEvent& event : result.timeline.events) {
            if ((event.kind == EventKind::ElementShown || event.kind == EventKind::ElementHidden) &&
                event.detail == std::string(placement) + " Element \"GPS lamp\"") {
                ++lampChanges;
            }
        }
        EXPECT_GE(lampChanges, 3) << placement;  // hidden at first, shown while open, hidden again
    }
}

// A panel written as real ones are (Windows-1252 titles, ident names, the
// main panel shown at the start, gauge DLLs, macros with arguments).
TEST(TryPanel, ARealisticPanelFollowsInEveryWindow) {
    const std::string realistic = kFixtures + "/../../check/fixtures/realistic";
    const TryOutcome outcome = Try({realistic + "/panel/panel.cfg", "--gauges", realistic + "/Gauges"});
    EXPECT_EQ(outcome.exitCode, kExitAllFollowed) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("04   MAIN_PANEL (0) \"Main Panel\""), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("5 of 5 windows followed; the module watches 5"), std::string::npos)
        << outcome.out;
}

// A fault that ends the program in the middle of try's second run: the
// program reports it from the run's thread held, then ends. Here the driver
// reports it at a chosen update and stops the run with an exception.
struct FaultAt {
    const char* name;
    bool afterClosing;  // the window opened and closed first; else only opened
    const char* verdict;
    const char* lamp;  // the first lamp of window 00, as far as the run showed it
};

class TryEndedByAFault : public ::testing::TestWithParam<FaultAt> {};

TEST_P(TryEndedByAFault, PrintsTheTableSoFarAndTheFault) {
    const FaultAt& at = GetParam();
    TryOptions options;
    std::string error;
    ASSERT_TRUE(ParseTryOptions({ExamplesDir() + "/panel.cfg"}, options, error)) << error;
    std::ostringstream out;
    std::ostringstream err;
    const auto panel = LoadTryPanel(options, err);
    ASSERT_NE(panel, nullptr) << err.str();
    ResetInProcessModule();
    ModuleDriver driver = InProcessModule();
    int starts = 0;
    bool opened = false;
    const ModuleDriver inner = driver;
    driver.moduleInit = [&]() {
        ++starts;
        inner.moduleInit();
    };
    driver.gaugeUpdate = [&]() {
        const bool shown = EmulatorVariable("tessel_quorin_00") == 1.0;
        if (starts == 2 && shown) opened = true;
        if (starts == 2 && (at.afterClosing ? opened && !shown : shown)) {
            ReportFaultedRun("crash inside the DLL during the gauge's service callback (an update)", out,
                             err);
            throw std::runtime_error("the run ends here");
        }
        inner.gaugeUpdate();
    };
    RunTryAndReport(options, panel, panel->filesRead, "module", driver, out, err);
    EXPECT_NE(out.str().find(std::string("00   10002 \"GPS\"")), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(at.verdict), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(at.lamp), std::string::npos) << out.str();
    // check's findings about the module come with the table so far.
    EXPECT_NE(out.str().find("panel.cfg:26: note: 1 gauge is not read"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(
                  "the run ended before try was done: crash inside the DLL during the gauge's "
                  "service callback (an update)"),
              std::string::npos)
        << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Fault, TryEndedByAFault,
    ::testing::Values(FaultAt{"WhileTheWindowIsOpen", false, "not tried through: the run ended first",
                              "(window_lamps Gauge/Element[2]): shown while open; the run ended before "
                              "the window closed"},
                      FaultAt{"AfterTheWindowClosed", true,
                              "after 1 update        after 1 update        followed",
                              "(window_lamps Gauge/Element[2]): shown while open, hidden while closed: "
                              "followed"}),
    [](const ::testing::TestParamInfo<FaultAt>& fault) { return std::string(fault.param.name); });

// Named and numbered idents, Windows-1252 titles, old- and new-schema gauges
// with macros, Frequency, if{ } els{ }, comments and raw or escaped `>`.
TEST(TryPanel, AnAirlinerPanelFollowsInEveryWindowWithItsColumnsAligned) {
    const TryOutcome outcome = Try(
        {kFixtures + "/airliner_panel/panel.cfg", "--gauges", kFixtures + "/airliner_gauges"});
    EXPECT_EQ(outcome.exitCode, kExitAllFollowed) << outcome.out << outcome.err;
    const std::vector<std::string> rows = {
        "00   GPS_PANEL (225) \"GPS\"  ",
        "01   RADIO_STACK_PANEL (50) \"Radio Stack\"  ",
        "02   OVERHEAD_PANEL (250) \"Overhead \u2013 \u00c9lectrique\"  ",
        "03   10010 \"Fuel\"  ",
    };
    // Each row's "after 1 update" starts in the same column, counted in
    // characters: the title's dash and accent are one column each.
    std::size_t column = 0;
    for (const std::string& row : rows) {
        const std::size_t at = outcome.out.find(row);
        ASSERT_NE(at, std::string::npos) << row << "\n" << outcome.out;
        const std::size_t lineEnd = outcome.out.find('\n', at);
        const std::string line = outcome.out.substr(at, lineEnd - at);
        EXPECT_NE(line.find("after 1 update        after 1 update        followed"), std::string::npos)
            << line;
        const std::size_t opening = Utf8Columns(line.substr(0, line.find("after 1 update")));
        if (column == 0) column = opening;
        EXPECT_EQ(opening, column) << line;
    }
    EXPECT_NE(outcome.out.find("4 of 4 windows followed; the module watches 4"), std::string::npos)
        << outcome.out;
}

TEST(TryPanel, AGaugeWritingANeighboursIdentFailsNamingTheWindow) {
    const TryOutcome outcome = Try({kFixtures + "/bizjet_panel/panel.cfg"});
    EXPECT_EQ(outcome.exitCode, kExitNotFollowed) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("00   GPS_PANEL (225) \"GPS 530\""), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find(
                  "01   51                            no window of the panel has this ident"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("1 of 2 windows followed; the module watches 2"), std::string::npos)
        << outcome.out;
}

TEST(TryPanel, APanelWithoutTheModulesGaugeIsNotedAndWatchesNothing) {
    const std::string path = testing::TempDir() + "tq-" + std::to_string(getpid()) + "-no-module.cfg";
    std::ofstream(path, std::ios::binary)
        << "[Window Titles]\nWindow00=Main\n\n[Window00]\nident=MAIN_PANEL\n";
    const TryOutcome outcome = Try({path});
    std::remove(path.c_str());
    EXPECT_EQ(outcome.exitCode, kExitNotFollowed);
    EXPECT_NE(outcome.out.find(
                  path + ":1: error: no gauge line places kvr_p3d_tessel_quorin_x64!tessel_quorin"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("the module settled no window count: no window is watched"),
              std::string::npos)
        << outcome.out;
}

struct TryUsageCase {
    std::vector<std::string> arguments;
    const char* error;
};

class TryUsage : public testing::TestWithParam<TryUsageCase> {};

TEST_P(TryUsage, IsAUsageError) {
    const TryOutcome outcome = Try(GetParam().arguments);
    EXPECT_EQ(outcome.exitCode, kExitUsage);
    EXPECT_NE(outcome.err.find(GetParam().error), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Table, TryUsage,
                         testing::Values(TryUsageCase{{}, "no panel.cfg given"},
                                         TryUsageCase{{"a.cfg", "b.cfg"}, "one panel.cfg at a time"},
                                         TryUsageCase{{"a.cfg", "--gauges"}, "--gauges needs a value"},
                                         TryUsageCase{{"--fast", "a.cfg"}, "unknown option --fast"},
                                         TryUsageCase{{"/no/such/panel.cfg"}, "cannot read the panel"}));

}  // namespace

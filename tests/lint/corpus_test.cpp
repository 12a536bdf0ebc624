// check over every gauge of the corpus of real, shipped gauges: each error and
// each warning it gives must be a fault of that file, listed below with why;
// any other fails. Skipped, saying so, where the corpus does not lie beside
// the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/commands/check_command.h"
#include "support/source_paths.h"

namespace {

namespace fs = std::filesystem;

// An error or warning the corpus really holds: where (the end of the path and
// the line), the severity, the rule, and why it is a fault of that file.
struct KnownFault {
    // Looked for inside a finding's line, followed by ": " and the severity. A path suffix is
    // enough, and the same file and line under another severity does not match.
    const char* where;
    const char* severity;
    // The rule's name, which must close the finding's line as " [rule]".
    const char* rule;
    const char* why;
};

// Built once, on the first call, as a function-local static. The where strings also key the seen
// set, so two entries sharing a where would be counted as one.
const std::vector<KnownFault>& KnownFaults() {
    static const std::vector<KnownFault> faults = {
        {"tegami-lpr__tom727200/warn_fire1.xml:35", "error", "near-miss-name",
         "reads (L:bottleselect.bool), the unit glued to the name; switch_bottlexfer.xml writes "
         "(>L:bottleselect, bool), so the lamp never sees the switch"},
        {"tegami-lpr__tom727200/warn_fire2.xml:35", "error", "near-miss-name",
         "the same read as warn_fire1.xml"},
        {"tegami-lpr__tom727200/warn_fire3.xml:35", "error", "near-miss-name",
         "the same read as warn_fire1.xml"},
        {"tegami-lpr__tom727200/warn_mainb.xml:24", "error", "unbalanced-block",
         "if{ 0 } els{ ... } els{ 0 }: the second els{ follows the } of an els{ block, so it belongs to no if{"},
        {"twisted8__757Glass/757GlassAlt/757glassAlt.xml:26", "error", "image-missing",
         "Altitude_number_strip.bmp is one of the bitmaps of 200 KB or more that the corpus left out (its "
         "README says so): the copy here lacks it, the shipped gauge does not"},
        // Warnings, reviewed.
        {"tegami-lpr__tom727200/autopilot.xml:210", "warning", "unknown-aircraft-variable",
         "A:SIM TIME is in no list of aircraft variables (the simulation's time is an E: variable); the "
         "warning says that Prepar3D may know it"},
        {"tegami-lpr__tom727200/autopilot.xml:230", "warning", "unknown-aircraft-variable",
         "A:SIM TIME again"},
        {"tegami-lpr__tom727200/pedestal.xml:228", "warning", "unknown-unit", "\"precent\" for percent"},
        {"tegami-lpr__tom727200/pedestal.xml:229", "warning", "unknown-unit", "\"precent\" for percent"},
        {"tegami-lpr__tom727200/pedestal.xml:230", "warning", "unknown-unit", "\"precent\" for percent"},
        {"tegami-lpr__tom727200/pedestal.xml:232", "warning", "unknown-unit", "\"precent\" for percent"},
        {"tegami-lpr__tom727200/pedestal.xml:233", "warning", "unknown-unit", "\"precent\" for percent"},
        {"tegami-lpr__tom727200/pedestal.xml:234", "warning", "unknown-unit", "\"precent\" for percent"},
        {"tegami-lpr__tom727200/warn_engfail2D.xml:15", "warning", "unknown-aircraft-variable",
         "(A:ENG FAILED:, bool): a colon and no engine number after the name"},
    };
    return faults;
}

// One invocation of check: a name for failure messages, the panel.cfg path, and the folders passed
// with --gauges.
struct CorpusRun {
    std::string name;
    std::string panel;
    std::vector<std::string> gauges;
};

// Both streams are joined, so a finding is scanned whichever stream carries it. The exit code is
// handed back through exitCode.
std::string RunCheck(const std::vector<std::string>& arguments, int& exitCode) {
    std::ostringstream out;
    std::ostringstream err;
    exitCode = RunCheckCommand(arguments, InspectDllHeaders, out, err);
    return out.str() + err.str();
}

// A panel.cfg that places `gauges` (MODULE!GAUGE) in one window.
std::string PanelPlacing(const std::vector<std::string>& gauges) {
    // A single visible window in which each gauge gets a line gaugeN=MODULE!GAUGE, 0,0,10,10, with
    // N its index; for example gauge0=757GlassAlt!757glassAlt.
    std::string panel = "[Window Titles]\nWindow00=Main\n[Window00]\nvisible=1\n";
    for (std::size_t i = 0; i < gauges.size(); ++i)
        panel += "gauge" + std::to_string(i) + "=" + gauges[i] + ", 0,0,10,10\n";
    return panel;
}

// Builds four runs, three on panels written to a temporary folder and one on a panel.cfg shipped
// in the corpus, and runs check on each. Every error or warning line must match a known fault, and
// every known fault must be found.
TEST(GaugeCorpus, EveryErrorAndWarningIsAKnownFaultOfItsFile) {
    const fs::path corpus = GaugeCorpusDir();
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "skipped: no gauge corpus at " << corpus.string();
    // The process id keeps concurrent runs from sharing one folder.
    const fs::path work = fs::temp_directory_path() / ("tq-lint-corpus-" + std::to_string(::getpid()));
    fs::create_directories(work);
    std::vector<CorpusRun> runs;
    // The 727's gauges sit in one folder, as in a cabinet: placed as FOLDER!NAME.
    std::vector<std::string> gauges727;
    // Only .xml files are placed, each by its stem under the folder's name, so x.xml becomes
    // FOLDER!x.
    for (const auto& entry : fs::directory_iterator(corpus / "tegami-lpr__tom727200")) {
        if (entry.path().extension() == ".xml")
            gauges727.push_back("tegami-lpr__tom727200!" + entry.path().stem().string());
    }
    // Directory iteration order is unspecified, so sorting keeps the written panel the same from
    // run to run.
    std::sort(gauges727.begin(), gauges727.end());
    std::ofstream(work / "727.cfg") << PanelPlacing(gauges727);
    // The corpus root itself is passed as the gauges folder, so the FOLDER part of FOLDER!NAME
    // names a folder under it.
    runs.push_back({"727", (work / "727.cfg").string(), {corpus.string()}});
    std::ofstream(work / "757.cfg") << PanelPlacing({"757GlassAlt!757glassAlt", "757glassVS!757VS"});
    runs.push_back({"757", (work / "757.cfg").string(), {(corpus / "twisted8__757Glass").string()}});
    std::ofstream(work / "simcache.cfg") << PanelPlacing({"Gauge!SimCache"});
    runs.push_back({"SimCache",
                    (work / "simcache.cfg").string(),
                    {(corpus / "StevenFrost__SimCacheLegacy/Resources").string()}});
    // This run checks the shipped panel.cfg as it is, with no --gauges folder.
    runs.push_back({"Jodel", (corpus / "DavidWisser__DLA_Jodel_DR-1050/panel/panel.cfg").string(), {}});

    std::set<std::string> seen;
    for (const CorpusRun& run : runs) {
        std::vector<std::string> arguments{run.panel, "--lint-stock"};
        for (const std::string& folder : run.gauges) {
            arguments.push_back("--gauges");
            arguments.push_back(folder);
        }
        int exitCode = 0;
        const std::string out = RunCheck(arguments, exitCode);
        // Exit code 1 is allowed because the known errors are expected to be reported; anything
        // above 1 fails.
        EXPECT_LE(exitCode, 1) << run.name << "\n" << out;
        // Each run's output must contain " XML gauge", so an empty or unrelated output does not
        // pass as a clean run.
        EXPECT_NE(out.find(" XML gauge"), std::string::npos) << run.name << "\n" << out;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            const bool error = line.find(": error: ") != std::string::npos;
            // Only lines carrying ": error: " or ": warning: " are checked; notes and all other
            // lines are skipped.
            if (!error && line.find(": warning: ") == std::string::npos) continue;
            bool known = false;
            for (const KnownFault& fault : KnownFaults()) {
                const std::string where = std::string(fault.where) + ": " + fault.severity + ": ";
                const std::string tag = std::string(" [") + fault.rule + "]";
                // A finding is known only when the where-and-severity text appears in the line and
                // the line ends with the rule's tag. The size test keeps compare inside the line.
                if (line.find(where) != std::string::npos && line.size() > tag.size() &&
                    line.compare(line.size() - tag.size(), tag.size(), tag) == 0) {
                    known = true;
                    seen.insert(fault.where);
                }
            }
            EXPECT_TRUE(known) << run.name << ": a finding that is no known fault of its file:\n"
                               << line;
        }
    }
    // The reverse check: a known fault that check no longer reports fails too, so the list cannot
    // hold stale entries.
    for (const KnownFault& fault : KnownFaults())
        EXPECT_EQ(seen.count(fault.where), 1u) << "the known fault is no longer found: " << fault.where;
    // Removes the temporary panels; EXPECT failures above do not end the test early, so this still
    // runs after them.
    fs::remove_all(work);
}

}  // namespace

// `check` and `try` on made aircraft: each row writes its aircraft into a
// folder, then runs the whole of `check` (CheckPanel: the panel.cfg, every
// gauge, the model, the findings and the lint, stock gauges included), the
// lint alone over the panel model, or what `try` does before its run (the
// panel's set-up and its scripts compiled against the emulated host), and
// prints the CPU time it took and its rate. CPU time rather than the clock's,
// so that other work on the machine weighs less; each row takes the fastest
// of its runs.
//
// Ceilings (exit 1 when one is broken): every row at least kMinRate, as the
// readers; the made aircraft of 1,000 gauges within kMadeAircraftGoal, and
// the lint alone on the lint's aircraft of 1,000 gauges too; and linear: the
// made aircraft's time per byte at most kLinearSlack times that of the
// half-size aircraft, measured in the same run.
//
//   check_bench [--work DIR] [--corpus DIR] [--only NAME] [--runs N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/check/made_aircraft.h"
#include "emulator/check/panel_check.h"
#include "emulator/host/emulated_host.h"
#include "emulator/lint/aircraft_lint.h"
#include "emulator/panel/panel_model.h"
#include "emulator/run/panel_gauges.h"
#include "emulator/run/panel_setup.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kMinRate = 1.0;           // MiB/s, every row
constexpr double kMadeAircraftGoal = 1.0;  // seconds, the aircraft of 1,000 gauges
constexpr double kLintGoal = 1.0;          // seconds, the lint alone on its aircraft of 1,000 gauges
constexpr double kLinearSlack = 1.5;       // its seconds per byte against the half-size one's

enum class Tool { Check, Lint, Try };

struct Row {
    const char* name;
    Tool tool;
    std::function<MadeAircraft(const std::string& folder)> write;
    std::vector<std::string> gaugeFolders;
};

std::string NoDll(const std::string&, std::string&) { return ""; }

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(2);
}

struct Run {
    double seconds = 0.0;
    std::size_t items = 0;  // a count of what was found, so that the work cannot be left out
};

// The work of one row, timed: for the lint alone, the model is built
// before the clock starts.
Run RunOnce(Tool tool, const std::string& panel, const std::vector<std::string>& gaugeFolders) {
    Run run;
    std::string error;
    if (tool == Tool::Lint) {
        PanelModel model;
        if (!BuildPanelModel(panel, gaugeFolders, HiddenWindowView::Strict, model, error)) Fail(error);
        LintOptions options;
        options.lintStock = true;
        const double start = CpuSeconds();
        run.items = LintAircraft(model, options).findings.size();
        run.seconds = CpuSeconds() - start;
        return run;
    }
    const double start = CpuSeconds();
    if (tool == Tool::Check) {
        CheckRequest request;
        request.panelPath = panel;
        request.gaugeFolders = gaugeFolders;
        request.lintStock = true;
        CheckReport report;
        if (!CheckPanel(request, NoDll, report, error)) Fail(error);
        run.items = report.findings.size() + static_cast<std::size_t>(report.gaugeFilesRead);
    } else {
        PanelSetup setup;
        if (!LoadPanelSetup(panel, gaugeFolders, HiddenWindowView::Strict, setup, error)) Fail(error);
        EmulatorReset();
        PanelGauges gauges;
        gauges.Load(setup);
        run.items = setup.scripts.size() + EmulatorVariableCount();
    }
    run.seconds = CpuSeconds() - start;
    return run;
}

const char* ToolName(Tool tool) {
    switch (tool) {
    case Tool::Check: return "check";
    case Tool::Lint: return "lint";
    case Tool::Try: return "try";
    }
    return "";
}

struct Measured {
    double seconds = 0.0;
    double mib = 0.0;
    bool ran = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::string work = (fs::temp_directory_path() / "tq-check-bench").string();
    std::string corpus;
    std::string only;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--work" && hasValue) {
            work = argv[++i];
        } else if (option == "--corpus" && hasValue) {
            corpus = argv[++i];
        } else if (option == "--only" && hasValue) {
            only = argv[++i];
        } else if (option == "--runs" && hasValue) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 1 || value > 100) {
                std::fprintf(stderr, "--runs: 1 to 100\n");
                return 2;
            }
            runs = static_cast<int>(value);
        } else {
            std::fprintf(stderr, "usage: %s [--work DIR] [--corpus DIR] [--only NAME] [--runs N]\n",
                         argv[0]);
            return 2;
        }
    }

    std::vector<Row> rows = {
        {"many-update-scripts", Tool::Check, WriteManyUpdateScripts, {}},
        {"many-status-reads", Tool::Check, WriteManyStatusReads, {}},
        {"many-ident-writes", Tool::Check, WriteManyIdentWrites, {}},
        {"many-local-names", Tool::Try, WriteManyLocalNames, {}},
        {"made-aircraft-500",
         Tool::Check,
         [](const std::string& f) { return WriteMadeAircraft(f, 500); },
         {}},
        {"made-aircraft-1000",
         Tool::Check,
         [](const std::string& f) { return WriteMadeAircraft(f, 1000); },
         {}},
        {"lint-names-1000",
         Tool::Check,
         [](const std::string& f) { return WriteLintAircraft(f, 1000, 20.0); },
         {}},
        {"lint-names-1000",
         Tool::Lint,
         [](const std::string& f) { return WriteLintAircraft(f, 1000, 20.0); },
         {}},
    };
    // The corpus aircraft with the most XML.
    std::string largest;
    if (!corpus.empty() && fs::is_directory(corpus)) {
        std::uintmax_t most = 0;
        for (const fs::directory_entry& aircraft : fs::directory_iterator(corpus)) {
            if (!aircraft.is_directory()) continue;
            std::uintmax_t bytes = 0;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(aircraft.path())) {
                if (entry.is_regular_file() && entry.path().extension() == ".xml")
                    bytes += entry.file_size();
            }
            if (bytes > most) {
                most = bytes;
                largest = aircraft.path().string();
            }
        }
    }
    if (!largest.empty()) {
        rows.push_back({"corpus-largest",
                        Tool::Check,
                        [largest](const std::string& f) { return WriteCorpusPanel(f, largest); },
                        {fs::path(largest).parent_path().string()}});
    }

    std::printf("%-22s %-6s %8s %8s %9s  %s\n", "input", "tool", "MiB", "seconds", "MiB/s", "verdict");
    int broken = 0;
    Measured half;
    Measured full;
    for (const Row& row : rows) {
        if (!only.empty() && only != row.name) continue;
        const std::string folder = work + "/" + row.name;
        fs::remove_all(folder);
        const MadeAircraft made = row.write(folder);
        double best = 0.0;
        std::size_t items = 0;
        for (int run = 0; run < runs; ++run) {
            const Run once = RunOnce(row.tool, made.panelPath, row.gaugeFolders);
            items = once.items;
            best = run == 0 ? once.seconds : std::min(best, once.seconds);
        }
        const double mib = static_cast<double>(made.bytes) / kMiB;
        const double rate = best > 0.0 ? mib / best : 1e9;
        std::string verdict = "ok";
        if (rate < kMinRate) verdict = "TOO SLOW";
        const std::string name = row.name;
        if (name == "made-aircraft-1000") {
            full = {best, mib, true};
            if (best > kMadeAircraftGoal) verdict = "OVER 1 s";
        }
        if (name == "made-aircraft-500") half = {best, mib, true};
        if (row.tool == Tool::Lint && best > kLintGoal) verdict = "OVER 1 s";
        if (verdict != "ok") ++broken;
        std::printf("%-22s %-6s %8.2f %8.3f %9.1f  %s (%zu items)\n", row.name, ToolName(row.tool), mib,
                    best, rate, verdict.c_str(), items);
        std::fflush(stdout);
        fs::remove_all(folder);
    }
    if (only.empty() && largest.empty())
        std::printf("corpus-largest: skipped, no gauge corpus at %s\n",
                    corpus.empty() ? "(none given)" : corpus.c_str());
    if (half.ran && full.ran && half.seconds > 0.0) {
        const double ratio = (full.seconds / full.mib) / (half.seconds / half.mib);
        const bool linear = ratio <= kLinearSlack;
        std::printf("linearity: seconds per MiB at 1,000 gauges / at 500: %.2f (at most %.1f)  %s\n",
                    ratio, kLinearSlack, linear ? "ok" : "NOT LINEAR");
        if (!linear) ++broken;
    }
    std::printf(
        "ceilings: at least %.0f MiB/s a row; the aircraft of 1,000 gauges within %.0f s; "
        "the lint alone on its aircraft within %.0f s\n",
        kMinRate, kMadeAircraftGoal, kLintGoal);
    if (broken > 0) {
        std::printf("%d ceiling(s) broken\n", broken);
        return 1;
    }
    return 0;
}

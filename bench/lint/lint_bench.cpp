// The whole of check, the lint included, on a made aircraft of 1,000 XML
// gauges and about 20 MB, and on the largest aircraft of the corpus of
// shipped gauges where it lies beside the tree: the time of each, its rate
// in MB/s (processor time), and the lint alone over the same panel model.
// Exit 1 when the lint of the made aircraft takes a second or more.
//
//   lint_bench [--gauges N] [--mib M] [--corpus DIR]
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/check/panel_check.h"
#include "emulator/lint/aircraft_lint.h"
#include "emulator/panel/panel_model.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kLintCeilingSeconds = 1.0;

// The process's processor time: on a machine shared with other work, wall
// time says more of the neighbours than of the lint.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// One gauge of a made aircraft: scripts that read and write L: names shared
// across gauges (some near misses among them), aircraft variables, events,
// registers, blocks, texts and images, repeated up to `bytes`.
std::string MadeGauge(int index, std::size_t bytes) {
    std::string gauge = "<Gauge Name=\"g" + std::to_string(index) + "\">\n";
    gauge += "<Macro Name=\"Lamp\">(L:Lamp" + std::to_string(index % 50) + ", bool)</Macro>\n";
    gauge += "<Image Name=\"face.bmp\"/>\n";
    int element = 0;
    while (gauge.size() < bytes) {
        const std::string n = std::to_string((index * 31 + element) % 5000);
        const std::string lamp = std::to_string(element % 50);
        gauge.append("<Element>\n<Visible>@Lamp (L:Switch ").append(n).append(", bool) and</Visible>\n");
        gauge.append("<Update>\n(A:GENERAL ENG RPM:1, rpm) 1000 &gt; if{ 1 (&gt;L:Switch ").append(n);
        gauge.append(", bool) } els{ 0 (&gt;L:Switch ")
            .append(n)
            .append(", bool) }\n(L:Switch_")
            .append(n);
        gauge.append(", bool) s1 l1 (&gt;L:Lamp").append(lamp);
        gauge.append(", bool) (&gt;K:TOGGLE_MASTER_BATTERY)\n</Update>\n");
        gauge.append("<Text><String>%((L:Switch ").append(n);
        gauge.append(", bool))%{if}ON%{else}OFF%{end}</String></Text>\n</Element>\n");
        ++element;
    }
    return gauge + "</Gauge>\n";
}

struct Timing {
    double seconds = 0.0;
    double megabytes = 0.0;
    std::size_t findings = 0;
};

Timing TimeCheck(const std::string& panel, const std::vector<std::string>& gauges, bool lintStock) {
    CheckRequest request;
    request.panelPath = panel;
    request.gaugeFolders = gauges;
    request.lintStock = lintStock;
    CheckReport report;
    std::string fatal;
    const double start = CpuSeconds();
    if (!CheckPanel(request, InspectDllHeaders, report, fatal)) {
        std::fprintf(stderr, "lint_bench: %s\n", fatal.c_str());
        std::exit(2);
    }
    Timing timing;
    timing.seconds = CpuSeconds() - start;
    timing.findings = report.findings.size();
    return timing;
}

Timing TimeLint(const std::string& panel, const std::vector<std::string>& gauges) {
    PanelModel model;
    std::string error;
    if (!BuildPanelModel(panel, gauges, HiddenWindowView::Strict, model, error)) {
        std::fprintf(stderr, "lint_bench: %s\n", error.c_str());
        std::exit(2);
    }
    LintOptions options;
    options.lintStock = true;
    const double start = CpuSeconds();
    const LintResult result = LintAircraft(model, options);
    Timing timing;
    timing.seconds = CpuSeconds() - start;
    timing.findings = result.findings.size();
    return timing;
}

double FolderBytes(const fs::path& folder) {
    double bytes = 0.0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            bytes += static_cast<double>(entry.file_size());
    }
    return bytes;
}

void PrintRow(const char* name, const char* what, const Timing& timing, double bytes) {
    std::printf("%-34s %-12s %8.3f s %8.1f MB/s %9zu findings\n", name, what, timing.seconds,
                bytes / kMiB / (timing.seconds > 0 ? timing.seconds : 1e-9), timing.findings);
}

}  // namespace

int main(int argc, char** argv) {
    int gaugeCount = 1000;
    double mib = 20.0;
    std::string corpus;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--gauges") == 0)
            gaugeCount = static_cast<int>(std::strtol(argv[i + 1], nullptr, 10));
        if (std::strcmp(argv[i], "--mib") == 0) mib = std::strtod(argv[i + 1], nullptr);
        if (std::strcmp(argv[i], "--corpus") == 0) corpus = argv[i + 1];
    }
    const fs::path work = fs::temp_directory_path() / ("tq-lint-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "Made");
    if (gaugeCount < 1 || !(mib > 0.0)) {
        std::fprintf(stderr, "usage: lint_bench [--gauges N] [--mib M] [--corpus DIR]\n");
        return 2;
    }
    const std::size_t each = static_cast<std::size_t>(mib * kMiB / gaugeCount);
    std::string panel = "[Window Titles]\nWindow00=Main\n[Window00]\nvisible=1\n";
    for (int i = 0; i < gaugeCount; ++i) {
        std::ofstream(work / "Made" / ("g" + std::to_string(i) + ".xml"), std::ios::binary)
            << MadeGauge(i, each);
        panel += "gauge" + std::to_string(i) + "=Made!g" + std::to_string(i) + ", 0,0,10,10\n";
    }
    std::ofstream(work / "panel.cfg", std::ios::binary) << panel;
    const double bytes = FolderBytes(work);
    std::printf("%-34s %-12s %10s %13s\n", "aircraft", "what", "cpu time", "rate");
    char name[64];
    if (std::snprintf(name, sizeof name, "made: %d gauges, %.1f MB", gaugeCount, bytes / kMiB) <= 0)
        return 2;
    PrintRow(name, "check", TimeCheck((work / "panel.cfg").string(), {}, false), bytes);
    const Timing lint = TimeLint((work / "panel.cfg").string(), {});
    PrintRow(name, "lint alone", lint, bytes);
    fs::remove_all(work);
    if (!corpus.empty() && fs::is_directory(fs::path(corpus) / "tegami-lpr__tom727200")) {
        // The largest aircraft of the corpus: the 727's gauges, placed from one folder.
        const fs::path folder = fs::path(corpus) / "tegami-lpr__tom727200";
        std::string placing = "[Window Titles]\nWindow00=Main\n[Window00]\nvisible=1\n";
        int i = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".xml") continue;
            placing += "gauge" + std::to_string(i++) + "=tegami-lpr__tom727200!" +
                       entry.path().stem().string() + ", 0,0,10,10\n";
        }
        fs::create_directories(work);
        std::ofstream(work / "panel.cfg", std::ios::binary) << placing;
        const double corpusBytes = FolderBytes(folder);
        PrintRow("corpus: 727, 111 gauges", "check",
                 TimeCheck((work / "panel.cfg").string(), {corpus}, true), corpusBytes);
        fs::remove_all(work);
    } else {
        std::printf("corpus: skipped (no gauge corpus given or found)\n");
    }
    if (lint.seconds >= kLintCeilingSeconds) {
        std::printf("the lint of the made aircraft took %.2f s, above %.0f s\n", lint.seconds,
                    kLintCeilingSeconds);
        return 1;
    }
    return 0;
}

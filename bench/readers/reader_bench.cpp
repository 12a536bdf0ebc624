// The readers against hostile inputs: each input of hostile_inputs.cpp is
// made at the chosen size and read once; the table gives its rate and the
// heap at its peak (the input included), against the ceilings every reader
// must keep: at least kMinRate, and at most kMemoryPerByte times the input
// plus kFixedMemory. Exit 1 when any input breaks a ceiling.
//
//   reader_bench [--size-mib N] [--only NAME] the table (N: 16 by default), or one row
//   reader_bench --write-seeds DIR [--size-kib K]
//                                            small copies as fuzz seeds in DIR/NAME
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/readers/heap_meter.h"
#include "bench/readers/hostile_inputs.h"
#include "emulator/panel/addon_package.h"
#include "emulator/panel/gauge_scripts.h"
#include "emulator/panel/panel_config.h"
#include "emulator/script/script_program.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kMinRate = 1.0;  // MiB/s
constexpr double kMemoryPerByte = 8.0;
constexpr double kFixedMemory = 64.0 * kMiB;

// Binds every reference: the bench measures compiling, not the host.
class AnyVariables : public ScriptVariables {
public:
    bool Bind(const ScriptToken&, ScriptSlot& slot, std::string&) override {
        slot = 0;
        return true;
    }
    double Read(ScriptSlot) override { return 0.0; }
    void Write(ScriptSlot, double) override {}
};

// Reads `content` with its reader; returns a count of what was read, so
// that the work cannot be left out.
std::size_t Read(HostileReader reader, const std::string& content) {
    switch (reader) {
    case HostileReader::XmlGauge: {
        const XmlGauge gauge = ReadXmlGauge(content, "hostile.xml");
        return gauge.scripts.size() + gauge.problems.size();
    }
    case HostileReader::PanelConfig: {
        const PanelConfig config = ReadPanelConfig(content, "panel.cfg");
        return config.windows.size() + config.titles.size() + config.problems.size();
    }
    case HostileReader::Addon: {
        const AddonPackage package = ReadAddonPackage(content, "add-on.xml");
        return package.gaugeFolders.size() + package.problems.size();
    }
    case HostileReader::Script: {
        AnyVariables variables;
        CompiledScript script;
        ScriptRefusal refusal;
        CompileScript(content, 1, variables, script, refusal);
        return script.code.size() + script.tokens.size();
    }
    }
    return 0;
}

const char* Extension(HostileReader reader) {
    switch (reader) {
    case HostileReader::XmlGauge:
    case HostileReader::Addon: return ".xml";
    case HostileReader::PanelConfig: return ".cfg";
    case HostileReader::Script: return "";
    }
    return "";
}

int WriteSeeds(const std::string& folder, std::size_t size) {
    for (const HostileInput& input : HostileInputs()) {
        if (!input.seedsTheFuzzer) continue;
        const std::string path = folder + "/" + HostileReaderName(input.reader) + "/hostile-" +
                                 input.name + Extension(input.reader);
        const std::string content = input.make(size);
        // A pattern that needs a long unit (a line beyond the length a
        // panel.cfg line may have) makes no small seed.
        if (content.size() > 4 * size) continue;
        std::ofstream out(path, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int RunTable(std::size_t size, const std::string& only) {
    std::printf("%-28s %-13s %8s %8s %9s %9s %9s  %s\n", "input", "reader", "MiB", "seconds", "MiB/s",
                "peak MiB", "limit MiB", "verdict");
    int broken = 0;
    for (const HostileInput& input : HostileInputs()) {
        if (!only.empty() && only != input.name) continue;
        // A script is refused unread beyond its bound: it is measured there.
        const bool script = input.reader == HostileReader::Script;
        const std::string content = input.make(script ? std::min(size, kMaxScriptLength - 64) : size);
        const double mib = static_cast<double>(content.size()) / kMiB;
        ResetHeapPeak();
        const auto start = std::chrono::steady_clock::now();
        const std::size_t items = Read(input.reader, content);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double peak = static_cast<double>(HeapPeakAboveStart() + content.size());
        const double limit = kMemoryPerByte * static_cast<double>(content.size()) + kFixedMemory;
        const double seconds = took.count();
        const double rate = seconds > 0.0 ? mib / seconds : 1e9;
        const bool slow = rate < kMinRate;
        const bool large = peak > limit;
        broken += slow || large ? 1 : 0;
        std::printf("%-28s %-13s %8.2f %8.3f %9.1f %9.1f %9.1f  %s%s (%zu items)\n", input.name,
                    HostileReaderName(input.reader), mib, seconds, rate, peak / kMiB, limit / kMiB,
                    slow ? "TOO SLOW " : "", large ? "TOO LARGE" : (slow ? "" : "ok"), items);
        std::fflush(stdout);
    }
    std::printf("ceilings: at least %.0f MiB/s; at most %.0f x the input + %.0f MiB of heap\n", kMinRate,
                kMemoryPerByte, kFixedMemory / kMiB);
    if (broken > 0) {
        std::printf("%d input(s) break a ceiling\n", broken);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t sizeMiB = 16;
    std::size_t seedKiB = 4;
    std::string seedFolder;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--size-mib" && hasValue) {
            sizeMiB = std::strtoul(argv[++i], nullptr, 10);
        } else if (option == "--size-kib" && hasValue) {
            seedKiB = std::strtoul(argv[++i], nullptr, 10);
        } else if (option == "--only" && hasValue) {
            only = argv[++i];
        } else if (option == "--write-seeds" && hasValue) {
            seedFolder = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--size-mib N] [--only NAME] | --write-seeds DIR [--size-kib K]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!seedFolder.empty()) return WriteSeeds(seedFolder, seedKiB * 1024);
    if (sizeMiB == 0 || sizeMiB > 64) {
        std::fprintf(stderr, "--size-mib: 1 to 64 (the largest file the emulator reads)\n");
        return 2;
    }
    return RunTable(sizeMiB * 1024 * 1024, only);
}

// Ties the scenario, the runner and the writers together for the program.
#include "emulator/console/console_app.h"

#include <fstream>
#include <sstream>

#include "emulator/console/csv_writer.h"
#include "emulator/console/svg_writer.h"
#include "emulator/console/timeline_text.h"

namespace {

// The stream is checked after close, so a failure of the write or of the flush on closing is
// reported too.
bool WriteFile(const std::string& path, const std::string& content, std::ostream& err) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    if (!file) {
        err << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

// Opening with trunc creates or empties the file now, so an unwritable path is found before the
// run. An empty path means the output was not asked for.
bool CanCreate(const std::string& path, std::ostream& err) {
    if (path.empty()) return true;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        err << "cannot write " << path << ": check that its folder exists and is writable\n";
        return false;
    }
    return true;
}

}  // namespace

bool LoadScenario(const std::string& path, ParsedScenario& parsed, std::ostream& err) {
    // Read in binary, so line endings reach the parser as written.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        err << "cannot read the scenario " << path << "\n";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    parsed = ParseScenario(text.str());
    // Every malformed line is reported, then the count: two errors give "2 malformed lines;
    // nothing was run".
    for (const ScenarioError& error : parsed.errors) err << FormatScenarioError(path, error) << "\n";
    if (!parsed.errors.empty()) {
        err << path << ": " << parsed.errors.size() << " malformed line"
            << (parsed.errors.size() == 1 ? "" : "s") << "; nothing was run\n";
        return false;
    }
    return true;
}

bool OutputFilesWritable(const EmulatorOptions& options, std::ostream& err) {
    // The && stops at the first unwritable file, so only that one is reported.
    return CanCreate(options.csvPath, err) && CanCreate(options.svgPath, err);
}

int RunAndReport(const EmulatorOptions& options, const ParsedScenario& scenario,
                 const std::string& moduleName, const ModuleDriver& driver, std::ostream& out,
                 std::ostream& err) {
    RunSettings settings;
    settings.updateRate = options.updateRate;
    settings.moduleName = moduleName;
    settings.scenarioName = options.scenarioPath;

    if (!options.quiet) {
        out << "tessel-emulator: " << moduleName << ", scenario " << options.scenarioPath << ", "
            << FormatValue(options.updateRate) << " updates a second when they run\n"
            << TimelineHeading() << std::endl;
    }
    // In quiet mode only failed expects are printed, in their own failure form.
    const EventListener print = [&](const TimelineEvent& event) {
        if (!options.quiet) {
            out << FormatEvent(event) << std::endl;
        } else if (event.kind == EventKind::ExpectFailed) {
            out << FormatFailure(options.scenarioPath, event) << std::endl;
        }
    };
    const Timeline timeline = RunScenario(scenario.commands, settings, driver, print);
    out << FormatSummary(timeline) << std::endl;

    bool written = true;
    // WriteFile sits left of the &&, so each file is tried even after the other has failed.
    if (!options.csvPath.empty())
        written = WriteFile(options.csvPath, TimelineCsv(timeline), err) && written;
    if (!options.svgPath.empty())
        written = WriteFile(options.svgPath, TimelineSvg(timeline), err) && written;
    // A file that was not written gives exit 2, even when every expect held.
    if (!written) return kExitUsage;
    return timeline.expectsFailed > 0 ? kExitExpectFailed : kExitExpectsHeld;
}

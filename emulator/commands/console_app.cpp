// Ties the scenario, the runner and the writers together for the program.
#include "emulator/commands/console_app.h"

#include <algorithm>

#include "emulator/commands/emulator_fault.h"
#include "emulator/files/file_text.h"
#include "emulator/files/output_files.h"
#include "emulator/report/csv_writer.h"
#include "emulator/run/panel_setup.h"
#include "emulator/run/scenario_panel.h"
#include "emulator/report/svg_writer.h"
#include "emulator/report/timeline_text.h"
#include "emulator/text/value_text.h"

// `inputs` is passed on so that the temporary file is none of the run's own inputs. On failure the
// reason is printed here, and the caller only turns the false into an exit code.
bool WriteOutput(const std::string& path, const std::string& content,
                 const std::vector<std::string>& inputs, std::ostream& err) {
    std::string problem;
    if (WriteFileAtomically(path, content, inputs, problem)) return true;
    err << "tessel-emulator: " << problem << "\n";
    return false;
}

// Three stages, each of which can end with false: the bytes are read (at most kMaxScenarioBytes),
// then decoded, then parsed.
bool LoadScenario(const std::string& path, ParsedScenario& parsed, std::ostream& err) {
    std::string bytes;
    std::string problem;
    if (!ReadFileBytes(path, bytes, problem, kMaxScenarioBytes)) {
        err << "tessel-emulator: cannot read the scenario " << path << ": " << problem << "\n";
        return false;
    }
    std::string text;
    if (!DecodeScenarioBytes(bytes, text, problem)) {
        err << path << ": " << problem << "; nothing was run\n";
        return false;
    }
    parsed = ParseScenario(text);
    // The panels are resolved only when the parse had no errors. Any errors the resolving adds
    // land in parsed.errors and are printed with the parse's errors.
    if (parsed.errors.empty()) ResolveScenarioPanel(parsed, path);
    for (const ScenarioError& error : parsed.errors) err << FormatScenarioError(path, error) << "\n";
    // For example, two errors end with "FILE: 2 malformed lines; nothing was run".
    if (!parsed.errors.empty()) {
        err << path << ": "
            << Plural(static_cast<long long>(parsed.errors.size()), "malformed line", "malformed lines")
            << "; nothing was run\n";
        return false;
    }
    return true;
}

std::vector<std::string> ScenarioInputs(const std::string& scenarioPath, const ParsedScenario& scenario,
                                        const std::string& dllPath) {
    // The scenario and the DLL come first, then each panel line's filesRead. Two lines that name
    // the same panel add its files twice.
    std::vector<std::string> inputs = {scenarioPath, dllPath};
    for (const ScenarioCommand& command : scenario.commands) {
        if (command.panel != nullptr) {
            inputs.insert(inputs.end(), command.panel->filesRead.begin(),
                          command.panel->filesRead.end());
        }
    }
    return inputs;
}

// The table refers to the strings in `options` without copying them. Each non-empty path is
// checked against the inputs first, and only then against the other output.
bool OutputPathsUsable(const EmulatorOptions& options, const std::vector<std::string>& inputs,
                       std::ostream& err) {
    const struct {
        const char* option;
        const std::string& path;
    } outputs[] = {{"--csv", options.csvPath}, {"--svg", options.svgPath}};
    for (const auto& output : outputs) {
        std::string problem;
        if (!output.path.empty() && !CheckOutputPath(output.path, inputs, problem)) {
            err << "tessel-emulator: cannot write " << output.option << " " << output.path << ": "
                << problem << "\n";
            return false;
        }
    }
    if (!options.csvPath.empty() && !options.svgPath.empty() &&
        SameFilePath(options.csvPath, options.svgPath)) {
        err << "tessel-emulator: --csv and --svg name the same file, " << options.csvPath << "\n";
        return false;
    }
    return true;
}

namespace {

// A function-local static, so the report outlives the run that set it. It stays empty until
// SetFaultedRunReport is called.
FaultedRunReport& FaultedRun() {
    static FaultedRunReport report;
    return report;
}

}  // namespace

void SetFaultedRunReport(FaultedRunReport report) { FaultedRun() = std::move(report); }

void ReportFaultedRun(const std::string& fault, std::ostream& out, std::ostream& err) {
    // An empty std::function tests false, so a fault that comes before any run has set a report
    // does nothing.
    if (FaultedRun()) FaultedRun()(fault, out, err);
}

// The fault takes the latest of four times: the duration and the last event, update and tick. For
// example, a duration of 2.0, a last event at 2.5 and a last tick at 2.4 give 2.5, and the
// duration becomes 2.5.
Timeline TimelineEndedByFault(const Timeline& sofar, const std::string& fault) {
    Timeline timeline = sofar;
    double time = timeline.duration;
    if (!timeline.events.empty()) time = std::max(time, timeline.events.back().time);
    if (!timeline.updateTimes.empty()) time = std::max(time, timeline.updateTimes.back());
    if (!timeline.tickTimes.empty()) time = std::max(time, timeline.tickTimes.back());
    TimelineEvent event;
    event.kind = EventKind::Fault;
    event.time = time;
    event.update = timeline.updates;
    event.tick = timeline.ticks;
    event.detail = fault;
    timeline.events.push_back(event);
    timeline.duration = time;
    return timeline;
}

namespace {

// The files of a run that a fault ended, and its last line.
void ReportFaultedScenario(const EmulatorOptions& options, const std::vector<std::string>& inputs,
                           const Timeline& sofar, const std::string& fault, std::ostream& out,
                           std::ostream& err) {
    const Timeline timeline = TimelineEndedByFault(sofar, fault);
    // Only the fault's own line is printed, flushed at once; no summary line follows it.
    if (!options.quiet) out << FormatEvent(timeline.events.back()) << '\n' << std::flush;
    if (!options.csvPath.empty()) WriteOutput(options.csvPath, TimelineCsv(timeline), inputs, err);
    if (!options.svgPath.empty()) WriteOutput(options.svgPath, TimelineSvg(timeline), inputs, err);
}

int RunAndReportUnguarded(const EmulatorOptions& options, const ParsedScenario& scenario,
                          const std::vector<std::string>& inputs, const std::string& moduleName,
                          const ModuleDriver& driver, std::ostream& out, std::ostream& err) {
    RunSettings settings;
    settings.updateRate = options.updateRate;
    settings.moduleName = moduleName;
    settings.scenarioName = options.scenarioPath;
    settings.traceHostCalls = options.trace;

    // Each line is flushed as it is written: a DLL that takes the process
    // down leaves every line before its fault on the terminal.
    if (!options.quiet) {
        out << "tessel-emulator: " << moduleName << ", scenario " << options.scenarioPath << ", "
            << FormatValue(options.updateRate) << " updates a second when they run\n"
            << TimelineHeading() << '\n'
            << std::flush;
    }
    // With --quiet, host calls are still printed. Failed expects always go to `err`, whatever the
    // quiet setting.
    const EventListener print = [&](const TimelineEvent& event) {
        if (!options.quiet || event.kind == EventKind::HostCall)
            out << FormatEvent(event) << '\n' << std::flush;
        if (event.kind == EventKind::ExpectFailed) {
            err << FormatFailure(options.scenarioPath, event) << '\n' << std::flush;
        }
    };
    // Kept for a fault that ends the program: static, as the report may come
    // after this returns (a crash as the DLL unloads).
    static Timeline record;
    settings.record = &record;
    // `options` and `inputs` are captured by copy because the report may run after this function
    // has returned. `record` needs no capture, since it is static.
    SetFaultedRunReport(
        [options, inputs](const std::string& fault, std::ostream& faultOut, std::ostream& faultErr) {
            ReportFaultedScenario(options, inputs, record, fault, faultOut, faultErr);
        });
    const Timeline timeline = RunScenario(scenario.commands, settings, driver, print);
    out << FormatSummary(timeline) << '\n' << std::flush;

    bool written = true;
    // The write is called before `&& written`, so a failed CSV write does not stop the SVG from
    // being attempted.
    if (!options.csvPath.empty())
        written = WriteOutput(options.csvPath, TimelineCsv(timeline), inputs, err) && written;
    if (!options.svgPath.empty())
        written = WriteOutput(options.svgPath, TimelineSvg(timeline), inputs, err) && written;
    // A file that cannot be written outranks failed expects: the code is kExitUsage even when
    // expects also failed.
    if (!written) return kExitUsage;
    return timeline.expectsFailed > 0 ? kExitExpectFailed : kExitExpectsHeld;
}

}  // namespace

int RunAndReport(const EmulatorOptions& options, const ParsedScenario& scenario,
                 const std::vector<std::string>& inputs, const std::string& moduleName,
                 const ModuleDriver& driver, std::ostream& out, std::ostream& err) {
    // Any exception from the emulator's own code ends the run with kExitEmulatorFault, the same
    // guard that the check command uses.
    return RunGuardingOwnFaults(err, [&]() {
        return RunAndReportUnguarded(options, scenario, inputs, moduleName, driver, out, err);
    });
}

// The scenario runner: applies the lines, drives the module's clock and
// updates, and turns what the host sees into timeline events.
#include "emulator/run/scenario_runner.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include "emulator/run/count_settlement.h"
#include "monitor/state.h"
#include "emulator/run/panel_gauges.h"
#include "emulator/run/panel_setup.h"
#include "emulator/run/published_values.h"
#include "emulator/host/emulated_host.h"
#include "emulator/text/text_encoding.h"
#include "emulator/text/module_variable_names.h"

namespace {

constexpr double kCatchUpSeconds = 0.05;

struct Run {
    Run(const ModuleDriver& moduleDriver, const RunSettings& runSettings, const EventListener& listener)
        : driver(moduleDriver),
          settings(runSettings),
          onEvent(listener),
          timeline(runSettings.record != nullptr ? *runSettings.record : ownTimeline) {
        timeline = Timeline{};
    }

    const ModuleDriver& driver;
    const RunSettings& settings;
    const EventListener& onEvent;
    Timeline ownTimeline;
    Timeline& timeline;  // ownTimeline, or the settings' record
    bool started = false;
    // Until the first update after ModuleInit, the module's timer polls.
    bool awaitingTakeOver = true;
    std::int64_t ticksSinceInit = 0;
    bool updatesRunning = false;
    // Update n after `updates start` is due at updateEpoch + n / updateRate:
    // computed afresh each time, so that rounding does not add up.
    double updateEpoch = 0.0;
    double updateRate = 0.0;
    double updatesStartedAt = 0.0;
    std::int64_t updatesDue = 0;
    double nextUpdate = 0.0;
    bool countFound = false;
    bool haveUpdate = false;
    ObservedCall previousUpdate;
    std::map<int, double> published;
    // The panel's XML gauges, when the scenario names a panel.
    PanelGauges gauges;
    const PanelSetup* panel = nullptr;
    std::vector<ElementVisibilityChange> visibilityChanges;
    std::map<std::string, std::uint64_t> scriptWritesSeen;  // other kinds: writes shown so far
    std::set<int> windowIdsSet;  // the windows whose window_id_NN a `set` line wrote
};

double Now(const Run& run) { return run.started ? run.driver.now() : 0.0; }

TimelineEvent NewEvent(const Run& run, EventKind kind) {
    TimelineEvent event;
    event.kind = kind;
    event.time = Now(run);
    event.update = run.timeline.updates;
    event.tick = run.timeline.ticks;
    event.beforeStart = !run.started;
    return event;
}

void Emit(Run& run, const TimelineEvent& event) {
    run.timeline.events.push_back(event);
    if (run.onEvent) run.onEvent(event);
}

void EmitPublishedChanges(Run& run, CallSource source, int line) {
    for (const PublishedChange& change : TakePublishedChanges(run.published, EmulatorVariables())) {
        TimelineEvent event = NewEvent(run, EventKind::ValueChange);
        event.source = source;
        event.line = line;
        event.name = change.name;
        event.existed = change.existed;
        event.before = change.before;
        event.after = change.after;
        Emit(run, event);
    }
}

// The host services one call into the module used, one event each.
void EmitHostCalls(Run& run, CallSource source, int line, const std::vector<std::string>& hostLog) {
    for (const std::string& entry : hostLog) {
        TimelineEvent event = NewEvent(run, EventKind::HostCall);
        event.source = source;
        event.line = line;
        event.detail = entry;
        Emit(run, event);
    }
}

// After each call into the module: what it settled and what it published.
// `line` is the scenario line that made the call, 0 for the clock's calls.
void ObserveCall(Run& run, CallSource source, int line = 0) {
    ObservedCall call;
    call.source = source;
    call.time = Now(run);
    call.update = run.timeline.updates;
    call.tick = run.timeline.ticks;
    call.hostLog = EmulatorCallLog();
    EmulatorClearCallLog();
    if (run.settings.traceHostCalls) EmitHostCalls(run, source, line, call.hostLog);
    const char* parameterText = EmulatorGauge()->parameterText;
    call.hasParameterText = parameterText != nullptr;
    if (parameterText != nullptr) call.parameterText = parameterText;
    call.countVariable = EmulatorVariable(kWindowCountVariableName);

    if (!run.countFound) {
        const CountSettlement settlement = FindCountSettlement(call, run.haveUpdate ? &run.previousUpdate
                                                                                    : nullptr);
        if (settlement.found) {
            run.countFound = true;
            run.timeline.windowCount = settlement.count;
            run.timeline.countSource = settlement.source;
            TimelineEvent event = NewEvent(run, EventKind::CountSettled);
            event.time = settlement.time;
            event.update = settlement.update;
            event.tick = settlement.tick;
            event.source = source;
            event.count = settlement.count;
            event.detail = settlement.source;
            Emit(run, event);
        }
    }
    if (source == CallSource::Update) {
        run.previousUpdate = std::move(call);
        run.haveUpdate = true;
    }
    EmitPublishedChanges(run, source, line);
}

// The gauge scripts call the host as gauges do; their calls stay out of the
// host's log, which follows the module's calls.
template <typename Work>
void WithoutHostLog(Work work) {
    EmulatorLogCalls(false);
    work();
    EmulatorLogCalls(true);
}

void EmitScriptReports(Run& run, CallSource source, int line) {
    for (const std::string& report : run.gauges.TakeReports()) {
        TimelineEvent event = NewEvent(run, EventKind::ScriptReport);
        event.source = source;
        event.line = line;
        event.detail = report;
        Emit(run, event);
    }
}

// After the module's update: the elements whose Visible scripts changed,
// the writes of the scripts to variables of other kinds, and reports.
void ObserveGauges(Run& run) {
    WithoutHostLog([&run]() { run.gauges.EvaluateVisibility(run.visibilityChanges); });
    for (const ElementVisibilityChange& change : run.visibilityChanges) {
        TimelineEvent event = NewEvent(run, change.shown ? EventKind::ElementShown
                                                         : EventKind::ElementHidden);
        event.source = CallSource::Update;
        event.detail = change.label;
        event.existed = !change.first;
        Emit(run, event);
        run.timeline.elementChanges.push_back(ElementChange{event.time, change.label, change.shown});
    }
    for (const HostScriptVariables::OtherWrite& written : run.gauges.Variables().OtherWrites()) {
        std::uint64_t& seen = run.scriptWritesSeen[written.reference];
        if (seen == written.writes) continue;
        seen = written.writes;
        TimelineEvent event = NewEvent(run, EventKind::ScriptWrite);
        event.source = CallSource::Update;
        event.name = written.reference;
        event.after = written.value;
        Emit(run, event);
    }
    EmitScriptReports(run, CallSource::Update, 0);
}

void LoadPanel(Run& run, const ScenarioCommand& command) {
    const PanelSetup& panel = *command.panel;
    run.panel = &panel;
    for (const PanelWindowSetup& window : panel.windows) {
        EmulatorSetPanelWindow(window.identifier, window.visible);
        run.timeline.panelWindowChanges.push_back(
            PanelWindowChange{Now(run), window.identifier, window.visible});
    }
    if (panel.hasModuleGauge) {
        EmulatorSetParameterText(panel.hasParameterText ? panel.parameterText.c_str() : nullptr);
    }
    for (const std::string& note : panel.notes) {
        TimelineEvent event = NewEvent(run, EventKind::ScriptReport);
        event.line = command.line;
        event.detail = note;
        Emit(run, event);
    }
    WithoutHostLog([&]() { run.gauges.Load(panel); });
    EmitScriptReports(run, CallSource::Scenario, command.line);
}

// `set A:NAME = 3`: a variable of a kind other than L, for the gauge scripts.
bool SplitOtherKind(const std::string& name, std::string& kind, std::string& rest) {
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    kind = name.substr(0, colon);
    for (char& c : kind) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
        c = UpperAsciiChar(c);
    }
    rest = name.substr(colon + 1);
    return kind != "L";
}

void AfterTick(Run& run) {
    ++run.timeline.ticks;
    run.timeline.tickTimes.push_back(Now(run));
    ++run.ticksSinceInit;
    if (!run.awaitingTakeOver) ++run.timeline.ticksAfterTakeOver;
    ObserveCall(run, CallSource::Tick);
}

// Whether the module's gauge is updated in this cycle: always without a
// panel; with one, while one of its placements runs.
bool ModuleGaugeUpdated(const Run& run) {
    if (run.panel == nullptr || !run.panel->hasModuleGauge) return true;
    for (const PanelGaugeGate& gate : run.panel->moduleGates) {
        if (GateOpen(gate)) return true;
    }
    return false;
}

void SendUpdate(Run& run) {
    ++run.timeline.updates;
    run.timeline.updateTimes.push_back(Now(run));
    // The panel's gauges update in the same cycle, before the module's.
    WithoutHostLog([&run]() { run.gauges.RunUpdateScripts(run.timeline.updates, run.updateRate); });
    if (ModuleGaugeUpdated(run)) {
        if (run.awaitingTakeOver) {
            run.awaitingTakeOver = false;
            TimelineEvent event = NewEvent(run, EventKind::UpdatesTakeOver);
            event.source = CallSource::Update;
            event.count = static_cast<int>(run.ticksSinceInit);
            Emit(run, event);
        }
        run.driver.gaugeUpdate();
        ObserveCall(run, CallSource::Update);
    }
    ObserveGauges(run);
    // A steady rate: update n is due at its own moment, however late the
    // others came. Through a short stall (a busy machine, a slow update) the
    // moments missed are caught up at once, so that the asked number of
    // updates arrives; moments further back than kCatchUpSeconds are dropped
    // and counted for the summary.
    const double now = Now(run);
    for (;;) {
        ++run.updatesDue;
        run.nextUpdate = run.updateEpoch + static_cast<double>(run.updatesDue) / run.updateRate;
        if (run.nextUpdate >= now - kCatchUpSeconds) break;
        ++run.timeline.updatesDropped;
    }
}

void StopUpdates(Run& run) {
    if (!run.updatesRunning) return;
    run.updatesRunning = false;
    // Moments past that were still to be caught up are never sent: they count
    // as dropped, so that every moment while the updates ran is accounted for.
    const double now = Now(run);
    while (run.nextUpdate <= now) {
        ++run.timeline.updatesDropped;
        ++run.updatesDue;
        run.nextUpdate = run.updateEpoch + static_cast<double>(run.updatesDue) / run.updateRate;
    }
    run.timeline.updatesRunningSeconds += Now(run) - run.updatesStartedAt;
}

void StartModule(Run& run) {
    EmulatorClearCallLog();
    run.driver.startClock();
    run.started = true;
    run.driver.moduleInit();
    Emit(run, NewEvent(run, EventKind::ModuleStart));
    ObserveCall(run, CallSource::Start);
}

// Stops and starts the module again, as the simulator does when the aircraft
// is reloaded: the host, its variables and the clock go on.
void ReloadModule(Run& run, const ScenarioCommand& command) {
    run.driver.moduleDeinit();
    ObserveCall(run, CallSource::Stop);
    TimelineEvent event = NewEvent(run, EventKind::Reload);
    event.line = command.line;
    event.detail = command.text;
    Emit(run, event);
    EmulatorClearCallLog();
    run.countFound = false;
    run.haveUpdate = false;
    run.awaitingTakeOver = true;
    run.ticksSinceInit = 0;
    run.driver.moduleInit();
    ObserveCall(run, CallSource::Start);
}

void SendService(Run& run, const ScenarioCommand& command) {
    TimelineEvent event = NewEvent(run, EventKind::Action);
    event.line = command.line;
    event.detail = command.text;
    Emit(run, event);
    run.driver.gaugeService(command.serviceCode);
    ObserveCall(run, CallSource::Service, command.line);
}

// Lets time pass until `seconds` from now, or until `updates` more updates
// were sent when that is not 0; stops early once `done` says so.
void Advance(Run& run, double seconds, std::int64_t updates,
             const std::function<bool()>& done = nullptr) {
    const std::function<void()> afterTick = [&run]() { AfterTick(run); };
    const double target = Now(run) + seconds;
    const std::int64_t updateTarget = run.timeline.updates + updates;
    for (;;) {
        const bool reached = updates > 0 ? run.timeline.updates >= updateTarget : Now(run) >= target;
        if (done && done()) return;
        if (reached) {
            // A wait ends once the moments within it are sent or dropped:
            // those still being caught up (a busy machine) are sent first.
            const bool behind = updates == 0 && run.updatesRunning && run.nextUpdate <= target;
            if (!behind) return;
            SendUpdate(run);
            continue;
        }
        double until = updates > 0 ? std::numeric_limits<double>::infinity() : target;
        if (run.updatesRunning && run.nextUpdate < until) until = run.nextUpdate;
        run.driver.runUntil(until, afterTick);
        if (run.updatesRunning && Now(run) >= run.nextUpdate) SendUpdate(run);
    }
}

bool ExpectHolds(const ScenarioCommand& command) {
    return EmulatorHasVariable(command.name.c_str()) &&
           SameValue(EmulatorVariable(command.name.c_str()), command.value);
}

// Checks an expect now or, with `within N updates`, as soon as it holds in
// the next N updates.
void CheckExpect(Run& run, const ScenarioCommand& command) {
    if (command.updates > 0 && !ExpectHolds(command)) {
        Advance(run, 0.0, command.updates, [&command]() { return ExpectHolds(command); });
    }
    const bool exists = EmulatorHasVariable(command.name.c_str());
    const double value = EmulatorVariable(command.name.c_str());
    const bool held = ExpectHolds(command);
    TimelineEvent event = NewEvent(run, held ? EventKind::ExpectHeld : EventKind::ExpectFailed);
    event.line = command.line;
    event.name = command.name;
    event.existed = exists;
    event.before = value;
    event.after = command.value;
    event.detail = command.text;
    if (held) {
        ++run.timeline.expectsHeld;
    } else {
        ++run.timeline.expectsFailed;
    }
    Emit(run, event);
}

void StartUpdates(Run& run, double rate) {
    StopUpdates(run);
    run.updatesRunning = true;
    run.updatesStartedAt = Now(run);
    run.updateEpoch = Now(run);
    run.updateRate = rate;
    run.updatesDue = 1;
    run.nextUpdate = run.updateEpoch + 1.0 / rate;
}

// For a window_id_NN value that the module folds (70000, 3.7, -1, nan): the
// window it asks about instead.
std::string FoldingNote(const ScenarioCommand& command) {
    if (command.kind != CommandKind::SetVariable ||
        PublishedWindowOf(command.name, ModuleVariableFamily::WindowId) < 0)
        return "";
    const std::uint16_t asked = FoldedWindowIdentifier(command.value);
    if (static_cast<double>(asked) == command.value) return "";
    return "  (the module asks panel window " + std::to_string(asked) + ")";
}

// Applies a line that changes the panel or the updates, between calls.
void ApplyAction(Run& run, const ScenarioCommand& command, double defaultRate) {
    switch (command.kind) {
    case CommandKind::SetParameterText: EmulatorSetParameterText(command.parameterText.c_str()); break;
    case CommandKind::ClearParameterText: EmulatorSetParameterText(nullptr); break;
    case CommandKind::SetVariable: {
        std::string kind;
        std::string name;
        if (SplitOtherKind(command.name, kind, name)) {
            run.gauges.Variables().SetOther(kind, name, command.value);
        } else {
            EmulatorSetVariable(command.name.c_str(), command.value);
            const int window = PublishedWindowOf(command.name, ModuleVariableFamily::WindowId);
            if (window >= 0) run.windowIdsSet.insert(window);
        }
        break;
    }
    case CommandKind::LoadPanel: LoadPanel(run, command); break;
    case CommandKind::GaugeFolder: break;
    case CommandKind::AddWindow:
    case CommandKind::ShowWindow:
    case CommandKind::HideWindow: {
        const bool shown = command.kind == CommandKind::AddWindow
                               ? command.shown
                               : command.kind == CommandKind::ShowWindow;
        EmulatorSetPanelWindow(command.window, shown);
        run.timeline.panelWindowChanges.push_back(PanelWindowChange{Now(run), command.window, shown});
        break;
    }
    case CommandKind::StartUpdates:
        StartUpdates(run, command.rate > 0.0 ? command.rate : defaultRate);
        break;
    case CommandKind::StopUpdates: StopUpdates(run); break;
    default: return;
    }
    TimelineEvent event = NewEvent(run, EventKind::Action);
    event.line = command.line;
    event.detail = command.text + FoldingNote(command);
    Emit(run, event);
    EmitPublishedChanges(run, CallSource::Scenario, command.line);
}

void RecordWindowIdentifiers(Run& run) {
    for (int window = 0; window < run.timeline.windowCount; ++window) {
        const std::string name = WindowIdName(window);
        run.timeline.windowIdentifiers.push_back(
            EmulatorHasVariable(name.c_str()) ? EmulatorVariable(name.c_str()) : std::nan(""));
        run.timeline.windowIdentifiersWritten.push_back(run.gauges.Variables().LocalWrites(name) > 0);
        if (run.timeline.windowIdentifiersWritten.back() || run.windowIdsSet.count(window) > 0)
            run.timeline.windowsNamed.push_back(window);
    }
}

}  // namespace

Timeline RunScenario(const std::vector<ScenarioCommand>& commands, const RunSettings& settings,
                     const ModuleDriver& driver, const EventListener& onEvent) {
    EmulatorReset();
    EmulatorLogCalls(true);
    Run run(driver, settings, onEvent);
    run.timeline.moduleName = settings.moduleName;
    run.timeline.scenarioName = settings.scenarioName;
    run.timeline.updateRate = settings.updateRate;

    for (const ScenarioCommand& command : commands) {
        const bool needsModule = command.kind == CommandKind::WaitTime ||
                                 command.kind == CommandKind::WaitUpdates ||
                                 command.kind == CommandKind::Expect ||
                                 command.kind == CommandKind::Reload ||
                                 command.kind == CommandKind::SendService;
        if (needsModule && !run.started) StartModule(run);
        if (command.kind == CommandKind::WaitTime) {
            Advance(run, command.seconds, 0);
        } else if (command.kind == CommandKind::WaitUpdates) {
            Advance(run, 0.0, command.updates);
        } else if (command.kind == CommandKind::Expect) {
            CheckExpect(run, command);
        } else if (command.kind == CommandKind::Reload) {
            ReloadModule(run, command);
        } else if (command.kind == CommandKind::SendService) {
            SendService(run, command);
        } else {
            ApplyAction(run, command, settings.updateRate);
        }
    }
    if (!run.started) StartModule(run);

    StopUpdates(run);
    run.driver.moduleDeinit();
    ObserveCall(run, CallSource::Stop);
    run.timeline.duration = Now(run);
    Emit(run, NewEvent(run, EventKind::ModuleStop));
    RecordWindowIdentifiers(run);
    EmulatorLogCalls(false);
    return run.timeline;
}

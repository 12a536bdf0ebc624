// The scenario runner: applies the lines, drives the module's clock and
// updates, and turns what the host sees into timeline events.
#include "emulator/console/scenario_runner.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "emulator/console/count_settlement.h"
#include "emulator/console/published_values.h"
#include "emulator/emulated_host.h"

namespace {

// All state of one run, passed by reference to every helper below; the counters and events it
// gathers live in `timeline`, which RunScenario returns.
struct Run {
    Run(const ModuleDriver& moduleDriver, const EventListener& listener)
        : driver(moduleDriver), onEvent(listener) {}

    // References to the caller's driver and listener, so a Run must not outlive the RunScenario
    // call that made it.
    const ModuleDriver& driver;
    const EventListener& onEvent;
    Timeline timeline;
    // False until StartModule; until then Now reads 0 and every event is marked beforeStart.
    bool started = false;
    bool updatesRunning = false;
    // Update n after `updates start` is due at updateEpoch + n / updateRate:
    // computed afresh each time, so that rounding does not add up.
    double updateEpoch = 0.0;
    double updateRate = 0.0;
    // Index n of the next due update, counted from updateEpoch; StartUpdates sets it to 1.
    std::int64_t updatesDue = 0;
    double nextUpdate = 0.0;
    // Once the window count has settled, FindCountSettlement is not asked again.
    bool countFound = false;
    bool haveUpdate = false;
    // The latest update call, handed to FindCountSettlement with each later call; haveUpdate says
    // whether it holds one yet.
    ObservedCall previousUpdate;
    // Last published values, kept between calls to TakePublishedChanges.
    std::map<int, double> published;
};

// Lines applied before the module starts are stamped with time 0.
double Now(const Run& run) { return run.started ? run.driver.now() : 0.0; }

// Stamps the event with the current clock and the update and tick counts reached so far.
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

// One ValueChange event per published change; line is 0 after a module call and the scenario line
// after an action.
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

// After each call into the module: what it settled and what it published.
void ObserveCall(Run& run, CallSource source) {
    ObservedCall call;
    call.source = source;
    call.time = Now(run);
    call.update = run.timeline.updates;
    call.tick = run.timeline.ticks;
    call.hostLog = EmulatorCallLog();
    // Clearing after the copy makes each observed call hold only the host calls since the one
    // before.
    EmulatorClearCallLog();
    const char* parameterText = EmulatorGauge()->parameterText;
    // A null parameter text is kept apart from an empty one.
    call.hasParameterText = parameterText != nullptr;
    if (parameterText != nullptr) call.parameterText = parameterText;
    call.countVariable = EmulatorVariable(kWindowCountVariable);

    if (!run.countFound) {
        const CountSettlement settlement = FindCountSettlement(call, run.haveUpdate ? &run.previousUpdate
                                                                                    : nullptr);
        if (settlement.found) {
            run.countFound = true;
            run.timeline.windowCount = settlement.count;
            run.timeline.countSource = settlement.source;
            TimelineEvent event = NewEvent(run, EventKind::CountSettled);
            // The settlement carries its own time, update and tick, which can belong to an earlier
            // call than this one.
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
        // Only update calls become previousUpdate; the call is moved because nothing reads it
        // after this.
        run.previousUpdate = std::move(call);
        run.haveUpdate = true;
    }
    EmitPublishedChanges(run, source, 0);
}

void AfterTick(Run& run) {
    ++run.timeline.ticks;
    run.timeline.tickTimes.push_back(Now(run));
    // Ticks are counted as after take-over once the first update has been sent.
    if (run.timeline.updates > 0) ++run.timeline.ticksAfterTakeOver;
    ObserveCall(run, CallSource::Tick);
}

void SendUpdate(Run& run) {
    ++run.timeline.updates;
    run.timeline.updateTimes.push_back(Now(run));
    // The take-over event is emitted before gaugeUpdate, so it comes ahead of what the first
    // update publishes.
    if (run.timeline.updates == 1) {
        TimelineEvent event = NewEvent(run, EventKind::UpdatesTakeOver);
        event.source = CallSource::Update;
        Emit(run, event);
    }
    run.driver.gaugeUpdate();
    ObserveCall(run, CallSource::Update);
    // A steady rate: a late update does not make the next ones come sooner.
    const double now = Now(run);
    // Skips every slot already past. Example: rate 10 from epoch 2.0, an update sent late at 2.35
    // moves due to 2.2, 2.3, then stops at 2.4, so the missed slots are dropped instead of sent in
    // a burst.
    do {
        ++run.updatesDue;
        run.nextUpdate = run.updateEpoch + static_cast<double>(run.updatesDue) / run.updateRate;
    } while (run.nextUpdate <= now);
}

void StartModule(Run& run) {
    // Host calls made before the start are dropped so the Start call holds only moduleInit's.
    EmulatorClearCallLog();
    // The clock starts before `started` is set, so the ModuleStart event already reads the
    // driver's time.
    run.driver.startClock();
    run.started = true;
    run.driver.moduleInit();
    Emit(run, NewEvent(run, EventKind::ModuleStart));
    ObserveCall(run, CallSource::Start);
}

// Lets time pass until `seconds` from now, or until `updates` more updates
// were sent when that is not 0.
void Advance(Run& run, double seconds, std::int64_t updates) {
    // Handed to the driver's runUntil so that every tick is counted and observed.
    const std::function<void()> afterTick = [&run]() { AfterTick(run); };
    const double target = Now(run) + seconds;
    const std::int64_t updateTarget = run.timeline.updates + updates;
    for (;;) {
        // With an update count, the time target is ignored; otherwise time alone decides.
        const bool reached = updates > 0 ? run.timeline.updates >= updateTarget : Now(run) >= target;
        if (reached) return;
        double until = updates > 0 ? std::numeric_limits<double>::infinity() : target;
        // The next update bounds the run so that the loop wakes in time to send it.
        if (run.updatesRunning && run.nextUpdate < until) until = run.nextUpdate;
        run.driver.runUntil(until, afterTick);
        // runUntil can stop at the wait's target before nextUpdate; then no update is sent.
        if (run.updatesRunning && Now(run) >= run.nextUpdate) SendUpdate(run);
    }
}

// Lets `expect NAME = nan` hold, since NaN never equals itself.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void CheckExpect(Run& run, const ScenarioCommand& command) {
    const bool exists = EmulatorHasVariable(command.name.c_str());
    const double value = EmulatorVariable(command.name.c_str());
    // A missing variable fails even when the value read matches.
    const bool held = exists && SameValue(value, command.value);
    TimelineEvent event = NewEvent(run, held ? EventKind::ExpectHeld : EventKind::ExpectFailed);
    event.line = command.line;
    event.name = command.name;
    event.existed = exists;
    // before is the value found and after the value expected.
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
    run.updatesRunning = true;
    run.updateEpoch = Now(run);
    run.updateRate = rate;
    run.updatesDue = 1;
    // The first update comes one period after the start: rate 4 at time 1.0 gives 1.25.
    run.nextUpdate = run.updateEpoch + 1.0 / rate;
}

// Applies a line that changes the panel or the updates, between calls.
void ApplyAction(Run& run, const ScenarioCommand& command, double defaultRate) {
    // Wait and Expect reach the default case and return without an Action event.
    switch (command.kind) {
    case CommandKind::SetParameterText: EmulatorSetParameterText(command.parameterText.c_str()); break;
    case CommandKind::ClearParameterText: EmulatorSetParameterText(nullptr); break;
    case CommandKind::SetVariable: EmulatorSetVariable(command.name.c_str(), command.value); break;
    case CommandKind::AddWindow:
    case CommandKind::ShowWindow:
    case CommandKind::HideWindow: {
        // AddWindow takes its shown flag from the line; ShowWindow and HideWindow set it by their
        // kind.
        const bool shown = command.kind == CommandKind::AddWindow
                               ? command.shown
                               : command.kind == CommandKind::ShowWindow;
        EmulatorSetPanelWindow(command.window, shown);
        run.timeline.panelWindowChanges.push_back(PanelWindowChange{Now(run), command.window, shown});
        break;
    }
    case CommandKind::StartUpdates:
        // A rate of 0 on the line means the run's default rate.
        StartUpdates(run, command.rate > 0.0 ? command.rate : defaultRate);
        break;
    // Only the flag is cleared; Advance ignores nextUpdate while it is false.
    case CommandKind::StopUpdates: run.updatesRunning = false; break;
    default: return;
    }
    TimelineEvent event = NewEvent(run, EventKind::Action);
    event.line = command.line;
    event.detail = command.text;
    Emit(run, event);
    EmitPublishedChanges(run, CallSource::Scenario, command.line);
}

void RecordWindowIdentifiers(Run& run) {
    // One entry per settled window, NaN where the window's identifier variable does not exist.
    for (int window = 0; window < run.timeline.windowCount; ++window) {
        const std::string name = IdentifierVariableName(window);
        run.timeline.windowIdentifiers.push_back(
            EmulatorHasVariable(name.c_str()) ? EmulatorVariable(name.c_str()) : std::nan(""));
    }
}

}  // namespace

Timeline RunScenario(const std::vector<ScenarioCommand>& commands, const RunSettings& settings,
                     const ModuleDriver& driver, const EventListener& onEvent) {
    // The host is reset and call logging is on before any line is applied.
    EmulatorReset();
    EmulatorLogCalls(true);
    Run run(driver, onEvent);
    run.timeline.moduleName = settings.moduleName;
    run.timeline.scenarioName = settings.scenarioName;
    run.timeline.updateRate = settings.updateRate;

    for (const ScenarioCommand& command : commands) {
        const bool needsModule = command.kind == CommandKind::WaitTime ||
                                 command.kind == CommandKind::WaitUpdates ||
                                 command.kind == CommandKind::Expect;
        // The module starts at the first wait or expect, so the lines before it set up the
        // parameter, variables and windows that moduleInit finds.
        if (needsModule && !run.started) StartModule(run);
        if (command.kind == CommandKind::WaitTime) {
            Advance(run, command.seconds, 0);
        } else if (command.kind == CommandKind::WaitUpdates) {
            Advance(run, 0.0, command.updates);
        } else if (command.kind == CommandKind::Expect) {
            CheckExpect(run, command);
        } else {
            ApplyAction(run, command, settings.updateRate);
        }
    }
    // A scenario with no wait or expect still starts the module, so moduleDeinit always follows
    // moduleInit.
    if (!run.started) StartModule(run);

    run.driver.moduleDeinit();
    ObserveCall(run, CallSource::Stop);
    run.timeline.duration = Now(run);
    Emit(run, NewEvent(run, EventKind::ModuleStop));
    // Identifiers are read after moduleDeinit, from what the module left published.
    RecordWindowIdentifiers(run);
    EmulatorLogCalls(false);
    return run.timeline;
}

// The record of one emulator run: what happened when, as the console, the
// CSV file and the SVG picture show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class EventKind {
    ModuleStart,      // ModuleInit returned; time 0
    Action,           // a scenario line changed the panel or the updates
    ValueChange,      // a published tessel_quorin_NN value changed or appeared
    CountSettled,     // the module settled the number of windows it watches
    UpdatesTakeOver,  // the first gauge update: from now on it drives the poll
    ExpectHeld,
    ExpectFailed,
    ModuleStop,     // ModuleDeinit returned
    Reload,         // ModuleDeinit and ModuleInit again, the variables kept
    HostCall,       // the module called a host service (only when traced)
    ElementShown,   // a panel gauge's element: its Visible script became true
    ElementHidden,  // ... became false
    ScriptWrite,    // a gauge script wrote a variable of another kind than L:
    ScriptReport,   // a panel note, a script not run, or a run that faulted
    Fault,          // the DLL crashed, hung or ended the process: the run's last event
};

// Who was running when something changed.
enum class CallSource {
    Scenario,  // a scenario line, between calls into the module
    Start,     // ModuleInit
    Tick,      // the module's bootstrap timer
    Update,    // a gauge update (service code 6)
    Stop,      // ModuleDeinit
    Service,   // another service code, sent by a `service` line
};

struct TimelineEvent {
    EventKind kind = EventKind::Action;
    double time = 0.0;         // seconds since ModuleInit
    std::int64_t update = 0;   // gauge updates sent up to this moment
    std::int64_t tick = 0;     // timer ticks delivered up to this moment
    int line = 0;              // scenario line; 0 when none
    bool beforeStart = false;  // Action: a set-up line, applied before ModuleInit
    CallSource source = CallSource::Scenario;
    std::string name;     // ValueChange, Expect: the variable
    bool existed = true;  // ValueChange: false when the variable appears;
                          // Expect: false when it does not exist
    double before = 0.0;  // ValueChange: old value; Expect: value found
    double after = 0.0;   // ValueChange: new value; Expect: value expected
    int count = 0;        // CountSettled
    std::string detail;   // Action: the line's text; CountSettled: where the count came
                          // from; HostCall: the call as the host logged it;
                          // ScriptReport: the report; Element*: the element's label;
                          // Fault: what happened and during which call
};

// A panel window added, shown or hidden by the scenario.
struct PanelWindowChange {
    double time;
    std::uint32_t identifier;
    bool shown;
};

// A panel gauge's element shown or hidden, as its Visible script says.
struct ElementChange {
    double time;
    std::string label;
    bool shown;
};

// What drove the run: a scenario file, or `try` opening a panel's windows.
enum class RunKind { Scenario, Try };

struct Timeline {
    RunKind kind = RunKind::Scenario;
    std::string moduleName;             // the DLL's file name
    std::string scenarioName;           // the scenario's file name (try: the panel.cfg)
    double updateRate = 0.0;            // the run's default updates a second
    std::vector<TimelineEvent> events;  // in the order they happened
    std::vector<double> tickTimes;      // when each timer tick came
    std::vector<double> updateTimes;    // when each gauge update was sent
    std::vector<PanelWindowChange> panelWindowChanges;
    std::vector<ElementChange> elementChanges;
    std::int64_t updates = 0;
    std::int64_t ticks = 0;
    std::int64_t ticksAfterTakeOver = 0;  // ticks that came after the first update
    std::int64_t updatesDropped = 0;      // moments passed over because an update came late
    double updatesRunningSeconds = 0.0;   // time between `updates start` and `updates stop`
    int windowCount = 0;                  // settled count; 0 when never settled
    std::string countSource;
    std::vector<double>
        windowIdentifiers;  // window_id_NN at the end, a watched window each (NaN: unset)
    // Whether a gauge script wrote window_id_NN during the run, a watched
    // window each: a variable that exists may still be unwritten.
    std::vector<bool> windowIdentifiersWritten;
    // The watched windows that something names, in order: a scenario's `set`
    // line or a gauge script wrote their window_id_NN, or (try) a panel
    // script uses their variables. The picture folds the others, which ask
    // about window 0 only because their window_id_NN reads 0, into one row.
    std::vector<int> windowsNamed;
    int expectsHeld = 0;
    int expectsFailed = 0;
    double duration = 0.0;  // seconds from ModuleInit to ModuleDeinit
};

// The panel window the module asks about for a window_id_NN value: the low
// 16 bits of its integer part, as the module folds it (0 for NaN, infinities
// and values beyond the signed 64-bit range).
std::uint16_t FoldedWindowIdentifier(double value);

// libFuzzer target: drives the monitor through the emulated host with any
// sequence of events decoded from the input, and checks the monitor after
// every event.
//
// Event encoding. The input is read front to back; each event is one opcode
// byte (taken modulo 13) followed by its operands. Fields past the end of the
// input read as zero.
//
//   0  start             ModuleInit
//   1  stop              ModuleDeinit
//   2  timer tick        the emulated bootstrap timer fires (if it runs)
//   3  late tick         TimerTick called directly, as a tick that was
//                        already queued when the timer stopped; sent only
//                        once a timer has run in this load
//   4  gauge call        flags byte: bit 0 null gauge header; bit 1 a service
//                        code from the next 4 bytes (little-endian), else 6;
//                        then 1 byte of extra data
//   5  parameter text    mode byte % 3: null, empty, or a length byte and
//                        that many bytes (the text ends at a NUL among them)
//   6  count variable    a value (see TakeValue) into TesselQuorinWindowCount
//   7  window identifier a 16-bit window index (% 1000), then a value into
//                        that window's window_id_ variable
//   8  status scribble   a 16-bit window index (% 1000), then a value into
//                        that window's tessel_quorin_ variable, as another
//                        gauge might write it
//   9  host answer       mode byte: bit 0 the answer for every unknown panel
//                        window, else a 16-bit panel window identifier; then
//                        an answer (see TakeAnswer)
//   10 allocations       mode byte: bit 7 set: memory exhausted while bit 0
//                        is set; else fail the monitor's (mode % 8)-th
//                        allocation from now (0: its next one)
//   11 services table    byte: bit 0 whether the host has filled ImportTable
//   12 timer failure     the next SetTimer fails
//
// Values (TakeValue): a selector byte below 0x80 picks an awkward value (NaN,
// infinities, signed zeros, fractions, 1000 and 1001, integer-range limits,
// huge and tiny values), 0x80 and above is followed by the 8 bytes of a raw
// double. Answers (TakeAnswer): likewise, with a 4-byte raw int32.
//
// Each input is one load of the module, started from the state at load and
// ended by a stop, as a host does before it unloads the module.
#include <cstddef>
#include <cstdint>
#include <string>

#include "emulator/host/emulated_host.h"
#include "emulator/host/emulated_platform.h"
#include "fuzz/checking_services.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/invariants.h"
#include "fuzz/module_allocations.h"
#include "monitor/gauge_service.h"
#include "monitor/lifecycle.h"
#include "monitor/poll.h"
#include "monitor/state.h"

namespace {

enum class Event : std::uint8_t {
    Start,
    Stop,
    TimerTick,
    LateTick,
    GaugeCall,
    ParameterText,
    CountVariable,
    WindowIdentifier,
    StatusScribble,
    HostAnswer,
    Allocations,
    ServicesTable,
    TimerFailure,
    Count
};

// Where the host stands with the module: it has not started it yet, has
// started it, or has stopped it and not started it again.
enum class Phase : std::uint8_t { Loaded, Running, Stopped };

struct FuzzWorld {
    bool servicesProvided = true;
    bool timerHasRun = false;
    Phase phase = Phase::Loaded;
};

FuzzWorld world;

void ReturnToLoadState() {
    ResetModuleAllocationPlan();
    ReleaseWindowTables();
    ResetMonitorState();
    EmulatorReset();
    EmulatedPlatformReset();
    InstallCheckingServices();
    world = FuzzWorld{};
}

// Whether the monitor must leave everything as it was: no host call, no
// timer call, no change of state. Without a services table there is nothing
// to serve; after a stop, nothing until the next start; and the gauge's
// callback acts on updates alone.
bool MustChangeNothing(Event event, bool codeIsUpdate) {
    const bool stopped = world.phase == Phase::Stopped;
    switch (event) {
    case Event::Start: return !world.servicesProvided;
    case Event::Stop: return stopped;
    case Event::GaugeCall: return !world.servicesProvided || stopped || !codeIsUpdate;
    default: return !world.servicesProvided || stopped;
    }
}

// Runs one call of a monitor entry point with the checks around it.
template <typename Call>
void RunMonitorCall(Event event, bool codeIsUpdate, Call call) {
    const bool changeNothing = MustChangeNothing(event, codeIsUpdate);
    const MonitorSnapshot before = TakeMonitorSnapshot();
    BeginCheckedEvent();
    {
        ModuleCallScope moduleCall;
        call();
    }
    EndCheckedEvent();
    if (changeNothing) RequireUnchanged(before, "an event that must do nothing changed something");
    if (EmulatedTimerRunning()) world.timerHasRun = true;
}

void RunGaugeCall(FuzzInput& input) {
    const std::uint8_t flags = TakeByte(input);
    GaugeHeader* gauge = (flags & 1) != 0 ? nullptr : EmulatorGauge();
    const std::int32_t code = (flags & 2) != 0 ? TakeInt32(input) : kGaugeServiceUpdate;
    const std::uintptr_t extraData = TakeByte(input);
    const bool isUpdate = code == kGaugeServiceUpdate;
    const bool wasServed = world.servicesProvided && world.phase != Phase::Stopped;
    RunMonitorCall(Event::GaugeCall, isUpdate, [&] { OnGaugeService(gauge, code, extraData); });
    if (isUpdate && wasServed)
        Require(monitorState.timerId == 0, "a gauge update left the bootstrap timer running");
}

void RunStart() {
    RunMonitorCall(Event::Start, false, [] { ModuleInit(); });
    if (!world.servicesProvided) return;
    world.phase = Phase::Running;
    Require(windowCountVariable.id != 0 &&
                windowCountVariable.id == EmulatorVariableId(kWindowCountVariableName),
            "a start that left the count variable unregistered");
}

void RunStop() {
    RunMonitorCall(Event::Stop, false, [] { ModuleDeinit(); });
    world.phase = Phase::Stopped;
}

void SetParameterText(FuzzInput& input) {
    switch (TakeByte(input) % 3) {
    case 0: EmulatorSetParameterText(nullptr); break;
    case 1: EmulatorSetParameterText(""); break;
    default: EmulatorSetParameterText(TakeText(input).c_str()); break;
    }
}

void SetWindowVariable(FuzzInput& input, const char* prefix) {
    const auto index = static_cast<std::int32_t>(TakeUint16(input) % kMaxWindowCount);
    const double value = TakeValue(input);
    EmulatorSetVariable(ExpectedWindowName(prefix, index).text, value);
}

void SetHostAnswer(FuzzInput& input) {
    const std::uint8_t mode = TakeByte(input);
    if ((mode & 1) != 0) {
        EmulatorSetUnknownWindowAnswer(TakeAnswer(input));
        return;
    }
    const std::uint16_t window = TakeUint16(input);
    EmulatorSetVisibilityAnswer(window, TakeAnswer(input));
}

void PlanAllocations(FuzzInput& input) {
    const std::uint8_t mode = TakeByte(input);
    if ((mode & 0x80) != 0) {
        PlanModuleMemoryExhausted((mode & 1) != 0);
    } else {
        PlanModuleAllocationFailure(mode % 8);
    }
}

void RunEvent(FuzzInput& input) {
    const auto event = static_cast<Event>(TakeByte(input) % static_cast<std::uint8_t>(Event::Count));
    switch (event) {
    case Event::Start: RunStart(); break;
    case Event::Stop: RunStop(); break;
    case Event::TimerTick: RunMonitorCall(event, false, [] { EmulatedTimerTick(); }); break;
    case Event::LateTick:
        if (world.timerHasRun) RunMonitorCall(event, false, [] { TimerTick(nullptr, 0x0113, 0, 0); });
        break;
    case Event::GaugeCall: RunGaugeCall(input); break;
    case Event::ParameterText: SetParameterText(input); break;
    case Event::CountVariable: EmulatorSetVariable(kWindowCountVariableName, TakeValue(input)); break;
    case Event::WindowIdentifier: SetWindowVariable(input, kIdNamePrefix); break;
    case Event::StatusScribble: SetWindowVariable(input, kStatusNamePrefix); break;
    case Event::HostAnswer: SetHostAnswer(input); break;
    case Event::Allocations: PlanAllocations(input); break;
    case Event::ServicesTable:
        world.servicesProvided = (TakeByte(input) & 1) != 0;
        EmulatedPlatformProvideServices(world.servicesProvided);
        break;
    case Event::TimerFailure: EmulatedTimerFailNextStart(true); break;
    case Event::Count: break;
    }
    CheckMonitorInvariants(world.phase == Phase::Stopped);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReturnToLoadState();
    CheckMonitorInvariants(false);
    FuzzInput input{data, size, 0};
    while (HasMore(input)) RunEvent(input);
    // The host stops the module before it unloads it.
    RunStop();
    CheckMonitorInvariants(true);
    return 0;
}

// An emulated simulator host: a real, portable implementation of the panel
// services table, with named variables, panel windows and one placed gauge
// whose parameter text can be set.
//
// The services table carries no context, so the host is one process-wide
// instance, driven by these free functions. The unit tests, the benchmarks,
// the fuzzer and the console emulator all use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/gauge_header.h"
#include "host/panel_services.h"

// One call of an element-list service, as the host received it.
struct ElementListCall {
    std::string service;  // "ElementListQuery", "ElementListInstall", ...
    void* element;
    void* resourceHandle;  // install only
    std::uint32_t phase;   // generate only
};

// Totals of the calls the host received since the last reset.
struct HostCallCounts {
    std::uint64_t registrations;
    std::uint64_t lookups;
    std::uint64_t reads;
    std::uint64_t writes;
    std::uint64_t visibilityQueries;
    std::uint64_t unknownIdReads;   // reads with ID 0 or an ID never handed out
    std::uint64_t unknownIdWrites;  // writes with ID 0 or an ID never handed out
    std::uint64_t elementListCalls;
    std::uint64_t nullNames;  // registrations and look-ups given a null name
};

// Told of each service call the DLL makes: `enter` with the service's name
// (a literal) when it begins, `leave` when it returns, and `misuse` with the
// service and what is wrong (e.g. "was given a null name") when it cannot
// serve the call as given, before it answers as for an unknown name. A
// program that runs a DLL uses them to name the service a crash happened
// in; any of them may be null.
struct ServiceWatcher {
    void (*enter)(const char* service) = nullptr;
    void (*leave)() = nullptr;
    void (*misuse)(const char* service, const char* problem) = nullptr;
};

// Forgets every variable, window, element call and count; logging off; the
// gauge's parameter text null.
void EmulatorReset();

// The services table whose address a host writes into ImportTable.
HostPanelServices* EmulatorServices();

// Replaces the watcher of the service calls; a reset keeps it.
void EmulatorWatchServices(const ServiceWatcher& watcher);

// --- Named variables -------------------------------------------------------
//
// Names are matched without regard to ASCII case, as the simulator matches
// them; a variable keeps the spelling it was created with.

// Sets a variable as another gauge would, creating it when absent.
VariableId EmulatorSetVariable(const char* name, double value);
bool EmulatorHasVariable(const char* name);
// The variable's value; 0.0 when it does not exist.
double EmulatorVariable(const char* name);
// The ID the host handed out for `name`, 0 when it does not exist.
VariableId EmulatorVariableId(const char* name);
// The spelling of the variable that `name` matches, as it was created;
// empty when there is none. Found through the index, without a copy of the
// other variables.
std::string EmulatorVariableSpelling(const char* name);
std::size_t EmulatorVariableCount();
// Whether `id` is one the host handed out.
bool EmulatorIsKnownId(VariableId id);
// Names and values of every variable, in order of creation.
std::vector<std::pair<std::string, double>> EmulatorVariables();

// --- Panel windows ---------------------------------------------------------

// Adds the panel window `identifier` or changes whether it is shown.
void EmulatorSetPanelWindow(std::uint32_t identifier, bool visible);
// Makes the host answer `answer` for that window, whatever it is (the module
// keeps its low 16 bits).
void EmulatorSetVisibilityAnswer(std::uint32_t identifier, int answer);
// The host's answer for a window it does not know: 0 unless set.
void EmulatorSetUnknownWindowAnswer(int answer);
bool EmulatorPanelWindowVisible(std::uint32_t identifier);

// --- The placed gauge ------------------------------------------------------

// The host's header of the placed gauge instance, passed to its callback.
GaugeHeader* EmulatorGauge();
// Sets the gauge's parameter text (copied); null leaves it null.
void EmulatorSetParameterText(const char* text);

// --- What the host saw -----------------------------------------------------

// When on, every service call is appended to the log as readable text, such
// as "LookupVariable(window_id_00)" or "WriteVariable(tessel_quorin_00, 1)".
// Variables are shown by name, unknown IDs as "#<id>". Off after a reset.
void EmulatorLogCalls(bool on);
// Appends a line of the caller's to the log, so that other parts of a test
// world (a timer, say) show in the same sequence.
void EmulatorLogEvent(const std::string& line);
const std::vector<std::string>& EmulatorCallLog();
void EmulatorClearCallLog();
const std::vector<ElementListCall>& EmulatorElementListCalls();
const HostCallCounts& EmulatorCallCounts();

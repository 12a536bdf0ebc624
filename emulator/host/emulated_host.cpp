// The emulated host: its services table, its variables, windows and placed
// gauge, and what it saw of the calls.
#include "emulator/host/emulated_host.h"

#include <cstdio>
#include <functional>
#include <map>

#include "emulator/text/text_format.h"
#include "emulator/text/text_encoding.h"

namespace {

// A variable's ID is not stored: it is the variable's index in host.variables plus one.
struct Variable {
    std::string name;
    double value;
};

// The whole state of the emulated host. The services reach it through the single global instance
// below, because the table's calls carry no context.
struct EmulatedHost {
    HostPanelServices services;
    std::vector<Variable> variables;  // ID = index + 1; the name as first written
    // Keyed by the name in lower case: the simulator matches names without
    // regard to ASCII case. `folded` is reused for each look-up, so that a
    // look-up does not allocate once it has grown to the longest name.
    std::map<std::string, VariableId, std::less<>> idsByFoldedName;
    std::string folded;
    // Answers for windows set by identifier; any other identifier gets unknownWindowAnswer.
    std::map<std::uint32_t, int> windowAnswers;
    int unknownWindowAnswer = 0;
    GaugeHeader gauge;
    // Owns the text that gauge.parameterText points to.
    std::string parameterText;
    bool logging = false;
    std::vector<std::string> log;
    std::vector<ElementListCall> elementCalls;
    HostCallCounts counts;
};

EmulatedHost host;
// EmulatorReset leaves this as it is, so a watcher that is set once stays for every run.
ServiceWatcher watcher;

// Tells the watcher that a service runs, for as long as it does.
class InService {
public:
    // The destructor calls leave however the service returns. Copying is deleted so that one enter
    // is never matched by two leaves.
    explicit InService(const char* service) {
        if (watcher.enter != nullptr) watcher.enter(service);
    }
    ~InService() {
        if (watcher.leave != nullptr) watcher.leave();
    }
    InService(const InService&) = delete;
    InService& operator=(const InService&) = delete;
};

Variable* FindVariable(VariableId id) {
    // ID 0 means no variable. With three variables, IDs 1 to 3 give entries 0 to 2 and ID 4 gives
    // null.
    if (id == 0 || id > host.variables.size()) return nullptr;
    return &host.variables[id - 1];
}

const std::string& FoldCase(const char* name) {
    // The result refers to host.folded and holds only until the next FoldCase, so each caller uses
    // it at once. `name` must not be null; the services check it with NameGiven first.
    host.folded.assign(name);
    for (char& c : host.folded) c = LowerAsciiChar(c);
    return host.folded;
}

VariableId FindId(const char* name) {
    const auto found = host.idsByFoldedName.find(FoldCase(name));
    return found == host.idsByFoldedName.end() ? 0 : found->second;
}

VariableId CreateVariable(const char* name) {
    // Callers create a variable only after FindId returned 0, so the folded name is new and
    // emplace adds it. The ID is the new size, which is 1 for the first variable.
    host.variables.push_back(Variable{name, 0.0});
    const auto id = static_cast<VariableId>(host.variables.size());
    host.idsByFoldedName.emplace(FoldCase(name), id);
    return id;
}

std::string DescribeId(VariableId id) {
    const Variable* variable = FindVariable(id);
    // An unknown ID is shown as "#" followed by its number, for example "#7".
    return variable != nullptr ? variable->name : "#" + std::to_string(id);
}

// Seventeen significant digits read back as the same double: 1 prints as "1" and 0.1 as
// "0.10000000000000001".
std::string FormatNumber(double value) { return FormatText("%.17g", value); }

std::string FormatPointer(const void* pointer) { return FormatText("%p", pointer); }

void Log(const std::string& line) {
    // Callers also test host.logging before they build their line, so no text is formatted while
    // logging is off.
    if (host.logging) host.log.push_back(line);
}

// A null name is no variable: counted, logged, and told to the watcher.
bool NameGiven(const char* service, const char* name) {
    if (name != nullptr) return true;
    // A null name is counted whether or not logging or a watcher is on.
    ++host.counts.nullNames;
    if (host.logging) Log(std::string(service) + "(null)");
    if (watcher.misuse != nullptr) watcher.misuse(service, "was given a null name");
    return false;
}

// --- The services -----------------------------------------------------------

int IsPanelWindowVisible(std::uint32_t identifier) {
    const InService in("IsPanelWindowVisible");
    ++host.counts.visibilityQueries;
    const auto found = host.windowAnswers.find(identifier);
    const int answer = found == host.windowAnswers.end() ? host.unknownWindowAnswer : found->second;
    if (host.logging) Log("IsPanelWindowVisible(" + std::to_string(identifier) + ")");
    return answer;
}

VariableId RegisterVariable(const char* name) {
    const InService in("RegisterVariable");
    // Counted before the null check, so a null name counts both here and in nullNames.
    ++host.counts.registrations;
    if (!NameGiven("RegisterVariable", name)) return 0;
    if (host.logging) Log(std::string("RegisterVariable(") + name + ")");
    const VariableId id = FindId(name);
    // A name already present in any case returns the ID it already has. Registering "Flaps" after
    // "FLAPS" gives the same ID and keeps the spelling "FLAPS".
    return id != 0 ? id : CreateVariable(name);
}

VariableId LookupVariable(const char* name) {
    const InService in("LookupVariable");
    ++host.counts.lookups;
    if (!NameGiven("LookupVariable", name)) return 0;
    if (host.logging) Log(std::string("LookupVariable(") + name + ")");
    // Never creates a variable; it returns 0 when there is none.
    return FindId(name);
}

double ReadVariable(VariableId id) {
    const InService in("ReadVariable");
    ++host.counts.reads;
    if (host.logging) Log("ReadVariable(" + DescribeId(id) + ")");
    const Variable* variable = FindVariable(id);
    // ID 0, or an ID that was never handed out, reads as 0.0 and is counted apart, so a test can
    // tell it from a stored zero.
    if (variable == nullptr) {
        ++host.counts.unknownIdReads;
        return 0.0;
    }
    return variable->value;
}

void WriteVariable(VariableId id, double value) {
    const InService in("WriteVariable");
    ++host.counts.writes;
    if (host.logging) Log("WriteVariable(" + DescribeId(id) + ", " + FormatNumber(value) + ")");
    Variable* variable = FindVariable(id);
    // A write to an unknown ID is counted and dropped; it creates nothing.
    if (variable == nullptr) {
        ++host.counts.unknownIdWrites;
        return;
    }
    variable->value = value;
}

void RecordElementCall(const char* service, void* element, void* resourceHandle, std::uint32_t phase) {
    const InService in(service);
    ++host.counts.elementListCalls;
    // Every element-list service is recorded the same way. Only install has a resource handle and
    // only generate has a phase; the others store null and 0.
    host.elementCalls.push_back(ElementListCall{service, element, resourceHandle, phase});
    if (host.logging) Log(std::string(service) + "(" + FormatPointer(element) + ")");
}

void ElementListQuery(void* element) { RecordElementCall("ElementListQuery", element, nullptr, 0); }
void ElementListInstall(void* element, void* resourceHandle) {
    RecordElementCall("ElementListInstall", element, resourceHandle, 0);
}
void ElementListInitialize(void* element) {
    RecordElementCall("ElementListInitialize", element, nullptr, 0);
}
void ElementListUpdate(void* element) { RecordElementCall("ElementListUpdate", element, nullptr, 0); }
void ElementListGenerate(void* element, std::uint32_t phase) {
    RecordElementCall("ElementListGenerate", element, nullptr, phase);
}
void ElementListDraw(void* element) { RecordElementCall("ElementListDraw", element, nullptr, 0); }
void ElementListKill(void* element) { RecordElementCall("ElementListKill", element, nullptr, 0); }

HostPanelServices MakeServices() {
    // Value-initialised, so any member not assigned below is null.
    HostPanelServices services = {};
    services.IsPanelWindowVisible = IsPanelWindowVisible;
    services.ElementListQuery = ElementListQuery;
    services.ElementListInstall = ElementListInstall;
    services.ElementListInitialize = ElementListInitialize;
    services.ElementListUpdate = ElementListUpdate;
    services.ElementListGenerate = ElementListGenerate;
    services.ElementListDraw = ElementListDraw;
    services.ElementListKill = ElementListKill;
    services.RegisterVariable = RegisterVariable;
    services.LookupVariable = LookupVariable;
    services.ReadVariable = ReadVariable;
    services.WriteVariable = WriteVariable;
    return services;
}

}  // namespace

// The watcher is left as it was. The gauge header is rebuilt from GaugeHeader{} and then given its
// version.
void EmulatorReset() {
    host.services = MakeServices();
    host.variables.clear();
    host.idsByFoldedName.clear();
    host.windowAnswers.clear();
    host.unknownWindowAnswer = 0;
    host.gauge = GaugeHeader{};
    host.gauge.version = kGaugeHeaderVersion;
    host.parameterText.clear();
    host.logging = false;
    host.log.clear();
    host.elementCalls.clear();
    host.counts = HostCallCounts{};
}

HostPanelServices* EmulatorServices() {
    // A table that was never filled, because no reset has happened yet, has null entries.
    // ReadVariable is the one tested, and the table is filled before its address is handed out.
    if (host.services.ReadVariable == nullptr) host.services = MakeServices();
    return &host.services;
}

void EmulatorWatchServices(const ServiceWatcher& newWatcher) { watcher = newWatcher; }

VariableId EmulatorSetVariable(const char* name, double value) {
    // Goes around the services, so nothing is counted, logged or told to the watcher.
    VariableId id = FindId(name);
    if (id == 0) id = CreateVariable(name);
    host.variables[id - 1].value = value;
    return id;
}

bool EmulatorHasVariable(const char* name) { return FindId(name) != 0; }

double EmulatorVariable(const char* name) {
    const Variable* variable = FindVariable(FindId(name));
    return variable != nullptr ? variable->value : 0.0;
}

VariableId EmulatorVariableId(const char* name) { return FindId(name); }

std::string EmulatorVariableSpelling(const char* name) {
    const Variable* variable = FindVariable(FindId(name));
    return variable != nullptr ? variable->name : std::string();
}

std::size_t EmulatorVariableCount() { return host.variables.size(); }

bool EmulatorIsKnownId(VariableId id) { return FindVariable(id) != nullptr; }

std::vector<std::pair<std::string, double>> EmulatorVariables() {
    std::vector<std::pair<std::string, double>> all;
    all.reserve(host.variables.size());
    for (const Variable& variable : host.variables) all.emplace_back(variable.name, variable.value);
    return all;
}

void EmulatorSetPanelWindow(std::uint32_t identifier, bool visible) {
    // Stored as 1 or 0; EmulatorSetVisibilityAnswer can store any value.
    host.windowAnswers[identifier] = visible ? 1 : 0;
}

void EmulatorSetVisibilityAnswer(std::uint32_t identifier, int answer) {
    host.windowAnswers[identifier] = answer;
}

void EmulatorSetUnknownWindowAnswer(int answer) { host.unknownWindowAnswer = answer; }

bool EmulatorPanelWindowVisible(std::uint32_t identifier) {
    // Only windows set by identifier count. An unknown window is not visible here, whatever
    // unknownWindowAnswer is.
    const auto found = host.windowAnswers.find(identifier);
    return found != host.windowAnswers.end() && found->second != 0;
}

GaugeHeader* EmulatorGauge() { return &host.gauge; }

void EmulatorSetParameterText(const char* text) {
    if (text == nullptr) {
        host.parameterText.clear();
        host.gauge.parameterText = nullptr;
        return;
    }
    // The text is copied, so the caller's string may go away. The pointer given to the gauge stays
    // valid until the text is set again.
    host.parameterText = text;
    host.gauge.parameterText = host.parameterText.c_str();
}

void EmulatorLogCalls(bool on) { host.logging = on; }

void EmulatorLogEvent(const std::string& line) { Log(line); }

const std::vector<std::string>& EmulatorCallLog() { return host.log; }

void EmulatorClearCallLog() { host.log.clear(); }

const std::vector<ElementListCall>& EmulatorElementListCalls() { return host.elementCalls; }

const HostCallCounts& EmulatorCallCounts() { return host.counts; }

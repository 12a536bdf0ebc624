/*
 * Gives each monitor test a fresh load: SetUp and TearDown both reset the module and the emulated
 * host. The helpers drive gauge updates, read and set a window's variables by the names the module
 * composes, and read or clear the emulator's call log.
 */
#include "support/monitor_fixture.h"

// Run at both ends of a test, so even a test that fails midway leaves nothing behind for the next
// one.
static void ReturnToLoadState() {
    ReleaseWindowTables();
    ResetMonitorState();
    EmulatorReset();
    EmulatedPlatformReset();
}

void MonitorTest::SetUp() { ReturnToLoadState(); }

void MonitorTest::TearDown() { ReturnToLoadState(); }

void MonitorTest::Update() { OnGaugeService(EmulatorGauge(), kGaugeServiceUpdate, 0); }

void MonitorTest::Updates(int count) {
    for (int i = 0; i < count; ++i) Update();
}

std::string MonitorTest::StatusName(int index) {
    WindowVariableNames names = {};
    ComposeWindowVariableNames(index, names);
    return names.statusName;
}

std::string MonitorTest::IdName(int index) {
    WindowVariableNames names = {};
    ComposeWindowVariableNames(index, names);
    return names.idName;
}

double MonitorTest::Status(int index) { return EmulatorVariable(StatusName(index).c_str()); }

void MonitorTest::Watch(int index, double identifier) {
    EmulatorSetVariable(IdName(index).c_str(), identifier);
}

void MonitorTest::StartQuietly() {
    ModuleInit();
    EmulatorClearCallLog();
}

std::vector<std::string> MonitorTest::TakeCallLog() {
    std::vector<std::string> log = EmulatorCallLog();
    EmulatorClearCallLog();
    return log;
}

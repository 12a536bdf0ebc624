// Allocation failures aimed at the monitor's own code.
//
// The fuzzer, libFuzzer and the emulated host allocate too, and their
// failures are no behaviour of the module's. So the planned failures are
// armed only while a monitor entry point runs, and paused again whenever the
// monitor calls into the host.
#pragma once

#include <cstdint>

// Makes the monitor's allocation that comes `skip` of its allocations from now
// fail (0: its next one); a negative `skip` plans none.
void PlanModuleAllocationFailure(std::int64_t skip);
// While on, every allocation of the monitor fails, as when memory is exhausted.
void PlanModuleMemoryExhausted(bool on);
// Forgets every plan.
void ResetModuleAllocationPlan();

// Arms the plan for the lifetime of the scope: wraps a call of a monitor
// entry point.
struct ModuleCallScope {
    ModuleCallScope();
    ~ModuleCallScope();
    ModuleCallScope(const ModuleCallScope&) = delete;
    ModuleCallScope& operator=(const ModuleCallScope&) = delete;
};

// Pauses the plan for the lifetime of the scope: wraps the host's side of a
// service call.
struct HostCallScope {
    HostCallScope();
    ~HostCallScope();
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

private:
    bool wasArmed;
};

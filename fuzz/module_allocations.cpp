// Arms and pauses the allocation probe so that only the monitor's own
// allocations fail as planned.
#include "fuzz/module_allocations.h"

#include "support/allocation_probe.h"

namespace {

struct AllocationPlan {
    std::int64_t skip = -1;  // module allocations to pass before one fails; -1: none
    bool exhausted = false;  // every module allocation fails
    bool armed = false;
    std::uint64_t countWhenArmed = 0;
};

AllocationPlan plan;

void Arm() {
    plan.countWhenArmed = AllocationCount();
    FailEveryAllocation(plan.exhausted);
    FailAllocationAfter(plan.skip);
    plan.armed = true;
}

// Disarms the probe and carries what the monitor consumed of the plan.
void Pause() {
    if (!plan.armed) return;
    FailEveryAllocation(false);
    FailAllocationAfter(-1);
    if (plan.skip >= 0) {
        const auto consumed = static_cast<std::int64_t>(AllocationCount() - plan.countWhenArmed);
        plan.skip = consumed > plan.skip ? -1 : plan.skip - consumed;
    }
    plan.armed = false;
}

}  // namespace

void PlanModuleAllocationFailure(std::int64_t skip) { plan.skip = skip < 0 ? -1 : skip; }

void PlanModuleMemoryExhausted(bool on) { plan.exhausted = on; }

void ResetModuleAllocationPlan() {
    Pause();
    plan = AllocationPlan{};
}

ModuleCallScope::ModuleCallScope() { Arm(); }

ModuleCallScope::~ModuleCallScope() { Pause(); }

HostCallScope::HostCallScope() : wasArmed(plan.armed) { Pause(); }

HostCallScope::~HostCallScope() {
    if (wasArmed) Arm();
}

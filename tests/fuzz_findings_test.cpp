// Faults the fuzzer found in the monitor, each kept as a test of the fix.
#include "support/monitor_fixture.h"

namespace {

// Gauge updates are served before the module's first start. When five of
// them with an empty parameter text have passed, the sixth registers the
// count variable again: it must be the variable other gauges set, by its
// name, even though no start has put that name into the record yet; not a
// variable with an empty name.
TEST_F(MonitorTest, SixthEmptyTextUpdateBeforeAnyStartReadsTheNamedCountVariable) {
    EmulatorSetParameterText("");
    EmulatorSetVariable(kWindowCountVariableName, 8.0);

    Updates(6);

    EXPECT_FALSE(EmulatorHasVariable(""));
    EXPECT_EQ(windowCountVariable.id, EmulatorVariableId(kWindowCountVariableName));
    EXPECT_EQ(monitorState.countKnown, 1u);
    EXPECT_EQ(monitorState.windowCount, 8);
}

}  // namespace

// Scripts against the emulated host: L: variables are the host's named
// variables, matched without regard to case; other kinds are values that a
// scenario sets, and their writes are counted.
#include <gtest/gtest.h>

#include "emulator/emulated_host.h"
#include "emulator/script/host_script_variables.h"
#include "emulator/script/script_machine.h"

namespace {

class HostScriptTest : public testing::Test {
protected:
    void SetUp() override { EmulatorReset(); }
    void TearDown() override { EmulatorReset(); }

    double Run(const char* text) {
        CompiledScript script;
        ScriptRefusal refusal;
        EXPECT_TRUE(CompileScript(text, 1, variables, script, refusal)) << DescribeRefusal(refusal);
        const ScriptRunResult result = machine.Run(script, variables);
        EXPECT_EQ(result.fault, ScriptFault::None);
        return result.value;
    }

    HostScriptVariables variables;
    ScriptMachine machine;
};

TEST_F(HostScriptTest, LVariablesAreTheHostsMatchedWithoutCase) {
    EmulatorSetVariable("tessel_quorin_00", 1);
    EXPECT_EQ(Run("(L:Tessel_Quorin_00, number) 1 =="), 1.0);
    Run("10002 (>L:WINDOW_ID_00, number)");
    Run("(L:window_id_00) 1 + (>L:Window_Id_00)");
    EXPECT_EQ(EmulatorVariable("WINDOW_ID_00"), 10003.0);
    EXPECT_EQ(EmulatorVariableCount(), 2u);  // tessel_quorin_00 and WINDOW_ID_00, one each
}

TEST_F(HostScriptTest, OtherKindsReadWhatIsSetOrZero) {
    variables.SetOther("A", "NAV1 OBS", 90);
    EXPECT_EQ(Run("(A:nav1 obs, degrees)"), 90.0);
    EXPECT_EQ(Run("(E:ABSOLUTE TIME, seconds)"), 0.0);
    EXPECT_FALSE(EmulatorHasVariable("NAV1 OBS"));  // not a named variable of the host
}

TEST_F(HostScriptTest, WritesToOtherKindsAreCounted) {
    Run("1 (>K:TOGGLE_GPS) 2 (>k:toggle_gps) 5 (>C:fs9gps:Cursor) 3 (>L:x)");
    const auto written = variables.OtherWrites();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].reference, "K:TOGGLE_GPS");
    EXPECT_EQ(written[0].value, 2.0);
    EXPECT_EQ(written[0].writes, 2u);
    EXPECT_EQ(written[1].reference, "C:fs9gps:Cursor");
    EXPECT_EQ(written[1].value, 5.0);
    EXPECT_EQ(EmulatorVariable("x"), 3.0);
}

}  // namespace

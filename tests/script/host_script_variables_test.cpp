// Scripts against the emulated host: L: variables are the host's named
// variables, matched without regard to case; other kinds are values that a
// scenario sets, and their writes are counted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "emulator/host/emulated_host.h"
#include "emulator/script/host_script_variables.h"
#include "emulator/script/script_machine.h"
#include "support/allocation_probe.h"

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

// Events are sent with the value on top of the stack, taken from it, or
// with 0 when the stack is empty: `(>K:AP_MASTER)` as panels write it.
TEST_F(HostScriptTest, EventsTakeTheTopValueOrAreSentWithZero) {
    struct EventCase {
        const char* script;
        double sent;
        double left;  // the script's result; NaN when the stack ends empty
    };
    const double none = std::nan("");
    const EventCase cases[] = {
        {"(>K:AP_MASTER)", 0.0, none},
        {"7 (>K:AP_MASTER)", 7.0, none},
        {"4 7 (>K:AP_MASTER)", 7.0, 4.0},
        {"1 if{ (>K:AP_MASTER) } 9", 0.0, 9.0},
    };
    for (const EventCase& c : cases) {
        EmulatorReset();
        HostScriptVariables fresh;
        CompiledScript script;
        ScriptRefusal refusal;
        ASSERT_TRUE(CompileScript(c.script, 1, fresh, script, refusal)) << DescribeRefusal(refusal);
        const ScriptRunResult result = machine.Run(script, fresh);
        EXPECT_EQ(result.fault, ScriptFault::None) << c.script;
        const auto written = fresh.OtherWrites();
        ASSERT_EQ(written.size(), 1u) << c.script;
        EXPECT_EQ(written[0].reference, "K:AP_MASTER");
        EXPECT_EQ(written[0].value, c.sent) << c.script;
        EXPECT_EQ(result.hasValue, !std::isnan(c.left)) << c.script;
        if (result.hasValue) {
            EXPECT_EQ(result.value, c.left) << c.script;
        }
    }
    // Other kinds still need their value: an underflow, recorded, and 0 written.
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript("(>L:x)", 1, variables, script, refusal));
    const ScriptRunResult result = machine.Run(script, variables);
    EXPECT_EQ(result.fault, ScriptFault::None);
    EXPECT_EQ(result.underflows, 1u);
    EXPECT_EQ(variables.LocalWrites("x"), 1u);
}

}  // namespace

namespace {

// Heap allocations made by compiling `text` against fresh bindings.
std::uint64_t AllocationsToCompile(const char* text) {
    HostScriptVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    const std::uint64_t before = AllocationCount();
    EXPECT_TRUE(CompileScript(text, 1, variables, script, refusal)) << DescribeRefusal(refusal);
    return AllocationCount() - before;
}

}  // namespace

// A new L: name is matched to the host's spelling through the host's index:
// binding it costs the same whether the host holds one variable or
// thousands (a copy of every variable for each new name made a gauge of
// 20,000 names take seconds).
TEST(HostScriptBinding, ANewNameCostsTheSameHoweverManyVariablesTheHostHolds) {
    constexpr const char* kScript = "(L:A variable that no gauge has written yet, number)";
    EmulatorReset();
    EmulatorSetVariable("the first variable of the host, long enough", 1);
    const std::uint64_t withOne = AllocationsToCompile(kScript);
    EmulatorReset();
    for (int i = 0; i < 2000; ++i)
        EmulatorSetVariable(("a variable of another gauge, number " + std::to_string(i)).c_str(), i);
    const std::uint64_t withMany = AllocationsToCompile(kScript);
    // Room for the host's own tables growing at a different moment.
    EXPECT_LE(withMany, withOne + 4) << "with one variable: " << withOne;
    EmulatorReset();
}

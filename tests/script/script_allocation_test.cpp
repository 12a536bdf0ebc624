// A compiled script runs without allocating: the stack and the registers are
// fixed, the variables bound when it was compiled.
#include <gtest/gtest.h>

#include "emulator/host/emulated_host.h"
#include "emulator/script/host_script_variables.h"
#include "emulator/script/script_machine.h"
#include "support/allocation_probe.h"

namespace {

// Every word of the language, jumps, a loop, case, an underflow, texts, and
// reads and writes of both kinds.
constexpr const char* kEveryOperator =
    "(L:window_id_00) 10002 != if{ 10002 (>L:window_id_00) } els{ 0 (>L:other) }"
    " 7 2 + 3 - 4 * 2 / 5 % ++ -- /-/ neg abs flr near int ceil pi +"
    " 1 2 == 1 2 != 1 2 > 1 2 < 1 2 >= 1 2 <= ! not && and || or"
    " 12 10 & 12 10 | 12 10 ^ 5 ~ 1 4 << 256 4 >> 1 2 3 ? 1 5 3 rng 3 9 min 3 9 max 2 3 pow 9 2 div"
    " 8 2 log 1 1 atg2 3 sqr sqrt ln exp lg sin cos tan ctg asin acos atan rddg dgrd rnor dnor b c"
    " (A:TITLE, string) 'Cessna' scmp 'a' 'A' scmi 'a' 'A' sicmp 'N1' '72' scat 'N172' 1 2 ssub"
    " 'N172' 1 symb 'N172' '7' sstr 'N172' '7' schr 'Ab' lc uc cap 65 chr ord 'abc' slen"
    " 'ON' (>L:text_out, string) c p"
    " d p r s0 sp1 l0 l1 0 sp2 :1 l2 ++ s2 10 < if{ g1 } 10 20 30 3 1 case"
    " (A:NAV1 OBS, degrees) (>K:TOGGLE_GPS) (L:tessel_quorin_00) 1 == quit 5";

TEST(ScriptAllocation, RunsAllocateNothing) {
    EmulatorReset();
    HostScriptVariables variables;
    CompiledScript script;
    ScriptRefusal refusal;
    ASSERT_TRUE(CompileScript(kEveryOperator, 1, variables, script, refusal))
        << DescribeRefusal(refusal);
    ScriptMachine machine;
    EmulatorSetVariable("tessel_quorin_00", 1);

    const std::uint64_t before = AllocationCount();
    ScriptRunResult result;
    for (int run = 0; run < 100; ++run) result = machine.Run(script, variables);
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_EQ(result.underflows, 3u);  // `p`, `d` and `r` after the last `c`
    ASSERT_EQ(result.fault, ScriptFault::None) << DescribeFault(script, result);
    EXPECT_EQ(result.value, 1.0);
    EXPECT_EQ(EmulatorVariable("window_id_00"), 10002.0);
    EmulatorReset();
}

}  // namespace

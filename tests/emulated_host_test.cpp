// The emulated host keeps the contract of the simulator's services that the
// module relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/host/emulated_host.h"

namespace {

class EmulatedHostTest : public ::testing::Test {
protected:
    void SetUp() override { EmulatorReset(); }
    const HostPanelServices& host = *EmulatorServices();
};

// Zero is the answer for "no such variable": a lookup before registration gives 0, registering
// gives a nonzero id, registering the same name again returns that id instead of making a new one,
// and another name gets another id.
TEST_F(EmulatedHostTest, RegisterCreatesOnceAndLookUpFindsOnlyExistingNames) {
    EXPECT_EQ(host.LookupVariable("a"), 0u);
    const VariableId id = host.RegisterVariable("a");
    EXPECT_NE(id, 0u);
    EXPECT_EQ(host.RegisterVariable("a"), id);
    EXPECT_EQ(host.LookupVariable("a"), id);
    EXPECT_NE(host.RegisterVariable("b"), id);
}

// EmulatorSetVariable creates the variable as well as setting it and returns its id, so the
// lookups below in other spellings must land on that same id.
TEST_F(EmulatedHostTest, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    const VariableId id = EmulatorSetVariable("Window_ID_00", 10001.0);
    EXPECT_EQ(host.LookupVariable("window_id_00"), id);
    EXPECT_EQ(host.RegisterVariable("WINDOW_ID_00"), id);
    EXPECT_EQ(host.ReadVariable(host.LookupVariable("wInDoW_iD_00")), 10001.0);
    // The count stays at 1 after "WINDOW_ID_00" is registered, so a differently cased registration
    // joins the existing variable rather than adding one, and the stored name keeps the spelling
    // seen first.
    EXPECT_EQ(EmulatorVariableCount(), 1u);
    EXPECT_EQ(EmulatorVariables().front().first, "Window_ID_00");
    // Only letters fold: names that differ in another byte stay apart.
    EXPECT_EQ(host.LookupVariable("window_id_0"), 0u);
    // A trailing blank is not trimmed: it makes a different name.
    EXPECT_EQ(host.LookupVariable("window_id_00 "), 0u);
    EXPECT_EQ(host.LookupVariable("window[id_00"), 0u);  // '[' is 'Z' + 1, '{' is 'z' + 1
    EXPECT_EQ(host.LookupVariable("window{id_00"), 0u);
    // A name one character away is a new variable, not the folded one.
    EXPECT_NE(host.RegisterVariable("window_id_01"), id);
}

// The module's write by id and the outside read by name meet the same storage, and so do the
// outside write by name and the module's read by id.
TEST_F(EmulatedHostTest, WritesAreWhatOtherGaugesReadByName) {
    const VariableId id = host.RegisterVariable("tessel_quorin_00");
    host.WriteVariable(id, 1.0);
    EXPECT_EQ(EmulatorVariable("tessel_quorin_00"), 1.0);
    EmulatorSetVariable("tessel_quorin_00", 0.0);
    EXPECT_EQ(host.ReadVariable(id), 0.0);
}

// Id 0, id 99 (only one variable exists) and the largest 32-bit value all read as 0.0 and their
// writes are dropped, each counted once. "a" staying 0 shows that a write to an unknown id never
// lands on an existing variable.
TEST_F(EmulatedHostTest, UnknownIdsAreHarmlessAndCounted) {
    host.RegisterVariable("a");
    EXPECT_EQ(host.ReadVariable(0), 0.0);
    EXPECT_EQ(host.ReadVariable(99), 0.0);
    host.WriteVariable(0, 5.0);
    host.WriteVariable(0xFFFFFFFFu, 5.0);
    EXPECT_EQ(EmulatorCallCounts().unknownIdReads, 2u);
    EXPECT_EQ(EmulatorCallCounts().unknownIdWrites, 2u);
    EXPECT_EQ(EmulatorVariable("a"), 0.0);
}

// Windows set as shown or hidden answer 1 or 0; a raw answer set with EmulatorSetVisibilityAnswer,
// here -7, comes back unchanged; a window never set, here 6, answers 0 as hidden.
TEST_F(EmulatedHostTest, PanelWindowsAnswerAsSetAndUnknownOnesAreHidden) {
    EmulatorSetPanelWindow(3, true);
    EmulatorSetPanelWindow(4, false);
    EmulatorSetVisibilityAnswer(5, -7);
    EXPECT_EQ(host.IsPanelWindowVisible(3), 1);
    EXPECT_EQ(host.IsPanelWindowVisible(4), 0);
    EXPECT_EQ(host.IsPanelWindowVisible(5), -7);
    EXPECT_EQ(host.IsPanelWindowVisible(6), 0);
}

// Changing the caller's string to "99" after the call leaves "12" in the header, so the text is
// copied and not pointed to. Passing nullptr clears it back to the null that the reset leaves.
TEST_F(EmulatedHostTest, ParameterTextIsCopiedIntoTheGaugeHeader) {
    EXPECT_EQ(EmulatorGauge()->parameterText, nullptr);
    std::string text = "12";
    EmulatorSetParameterText(text.c_str());
    text = "99";
    EXPECT_STREQ(EmulatorGauge()->parameterText, "12");
    EmulatorSetParameterText(nullptr);
    EXPECT_EQ(EmulatorGauge()->parameterText, nullptr);
}

// Variable calls are logged by the name behind the id, or as "#7" for an id never issued. The two
// element-list calls make the log five entries long, and their raw arguments (element pointer,
// phase 3, resource handle) are also kept as ElementListCall records and compared by address.
TEST_F(EmulatedHostTest, TheLogNamesVariablesAndElementCallsKeepTheirArguments) {
    EmulatorLogCalls(true);
    const VariableId id = host.RegisterVariable("x");
    host.WriteVariable(id, 2.5);
    host.ReadVariable(7);
    int element = 0;
    host.ElementListGenerate(&element, 3);
    int resource = 0;
    host.ElementListInstall(&element, &resource);
    const std::vector<std::string>& log = EmulatorCallLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "RegisterVariable(x)");
    EXPECT_EQ(log[1], "WriteVariable(x, 2.5)");
    EXPECT_EQ(log[2], "ReadVariable(#7)");
    const std::vector<ElementListCall>& calls = EmulatorElementListCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].service, "ElementListGenerate");
    EXPECT_EQ(calls[0].element, &element);
    EXPECT_EQ(calls[0].phase, 3u);
    EXPECT_EQ(calls[1].resourceHandle, &resource);
}

}  // namespace

namespace {

// What the watcher heard, in order.
std::vector<std::string> heard;

// The hooks are plain function pointers that cannot capture state, so they record into the
// file-level `heard`.
void HearEnter(const char* service) { heard.push_back(std::string("enter ") + service); }
void HearLeave() { heard.push_back("leave"); }
void HearMisuse(const char* service, const char* problem) {
    heard.push_back(std::string(service) + " " + problem);
}

// Each test here starts with a fresh emulator, an empty `heard` and all three hooks installed.
// TearDown installs an empty watcher so that these hooks, which write to a file-level vector, are
// off for the tests of other fixtures.
class WatchedHostTest : public EmulatedHostTest {
protected:
    void SetUp() override {
        EmulatedHostTest::SetUp();
        heard.clear();
        ServiceWatcher watcher;
        watcher.enter = HearEnter;
        watcher.leave = HearLeave;
        watcher.misuse = HearMisuse;
        EmulatorWatchServices(watcher);
    }
    void TearDown() override { EmulatorWatchServices(ServiceWatcher{}); }
};

// A null name returns 0 and creates nothing. Each such call counts once in nullNames, is logged as
// "(null)", and is reported to the misuse hook between that same service's enter and leave.
TEST_F(WatchedHostTest, ANullNameIsToldCountedAndAnsweredAsNoVariable) {
    EmulatorLogCalls(true);
    EXPECT_EQ(host.RegisterVariable(nullptr), 0u);
    EXPECT_EQ(host.LookupVariable(nullptr), 0u);
    EXPECT_EQ(EmulatorVariableCount(), 0u);
    EXPECT_EQ(EmulatorCallCounts().nullNames, 2u);
    EXPECT_EQ(EmulatorCallLog(),
              (std::vector<std::string>{"RegisterVariable(null)", "LookupVariable(null)"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"enter RegisterVariable",
                                               "RegisterVariable was given a null name", "leave",
                                               "enter LookupVariable",
                                               "LookupVariable was given a null name", "leave"}));
}

// Each service, including ElementListDraw given a null element, is bracketed by exactly one enter
// carrying its name and one leave, in call order and never nested.
TEST_F(WatchedHostTest, EveryServiceIsEnteredAndLeftByItsName) {
    const VariableId id = host.RegisterVariable("a");
    host.WriteVariable(id, 1.0);
    host.ReadVariable(id);
    host.IsPanelWindowVisible(5);
    host.ElementListDraw(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"enter RegisterVariable", "leave", "enter WriteVariable",
                                               "leave", "enter ReadVariable", "leave",
                                               "enter IsPanelWindowVisible", "leave",
                                               "enter ElementListDraw", "leave"}));
}

}  // namespace

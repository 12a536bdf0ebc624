// The gauge's seven life-cycle routines, called through the header as the
// host calls them: each reaches exactly its element-list service, with the
// gauge's element and its own argument, and nothing before the host has
// written ImportTable.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/module_fixture.h"

namespace {

// The one extra argument a routine takes: install gets a resource handle, generate gets a phase,
// and the others take none.
enum class Argument { None, ResourceHandle, Phase };

struct ForwardingCase {
    const char* routine;
    std::size_t headerOffset;
    const char* service;
    Argument argument;
};

// Each case pairs a header slot with the service name the emulator logs for its call; an argument
// kind other than None gets the matching marker value.
const ForwardingCase kForwardingCases[] = {
    {"query", 20, "ElementListQuery", Argument::None},
    {"install", 28, "ElementListInstall", Argument::ResourceHandle},
    {"initialize", 36, "ElementListInitialize", Argument::None},
    {"update", 44, "ElementListUpdate", Argument::None},
    {"generate", 52, "ElementListGenerate", Argument::Phase},
    {"draw", 60, "ElementListDraw", Argument::None},
    {"kill", 68, "ElementListKill", Argument::None},
};

// Values no routine could come upon by chance.
void* const kResourceHandle = reinterpret_cast<void*>(std::uintptr_t{0x00007FF6A1B2C3D4});
constexpr std::uint32_t kPhase = 0xC0DE0007;

void CallRoutine(const unsigned char* header, const ForwardingCase& forwarding) {
    switch (forwarding.argument) {
    // The pointer read from the header is called through its case's signature, so only routines
    // listed with an argument receive one.
    case Argument::None: ReadRoutine<void (*)()>(header, forwarding.headerOffset)(); break;
    case Argument::ResourceHandle:
        ReadRoutine<void (*)(void*)>(header, forwarding.headerOffset)(kResourceHandle);
        break;
    case Argument::Phase:
        ReadRoutine<void (*)(std::uint32_t)>(header, forwarding.headerOffset)(kPhase);
        break;
    }
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ForwardingCase& forwarding, std::ostream* out) { *out << forwarding.routine; }

// Names each instance by its routine, for example
// GaugeRoutines/ForwardingTest.PassesTheCallToItsElementListService/install.
std::string RoutineName(const ::testing::TestParamInfo<ForwardingCase>& routine) {
    return routine.param.routine;
}

class ForwardingTest : public GaugeModuleTest, public ::testing::WithParamInterface<ForwardingCase> {};

}  // namespace

TEST_P(ForwardingTest, PassesTheCallToItsElementListService) {
    const ForwardingCase& forwarding = GetParam();
    const unsigned char* header = GaugeHeaderOf(module);

    // Called before ProvideServices: with no services written, the routine must return without
    // reaching the host.
    CallRoutine(header, forwarding);
    EXPECT_TRUE(EmulatorElementListCalls().empty()) << "called a host before ImportTable was written";

    ProvideServices(module, EmulatorServices());
    CallRoutine(header, forwarding);

    const auto& calls = EmulatorElementListCalls();
    // Both calls together leave exactly one entry, which shows that the first call left nothing
    // behind.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].service, forwarding.service);
    // Every routine passes the gauge's first element, not its header.
    EXPECT_EQ(calls[0].element, static_cast<void*>(FirstElementOf(module)));
    // Routines without this argument must log null, so a stray value would show up here.
    EXPECT_EQ(calls[0].resourceHandle,
              forwarding.argument == Argument::ResourceHandle ? kResourceHandle : nullptr);
    EXPECT_EQ(calls[0].phase, forwarding.argument == Argument::Phase ? kPhase : 0u);
    // The four variable-service counters must all stay at zero, because forwarding touches only
    // the element-list services.
    EXPECT_EQ(EmulatorCallCounts().registrations + EmulatorCallCounts().reads +
                  EmulatorCallCounts().writes + EmulatorCallCounts().lookups,
              0u)
        << "a forwarding routine used the variable services";
}

// ValuesIn makes one test per case of the array, named by RoutineName.
INSTANTIATE_TEST_SUITE_P(GaugeRoutines, ForwardingTest, ::testing::ValuesIn(kForwardingCases),
                         RoutineName);

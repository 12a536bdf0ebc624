// The checks of ImportTable, Linkage and the gauge header that come before
// the module is started, on records laid out byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/console/module_records.h"

namespace {

// Copies the value's bytes in host order at the offset; nothing checks bounds, so offset + 4 must
// fit in the record.
void Put32(std::vector<unsigned char>& record, std::size_t offset, std::uint32_t value) {
    std::memcpy(record.data() + offset, &value, sizeof value);
}

// Writes the pointer's own bytes, so the field is sizeof(void*) wide; with 8-byte pointers an
// address at offset 4 fills bytes 4 to 11.
void PutAddress(std::vector<unsigned char>& record, std::size_t offset, const void* address) {
    std::memcpy(record.data() + offset, &address, sizeof address);
}

// A 24-byte table, all zero except the identifier in its first four bytes.
std::vector<unsigned char> ImportTable(std::uint32_t identifier) {
    std::vector<unsigned char> table(24, 0);
    Put32(table, 0, identifier);
    return table;
}

// Zero-filled records big enough for every field Fill writes. The address of routine serves as a
// non-null routine address.
struct Records {
    std::vector<unsigned char> header = std::vector<unsigned char>(352, 0);
    std::vector<unsigned char> linkage = std::vector<unsigned char>(48, 0);
    int routine = 0;  // stands for the code the addresses point to
};

// A Linkage with start and stop routines and one gauge header of version
// 800 named "tessel_quorin" with a service callback.
void Fill(Records& records) {
    // Static, so the address stored in the header still points at the name after Fill returns.
    static const char kName[] = "tessel_quorin";
    Put32(records.header, 0, 800);
    PutAddress(records.header, 4, kName);
    PutAddress(records.header, 140, &records.routine);
    // 0x13 is the module identifier LinkageProblem accepts; the WrongIdentifier row shows 0x12
    // refused.
    Put32(records.linkage, 0, 0x13);
    PutAddress(records.linkage, 4, &records.routine);
    PutAddress(records.linkage, 12, &records.routine);
    // Read back as linkage.version by the good-linkage test.
    Put32(records.linkage, 28, 0x0900);
    // The gauge list holds one header address. The zero bytes after it, up to the record's end at
    // 48, end the list.
    PutAddress(records.linkage, 32, records.header.data());
}

// The found identifier is printed as two hex digits with a 0x prefix, so 0 shows as 0x00.
TEST(ModuleRecords, ImportTableMustStartWithThePanelServicesIdentifier) {
    EXPECT_EQ(ImportTableProblem(ImportTable(0x0F).data()), "");
    EXPECT_EQ(ImportTableProblem(ImportTable(0x10).data()),
              "ImportTable's first entry has the identifier 0x10, expected 0x0F (the panel services)");
    EXPECT_EQ(ImportTableProblem(ImportTable(0).data()),
              "ImportTable's first entry has the identifier 0x00, expected 0x0F (the panel services)");
}

// Byte 12, just past an 8-byte address at offset 4, is marked with 0xAA. It and byte 16 must be
// unchanged, and so must the identifier, so the write touches only its own field.
TEST(ModuleRecords, TheServicesAddressGoesToOffsetFourAndNowhereElse) {
    std::vector<unsigned char> table = ImportTable(0x0F);
    table[12] = 0xAA;
    int services = 0;
    WriteServicesAddress(table.data(), &services);
    const void* written = nullptr;
    std::memcpy(&written, table.data() + 4, sizeof written);
    EXPECT_EQ(written, &services);
    EXPECT_EQ(ImportTableIdentifier(table.data()), 0x0Fu);
    EXPECT_EQ(table[12], 0xAA);
    EXPECT_EQ(table[16], 0);
}

// Every header byte outside 156 to 163 is compared with a copy taken before the write. A null text
// must then clear the field too.
TEST(ModuleRecords, TheParameterTextGoesToOffset156AndNowhereElse) {
    Records records;
    Fill(records);
    const std::vector<unsigned char> before = records.header;
    static const char kText[] = "3";
    WriteParameterText(records.header.data(), kText);
    const char* written = nullptr;
    std::memcpy(&written, records.header.data() + 156, sizeof written);
    EXPECT_EQ(written, kText);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i < 156 || i >= 164) {
            EXPECT_EQ(records.header[i], before[i]) << "byte " << i;
        }
    }
    WriteParameterText(records.header.data(), nullptr);
    std::memcpy(&written, records.header.data() + 156, sizeof written);
    EXPECT_EQ(written, nullptr);
}

// ReadLinkage gives the start routine as an integer address and the gauges as addresses, which are
// cast back to bytes to read the header they point to.
TEST(ModuleRecords, AGoodLinkageGivesItsRoutinesAndGauge) {
    Records records;
    Fill(records);
    const LinkageRecord linkage = ReadLinkage(records.linkage.data());
    EXPECT_EQ(LinkageProblem(linkage), "");
    EXPECT_EQ(linkage.moduleInit, reinterpret_cast<std::uintptr_t>(&records.routine));
    EXPECT_EQ(linkage.version, 0x0900u);
    ASSERT_EQ(linkage.gauges.size(), 1u);
    const GaugeRecord gauge = ReadGaugeHeader(reinterpret_cast<const unsigned char*>(linkage.gauges[0]));
    EXPECT_EQ(gauge.name, "tessel_quorin");
    EXPECT_EQ(GaugeProblem(gauge), "");
}

// One broken field: its offset, and either a cleared address or a 32-bit value to write there,
// with the exact problem text expected.
struct LinkageFault {
    const char* name;
    std::size_t offset;
    bool address;  // an address field, cleared; else a 32-bit value
    std::uint32_t value;
    const char* problem;
};

// Clearing the address at offset 32 leaves the list empty at once, which is why NoGauge reports no
// gauge.
const LinkageFault kLinkageFaults[] = {
    {"WrongIdentifier", 0, false, 0x12, "Linkage's module identifier is 0x12, expected 0x13"},
    {"NoStartRoutine", 4, true, 0, "Linkage names no start routine (ModuleInit is null)"},
    {"NoStopRoutine", 12, true, 0, "Linkage names no stop routine (ModuleDeinit is null)"},
    {"NoGauge", 32, true, 0, "Linkage lists no gauge"},
};

void PrintTo(const LinkageFault& c, std::ostream* os) { *os << c.name; }

class BadLinkage : public ::testing::TestWithParam<LinkageFault> {};

// Fill first gives a linkage LinkageProblem accepts, so the one changed field is the only cause of
// the problem reported.
TEST_P(BadLinkage, IsRefusedWithTheReason) {
    const LinkageFault& fault = GetParam();
    Records records;
    Fill(records);
    if (fault.address) {
        PutAddress(records.linkage, fault.offset, nullptr);
    } else {
        Put32(records.linkage, fault.offset, fault.value);
    }
    EXPECT_EQ(LinkageProblem(ReadLinkage(records.linkage.data())), fault.problem);
}

INSTANTIATE_TEST_SUITE_P(Table, BadLinkage, ::testing::ValuesIn(kLinkageFaults),
                         [](const ::testing::TestParamInfo<LinkageFault>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// With a 0xEE fill, no zero ends the list within the 40 bytes, so an empty result shows the list
// is not walked once the identifier is wrong.
TEST(ModuleRecords, AForeignLinkagesGaugeListIsNotRead) {
    // Identifier wrong, and no null after the "gauge list": nothing beyond
    // the identifier's record may be read.
    std::vector<unsigned char> linkage(40, 0xEE);
    Put32(linkage, 0, 0x42);
    EXPECT_TRUE(ReadLinkage(linkage.data()).gauges.empty());
}

// The version is checked before the callback. With the name address cleared as well, the message
// says "the first gauge" where the name would be.
TEST(ModuleRecords, GaugeHeaderNeedsVersion800AndAServiceCallback) {
    Records records;
    Fill(records);
    Put32(records.header, 0, 700);
    EXPECT_EQ(GaugeProblem(ReadGaugeHeader(records.header.data())),
              "gauge tessel_quorin has a header of version 700, expected 800");
    Put32(records.header, 0, 800);
    PutAddress(records.header, 140, nullptr);
    EXPECT_EQ(GaugeProblem(ReadGaugeHeader(records.header.data())),
              "gauge tessel_quorin has no service callback, so it cannot receive updates");
    PutAddress(records.header, 4, nullptr);
    EXPECT_EQ(GaugeProblem(ReadGaugeHeader(records.header.data())),
              "the first gauge has no service callback, so it cannot receive updates");
}

}  // namespace

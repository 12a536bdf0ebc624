// The checks of ImportTable, Linkage and the gauge header that come before
// the module is started, on records laid out byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/pe/module_records.h"

namespace {

// The value's bytes are copied in this machine's byte order, and memcpy needs no alignment, so
// offsets such as 4 or 28 are fine.
void Put32(std::vector<unsigned char>& record, std::size_t offset, std::uint32_t value) {
    std::memcpy(record.data() + offset, &value, sizeof value);
}

// The pointer's own bytes (eight on a 64-bit build) are stored, so the records hold real addresses
// in this process, pointing into the test's own buffer.
void PutAddress(std::vector<unsigned char>& record, std::size_t offset, const void* address) {
    std::memcpy(record.data() + offset, &address, sizeof address);
}

// The table is 24 zero bytes with the identifier in its first four; the services address goes at
// offset 4, as TheServicesAddressGoesToOffsetFourAndNowhereElse checks.
std::vector<unsigned char> ImportTable(std::uint32_t identifier) {
    std::vector<unsigned char> table(24, 0);
    Put32(table, 0, identifier);
    return table;
}

// The span begins at the vector's data, so it is valid only while the vector is neither resized
// nor destroyed.
ImageSpan SpanOf(const std::vector<unsigned char>& bytes) {
    return ImageSpan{reinterpret_cast<std::uintptr_t>(bytes.data()), bytes.size()};
}

// One buffer stands for the DLL's image: Linkage at 0, the gauge header at
// 64, the gauge's name at 448 and the code the routines point to at 512.
constexpr std::size_t kLinkageAt = 0;
constexpr std::size_t kHeaderAt = 64;
constexpr std::size_t kNameAt = 448;
constexpr std::size_t kCodeAt = 512;
// The code region is the last 64 bytes (512 + 64 = 576); the header's fields reach at least offset
// 164 (156 + 8), which ends well before the name at 448.
constexpr std::size_t kImageSize = 576;

struct Records {
    std::vector<unsigned char> image = std::vector<unsigned char>(kImageSize, 0);
    // PutLinkage32 and PutLinkageAddress always write at kLinkageAt, not at linkageAt, so they
    // must be called before linkageAt is moved, as GaugeListRunsOutOfTheImage does.
    std::size_t linkageAt = kLinkageAt;  // where the emulator finds Linkage

    unsigned char* linkage() { return image.data() + linkageAt; }
    unsigned char* header() { return image.data() + kHeaderAt; }
    const unsigned char* code() const { return image.data() + kCodeAt; }
    ImageSpan span() const { return SpanOf(image); }
    void PutLinkage32(std::size_t offset, std::uint32_t value) {
        Put32(image, kLinkageAt + offset, value);
    }
    void PutLinkageAddress(std::size_t offset, const void* address) {
        PutAddress(image, kLinkageAt + offset, address);
    }
    void PutHeader32(std::size_t offset, std::uint32_t value) {
        Put32(image, kHeaderAt + offset, value);
    }
    void PutHeaderAddress(std::size_t offset, const void* address) {
        PutAddress(image, kHeaderAt + offset, address);
    }
};

// A Linkage with start and stop routines and one gauge header of version
// 800 named "tessel_quorin" with a service callback.
void Fill(Records& records) {
    // sizeof includes the terminating null, so 14 bytes are copied and the name reads back without
    // depending on the zeroed bytes after it.
    static const char kName[] = "tessel_quorin";
    std::memcpy(records.image.data() + kNameAt, kName, sizeof kName);
    records.PutHeader32(0, 800);
    records.PutHeaderAddress(4, records.image.data() + kNameAt);
    // The service callback and both routines point into the code region, so every address Fill
    // writes lies inside the span.
    records.PutHeaderAddress(140, records.code());
    records.PutLinkage32(0, 0x13);
    records.PutLinkageAddress(4, records.code());
    // The stop routine is placed 8 bytes after the start routine, so the two addresses differ.
    records.PutLinkageAddress(12, records.code() + 8);
    records.PutLinkage32(28, 0x0900);
    // Only one gauge pointer is written; the zero bytes from offset 40 on, left by the zeroed
    // image, follow it in the gauge list.
    records.PutLinkageAddress(32, records.header());
}

TEST(ModuleRecords, ImportTableMustStartWithThePanelServicesIdentifier) {
    const std::vector<unsigned char> good = ImportTable(0x0F);
    EXPECT_EQ(ImportTableProblem(good.data(), SpanOf(good)), "");
    const std::vector<unsigned char> foreign = ImportTable(0x10);
    // The identifier is printed as two hex digits, so 0x10 and 0 show as "0x10" and "0x00".
    EXPECT_EQ(ImportTableProblem(foreign.data(), SpanOf(foreign)),
              "ImportTable's first entry has the identifier 0x10, expected 0x0F (the panel services)");
    const std::vector<unsigned char> blank = ImportTable(0);
    EXPECT_EQ(ImportTableProblem(blank.data(), SpanOf(blank)),
              "ImportTable's first entry has the identifier 0x00, expected 0x0F (the panel services)");
}

TEST(ModuleRecords, TheServicesAddressGoesToOffsetFourAndNowhereElse) {
    std::vector<unsigned char> table = ImportTable(0x0F);
    // A marker placed past the address slot shows the write stays within offset 4's eight bytes;
    // byte 16 staying zero checks the same.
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

TEST(ModuleRecords, TheParameterTextGoesToOffset156AndNowhereElse) {
    Records records;
    Fill(records);
    const std::vector<unsigned char> before = records.image;
    static const char kText[] = "3";
    WriteParameterText(records.header(), kText);
    const char* written = nullptr;
    std::memcpy(&written, records.header() + 156, sizeof written);
    EXPECT_EQ(written, kText);
    // Only the eight bytes at header offsets 156 to 163 (image offsets 220 to 227) may change;
    // every other byte must match the copy taken before the write.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i < kHeaderAt + 156 || i >= kHeaderAt + 164) {
            EXPECT_EQ(records.image[i], before[i]) << "byte " << i;
        }
    }
    // Writing null clears the slot back to a null pointer rather than leaving the earlier text.
    WriteParameterText(records.header(), nullptr);
    std::memcpy(&written, records.header() + 156, sizeof written);
    EXPECT_EQ(written, nullptr);
}

TEST(ModuleRecords, AGoodLinkageGivesItsRoutinesAndGauge) {
    Records records;
    Fill(records);
    const LinkageRecord linkage = ReadLinkage(records.linkage(), records.span());
    EXPECT_EQ(LinkageProblem(linkage, records.span()), "");
    EXPECT_EQ(linkage.moduleInit, reinterpret_cast<std::uintptr_t>(records.code()));
    EXPECT_EQ(linkage.version, 0x0900u);
    ASSERT_EQ(linkage.gauges.size(), 1u);
    // The gauge header is reached through the address that Linkage holds, not through kHeaderAt,
    // so this also checks that the list was read correctly.
    const GaugeRecord gauge = ReadGaugeHeader(reinterpret_cast<const unsigned char*>(linkage.gauges[0]),
                                              records.span());
    EXPECT_EQ(gauge.name, "tessel_quorin");
    EXPECT_EQ(GaugeProblem(gauge, records.span()), "");
}

struct LinkageFault {
    const char* name;
    std::size_t offset;
    // For an address fault the field is set to null and `value` is ignored.
    bool address;  // an address field, cleared; else a 32-bit value
    std::uint32_t value;
    const char* problem;
};

// Each entry spoils one field of an otherwise sound Linkage; the offsets match those Fill writes.
const LinkageFault kLinkageFaults[] = {
    {"WrongIdentifier", 0, false, 0x12, "Linkage's module identifier is 0x12, expected 0x13"},
    {"NoStartRoutine", 4, true, 0, "Linkage names no start routine (ModuleInit is null)"},
    {"NoStopRoutine", 12, true, 0, "Linkage names no stop routine (ModuleDeinit is null)"},
    {"NoGauge", 32, true, 0, "Linkage lists no gauge"},
    {"OtherVersion", 28, false, 0x0800,
     "Linkage's version is 0x800, expected 0x900 (built against another layout)"},
};

void PrintTo(const LinkageFault& c, std::ostream* os) { *os << c.name; }

class BadLinkage : public ::testing::TestWithParam<LinkageFault> {};

TEST_P(BadLinkage, IsRefusedWithTheReason) {
    const LinkageFault& fault = GetParam();
    Records records;
    Fill(records);
    if (fault.address) {
        records.PutLinkageAddress(fault.offset, nullptr);
    } else {
        records.PutLinkage32(fault.offset, fault.value);
    }
    EXPECT_EQ(LinkageProblem(ReadLinkage(records.linkage(), records.span()), records.span()),
              fault.problem);
}

INSTANTIATE_TEST_SUITE_P(Table, BadLinkage, ::testing::ValuesIn(kLinkageFaults),
                         [](const ::testing::TestParamInfo<LinkageFault>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(ModuleRecords, AForeignLinkagesGaugeListIsNotRead) {
    // Identifier wrong, and no null after the "gauge list": nothing beyond
    // the identifier's record may be read.
    std::vector<unsigned char> linkage(40, 0xEE);
    // With a wrong identifier, gauges must come back empty even though the 0xEE bytes never supply
    // a null to end the list.
    Put32(linkage, 0, 0x42);
    EXPECT_TRUE(ReadLinkage(linkage.data(), SpanOf(linkage)).gauges.empty());
}

// An address where nothing may be read: a test that follows it crashes.
const void* const kNowhere = reinterpret_cast<const void*>(std::uintptr_t{0x10});

// What the emulator says of the records as a whole: Linkage first, then the
// first gauge's header when Linkage is sound.
std::string RecordsProblem(Records& records, const ImageSpan& image) {
    const LinkageRecord linkage = ReadLinkage(records.linkage(), image);
    std::string problem = LinkageProblem(linkage, image);
    // A Linkage problem is reported alone; gauges[0] is read only after LinkageProblem passes,
    // which rules out an empty list (see NoGauge).
    if (!problem.empty()) return problem;
    return GaugeProblem(ReadGaugeHeader(reinterpret_cast<const unsigned char*>(linkage.gauges[0]),
                                        image),
                        image);
}

struct PointerFault {
    const char* name;
    void (*spoil)(Records& records);
    // A span shorter than the buffer makes the image appear to end early while the bytes behind it
    // can still be read.
    std::size_t imageSize;  // the span taken as the image, from its start
    const char* problem;    // the start of the message
};

// Addresses inside the buffer change from run to run, so those entries give only the message up to
// "0x".
const PointerFault kPointerFaults[] = {
    {"StartRoutineOutside", [](Records& r) { r.PutLinkageAddress(4, kNowhere); }, kImageSize,
     "Linkage's start routine (ModuleInit) lies outside the DLL's image (0x10)"},
    {"StopRoutineJustPastTheImage",
     [](Records& r) { r.PutLinkageAddress(12, r.image.data() + kImageSize); }, kImageSize,
     "Linkage's stop routine (ModuleDeinit) lies outside the DLL's image (0x"},
    {"FirstGaugeOutside", [](Records& r) { r.PutLinkageAddress(32, kNowhere); }, kImageSize,
     "Linkage's first gauge lies outside the DLL's image (0x10)"},
    {"GaugeHeaderCutByTheImageEnd",
     [](Records& r) { r.PutLinkageAddress(32, r.image.data() + kCodeAt); }, kImageSize,
     "Linkage's first gauge lies outside the DLL's image (0x"},
    {"GaugeListRunsOutOfTheImage",
     [](Records& r) {
         // Linkage in the image's last 36 bytes: half of the first gauge's slot lies beyond.
         r.linkageAt = kImageSize - 36;
         // The copied Linkage still points at the code and the header; at 540, its first gauge
         // slot covers 572 to 579, four bytes past the image.
         std::memmove(r.linkage(), r.image.data() + kLinkageAt, 36);
     },
     kImageSize, "Linkage's gauge list runs out of the DLL's image"},
    {"LinkageCutByTheImageEnd", [](Records&) {}, 20, "Linkage lies outside the DLL's image"},
    {"GaugeNameOutside", [](Records& r) { r.PutHeaderAddress(4, kNowhere); }, kImageSize,
     "the first gauge's name lies outside the DLL's image (0x10)"},
    {"ServiceCallbackOutside", [](Records& r) { r.PutHeaderAddress(140, kNowhere); }, kImageSize,
     "gauge tessel_quorin's service callback lies outside the DLL's image (0x10)"},
};

void PrintTo(const PointerFault& c, std::ostream* os) { *os << c.name; }

class PointerOutsideTheImage : public ::testing::TestWithParam<PointerFault> {};

TEST_P(PointerOutsideTheImage, IsReportedWithoutBeingFollowed) {
    const PointerFault& fault = GetParam();
    Records records;
    Fill(records);
    fault.spoil(records);
    // The image is taken from the buffer's start with the entry's size, not the full 576 bytes.
    const ImageSpan image{reinterpret_cast<std::uintptr_t>(records.image.data()), fault.imageSize};
    const std::string problem = RecordsProblem(records, image);
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the expected text.
    EXPECT_EQ(problem.rfind(fault.problem, 0), 0u) << problem;
}

INSTANTIATE_TEST_SUITE_P(Table, PointerOutsideTheImage, ::testing::ValuesIn(kPointerFaults),
                         [](const ::testing::TestParamInfo<PointerFault>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(ModuleRecords, AGaugeNameIsReadNoFurtherThanTheImageEnd) {
    Records records;
    Fill(records);
    // "abc" in the image's last three bytes, without a terminating null.
    std::memcpy(records.image.data() + kImageSize - 3, "abc", 3);
    // The name starts three bytes before the end with no null after it, so reading must stop at
    // the image's end.
    records.PutHeaderAddress(4, records.image.data() + kImageSize - 3);
    const GaugeRecord gauge = ReadGaugeHeader(records.header(), records.span());
    EXPECT_EQ(gauge.name, "abc");
    EXPECT_EQ(GaugeProblem(gauge, records.span()), "");
}

TEST(ModuleRecords, ImportTableOutsideTheImageIsNotRead) {
    const std::vector<unsigned char> table = ImportTable(0x0F);
    const std::vector<unsigned char> image(64, 0);
    // The table lies in a different buffer from the image, so it is entirely outside.
    EXPECT_EQ(ImportTableProblem(table.data(), SpanOf(image))
                  .rfind("ImportTable lies outside the DLL's image", 0),
              0u);
    // The span starts at the table but is 20 bytes long, fewer than the table's 24.
    EXPECT_EQ(ImportTableProblem(table.data(), ImageSpan{SpanOf(table).begin, 20})
                  .rfind("ImportTable lies outside the DLL's image", 0),
              0u);
}

TEST(ModuleRecords, GaugeHeaderNeedsVersion800AndAServiceCallback) {
    Records records;
    Fill(records);
    const ImageSpan image = records.span();
    records.PutHeader32(0, 700);
    EXPECT_EQ(GaugeProblem(ReadGaugeHeader(records.header(), image), image),
              "gauge tessel_quorin has a header of version 700, expected 800");
    records.PutHeader32(0, 800);
    // With the version fixed, the next check to fail is the missing callback.
    records.PutHeaderAddress(140, nullptr);
    EXPECT_EQ(GaugeProblem(ReadGaugeHeader(records.header(), image), image),
              "gauge tessel_quorin has no service callback, so it cannot receive updates");
    // A null name is not reported here; the missing callback is still the problem, only named as
    // "the first gauge".
    records.PutHeaderAddress(4, nullptr);
    EXPECT_EQ(GaugeProblem(ReadGaugeHeader(records.header(), image), image),
              "the first gauge has no service callback, so it cannot receive updates");
}

}  // namespace

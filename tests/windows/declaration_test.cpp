// The exported records and the records behind them, byte by byte at the
// host's offsets, as the freshly loaded DLL holds them; and that they are
// data of the file itself, in place before any code of the DLL runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/module_fixture.h"
#include "support/pe_image.h"

namespace {

// A record's expected bytes: zero wherever nothing is put.
struct RecordImage {
    std::vector<unsigned char> bytes;

    // Starts all zero, so any byte that no Put call sets is expected to be zero in the record.
    explicit RecordImage(std::size_t size) : bytes(size, 0) {}
    // Writes the value's bytes in host order with no alignment need; the caller keeps offset plus
    // four within the size.
    void PutU32(std::size_t offset, std::uint32_t value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    // Stores the pointer's own bytes, as many as a pointer has, just as the loaded record holds
    // them.
    void PutPointer(std::size_t offset, const void* value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
};

// Lists every offset at which `actual` differs from the expected image.
void ExpectRecordBytes(const char* record, const unsigned char* actual, const RecordImage& expected) {
    std::string differences;
    // Reads expected.bytes.size() bytes of actual, so the caller must pass a record at least that
    // long.
    for (std::size_t offset = 0; offset < expected.bytes.size(); ++offset) {
        if (actual[offset] == expected.bytes[offset]) continue;
        differences += " [" + std::to_string(offset) + "]=" + std::to_string(actual[offset]) +
                       " expected " + std::to_string(expected.bytes[offset]);
    }
    // Gathering every difference before a single expectation reports them all at once, for example
    // " [0]=0 expected 15".
    EXPECT_TRUE(differences.empty()) << record << " differs at" << differences;
}

bool SectionHas(HMODULE module, const void* address, DWORD characteristics) {
    const IMAGE_SECTION_HEADER* section = SectionHolding(module, RvaOf(module, address));
    // Every requested flag must be set; a null section means the address lies in none of the DLL's
    // sections.
    return section != nullptr && (section->Characteristics & characteristics) == characteristics;
}

// The routine pointer at `offset` must lead into the DLL's code; the image
// then carries it over as it is. Which routine it is, the behaviour tests show.
void ExpectModuleCodeAt(HMODULE module, const unsigned char* record, std::size_t offset,
                        RecordImage& expected) {
    const unsigned char* routine = ReadPointer(record, offset);
    EXPECT_TRUE(routine != nullptr && SectionHas(module, routine, IMAGE_SCN_MEM_EXECUTE))
        << "routine at offset " << offset << " is not code of the DLL";
    // Copying the actual pointer into the image makes the later byte comparison check only the
    // record's other fields.
    expected.PutPointer(offset, routine);
}

// Header slots of the seven forwarding routines (20 to 68, as the forwarding test calls them) and
// of the service callback at 140.
constexpr std::size_t kHeaderRoutineOffsets[] = {20, 28, 36, 44, 52, 60, 68, 140};

}  // namespace

TEST_F(GaugeModuleTest, ImportTableAsksForThePanelServicesAndEnds) {
    RecordImage expected(kImportTableBytes);
    // Only the first field is set; the rest, including the services slot the host fills in later,
    // must be zero in a fresh load.
    expected.PutU32(0, 0x0F);
    ExpectRecordBytes("ImportTable", module.importTable, expected);
}

TEST_F(GaugeModuleTest, LinkageNamesStartStopAndTheOneGauge) {
    RecordImage expected(kLinkageBytes);
    expected.PutU32(0, 0x13);
    ExpectModuleCodeAt(module.handle, module.linkage, kLinkageInitOffset, expected);
    ExpectModuleCodeAt(module.handle, module.linkage, kLinkageDeinitOffset, expected);
    expected.PutU32(28, 0x0900);
    const unsigned char* header = GaugeHeaderOf(module);
    ASSERT_NE(header, nullptr);
    expected.PutPointer(kLinkageFirstGaugeOffset, header);
    ExpectRecordBytes("Linkage", module.linkage, expected);
    // Both pointers are copied into the image, so only this check shows that init and deinit are
    // different routines.
    EXPECT_NE(ReadPointer(module.linkage, kLinkageInitOffset),
              ReadPointer(module.linkage, kLinkageDeinitOffset));
}

TEST_F(GaugeModuleTest, GaugeHeaderDeclaresTesselQuorinOfVersion800) {
    const unsigned char* header = GaugeHeaderOf(module);
    ASSERT_NE(header, nullptr);
    // The name field holds a pointer to a string, not inline text; that pointer is put back into
    // the image once the string is checked.
    const char* name = reinterpret_cast<const char*>(ReadPointer(header, 4));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "tessel_quorin");

    RecordImage expected(kGaugeHeaderBytes);
    expected.PutU32(0, 800);
    expected.PutPointer(4, name);
    // The header's element-list slot must hold the very cell that ElementListCellOf finds in this
    // module.
    expected.PutPointer(kHeaderElementListCellOffset, ElementListCellOf(module));
    for (const std::size_t offset : kHeaderRoutineOffsets) {
        ExpectModuleCodeAt(module.handle, header, offset, expected);
    }
    expected.PutU32(84, 15);
    ExpectRecordBytes("gauge header", header, expected);

    // Eight different routines: seven forwarders and the service callback.
    for (std::size_t i = 0; i < std::size(kHeaderRoutineOffsets); ++i) {
        // Each pair is compared once, j after i: 28 comparisons for eight offsets.
        for (std::size_t j = i + 1; j < std::size(kHeaderRoutineOffsets); ++j) {
            EXPECT_NE(ReadPointer(header, kHeaderRoutineOffsets[i]),
                      ReadPointer(header, kHeaderRoutineOffsets[j]))
                << "offsets " << kHeaderRoutineOffsets[i] << " and " << kHeaderRoutineOffsets[j];
        }
    }
}

TEST_F(GaugeModuleTest, ElementListCellHoldsTheStaticImageOfBitmap256) {
    const unsigned char* element = FirstElementOf(module);
    ASSERT_NE(element, nullptr);
    RecordImage expected(kStaticImageElementBytes);
    expected.PutU32(0, 0);  // static image
    expected.PutU32(4, 256);
    // The element points back at its own gauge header.
    expected.PutPointer(32, GaugeHeaderOf(module));
    expected.PutU32(64, 0x83);
    ExpectRecordBytes("static-image element", element, expected);
}

TEST_F(GaugeModuleTest, RecordsTheHostWritesIntoAreWritableData) {
    const void* records[] = {module.importTable, module.linkage, GaugeHeaderOf(module),
                             ElementListCellOf(module), FirstElementOf(module)};
    for (const void* record : records) {
        // Readable and writable but never executable, since the host writes into these records.
        EXPECT_TRUE(SectionHas(module.handle, record, IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE))
            << "record at RVA " << RvaOf(module.handle, record);
        EXPECT_FALSE(SectionHas(module.handle, record, IMAGE_SCN_MEM_EXECUTE));
    }
}

// What the loader maps from the file, relocated, must already be what the
// records hold: no code of the DLL computed them.
TEST_F(GaugeModuleTest, RecordsAreInitialisedInTheFileItself) {
    struct Record {
        const char* name;
        const unsigned char* address;
        std::size_t size;
        std::vector<std::size_t> pointerOffsets;
    };
    const Record records[] = {
        {"ImportTable", module.importTable, kImportTableBytes, {4, 16}},
        {"Linkage", module.linkage, kLinkageBytes, {4, 12, 32, 40}},
        {"gauge header",
         GaugeHeaderOf(module),
         kGaugeHeaderBytes,
         {4, 12, 20, 28, 36, 44, 52, 60, 68, 76, 140, 156, 164}},
        {"element-list cell", ElementListCellOf(module), 8, {0}},
        {"static-image element", FirstElementOf(module), kStaticImageElementBytes, {32, 40, 48, 56}},
    };

    // Comparing with the file on disk makes any value that DLL code wrote at load time show up as
    // a difference.
    const std::vector<unsigned char> file = ReadWholeFile(ModulePath());
    ASSERT_FALSE(file.empty());
    // How far the loader moved the DLL from its linked base; unsigned wrap-around keeps this right
    // when the DLL lands below that base.
    const std::uint64_t relocation = reinterpret_cast<std::uint64_t>(module.handle) -
                                     PreferredImageBase(module.handle);

    for (const Record& record : records) {
        // Starts empty; its bytes are then replaced by the file's bytes at the record's RVA.
        RecordImage fromFile(0);
        fromFile.bytes = FileBytesAt(module.handle, file, RvaOf(module.handle, record.address),
                                     record.size);
        for (const std::size_t offset : record.pointerOffsets) {
            const std::uint64_t linked = ReadU64(fromFile.bytes.data(), offset);
            // Null stays null, as the loader leaves it; any other pointer is moved by the
            // relocation, so a linked 0x1000 with a relocation of 0x200 becomes 0x1200.
            const std::uint64_t placed = linked == 0 ? 0 : linked + relocation;
            std::memcpy(fromFile.bytes.data() + offset, &placed, sizeof placed);
        }
        ExpectRecordBytes(record.name, record.address, fromFile);
    }
}

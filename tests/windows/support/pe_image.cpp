// PE directories of the loaded image and byte ranges of the file on disk.
#include "support/pe_image.h"

#include <fstream>
#include <iterator>

namespace {

const unsigned char* ImageBase(HMODULE module) { return reinterpret_cast<const unsigned char*>(module); }

// Reads the headers in their 64-bit layout. e_lfanew is the offset from the image base to the NT
// headers.
const IMAGE_NT_HEADERS64* NtHeaders(HMODULE module) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(ImageBase(module));
    return reinterpret_cast<const IMAGE_NT_HEADERS64*>(ImageBase(module) + dos->e_lfanew);
}

const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int index) {
    return NtHeaders(module)->OptionalHeader.DataDirectory[index];
}

// The loader maps each section at its virtual address, so an RVA added to the load address gives
// the record in memory. RvaOf below does the reverse.
template <typename Record>
const Record* AtRva(HMODULE module, std::uint32_t rva) {
    return reinterpret_cast<const Record*>(ImageBase(module) + rva);
}

const IMAGE_EXPORT_DIRECTORY* ExportDirectory(HMODULE module) {
    const IMAGE_DATA_DIRECTORY& directory = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    // A directory RVA of 0 means the image has no such directory.
    if (directory.VirtualAddress == 0) return nullptr;
    return AtRva<IMAGE_EXPORT_DIRECTORY>(module, directory.VirtualAddress);
}

std::vector<const IMAGE_IMPORT_DESCRIPTOR*> ImportDescriptors(HMODULE module) {
    std::vector<const IMAGE_IMPORT_DESCRIPTOR*> descriptors;
    const IMAGE_DATA_DIRECTORY& directory = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (directory.VirtualAddress == 0) return descriptors;
    // The descriptor array ends with an all-zero entry, and its zero Name marks the end.
    for (const auto* entry = AtRva<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        descriptors.push_back(entry);
    }
    return descriptors;
}

}  // namespace

std::vector<ExportedName> NamedExports(HMODULE module) {
    std::vector<ExportedName> exports;
    const IMAGE_EXPORT_DIRECTORY* directory = ExportDirectory(module);
    if (directory == nullptr) return exports;
    const auto* names = AtRva<DWORD>(module, directory->AddressOfNames);
    const auto* ordinals = AtRva<WORD>(module, directory->AddressOfNameOrdinals);
    const auto* functions = AtRva<DWORD>(module, directory->AddressOfFunctions);
    // The names array and the name-ordinal array run in parallel. The ordinal at position i
    // indexes the address table, so ordinals[1] = 0 makes functions[0] the RVA of the second name.
    for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
        exports.push_back(ExportedName{AtRva<char>(module, names[i]), functions[ordinals[i]]});
    }
    return exports;
}

std::uint32_t ExportAddressCount(HMODULE module) {
    const IMAGE_EXPORT_DIRECTORY* directory = ExportDirectory(module);
    // Counts every address-table slot, named or not, so it exceeds the named count when something
    // is exported by ordinal only.
    return directory == nullptr ? 0 : directory->NumberOfFunctions;
}

std::vector<std::string> ImportedDlls(HMODULE module) {
    std::vector<std::string> dlls;
    for (const IMAGE_IMPORT_DESCRIPTOR* entry : ImportDescriptors(module)) {
        dlls.emplace_back(AtRva<char>(module, entry->Name));
    }
    return dlls;
}

std::vector<std::string> ImportedNames(HMODULE module, const std::string& dll) {
    std::vector<std::string> names;
    for (const IMAGE_IMPORT_DESCRIPTOR* entry : ImportDescriptors(module)) {
        // Compares DLL names without regard to case, as Windows resolves them.
        if (lstrcmpiA(AtRva<char>(module, entry->Name), dll.c_str()) != 0) continue;
        // Walks the lookup table at OriginalFirstThunk, which keeps its name references after
        // loading. The FirstThunk table is overwritten with resolved addresses.
        for (const auto* thunk = AtRva<IMAGE_THUNK_DATA64>(module, entry->OriginalFirstThunk);
             thunk->u1.AddressOfData != 0; ++thunk) {
            // Entries with the high bit set import by ordinal and carry no name, so they are left
            // out.
            if ((thunk->u1.Ordinal & IMAGE_ORDINAL_FLAG64) != 0) continue;
            const auto rva = static_cast<std::uint32_t>(thunk->u1.AddressOfData);
            names.emplace_back(AtRva<IMAGE_IMPORT_BY_NAME>(module, rva)->Name);
        }
    }
    return names;
}

std::vector<std::string> DelayImportedDlls(HMODULE module) {
    std::vector<std::string> dlls;
    const IMAGE_DATA_DIRECTORY& directory = Directory(module, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
    if (directory.VirtualAddress == 0) return dlls;
    for (const auto* entry = AtRva<IMAGE_DELAYLOAD_DESCRIPTOR>(module, directory.VirtualAddress);
         entry->DllNameRVA != 0; ++entry) {
        dlls.emplace_back(AtRva<char>(module, entry->DllNameRVA));
    }
    return dlls;
}

const IMAGE_SECTION_HEADER* SectionHolding(HMODULE module, std::uint32_t rva) {
    const IMAGE_NT_HEADERS64* headers = NtHeaders(module);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
    for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
        // VirtualSize bounds the section in memory, so an RVA in a zero-filled tail beyond the raw
        // data still belongs to it.
        const std::uint32_t size = section->Misc.VirtualSize;
        if (rva >= section->VirtualAddress && rva < section->VirtualAddress + size) return section;
    }
    return nullptr;
}

std::uint32_t RvaOf(HMODULE module, const void* address) {
    return static_cast<std::uint32_t>(static_cast<const unsigned char*>(address) - ImageBase(module));
}

// The base the headers ask for. The loader may place the image elsewhere, and then this value
// differs from the handle.
std::uint64_t PreferredImageBase(HMODULE module) { return NtHeaders(module)->OptionalHeader.ImageBase; }

std::vector<unsigned char> ReadWholeFile(const std::wstring& path) {
    // MinGW's ifstream takes no wide path; the test paths are plain ASCII.
    std::ifstream file(std::string(path.begin(), path.end()), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

std::vector<unsigned char> FileBytesAt(HMODULE module, const std::vector<unsigned char>& file,
                                       std::uint32_t rva, std::size_t size) {
    // Starts zeroed, so bytes with no backing in the file read as 0, the same as the loader's fill
    // beyond a section's raw data.
    std::vector<unsigned char> bytes(size, 0);
    const IMAGE_SECTION_HEADER* section = SectionHolding(module, rva);
    if (section == nullptr) return bytes;
    for (std::size_t i = 0; i < size; ++i) {
        // Maps one byte at a time. For a section at virtual 0x2000 with raw data at 0x600, RVA
        // 0x2010 lands at file offset 0x610. Only the section holding the first byte is used.
        const std::size_t inSection = rva - section->VirtualAddress + i;
        const std::size_t inFile = section->PointerToRawData + inSection;
        if (inSection < section->SizeOfRawData && inFile < file.size()) bytes[i] = file[inFile];
    }
    return bytes;
}

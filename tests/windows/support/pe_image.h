// Reading the PE structures of the loaded gauge DLL and of its file on disk:
// the export and import directories, and the bytes the file stores for a
// range of the image.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ExportedName {
    std::string name;
    std::uint32_t rva;
};

// The named exports of the loaded image, and how many entries its export
// address table holds in all (named or not).
std::vector<ExportedName> NamedExports(HMODULE module);
std::uint32_t ExportAddressCount(HMODULE module);

// The DLL names of the image's import directory and of its delay-load
// import directory.
std::vector<std::string> ImportedDlls(HMODULE module);
std::vector<std::string> DelayImportedDlls(HMODULE module);
// The routines imported by name from `dll` (compared without case).
std::vector<std::string> ImportedNames(HMODULE module, const std::string& dll);

// The section header of the loaded image that holds `rva`; null when none.
const IMAGE_SECTION_HEADER* SectionHolding(HMODULE module, std::uint32_t rva);

std::uint32_t RvaOf(HMODULE module, const void* address);
// The image base the file was linked for.
std::uint64_t PreferredImageBase(HMODULE module);

// The whole file; empty when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const std::wstring& path);

// The `size` bytes that the file stores for the image range at `rva`, as
// placed before any code runs: zero where the section has no raw data.
std::vector<unsigned char> FileBytesAt(HMODULE module, const std::vector<unsigned char>& file,
                                       std::uint32_t rva, std::size_t size);

// Loading the gauge DLL and reaching its records byte by byte.
#include "support/loaded_module.h"

#include <cstring>

namespace {

using ModuleRoutine = void (*)();
using ServiceRoutine = void (*)(void* gauge, std::int32_t serviceId, std::uintptr_t extraData);

// Null when the export is missing. LoadGaugeModule stores that null in the record, and the fixture
// reports it.
unsigned char* ExportedRecord(HMODULE handle, const char* name) {
    // GetProcAddress gives the address of a data export just as of a routine.
    return reinterpret_cast<unsigned char*>(GetProcAddress(handle, name));
}

}  // namespace

std::wstring ModulePath() {
    wchar_t program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program, length);
    // Keeps the directory with its trailing separator. If no separator is found, npos + 1 wraps to
    // 0, the whole path is erased, and only the bare file name is left.
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + kModuleFileName;
}

LoadedModule LoadGaugeModule() {
    LoadedModule module = {};
    // A full path, so Windows loads this DLL and not one of the same name found elsewhere on the
    // search path.
    module.handle = LoadLibraryW(ModulePath().c_str());
    if (module.handle == nullptr) return module;
    module.importTable = ExportedRecord(module.handle, "ImportTable");
    module.linkage = ExportedRecord(module.handle, "Linkage");
    return module;
}

bool UnloadGaugeModule(LoadedModule& module) {
    if (module.handle != nullptr) FreeLibrary(module.handle);
    // The record is cleared even when the handle was null, so a second call does nothing.
    module = LoadedModule{};
    // Checks by file name: while anything else still holds a load of the DLL, it stays mapped and
    // the result is false.
    return GetModuleHandleW(kModuleFileName) == nullptr;
}

// memcpy reads at any offset regardless of alignment. The services field at offset 4, for example,
// is not 8-byte aligned.
std::uint32_t ReadU32(const unsigned char* record, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

std::uint64_t ReadU64(const unsigned char* record, std::size_t offset) {
    std::uint64_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

unsigned char* ReadPointer(const unsigned char* record, std::size_t offset) {
    unsigned char* pointer = nullptr;
    std::memcpy(&pointer, record + offset, sizeof pointer);
    return pointer;
}

// Stores the pointer's own bytes in the record, not the bytes it points to.
void WritePointer(unsigned char* record, std::size_t offset, const void* value) {
    std::memcpy(record + offset, &value, sizeof value);
}

// Each accessor follows one more link. Linkage at offset 32 leads to the gauge header, header
// offset 12 leads to the element-list cell, and the cell's first word leads to the first element.
unsigned char* GaugeHeaderOf(const LoadedModule& module) {
    return ReadPointer(module.linkage, kLinkageFirstGaugeOffset);
}

unsigned char* ElementListCellOf(const LoadedModule& module) {
    return ReadPointer(GaugeHeaderOf(module), kHeaderElementListCellOffset);
}

unsigned char* FirstElementOf(const LoadedModule& module) {
    return ReadPointer(ElementListCellOf(module), 0);
}

void ProvideServices(const LoadedModule& module, HostPanelServices* services) {
    WritePointer(module.importTable, kImportTableServicesOffset, services);
}

void StartModule(const LoadedModule& module) {
    ReadRoutine<ModuleRoutine>(module.linkage, kLinkageInitOffset)();
}

void StopModule(const LoadedModule& module) {
    ReadRoutine<ModuleRoutine>(module.linkage, kLinkageDeinitOffset)();
}

void ServeGauge(const LoadedModule& module, void* gaugeInstance, std::int32_t serviceId) {
    ReadRoutine<ServiceRoutine>(GaugeHeaderOf(module), kHeaderServiceCallbackOffset)(gaugeInstance,
                                                                                     serviceId, 0);
}

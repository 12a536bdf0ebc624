// The gauge DLL loaded as the simulator loads it, and byte-level access to the
// records it exports. The tests read every field at its byte offset in the
// host's layout, independently of the module's own declarations.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/panel_services.h"

constexpr wchar_t kModuleFileName[] = L"kvr_p3d_tessel_quorin_x64.dll";

// Byte offsets of the fields the tests reach through.
constexpr std::size_t kImportTableServicesOffset = 4;
constexpr std::size_t kLinkageInitOffset = 4;
constexpr std::size_t kLinkageDeinitOffset = 12;
constexpr std::size_t kLinkageFirstGaugeOffset = 32;
constexpr std::size_t kHeaderElementListCellOffset = 12;
constexpr std::size_t kHeaderServiceCallbackOffset = 140;

constexpr std::size_t kImportTableBytes = 24;
constexpr std::size_t kLinkageBytes = 48;
constexpr std::size_t kGaugeHeaderBytes = 352;
constexpr std::size_t kStaticImageElementBytes = 148;

struct LoadedModule {
    HMODULE handle;
    unsigned char* importTable;  // the exported ImportTable
    unsigned char* linkage;      // the exported Linkage
};

// The DLL beside this test program, by its full path.
std::wstring ModulePath();

// LoadLibrary of the DLL and GetProcAddress of its two records; the handle is
// null when the load fails, a record null when its export is missing.
LoadedModule LoadGaugeModule();
// FreeLibrary; true when the DLL is no longer mapped afterwards.
bool UnloadGaugeModule(LoadedModule& module);

std::uint32_t ReadU32(const unsigned char* record, std::size_t offset);
std::uint64_t ReadU64(const unsigned char* record, std::size_t offset);
unsigned char* ReadPointer(const unsigned char* record, std::size_t offset);
void WritePointer(unsigned char* record, std::size_t offset, const void* value);

// A routine whose address a record holds at `offset`.
template <typename Routine>
Routine ReadRoutine(const unsigned char* record, std::size_t offset) {
    static_assert(sizeof(Routine) == sizeof(std::uint64_t), "a 64-bit code pointer");
    Routine routine = nullptr;
    const std::uint64_t address = ReadU64(record, offset);
    std::memcpy(&routine, &address, sizeof routine);
    return routine;
}

// The records behind Linkage, as the host follows them.
unsigned char* GaugeHeaderOf(const LoadedModule& module);
unsigned char* ElementListCellOf(const LoadedModule& module);
unsigned char* FirstElementOf(const LoadedModule& module);

// What the host does before it starts the module: writes the address of its
// services table into ImportTable.
void ProvideServices(const LoadedModule& module, HostPanelServices* services);

// Calls the module's start and stop routines named in Linkage.
void StartModule(const LoadedModule& module);
void StopModule(const LoadedModule& module);
// One call of the gauge's service callback, as the host makes it.
void ServeGauge(const LoadedModule& module, void* gaugeInstance, std::int32_t serviceId);

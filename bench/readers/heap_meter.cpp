// Counting replacements of the global operator new and delete. Each block
// carries its size in a header of one maximal alignment unit, so delete
// knows what it gives back without asking the C library.
#include "heap_meter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The header is one maximal alignment unit, so the pointer handed back, `kHeader` bytes past the
// block that malloc returns, keeps that alignment; the requested size is stored in the header's
// first bytes.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
std::size_t atStart = 0;

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    // `now` is the total in use after this allocation: with 100 bytes in use, a request of 24
    // gives 124.
    const std::size_t now = inUse.fetch_add(size) + size;
    std::size_t seen = peak.load();
    // Raises the peak only while `now` exceeds it; a failed exchange reloads `seen`, so a
    // concurrent allocation can never lower the peak.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    // Subtracts the size stored in the header, exactly what Allocate added for this block.
    inUse.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
    void* pointer = Allocate(size);
    if (pointer == nullptr) throw std::bad_alloc();
    return pointer;
}

}  // namespace

void ResetHeapPeak() {
    atStart = inUse.load();
    peak.store(atStart);
}

// Never negative: the peak starts at `atStart` and is only ever raised, and frees after the reset
// do not lower it.
std::size_t HeapPeakAboveStart() { return peak.load() - atStart; }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
// The nothrow forms return null when malloc fails instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
// The sized forms ignore the size argument and use the size kept in the header.
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }

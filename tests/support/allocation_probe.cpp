/*
 * Replaces the program's global operator new and delete so that each allocation through them is
 * counted and can be made to fail on request. Every new form goes through Allocate, which consults
 * ShouldFail before malloc. Throwing forms turn null into std::bad_alloc, and nothrow forms return
 * it. Every delete form frees with free to match malloc.
 */
#include "support/allocation_probe.h"

#include <cstdlib>
#include <new>

namespace {

std::uint64_t allocationCount = 0;
// Negative means no planned failure; otherwise it is how many allocations may still pass before
// one fails.
std::int64_t allocationsUntilFailure = -1;
bool failEvery = false;

bool ShouldFail() {
    // Counted before the failure checks, so refused allocations count too.
    ++allocationCount;
    if (failEvery) return true;
    if (allocationsUntilFailure < 0) return false;
    // Counts down after comparing. With a skip of 2, calls see 2 and then 1 and pass, the third
    // sees 0 and fails, and the counter stays at -1 so later ones pass.
    return allocationsUntilFailure-- == 0;
}

void* Allocate(std::size_t size) {
    if (ShouldFail()) return nullptr;
    // malloc(0) may return null, which would read as a failure here, so a request of zero asks for
    // one byte.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

std::uint64_t AllocationCount() { return allocationCount; }

void FailAllocationAfter(std::int64_t skip) { allocationsUntilFailure = skip; }

void FailEveryAllocation(bool on) { failEvery = on; }

void* operator new(std::size_t size) {
    void* memory = Allocate(size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void* operator new[](std::size_t size) {
    void* memory = Allocate(size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

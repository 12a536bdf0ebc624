// The DLL's C++ allocation functions, straight over the C runtime's heap.
//
// Linked statically, libstdc++'s own operator new brings in the library's
// exception runtime, whose emergency buffer (some 70 KiB) a static constructor
// allocates at every load of the DLL and nothing frees at unload: each load
// and unload by the simulator would leak it. The monitor allocates only with
// the non-throwing forms, so these replacements are all it needs, and with
// them none of that runtime is linked into the DLL.
#include <cstdlib>
#include <new>

namespace {

void* Allocate(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* block) noexcept { std::free(block); }

void operator delete[](void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { std::free(block); }

void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

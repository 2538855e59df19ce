// Global allocation functions that count every allocation, for the benchmarks that report
// allocations per call. Include it from the one source of a benchmark program that does not link
// the shell (QM_BENCH_OWN_ALLOCATOR in bench/CMakeLists.txt): the shell replaces them too.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace benchalloc
{
inline std::atomic<uint64_t> s_allocations{0};
} // namespace benchalloc

// They pair malloc with free themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t size)
{
    ++benchalloc::s_allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
    {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

// Global allocation functions that count every allocation, for the benchmarks that report
// allocations per call. Include it from the one source of a benchmark program that does not link
// the shell (QM_BENCH_OWN_ALLOCATOR in bench/CMakeLists.txt): the shell replaces them too.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

namespace benchalloc
{
// Operator new calls made by the calling thread. A benchmark reads it just before and just after
// its timed loop, so that only the code under test is counted: not other threads (the software
// driver's, the library's) and not the benchmark's own bookkeeping, such as its counters.
inline thread_local constinit uint64_t t_allocations = 0;
inline uint64_t ThreadAllocations()
{
    return t_allocations;
}
} // namespace benchalloc

// They pair malloc with free themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t size)
{
    ++benchalloc::t_allocations;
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

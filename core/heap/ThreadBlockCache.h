// Per-thread caches of free blocks in front of a locked allocator: each thread keeps a short
// free list per size class, so allocation and free touch only memory of the calling thread;
// refills and flushes move batches through the allocator's own lock. A block freed on another
// thread goes into the freeing thread's cache. A thread's caches are flushed back when it exits,
// and every cache of an allocator is drained before an operation that reads the whole
// allocator (validation, reports, trimming, statistics), so those see no cached block.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace QN::Allocator
{
class ThreadBlockCache
{
public:
    // Fills up to count blocks of a class into blocks; how many it gave.
    using RefillFunction = int (*)(void* owner, int sizeClass, void** blocks, int count);
    // Takes blocks back.
    using ReturnFunction = void (*)(void* owner, int sizeClass, void* const* blocks, int count);

    static constexpr int kMaxClasses = 264;
    // Blocks moved per refill, and the most a class list holds before half goes back.
    static constexpr int kBatch = 32;
    static constexpr int kListLimit = 2 * kBatch;
    // Caches kept at once in the process; an allocator beyond them runs uncached.
    static constexpr int kMaxCaches = 32;

    // Caches nothing until enabled.
    ThreadBlockCache(void* owner, int classCount, RefillFunction refill, ReturnFunction giveBack);
    // Disables; the owner must still work here.
    ~ThreadBlockCache();
    // Takes one of the process's cache places; false (and uncached) when none is left.
    bool Enable();
    ThreadBlockCache(const ThreadBlockCache&) = delete;
    ThreadBlockCache& operator=(const ThreadBlockCache&) = delete;

    // Null when the calling thread's list of the class is empty and the refill gives nothing.
    void* Alloc(int sizeClass);
    // A block of a known class, at least one pointer long.
    void Free(int sizeClass, void* block);
    // Returns every thread's cached blocks to the owner. With blockBusy false, a cache whose
    // thread is inside an operation is left as it is (for a caller that holds the owner's lock).
    void DrainAll(bool blockBusy = true);
    // Returns the calling thread's blocks only.
    void DrainCaller();
    // Blocks cached in all threads (for tests).
    size_t CountCached();
    // Returns every cached block and stops caching: every later call goes straight to the owner.
    void Disable();
    bool IsEnabled() const { return m_enabled.load(std::memory_order_relaxed); }

    struct List
    {
        void* head;
        int count;
    };
    struct PerThread;
    struct ThreadSet;

private:
    friend struct ThreadSet;
    PerThread* CallerCache();
    void Flush(PerThread& cache, int sizeClass, int keep);
    void FlushUnsorted(PerThread& cache);
    static void ReturnAll(PerThread& cache, void* owner, ReturnFunction giveBack, int classCount);

    void* m_owner;
    int m_classCount;
    RefillFunction m_refill;
    ReturnFunction m_return;
    std::atomic<int> m_index{-1};
    uint32_t m_generation = 0;
    std::atomic<bool> m_enabled{false};
    // Every thread's cache of this allocator, under the process-wide registry lock.
    PerThread* m_caches = nullptr;
};
} // namespace QN::Allocator

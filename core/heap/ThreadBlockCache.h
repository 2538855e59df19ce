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
    // The same two, with the common case (the thread's list has a block, or room for one)
    // inlined into the caller; everything else goes through Alloc and Free. The class must be
    // within the cache's class count.
    inline void* AllocInline(int sizeClass);
    inline void FreeInline(int sizeClass, void* block);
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
    struct PerThread
    {
        // Set by the owning thread around every operation and by a drainer around its visit.
        std::atomic<int> busy{0};
        // Raised by a drainer while it works on the cache (with process-wide barriers only).
        std::atomic<int> drainRequest{0};
        // Fixed when the cache is made: plain busy marks with process-wide barriers.
        bool barriers = false;
        uint32_t generation = 0;
        ThreadBlockCache* cache = nullptr;
        PerThread* next = nullptr;
        PerThread* prev = nullptr;
        List lists[1];
    };
    struct ThreadSet;

    // The calling thread's caches, by place; trivially constructed, so reading them needs no
    // guard.
    static thread_local constinit PerThread* t_caches[kMaxCaches];

    // The owner's side of the busy mark with process-wide barriers: false when a drainer holds
    // the cache.
    static bool EnterMarked(PerThread& cache)
    {
        cache.busy.store(1, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (cache.drainRequest.load(std::memory_order_acquire) != 0)
        {
            cache.busy.store(0, std::memory_order_release);
            return false;
        }
        return true;
    }

private:
    // The caller's cache when it may be entered by a plain mark, else null.
    PerThread* InlineCache() const
    {
        const int index = m_index.load(std::memory_order_relaxed);
        if (index < 0 || !m_enabled.load(std::memory_order_relaxed))
        {
            return nullptr;
        }
        PerThread* cache = t_caches[index];
        return cache != nullptr && cache->generation == m_generation && cache->barriers ? cache : nullptr;
    }
    static void LeaveMarked(PerThread& cache)
    {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        cache.busy.store(0, std::memory_order_release);
    }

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

inline void* ThreadBlockCache::AllocInline(int sizeClass)
{
    if (PerThread* cache = InlineCache(); cache != nullptr && EnterMarked(*cache))
    {
        List& list = cache->lists[sizeClass];
        void* block = list.head;
        if (block != nullptr)
        {
            list.head = *static_cast<void**>(block);
            --list.count;
        }
        LeaveMarked(*cache);
        if (block != nullptr)
        {
            return block;
        }
    }
    return Alloc(sizeClass);
}

inline void ThreadBlockCache::FreeInline(int sizeClass, void* block)
{
    if (PerThread* cache = InlineCache(); cache != nullptr && EnterMarked(*cache))
    {
        List& list = cache->lists[sizeClass];
        const bool room = list.count < kListLimit;
        if (room)
        {
            *static_cast<void**>(block) = list.head;
            list.head = block;
            ++list.count;
        }
        LeaveMarked(*cache);
        if (room)
        {
            return;
        }
    }
    Free(sizeClass, block);
}
} // namespace QN::Allocator

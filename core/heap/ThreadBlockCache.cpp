// Per-thread block caches. Lock order: the registry, then a cache's busy flag, then the owner's
// lock. A caller holding the owner's lock only ever tries the first two, so it cannot close a
// cycle with a thread that exits or drains.
//
// The owning thread marks its cache busy around every operation. Where the kernel offers
// process-wide barriers, that mark is a plain store: a drainer first raises the cache's drain
// request, then has the kernel run a full barrier on every thread of the process, and only then
// reads the busy mark. Either the owner sees the request (and goes straight to the allocator)
// or the drainer sees the mark (and waits). Elsewhere, and under the thread sanitizer, which
// cannot see those barriers, the mark is an atomic exchange.
#include "core/heap/ThreadBlockCache.h"

#include <cstdlib>
#include <linux/membarrier.h>
#include <mutex>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef QM_TSAN
#define QM_TSAN 0
#endif

namespace QN::Allocator
{
thread_local constinit ThreadBlockCache::PerThread* ThreadBlockCache::t_caches[ThreadBlockCache::kMaxCaches] =
    {};

namespace
{
std::mutex g_registry;
ThreadBlockCache* g_places[ThreadBlockCache::kMaxCaches] = {};
uint32_t g_generations[ThreadBlockCache::kMaxCaches] = {};

// Set once the thread's caches are flushed at its exit: later blocks go straight to the owner.
thread_local bool t_threadGone = false;

void*& CachedNext(void* block)
{
    return *static_cast<void**>(block);
}

void LockBusy(ThreadBlockCache::PerThread& cache);
void UnlockBusy(ThreadBlockCache::PerThread& cache);

#if defined(__SANITIZE_THREAD__) || QM_TSAN
constexpr bool kBarriersAllowed = false;
#else
constexpr bool kBarriersAllowed = true;
#endif

// Whether process-wide barriers are usable; asked once, under the registry lock.
bool ProcessBarriersAvailable()
{
    static const bool available =
        kBarriersAllowed && syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return available;
}

void ProcessBarrier()
{
    syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}
} // namespace

// Flushes the thread's caches when it exits; armed when the thread makes its first cache.
struct ThreadBlockCache::ThreadSet
{
    bool armed = false;
    ~ThreadSet()
    {
        std::lock_guard<std::mutex> lock(g_registry);
        for (int i = 0; i < kMaxCaches; ++i)
        {
            PerThread* cache = t_caches[i];
            t_caches[i] = nullptr;
            if (!cache)
            {
                continue;
            }
            ThreadBlockCache* owner = g_places[i];
            if (owner && cache->generation == g_generations[i])
            {
                LockBusy(*cache);
                ReturnAll(*cache, owner->m_owner, owner->m_return, owner->m_classCount);
                if (cache->prev)
                {
                    cache->prev->next = cache->next;
                }
                else
                {
                    owner->m_caches = cache->next;
                }
                if (cache->next)
                {
                    cache->next->prev = cache->prev;
                }
                UnlockBusy(*cache);
            }
            cache->~PerThread();
            std::free(cache);
        }
        t_threadGone = true;
    }
};

namespace
{
thread_local ThreadBlockCache::ThreadSet t_threadSet;

void LockBusy(ThreadBlockCache::PerThread& cache)
{
    if (cache.barriers)
    {
        // A drainer: raise the request, make it visible to the owner, then wait out an
        // operation that began before it.
        cache.drainRequest.store(1, std::memory_order_relaxed);
        ProcessBarrier();
        while (cache.busy.load(std::memory_order_acquire) != 0)
        {
            __builtin_ia32_pause();
        }
        return;
    }
    while (cache.busy.exchange(1, std::memory_order_acquire) != 0)
    {
        while (cache.busy.load(std::memory_order_relaxed) != 0)
        {
            __builtin_ia32_pause();
        }
    }
}

bool TryLockBusy(ThreadBlockCache::PerThread& cache)
{
    if (cache.barriers)
    {
        cache.drainRequest.store(1, std::memory_order_relaxed);
        ProcessBarrier();
        if (cache.busy.load(std::memory_order_acquire) != 0)
        {
            cache.drainRequest.store(0, std::memory_order_release);
            return false;
        }
        return true;
    }
    return cache.busy.exchange(1, std::memory_order_acquire) == 0;
}

void UnlockBusy(ThreadBlockCache::PerThread& cache)
{
    if (cache.barriers)
    {
        cache.drainRequest.store(0, std::memory_order_release);
        return;
    }
    cache.busy.store(0, std::memory_order_release);
}

// The owning thread's side; false when a drainer holds the cache (the caller goes straight to
// the allocator then).
bool EnterOwn(ThreadBlockCache::PerThread& cache)
{
    if (cache.barriers)
        return ThreadBlockCache::EnterMarked(cache);
    LockBusy(cache);
    return true;
}

void LeaveOwn(ThreadBlockCache::PerThread& cache)
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    cache.busy.store(0, std::memory_order_release);
}

// Hands a list back in batches.
void ReturnList(ThreadBlockCache::List& list, int sizeClass, void* owner,
                ThreadBlockCache::ReturnFunction giveBack)
{
    void* batch[ThreadBlockCache::kBatch];
    while (list.head)
    {
        int n = 0;
        while (list.head && n < ThreadBlockCache::kBatch)
        {
            batch[n++] = list.head;
            list.head = CachedNext(list.head);
        }
        giveBack(owner, sizeClass, batch, n);
    }
    list.count = 0;
}
} // namespace

ThreadBlockCache::ThreadBlockCache(void* owner, int classCount, RefillFunction refill,
                                   ReturnFunction giveBack)
    : m_owner(owner),
      m_classCount(classCount < 1 ? 1 : (classCount > kMaxClasses ? kMaxClasses : classCount)),
      m_refill(refill), m_return(giveBack)
{
}

ThreadBlockCache::~ThreadBlockCache()
{
    Disable();
}

bool ThreadBlockCache::Enable()
{
    std::lock_guard<std::mutex> lock(g_registry);
    if (m_index >= 0)
    {
        return true;
    }
    for (int i = 0; i < kMaxCaches; ++i)
    {
        if (!g_places[i])
        {
            g_places[i] = this;
            m_index = i;
            m_generation = ++g_generations[i];
            m_enabled.store(true, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void ThreadBlockCache::Disable()
{
    std::lock_guard<std::mutex> lock(g_registry);
    if (m_index < 0)
    {
        return;
    }
    m_enabled.store(false, std::memory_order_release);
    for (PerThread* cache = m_caches; cache;)
    {
        PerThread* next = cache->next;
        LockBusy(*cache);
        ReturnAll(*cache, m_owner, m_return, m_classCount);
        cache->next = nullptr;
        cache->prev = nullptr;
        UnlockBusy(*cache);
        cache = next;
    }
    m_caches = nullptr;
    // A new generation marks the threads' records of this place as stale; each thread frees its
    // own when it next looks.
    ++g_generations[m_index];
    g_places[m_index] = nullptr;
    m_index = -1;
}

void ThreadBlockCache::ReturnAll(PerThread& cache, void* owner, ReturnFunction giveBack, int classCount)
{
    for (int c = 0; c < classCount; ++c)
    {
        ReturnList(cache.lists[c], c, owner, giveBack);
    }
}

ThreadBlockCache::PerThread* ThreadBlockCache::CallerCache()
{
    if (!m_enabled.load(std::memory_order_relaxed) || t_threadGone)
    {
        return nullptr;
    }
    const int index = m_index.load(std::memory_order_relaxed);
    if (index < 0)
    {
        return nullptr;
    }
    PerThread* cache = t_caches[index];
    if (cache && cache->generation == m_generation) [[likely]]
    {
        return cache;
    }
    // Never wait for the registry here: the caller may hold the owner's lock.
    std::unique_lock<std::mutex> lock(g_registry, std::try_to_lock);
    if (!lock.owns_lock() || m_index != index || !m_enabled.load(std::memory_order_relaxed))
    {
        return nullptr;
    }
    if (cache)
    {
        // Left over from an allocator that used this place before and has drained it.
        t_caches[index] = nullptr;
        cache->~PerThread();
        std::free(cache);
    }
    void* memory = std::calloc(1, sizeof(PerThread) + sizeof(List) * static_cast<size_t>(m_classCount - 1));
    if (!memory)
    {
        return nullptr;
    }
    cache = new (memory) PerThread;
    cache->barriers = ProcessBarriersAvailable();
    cache->generation = m_generation;
    cache->cache = this;
    cache->next = m_caches;
    if (m_caches)
    {
        m_caches->prev = cache;
    }
    m_caches = cache;
    t_caches[index] = cache;
    t_threadSet.armed = true;
    return cache;
}

void* ThreadBlockCache::Alloc(int sizeClass)
{
    PerThread* cache = sizeClass >= 0 && sizeClass < m_classCount ? CallerCache() : nullptr;
    if (!cache)
    {
        void* block = nullptr;
        return m_refill(m_owner, sizeClass, &block, 1) == 1 ? block : nullptr;
    }
    if (!EnterOwn(*cache))
    {
        void* block = nullptr;
        return m_refill(m_owner, sizeClass, &block, 1) == 1 ? block : nullptr;
    }
    List& list = cache->lists[sizeClass];
    void* block = list.head;
    if (block)
    {
        list.head = CachedNext(block);
        --list.count;
    }
    else
    {
        void* blocks[kBatch];
        const int n = m_refill(m_owner, sizeClass, blocks, kBatch);
        if (n > 0)
        {
            block = blocks[0];
            for (int i = n - 1; i >= 1; --i)
            {
                CachedNext(blocks[i]) = list.head;
                list.head = blocks[i];
            }
            list.count = n - 1;
        }
    }
    LeaveOwn(*cache);
    return block;
}

void ThreadBlockCache::Free(int sizeClass, void* block)
{
    PerThread* cache = sizeClass >= 0 && sizeClass < m_classCount ? CallerCache() : nullptr;
    if (!cache)
    {
        m_return(m_owner, sizeClass, &block, 1);
        return;
    }
    if (!EnterOwn(*cache))
    {
        m_return(m_owner, sizeClass, &block, 1);
        return;
    }
    List& list = cache->lists[sizeClass];
    CachedNext(block) = list.head;
    list.head = block;
    if (++list.count > kListLimit)
    {
        Flush(*cache, sizeClass, kBatch);
    }
    LeaveOwn(*cache);
}

void ThreadBlockCache::Flush(PerThread& cache, int sizeClass, int keep)
{
    List& list = cache.lists[sizeClass];
    void* batch[kListLimit + 1];
    int n = 0;
    while (list.count > keep && list.head)
    {
        batch[n++] = list.head;
        list.head = CachedNext(list.head);
        --list.count;
    }
    m_return(m_owner, sizeClass, batch, n);
}

void ThreadBlockCache::DrainAll(bool blockBusy)
{
    std::unique_lock<std::mutex> lock(g_registry, std::defer_lock);
    if (blockBusy)
    {
        lock.lock();
    }
    else if (!lock.try_lock())
    {
        return;
    }
    for (PerThread* cache = m_caches; cache; cache = cache->next)
    {
        if (blockBusy)
        {
            LockBusy(*cache);
        }
        else if (!TryLockBusy(*cache))
        {
            continue;
        }
        ReturnAll(*cache, m_owner, m_return, m_classCount);
        UnlockBusy(*cache);
    }
}

void ThreadBlockCache::DrainCaller()
{
    const int index = m_index.load(std::memory_order_relaxed);
    if (index < 0 || t_threadGone)
    {
        return;
    }
    PerThread* cache = t_caches[index];
    if (cache && cache->generation == m_generation && EnterOwn(*cache))
    {
        ReturnAll(*cache, m_owner, m_return, m_classCount);
        LeaveOwn(*cache);
    }
}

size_t ThreadBlockCache::CountCached()
{
    std::lock_guard<std::mutex> lock(g_registry);
    size_t count = 0;
    for (PerThread* cache = m_caches; cache; cache = cache->next)
    {
        LockBusy(*cache);
        for (int c = 0; c < m_classCount; ++c)
        {
            count += static_cast<size_t>(cache->lists[c].count);
        }
        UnlockBusy(*cache);
    }
    return count;
}
} // namespace QN::Allocator

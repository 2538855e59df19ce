// The general heap's allocation paths: bins, top chunk, core blocks, mapped chunks, trimming
// and options. The walk, validation and report texts live in GeneralAllocatorReport.cpp.
#include "core/heap/GeneralAllocator.h"

#include "platform/VirtualMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef QM_TSAN
#define QM_TSAN 0
#endif

namespace QN::Allocator
{
namespace
{
HeapHookNode* g_hookHead = nullptr;

// A per-thread address names the lock's owner without a call through the PLT.
thread_local char t_threadTag;

const void* CurrentThreadTag()
{
    return &t_threadTag;
}

void FutexWait(std::atomic<int>* word, int expected)
{
    syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWakeOne(std::atomic<int>* word)
{
    syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

size_t RoundUp(size_t value, size_t granularity)
{
    return (value + granularity - 1) / granularity * granularity;
}

void DefaultTrace(const char* text, void*)
{
    const size_t length = std::strlen(text);
    if (write(STDERR_FILENO, text, length) < 0)
    {
        return;
    }
}

void DefaultAssertion(const char* text, void*)
{
    DefaultTrace(text, nullptr);
    DefaultTrace("\n", nullptr);
    std::abort();
}

void CallHooks(GeneralAllocator* heap, int initialising)
{
    for (HeapHookNode* node = g_hookHead; node; node = node->next)
    {
        if (node->callback)
        {
            node->callback(heap, initialising, node->userValue);
        }
    }
}
} // namespace

void AddHeapHook(HeapHookNode* node, bool add)
{
    HeapHookNode** link = &g_hookHead;
    while (*link && *link != node)
    {
        link = &(*link)->next;
    }
    if (add && !*link)
    {
        node->next = nullptr;
        *link = node;
    }
    else if (!add && *link)
    {
        *link = node->next;
        node->next = nullptr;
    }
}

// ---- HeapLock ----

void HeapLock::Lock()
{
    const void* self = CurrentThreadTag();
    if (m_owner.load(std::memory_order_relaxed) == self)
    {
        ++m_count;
        return;
    }
    int expected = 0;
    if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire))
    {
        // A short spin covers the usual few-instruction hold; after that the waiter marks the
        // lock contended (2) and sleeps in the kernel until the holder wakes it.
        for (int spin = 0; spin < 64; ++spin)
        {
            __builtin_ia32_pause();
            expected = 0;
            if (m_state.load(std::memory_order_relaxed) == 0 &&
                m_state.compare_exchange_weak(expected, 1, std::memory_order_acquire))
            {
                m_owner.store(self, std::memory_order_relaxed);
                m_count = 1;
                return;
            }
        }
        while (m_state.exchange(2, std::memory_order_acquire) != 0)
        {
            FutexWait(&m_state, 2);
        }
    }
    m_owner.store(self, std::memory_order_relaxed);
    m_count = 1;
}

bool HeapLock::TryLock()
{
    const void* self = CurrentThreadTag();
    if (m_owner.load(std::memory_order_relaxed) == self)
    {
        ++m_count;
        return true;
    }
    int expected = 0;
    if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire))
    {
        return false;
    }
    m_owner.store(self, std::memory_order_relaxed);
    m_count = 1;
    return true;
}

void HeapLock::Unlock()
{
    if (--m_count > 0)
    {
        return;
    }
    m_owner.store(nullptr, std::memory_order_relaxed);
    if (m_state.exchange(0, std::memory_order_release) == 2)
    {
        FutexWakeOne(&m_state);
    }
}

bool HeapLock::HeldByCaller() const
{
    return m_owner.load(std::memory_order_relaxed) == CurrentThreadTag();
}

int HeapLock::ReleaseAll()
{
    if (!HeldByCaller())
    {
        return 0;
    }
    const int count = m_count;
    m_count = 1;
    Unlock();
    return count;
}

void HeapLock::Reacquire(int count)
{
    if (count <= 0)
    {
        return;
    }
    Lock();
    m_count = count;
}

// ---- GeneralAllocator ----

struct GeneralAllocator::ScopedLock
{
    explicit ScopedLock(GeneralAllocator* heap) : lock(heap->m_lock)
    {
        if (lock)
        {
            lock->Lock();
        }
    }
    ~ScopedLock()
    {
        if (lock)
        {
            lock->Unlock();
        }
    }
    HeapLock* lock;
};

GeneralAllocator::GeneralAllocator(void* core, size_t coreSize, bool mayRelease, bool mayDecommit,
                                   CoreFreeFunction releaseFunction, void* releaseUserValue)
{
    m_top = &m_dummyTop;
    Init(core, coreSize, mayRelease, mayDecommit, releaseFunction, releaseUserValue);
}

GeneralAllocator::~GeneralAllocator()
{
    if (m_initialised)
    {
        Shutdown();
    }
}

bool GeneralAllocator::Init(void* core, size_t coreSize, bool mayRelease, bool mayDecommit,
                            CoreFreeFunction releaseFunction, void* releaseUserValue)
{
    if (!m_initialised)
    {
        m_initialised = true;
        m_lock = &m_lockStorage;
        m_maxFast = ChunkSizeForRequest(kDefaultMaxFastRequest);
        for (size_t i = 0; i < kBinCount; ++i)
        {
            Chunk* bin = Bin(i);
            bin->fd = bin;
            bin->bk = bin;
        }
        std::memset(m_binMap, 0, sizeof m_binMap);
        std::memset(m_fastBins, 0, sizeof m_fastBins);
        m_dummyTop = {};
        m_top = &m_dummyTop;
        m_trimThreshold = kDefaultTrimThreshold;
        m_trimKeep = kDefaultTopChunkMinSize;
        m_mappedThreshold = kDefaultMMapThreshold;
        m_mappedMax = kDefaultMMapMaxAllowed;
        m_pageSize = Platform::GetPageSize();
        if (!m_assertionFunction)
        {
            m_assertionFunction = DefaultAssertion;
        }
        if (!m_traceFunction)
        {
            m_traceFunction = DefaultTrace;
        }
    }
    bool added = true;
    if (core || coreSize)
    {
        added = AddCore(core, coreSize, mayRelease, mayDecommit, releaseFunction, releaseUserValue);
    }
    if (!m_hooksCalled)
    {
        m_hooksCalled = true;
        CallHooks(this, 1);
    }
    return added;
}

bool GeneralAllocator::Shutdown()
{
    if (!m_initialised)
    {
        return false;
    }
    CallHooks(this, 0);
    m_hooksCalled = false;
    m_blockCache.Disable();
    {
        ScopedLock guard(this);
        ConsolidateFastBinsInternal();
        while (m_mappedHead)
        {
            FreeMapped(ChunkOfTrailer(m_mappedHead));
        }
        CoreBlock* core = m_coreHead;
        m_coreHead = nullptr;
        while (core)
        {
            CoreBlock* next = core->next;
            if (core->mayRelease || core->releaseAtShutdown)
            {
                ReleaseCore(core);
            }
            core = next;
        }
        m_top = &m_dummyTop;
        m_dummyTop = {};
        m_lastRemainder = nullptr;
        m_splitPoint = 0;
        m_splitFrozen = false;
        for (size_t i = 0; i < kBinCount; ++i)
        {
            Chunk* bin = Bin(i);
            bin->fd = bin;
            bin->bk = bin;
        }
        std::memset(m_binMap, 0, sizeof m_binMap);
        std::memset(m_fastBins, 0, sizeof m_fastBins);
        m_initialised = false;
    }
    m_lock = nullptr;
    return true;
}

void GeneralAllocator::ReleaseCore(CoreBlock* core)
{
    const size_t reserved = core->reservedSize;
    if (core->releaseFunction)
    {
        core->releaseFunction(this, core, reserved, core->releaseUserValue);
    }
    else
    {
        Platform::ReleaseAddressSpace(core, reserved);
    }
}

void GeneralAllocator::Lock()
{
    if (m_lock)
    {
        m_lock->Lock();
    }
}

void GeneralAllocator::Unlock()
{
    if (m_lock)
    {
        m_lock->Unlock();
    }
}

bool GeneralAllocator::AddCore(void* core, size_t size, bool mayRelease, bool mayDecommit,
                               CoreFreeFunction releaseFunction, void* releaseUserValue)
{
    ScopedLock guard(this);
    if (!m_initialised)
    {
        Init();
    }
    if (!core)
    {
        return NewCore(size ? ChunkSizeForRequest(size) : kMinChunkSize, false) != nullptr;
    }
    if (size % m_pageSize != 0)
    {
        size &= ~kAlignMask;
    }
    if (size < kCoreHeaderSize + kMinChunkSize + kFenceSize)
    {
        return false;
    }
    bool ownedBySystem = false;
    if (!releaseFunction && Platform::IsReservedOnly(core))
    {
        // Only the header page is made usable; the rest is committed as the heap grows.
        const size_t first = size < m_pageSize ? size : m_pageSize;
        if (!Platform::CommitPages(core, first))
        {
            return false;
        }
        ownedBySystem = true;
        const bool ok =
            AddCoreInternal(core, first, mayRelease, mayDecommit, nullptr, releaseUserValue, false, true);
        if (ok)
        {
            m_coreHead->reservedSize = size;
        }
        return ok;
    }
    return AddCoreInternal(core, size, mayRelease, mayDecommit, releaseFunction, releaseUserValue, true,
                           ownedBySystem);
}

bool GeneralAllocator::AddCoreInternal(void* memory, size_t size, bool mayRelease, bool mayDecommit,
                                       CoreFreeFunction fn, void* userValue, bool committedAsWhole, bool)
{
    CoreBlock* core = static_cast<CoreBlock*>(memory);
    const uintptr_t base = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t first = (base + kCoreHeaderSize + kAlignMask) & ~uintptr_t{kAlignMask};
    const uintptr_t end = (base + size) & ~uintptr_t{kAlignMask};
    if (end < first + kMinChunkSize + kFenceSize)
    {
        return false;
    }
    core->firstChunk = reinterpret_cast<Chunk*>(first);
    core->committedSize = end - base;
    core->reservedSize = size;
    core->committedAsWhole = committedAsWhole;
    core->mayRelease = mayRelease;
    core->releaseAtShutdown = false;
    core->mayDecommit = mayDecommit;
    core->releaseFunction = fn;
    core->releaseUserValue = userValue;
    core->prev = nullptr;
    core->next = m_coreHead;
    if (m_coreHead)
    {
        m_coreHead->prev = core;
    }
    m_coreHead = core;

    Chunk* chunk = core->firstChunk;
    const size_t chunkSize = end - first - kFenceSize;
    chunk->prevSize = 0;
    chunk->size = chunkSize | kFlagPrevInUse;
    WriteFence(core);

    if (core->next)
    {
        m_splitPoint = 0;
        m_splitFrozen = true;
    }
    if (m_top != &m_dummyTop)
    {
        InsertUnsorted(m_top);
    }
    SetTop(chunk);
    return true;
}

GeneralAllocator::CoreBlock* GeneralAllocator::NewCore(size_t chunkSize, bool commitAll)
{
    if (!m_systemMemoryAllowed)
    {
        return nullptr;
    }
    const size_t needed = RoundUp(chunkSize + kCoreHeaderSize + kFenceSize + kMinChunkSize, m_pageSize);
    size_t blockSize = RoundUp(m_coreIncrement, m_pageSize);
    if (blockSize < needed)
    {
        blockSize = needed;
    }
    const size_t reserveSize = RoundUp(blockSize, kCommitGranularity);
    size_t commitSize = RoundUp(m_commitIncrement, m_pageSize);
    if (commitSize < needed)
    {
        commitSize = needed;
    }
    if (commitAll || commitSize > reserveSize)
    {
        commitSize = reserveSize;
    }
    const bool hadCore = m_coreHead != nullptr;
    void* memory = Platform::ReserveAddressSpace(reserveSize);
    bool whole = false;
    size_t reserved = reserveSize;
    if (memory && !Platform::CommitPages(memory, commitSize))
    {
        Platform::ReleaseAddressSpace(memory, reserveSize);
        memory = nullptr;
    }
    if (!memory)
    {
        memory = Platform::ReserveAndCommit(needed);
        if (!memory)
        {
            return nullptr;
        }
        whole = true;
        reserved = needed;
        commitSize = needed;
    }
    if (!AddCoreInternal(memory, commitSize, hadCore, hadCore, nullptr, nullptr, whole, true))
    {
        Platform::ReleaseAddressSpace(memory, reserved);
        return nullptr;
    }
    m_coreHead->reservedSize = reserved;
    m_coreHead->releaseAtShutdown = true;
    return m_coreHead;
}

void GeneralAllocator::WriteFence(CoreBlock* core)
{
    Chunk* fence = FenceOf(core);
    fence->size = 2 * kWordSize | (fence->size & kFlagPrevInUse);
    Chunk* tail = ChunkAt(fence, 2 * kWordSize);
    tail->prevSize = 2 * kWordSize;
    tail->size = 2 * kWordSize | kFlagPrevInUse;
}

GeneralAllocator::Chunk* GeneralAllocator::FenceOf(const CoreBlock* core) const
{
    return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(const_cast<CoreBlock*>(core)) +
                                    core->committedSize - kFenceSize);
}

GeneralAllocator::CoreBlock* GeneralAllocator::FindCore(const void* p) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    for (CoreBlock* core = m_coreHead; core; core = core->next)
    {
        const uintptr_t base = reinterpret_cast<uintptr_t>(core);
        if (address >= base && address < base + core->committedSize)
        {
            return core;
        }
    }
    return nullptr;
}

GeneralAllocator::MappedTrailer* GeneralAllocator::FindMapped(const void* p) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    for (MappedTrailer* t = m_mappedHead; t; t = t->next)
    {
        const Chunk* c = ChunkOfTrailer(t);
        const uintptr_t start = reinterpret_cast<uintptr_t>(c);
        if (address >= start && address < reinterpret_cast<uintptr_t>(t))
        {
            return t;
        }
    }
    return nullptr;
}

void GeneralAllocator::SetTop(Chunk* c)
{
    m_top = c;
    if (c != &m_dummyTop)
    {
        Chunk* next = NextChunk(c);
        next->prevSize = ChunkSize(c);
        next->size &= ~kFlagPrevInUse;
    }
    if (!m_splitFrozen)
    {
        m_splitPoint =
            c == &m_dummyTop ? 0 : (reinterpret_cast<uintptr_t>(c) + ChunkSize(c) / 2) & ~uintptr_t{3};
    }
}

bool GeneralAllocator::FitsSide(const Chunk* c, size_t size, bool high) const
{
    if (m_splitPoint == 0)
    {
        return true;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(c);
    if (high)
    {
        return start + size >= m_splitPoint;
    }
    return start < m_splitPoint;
}

bool GeneralAllocator::ChunkInUse(const Chunk* c) const
{
    if (c == m_top)
    {
        return false;
    }
    if (IsMapped(c))
    {
        return true;
    }
    return PrevInUse(NextChunk(c)) && !IsFastChunk(c);
}

void GeneralAllocator::Unlink(Chunk* c)
{
    c->fd->bk = c->bk;
    c->bk->fd = c->fd;
    if (c == m_lastRemainder)
    {
        m_lastRemainder = nullptr;
    }
}

void GeneralAllocator::InsertUnsorted(Chunk* c)
{
    Chunk* bin = Bin(1);
    c->bk = bin;
    c->fd = bin->fd;
    bin->fd->bk = c;
    bin->fd = c;
    MarkBin(1);
}

void GeneralAllocator::InsertIntoBin(Chunk* c)
{
    const size_t size = ChunkSize(c);
    const size_t index = BinIndex(size);
    Chunk* bin = Bin(index);
    Chunk* before = bin->fd;
    if (size >= kMinLargeSize)
    {
        // Large bins stay in ascending size order from the front.
        while (before != bin && ChunkSize(before) < size)
        {
            before = before->fd;
        }
    }
    c->fd = before;
    c->bk = before->bk;
    before->bk->fd = c;
    before->bk = c;
    MarkBin(index);
}

void GeneralAllocator::SetInUse(Chunk* c, size_t size)
{
    ChunkAt(c, size)->size |= kFlagPrevInUse;
}

GeneralAllocator::Chunk* GeneralAllocator::SplitOff(Chunk* c, size_t size, bool toUnsorted)
{
    // c is free and detached; returns c sized to `size` (or whole) and in use.
    const size_t whole = ChunkSize(c);
    if (whole - size >= kMinChunkSize)
    {
        Chunk* rest = ChunkAt(c, size);
        rest->size = (whole - size) | kFlagPrevInUse;
        Chunk* after = NextChunk(rest);
        after->prevSize = whole - size;
        after->size &= ~kFlagPrevInUse;
        c->size = size | (c->size & kFlagPrevInUse);
        if (toUnsorted || m_unsortedOnFree)
        {
            InsertUnsorted(rest);
        }
        else
        {
            InsertIntoBin(rest);
        }
        if (size < kMinLargeSize)
        {
            m_lastRemainder = rest;
        }
    }
    else
    {
        SetInUse(c, whole);
    }
    return c;
}

void* GeneralAllocator::Malloc(size_t size, int flags)
{
    ScopedLock guard(this);
    if (!m_initialised)
    {
        Init();
    }
    void* p = MallocInternal(size, flags);
    MaybeAutoValidate();
    return p;
}

void* GeneralAllocator::MallocInternal(size_t n, int flags)
{
    if (n >= kMaxRequest)
    {
        return nullptr;
    }
    const size_t c = ChunkSizeForRequest(n);
    bool high = (flags & kAllocationFlagHigh) != 0;
    bool firstAttempt = (flags & kAllocationFlagOtherSide) == 0;
    int failureCount = 0;
    if (flags & kAllocationFlagMMap)
    {
        if (void* p = MallocMapped(c, n))
        {
            return p;
        }
    }
    for (;;)
    {
        const bool useTop = (flags & kAllocationFlagUseTop) != 0;
        if (!useTop)
        {
            // Fast bins serve low requests in constant time.
            if (!high && c <= GetMaxFastSize())
            {
                Chunk*& head = m_fastBins[FastBinIndex(c)];
                if (Chunk* victim = head)
                {
                    head = victim->bk;
                    victim->size &= ~(kFlagFastBin | kFlagInternal);
                    return UserFromChunk(victim);
                }
            }
            if (c >= kMinLargeSize)
            {
                if (m_maxFast & 1)
                {
                    ConsolidateFastBinsInternal();
                }
            }
            else
            {
                Chunk* bin = Bin(SmallBinIndex(c));
                Chunk* victim = bin->bk;
                if (victim != bin && FitsSide(victim, c, high))
                {
                    Unlink(victim);
                    SetInUse(victim, c);
                    return UserFromChunk(victim);
                }
            }

            // Sort the unsorted list into the bins, returning an exact fit on the way.
            Chunk* unsorted = Bin(1);
            while (unsorted->bk != unsorted)
            {
                Chunk* victim = unsorted->bk;
                const size_t size = ChunkSize(victim);
                if (c < kMinLargeSize && victim == m_lastRemainder && victim->fd == unsorted &&
                    size > c + kMinChunkSize && FitsSide(victim, c, high))
                {
                    Unlink(victim);
                    SplitOff(victim, c, true);
                    m_lastRemainder = ChunkAt(victim, c);
                    return UserFromChunk(victim);
                }
                Unlink(victim);
                if (size == c && FitsSide(victim, c, high))
                {
                    SetInUse(victim, c);
                    return UserFromChunk(victim);
                }
                InsertIntoBin(victim);
            }
            UnmarkBin(1);

            // Best fit in the request's own large bin, then the first fitting bin above it.
            const size_t index = BinIndex(c);
            Chunk* chosen = nullptr;
            if (c >= kMinLargeSize)
            {
                Chunk* bin = Bin(index);
                for (Chunk* x = bin->fd; x != bin; x = x->fd)
                {
                    if (ChunkSize(x) >= c && FitsSide(x, c, high))
                    {
                        chosen = x;
                        break;
                    }
                }
            }
            for (size_t i = index + 1; !chosen && i < kBinCount; ++i)
            {
                // Skip to the next marked bin a map word at a time.
                const uint32_t word = m_binMap[i >> 5] & (~0u << (i & 31));
                if (!word)
                {
                    i |= 31;
                    continue;
                }
                i = (i & ~size_t{31}) + static_cast<size_t>(__builtin_ctz(word));
                Chunk* bin = Bin(i);
                if (bin->fd == bin)
                {
                    UnmarkBin(i);
                    continue;
                }
                for (Chunk* x = bin->fd; x != bin; x = x->fd)
                {
                    if (ChunkSize(x) >= c && FitsSide(x, c, high))
                    {
                        chosen = x;
                        break;
                    }
                }
            }
            if (chosen)
            {
                Unlink(chosen);
                SplitOff(chosen, c, true);
                return UserFromChunk(chosen);
            }
        }

        // The top chunk: low requests from its start, high ones from its end.
        const size_t topSize = ChunkSize(m_top);
        if (m_top != &m_dummyTop && topSize >= c + kMinChunkSize)
        {
            Chunk* top = m_top;
            if (!high || m_splitPoint == 0)
            {
                Chunk* victim = top;
                Chunk* rest = ChunkAt(top, c);
                rest->size = (topSize - c) | kFlagPrevInUse;
                victim->size = c | (victim->size & kFlagPrevInUse);
                SetTop(rest);
                return UserFromChunk(victim);
            }
            Chunk* victim = ChunkAt(top, topSize - c);
            victim->prevSize = topSize - c;
            victim->size = c;
            SetInUse(victim, c);
            top->size = (topSize - c) | (top->size & kFlagPrevInUse);
            SetTop(top);
            return UserFromChunk(victim);
        }
        if (!useTop && (m_maxFast & 1))
        {
            ConsolidateFastBinsInternal();
            continue;
        }
        if (useTop)
        {
            flags &= ~kAllocationFlagUseTop;
            continue;
        }

        if (m_systemMemoryAllowed && c >= m_mappedThreshold && m_mappedCount < m_mappedMax)
        {
            if (void* p = MallocMapped(c, n))
            {
                return p;
            }
        }
        if (firstAttempt && !m_splitFrozen && m_splitPoint != 0)
        {
            firstAttempt = false;
            high = !high;
            flags |= kAllocationFlagOtherSide;
            failureCount = 0;
            continue;
        }
        if (m_systemMemoryAllowed)
        {
            if (Chunk* grown = ExtendHeap(c))
            {
                return UserFromChunk(grown);
            }
        }
        if (m_failureFunction)
        {
            ++failureCount;
            if (failureCount < m_maxFailureCount)
            {
                const int held = m_lock ? m_lock->ReleaseAll() : 0;
                const bool retry = m_failureFunction(this, n, n + 64, m_failureUserValue);
                if (m_lock)
                {
                    m_lock->Reacquire(held);
                }
                if (retry)
                {
                    continue;
                }
            }
        }
        return nullptr;
    }
}

GeneralAllocator::Chunk* GeneralAllocator::ExtendHeap(size_t c)
{
    for (CoreBlock* core = m_coreHead; core; core = core->next)
    {
        const size_t uncommitted = core->reservedSize - core->committedSize;
        if (uncommitted < c || core->committedAsWhole)
        {
            continue;
        }
        size_t amount = RoundUp(c, kCommitGranularity);
        if (amount < m_commitIncrement)
        {
            amount = m_commitIncrement;
        }
        if (amount > uncommitted)
        {
            amount = uncommitted;
        }
        char* base = reinterpret_cast<char*>(core);
        if (!Platform::CommitPages(base + core->committedSize, amount))
        {
            core->reservedSize = core->committedSize;
            continue;
        }
        Chunk* grown = FenceOf(core);
        const bool prevFree = !PrevInUse(grown);
        core->committedSize += amount;
        size_t size = amount;
        bool wasTop = false;
        if (prevFree)
        {
            Chunk* prev = PrevChunk(grown);
            size += ChunkSize(prev);
            if (prev == m_top)
            {
                wasTop = true;
            }
            else
            {
                Unlink(prev);
            }
            grown = prev;
        }
        grown->size = size | kFlagPrevInUse;
        Chunk* fence = FenceOf(core);
        fence->size = 0;
        WriteFence(core);
        fence->prevSize = size;
        if (size < c)
        {
            // Cannot happen: the commit covers the request.
            if (wasTop)
            {
                SetTop(grown);
            }
            else
            {
                InsertUnsorted(grown);
            }
            continue;
        }
        if (size - c < kMinChunkSize)
        {
            SetInUse(grown, size);
            if (wasTop)
            {
                m_top = &m_dummyTop;
                SetTop(&m_dummyTop);
            }
            return grown;
        }
        Chunk* rest = ChunkAt(grown, c);
        rest->size = (size - c) | kFlagPrevInUse;
        grown->size = c | kFlagPrevInUse;
        if (wasTop)
        {
            SetTop(rest);
        }
        else
        {
            Chunk* after = NextChunk(rest);
            after->prevSize = size - c;
            after->size &= ~kFlagPrevInUse;
            InsertUnsorted(rest);
        }
        return grown;
    }
    CoreBlock* core = NewCore(c, false);
    if (!core)
    {
        return nullptr;
    }
    Chunk* top = m_top;
    const size_t topSize = ChunkSize(top);
    if (topSize - c < kMinChunkSize)
    {
        SetInUse(top, topSize);
        m_top = &m_dummyTop;
        SetTop(&m_dummyTop);
        return top;
    }
    Chunk* rest = ChunkAt(top, c);
    rest->size = (topSize - c) | kFlagPrevInUse;
    top->size = c | (top->size & kFlagPrevInUse);
    SetTop(rest);
    return top;
}

void* GeneralAllocator::MallocMapped(size_t, size_t n)
{
    if (!m_systemMemoryAllowed)
    {
        return nullptr;
    }
    const size_t allocation =
        RoundUp(n + kChunkHeaderSize + kMappedTrailerSize + kAlignMask, kMappedGranularity);
    if (allocation < n)
    {
        return nullptr;
    }
    char* memory = static_cast<char*>(Platform::ReserveAndCommit(allocation));
    if (!memory)
    {
        return nullptr;
    }
    const uintptr_t userAddress =
        (reinterpret_cast<uintptr_t>(memory) + kChunkHeaderSize + kAlignMask) & ~uintptr_t{kAlignMask};
    Chunk* c = reinterpret_cast<Chunk*>(userAddress - kChunkHeaderSize);
    const size_t slack = reinterpret_cast<char*>(c) - memory;
    const size_t chunkSize = (allocation - slack - kMappedTrailerSize) & ~kAlignMask;
    c->prevSize = slack;
    c->size = chunkSize | kFlagMapped;
    MappedTrailer* t = TrailerOf(c);
    t->chunkSize = chunkSize;
    t->tag = kMappedTrailerTag;
    t->prev = nullptr;
    t->next = m_mappedHead;
    if (m_mappedHead)
    {
        m_mappedHead->prev = t;
    }
    m_mappedHead = t;
    ++m_mappedCount;
    m_mappedBytes += chunkSize;
    return UserFromChunk(c);
}

void GeneralAllocator::FreeMapped(Chunk* c)
{
    MappedTrailer* t = TrailerOf(c);
    if (t->prev)
    {
        t->prev->next = t->next;
    }
    else
    {
        m_mappedHead = t->next;
    }
    if (t->next)
    {
        t->next->prev = t->prev;
    }
    const size_t chunkSize = ChunkSize(c);
    --m_mappedCount;
    m_mappedBytes -= chunkSize;
    char* memory = reinterpret_cast<char*>(c) - c->prevSize;
    const size_t allocation = c->prevSize + chunkSize + kMappedTrailerSize;
    Platform::ReleaseAddressSpace(memory, RoundUp(allocation, kMappedGranularity));
}

void GeneralAllocator::Free(void* block)
{
    if (!block)
    {
        return;
    }
    ScopedLock guard(this);
    FreeInternal(block);
    MaybeAutoValidate();
}

bool GeneralAllocator::EnableThreadCache()
{
    return m_lock != nullptr && m_blockCache.Enable();
}

void* GeneralAllocator::CachedMalloc(size_t size)
{
    // Automatic validation counts every call, so it sees only the uncached path.
    if (size <= kLargestCachedChunk - kInUseOverhead && m_blockCache.IsEnabled() &&
        m_autoValidationLevel == 0)
    {
        const int sizeClass = static_cast<int>(FastBinIndex(ChunkSizeForRequest(size)));
        if (void* p = m_blockCache.AllocInline(sizeClass))
        {
            return p;
        }
    }
    return Malloc(size);
}

void GeneralAllocator::CachedFree(void* block)
{
    if (!block)
    {
        return;
    }
    if (m_blockCache.IsEnabled() && m_autoValidationLevel == 0)
    {
        // The caller owns the block, so its size stays put; the heap may only flip the
        // previous-chunk-in-use bit of this word meanwhile, and that bit is masked off. The
        // thread sanitizer cannot know that, so there the word is read under the lock.
#if defined(__SANITIZE_THREAD__) || QM_TSAN
        Lock();
        const size_t word = ChunkFromUser(block)->size;
        Unlock();
#else
        const size_t word = ChunkFromUser(block)->size;
#endif
        const size_t size = word & kSizeMask;
        if ((word & kFlagMapped) == 0 && size <= kLargestCachedChunk && size >= kMinChunkSize)
        {
            m_blockCache.FreeInline(static_cast<int>(FastBinIndex(size)), block);
            return;
        }
    }
    Free(block);
}

void GeneralAllocator::DrainThreadCaches()
{
    if (m_blockCache.IsEnabled())
    {
        // A caller inside the heap's lock must not wait for a thread that waits for that lock.
        m_blockCache.DrainAll(!(m_lock && m_lock->HeldByCaller()));
    }
}

int GeneralAllocator::RefillThreadCache(void* opaque, int sizeClass, void** blocks, int count)
{
    auto* heap = static_cast<GeneralAllocator*>(opaque);
    const size_t request = (static_cast<size_t>(sizeClass) + 2) * kAlignment - kInUseOverhead;
    ScopedLock guard(heap);
    if (!heap->m_initialised)
    {
        heap->Init();
    }
    int n = 0;
    while (n < count)
    {
        void* p = heap->MallocInternal(request, 0);
        if (!p)
        {
            break;
        }
        blocks[n++] = p;
    }
    return n;
}

void GeneralAllocator::ReturnFromThreadCache(void* opaque, int, void* const* blocks, int count)
{
    auto* heap = static_cast<GeneralAllocator*>(opaque);
    ScopedLock guard(heap);
    for (int i = 0; i < count; ++i)
    {
        heap->FreeInternal(blocks[i]);
    }
}

void GeneralAllocator::FreeInternal(void* p)
{
    if (!p)
    {
        return;
    }
    Chunk* c = ChunkFromUser(p);
    if (IsMapped(c))
    {
        FreeMapped(c);
        return;
    }
    const size_t size = ChunkSize(c);
    if (size <= GetMaxFastSize() && FitsSide(c, size, false))
    {
        c->size |= kFlagFastBin | kFlagInternal;
        Chunk*& head = m_fastBins[FastBinIndex(size)];
        c->bk = head;
        head = c;
        m_maxFast |= 1;
        return;
    }
    FreeChunk(c);
}

void GeneralAllocator::FreeChunk(Chunk* c)
{
    c->size &= ~(kFlagInternal | kFlagFastBin);
    size_t size = ChunkSize(c);
    Chunk* next = ChunkAt(c, size);
    bool intoTop = false;
    if (!PrevInUse(c))
    {
        Chunk* prev = PrevChunk(c);
        size += ChunkSize(prev);
        if (prev == m_top)
        {
            intoTop = true;
        }
        else
        {
            Unlink(prev);
        }
        c = prev;
    }
    if (next == m_top)
    {
        size += ChunkSize(next);
        intoTop = true;
    }
    else if (!PrevInUse(NextChunk(next)))
    {
        size += ChunkSize(next);
        Unlink(next);
    }
    c->size = size | kFlagPrevInUse;
    if (intoTop)
    {
        SetTop(c);
    }
    else
    {
        Chunk* after = ChunkAt(c, size);
        after->prevSize = size;
        after->size &= ~kFlagPrevInUse;
        if (m_unsortedOnFree)
        {
            InsertUnsorted(c);
        }
        else
        {
            InsertIntoBin(c);
        }
    }
    if (size > 65535 && size >= m_trimThreshold)
    {
        const CoreBlock* core = FindCore(c);
        if (core && ChunkAt(c, size) == FenceOf(core))
        {
            TrimCoreInternal(m_trimKeep);
        }
    }
}

void GeneralAllocator::ConsolidateFastBins()
{
    DrainThreadCaches();
    ScopedLock guard(this);
    ConsolidateFastBinsInternal();
}

void GeneralAllocator::ConsolidateFastBinsInternal()
{
    if (GetMaxFastSize() == 0 && !m_initialised)
    {
        Init();
        return;
    }
    const bool savedUnsorted = m_unsortedOnFree;
    m_unsortedOnFree = true;
    const size_t savedTrim = m_trimThreshold;
    m_trimThreshold = ~size_t{0};
    for (size_t i = 0; i < kFastBinCount; ++i)
    {
        Chunk* c = m_fastBins[i];
        m_fastBins[i] = nullptr;
        while (c)
        {
            Chunk* next = c->bk;
            FreeChunk(c);
            c = next;
        }
    }
    m_trimThreshold = savedTrim;
    m_unsortedOnFree = savedUnsorted;
    m_maxFast &= ~size_t{1};
}

size_t GeneralAllocator::TrimCore(size_t keep)
{
    DrainThreadCaches();
    ScopedLock guard(this);
    return TrimCoreInternal(keep);
}

size_t GeneralAllocator::TrimCoreInternal(size_t keep)
{
    size_t total = 0;
    const size_t step = RoundUp(m_commitIncrement / 2, kCommitGranularity);
    for (CoreBlock* core = m_coreHead; core; core = core->next)
    {
        if (!core->mayRelease || !core->mayDecommit || core->committedAsWhole)
        {
            continue;
        }
        Chunk* fence = FenceOf(core);
        if (PrevInUse(fence))
        {
            continue;
        }
        Chunk* last = PrevChunk(fence);
        const size_t lastSize = ChunkSize(last);
        if (lastSize <= keep + 64)
        {
            continue;
        }
        const size_t excess = lastSize - (keep + 64);
        size_t amount = excess / step * step;
        if (amount == excess)
        {
            amount -= step;
        }
        if (amount == 0)
        {
            continue;
        }
        char* base = reinterpret_cast<char*>(core);
        const size_t newCommitted = core->committedSize - amount;
        if (!Platform::DecommitPages(base + newCommitted, amount))
        {
            continue;
        }
        const bool isTop = last == m_top;
        if (!isTop)
        {
            Unlink(last);
        }
        last->size = (lastSize - amount) | kFlagPrevInUse;
        core->committedSize = newCommitted;
        Chunk* newFence = FenceOf(core);
        newFence->size = 0;
        WriteFence(core);
        if (isTop)
        {
            SetTop(last);
        }
        else
        {
            newFence->prevSize = lastSize - amount;
            InsertUnsorted(last);
        }
        total += amount;
    }
    return total;
}

void* GeneralAllocator::Calloc(size_t count, size_t size, int flags)
{
    if (size != 0 && count > kMaxRequest / size)
    {
        return nullptr;
    }
    ScopedLock guard(this);
    if (!m_initialised)
    {
        Init();
    }
    void* p = MallocInternal(count * size, flags);
    if (p && !IsMapped(ChunkFromUser(p)))
    {
        std::memset(p, 0, GetUsableSizeInternal(p));
    }
    return p;
}

void* GeneralAllocator::Realloc(void* block, size_t size, int flags)
{
    ScopedLock guard(this);
    if (!m_initialised)
    {
        Init();
    }
    const int level = m_autoValidationLevel;
    m_autoValidationLevel = 0;
    void* p = ReallocInternal(block, size, flags);
    m_autoValidationLevel = level;
    MaybeAutoValidate();
    return p;
}

void* GeneralAllocator::ReallocInternal(void* p, size_t n, int flags)
{
    if (!p)
    {
        return MallocInternal(n, flags);
    }
    if (n >= kMaxRequest)
    {
        return nullptr;
    }
    Chunk* old = ChunkFromUser(p);
    const size_t c = ChunkSizeForRequest(n);
    const size_t oldSize = ChunkSize(old);
    if (IsMapped(old))
    {
        if (oldSize >= c + kInUseOverhead)
        {
            return p;
        }
        void* moved = MallocInternal(n, flags);
        if (!moved)
        {
            return nullptr;
        }
        std::memcpy(moved, p, oldSize - kMappedOverhead);
        FreeMapped(old);
        return moved;
    }
    if (oldSize >= c)
    {
        if (oldSize - c >= kMinChunkSize)
        {
            Chunk* rest = ChunkAt(old, c);
            rest->size = (oldSize - c) | kFlagPrevInUse;
            old->size = c | (old->size & kFlagPrevInUse);
            FreeInternal(UserFromChunk(rest));
        }
        return p;
    }
    Chunk* next = ChunkAt(old, oldSize);
    if (next == m_top)
    {
        const size_t total = oldSize + ChunkSize(next);
        if (total >= c + kMinChunkSize)
        {
            old->size = c | (old->size & kFlagPrevInUse);
            Chunk* rest = ChunkAt(old, c);
            rest->size = (total - c) | kFlagPrevInUse;
            SetTop(rest);
            return p;
        }
    }
    else if (!IsMapped(next) && !PrevInUse(NextChunk(next)) && oldSize + ChunkSize(next) >= c)
    {
        const size_t total = oldSize + ChunkSize(next);
        Unlink(next);
        old->size = total | (old->size & kFlagPrevInUse);
        SetInUse(old, total);
        if (total - c >= kMinChunkSize)
        {
            Chunk* rest = ChunkAt(old, c);
            rest->size = (total - c) | kFlagPrevInUse;
            old->size = c | (old->size & kFlagPrevInUse);
            FreeInternal(UserFromChunk(rest));
        }
        return p;
    }
    void* moved = MallocInternal(n, flags);
    if (!moved)
    {
        return nullptr;
    }
    std::memcpy(moved, p, oldSize - kInUseOverhead);
    FreeInternal(p);
    return moved;
}

void* GeneralAllocator::MallocAligned(size_t size, size_t alignment, size_t alignmentOffset, int flags)
{
    ScopedLock guard(this);
    if (!m_initialised)
    {
        Init();
    }
    const int level = m_autoValidationLevel;
    m_autoValidationLevel = 0;
    void* p = MallocAlignedInternal(size, alignment, alignmentOffset, flags);
    m_autoValidationLevel = level;
    MaybeAutoValidate();
    return p;
}

void* GeneralAllocator::MallocAlignedInternal(size_t n, size_t alignment, size_t offset, int flags)
{
    if (alignment <= kAlignment && offset == 0 && !(flags & kAllocationFlagAlwaysAlign))
    {
        return MallocInternal(n, flags);
    }
    if (alignment < kAlignment)
    {
        alignment = kAlignment;
    }
    size_t power = kAlignment;
    while (power < alignment)
    {
        power <<= 1;
    }
    alignment = power;
    offset = (offset + kAlignMask) & ~kAlignMask;
    if (n >= kMaxRequest || alignment >= kMaxRequest || offset >= kMaxRequest)
    {
        return nullptr;
    }
    const size_t c = ChunkSizeForRequest(n);
    if ((flags & (kAllocationFlagEndFit | kAllocationFlagBestFit)) ==
        (kAllocationFlagEndFit | kAllocationFlagBestFit))
    {
        if (void* placed = MallocAlignedFromFreeChunks(c, alignment, offset, flags))
        {
            return placed;
        }
    }
    void* raw = MallocInternal(n + alignment + offset + kMinChunkSize, flags);
    if (!raw)
    {
        return nullptr;
    }
    Chunk* chunk = ChunkFromUser(raw);
    const uintptr_t user = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = ((user + offset + alignment - 1) & ~uintptr_t{alignment - 1}) - offset;
    while (aligned < user)
    {
        aligned += alignment;
    }
    if (aligned != user && aligned - user < kMinChunkSize)
    {
        aligned += alignment;
    }
    const size_t lead = aligned - user;
    Chunk* result = ChunkFromUser(reinterpret_cast<void*>(aligned));
    const size_t chunkSize = ChunkSize(chunk);
    if (IsMapped(chunk))
    {
        if (lead)
        {
            MappedTrailer* t = TrailerOf(chunk);
            result->prevSize = chunk->prevSize + lead;
            result->size = (chunkSize - lead) | kFlagMapped;
            t->chunkSize = chunkSize - lead;
            m_mappedBytes -= lead;
        }
        return reinterpret_cast<void*>(aligned);
    }
    if (lead)
    {
        result->size = (chunkSize - lead) | kFlagPrevInUse;
        chunk->size = lead | (chunk->size & kFlagPrevInUse);
        FreeInternal(raw);
    }
    const size_t resultSize = ChunkSize(result);
    if (resultSize - c >= kMinChunkSize)
    {
        Chunk* rest = ChunkAt(result, c);
        rest->size = (resultSize - c) | kFlagPrevInUse;
        result->size = c | (result->size & kFlagPrevInUse);
        FreeInternal(UserFromChunk(rest));
    }
    return reinterpret_cast<void*>(aligned);
}

uintptr_t GeneralAllocator::AlignedPositionIn(const Chunk* x, size_t c, size_t alignment, size_t offset) const
{
    // The first user position in x that is aligned and leaves a leading part of 0 or at least a
    // minimum chunk; the trailing part is absorbed when it is too small to stand alone.
    const uintptr_t start = reinterpret_cast<uintptr_t>(x) + kChunkHeaderSize;
    uintptr_t q = ((start + offset + alignment - 1) & ~uintptr_t{alignment - 1}) - offset;
    while (q < start)
    {
        q += alignment;
    }
    if (q != start && q - start < kMinChunkSize)
    {
        q += alignment;
    }
    const size_t lead = q - start;
    return ChunkSize(x) >= lead + c ? q : 0;
}

void* GeneralAllocator::TakeAlignedFrom(Chunk* x, uintptr_t q, size_t c)
{
    Unlink(x);
    const size_t whole = ChunkSize(x);
    Chunk* result = ChunkFromUser(reinterpret_cast<void*>(q));
    const size_t lead = reinterpret_cast<uintptr_t>(result) - reinterpret_cast<uintptr_t>(x);
    size_t size = whole - lead;
    if (size - c >= kMinChunkSize)
    {
        size = c;
    }
    if (lead)
    {
        x->size = lead | kFlagPrevInUse;
        result->prevSize = lead;
        result->size = size;
        InsertUnsorted(x);
    }
    else
    {
        result->size = size | kFlagPrevInUse;
    }
    Chunk* after = ChunkAt(result, size);
    if (whole - lead > size)
    {
        const size_t rest = whole - lead - size;
        after->size = rest | kFlagPrevInUse;
        Chunk* next = ChunkAt(after, rest);
        next->prevSize = rest;
        next->size &= ~kFlagPrevInUse;
        InsertUnsorted(after);
    }
    else
    {
        after->size |= kFlagPrevInUse;
    }
    return reinterpret_cast<void*>(q);
}

void* GeneralAllocator::MallocAlignedFromFreeChunks(size_t c, size_t alignment, size_t offset, int flags)
{
    const bool high = (flags & kAllocationFlagHigh) != 0;
    const uintptr_t top = m_top == &m_dummyTop ? 0 : reinterpret_cast<uintptr_t>(m_top);
    const size_t topSize = ChunkSize(m_top);
    Chunk* lowChunk = nullptr;
    uintptr_t lowPosition = 0;
    Chunk* highChunk = nullptr;
    uintptr_t highPosition = 0;
    for (size_t i = 1; i < kBinCount; ++i)
    {
        Chunk* bin = Bin(i);
        for (Chunk* x = bin->fd; x != bin; x = x->fd)
        {
            if (ChunkSize(x) < c)
            {
                continue;
            }
            const uintptr_t q = AlignedPositionIn(x, c, alignment, offset);
            if (!q)
            {
                continue;
            }
            const uintptr_t address = reinterpret_cast<uintptr_t>(x);
            if (top && address + 0x500000 < top &&
                (!lowChunk || address < reinterpret_cast<uintptr_t>(lowChunk)))
            {
                lowChunk = x;
                lowPosition = q;
            }
            if (top && address >= top && (!highChunk || address > reinterpret_cast<uintptr_t>(highChunk)))
            {
                highChunk = x;
                highPosition = q;
            }
        }
    }
    bool preferLow = (flags & kAllocationFlagPerfHigh) != 0;
    if (topSize > 0x1400007)
    {
        preferLow = false;
    }
    if (high && highChunk)
    {
        return TakeAlignedFrom(highChunk, highPosition, c);
    }
    if ((!high || preferLow) && lowChunk)
    {
        return TakeAlignedFrom(lowChunk, lowPosition, c);
    }
    if (high && !preferLow && top)
    {
        // Carve from the end of top, keeping a minimum chunk of top in front.
        const uintptr_t topEnd = top + topSize;
        if (topEnd < c + kChunkHeaderSize + offset)
        {
            return nullptr;
        }
        const uintptr_t q = ((topEnd - c + kChunkHeaderSize + offset) & ~uintptr_t{alignment - 1}) - offset;
        const uintptr_t chunkStart = q - kChunkHeaderSize;
        if (chunkStart >= top + kMinChunkSize && chunkStart + c <= topEnd)
        {
            Chunk* victim = reinterpret_cast<Chunk*>(chunkStart);
            const size_t size = topEnd - chunkStart;
            const size_t remaining = chunkStart - top;
            victim->prevSize = remaining;
            victim->size = size;
            SetInUse(victim, size);
            m_top->size = remaining | (m_top->size & kFlagPrevInUse);
            SetTop(m_top);
            return reinterpret_cast<void*>(q);
        }
    }
    return nullptr;
}

void** GeneralAllocator::MallocMultiple(size_t count, const size_t* sizes, void** results, int flags)
{
    if (count == 0)
    {
        return nullptr;
    }
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (sizes[i] >= kMaxRequest)
        {
            return nullptr;
        }
        total += ChunkSizeForRequest(sizes[i]);
    }
    const size_t arrayChunk = results ? 0 : ChunkSizeForRequest(count * sizeof(void*));
    total += arrayChunk;
    ScopedLock guard(this);
    if (!m_initialised)
    {
        Init();
    }
    const size_t savedMax = m_mappedMax;
    m_mappedMax = 0;
    void* raw = MallocInternal(total - kInUseOverhead, flags & ~kAllocationFlagMMap);
    m_mappedMax = savedMax;
    if (!raw)
    {
        return nullptr;
    }
    Chunk* chunk = ChunkFromUser(raw);
    size_t remaining = ChunkSize(chunk);
    const size_t firstBits = chunk->size & kFlagPrevInUse;
    if (!results)
    {
        Chunk* arrayChunkStart = ChunkAt(chunk, remaining - arrayChunk);
        arrayChunkStart->size = arrayChunk | kFlagPrevInUse;
        results = static_cast<void**>(UserFromChunk(arrayChunkStart));
        remaining -= arrayChunk;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const size_t size = i + 1 == count ? remaining : ChunkSizeForRequest(sizes[i]);
        chunk->size = size | (i == 0 ? firstBits : kFlagPrevInUse);
        results[i] = UserFromChunk(chunk);
        remaining -= size;
        chunk = ChunkAt(chunk, size);
    }
    return results;
}

size_t GeneralAllocator::GetUsableSize(const void* block) const
{
    if (!block)
    {
        return 0;
    }
    ScopedLock guard(const_cast<GeneralAllocator*>(this));
    return GetUsableSizeInternal(block);
}

size_t GeneralAllocator::GetUsableSizeInternal(const void* block) const
{
    const Chunk* c = ChunkFromUser(block);
    if (IsMapped(c))
    {
        return ChunkSize(c) - kMappedOverhead;
    }
    if (ChunkInUse(c))
    {
        return ChunkSize(c) - kInUseOverhead;
    }
    return 0;
}

size_t GeneralAllocator::GetChunkSize(const void* block) const
{
    return block ? ChunkSize(ChunkFromUser(block)) : 0;
}

bool GeneralAllocator::IsMappedBlock(const void* block) const
{
    return block && IsMapped(ChunkFromUser(block));
}

bool GeneralAllocator::IsInFastBin(const void* block) const
{
    return block && IsFastChunk(ChunkFromUser(block));
}

size_t GeneralAllocator::GetLargestFreeBlock(bool consolidateFirst)
{
    DrainThreadCaches();
    ScopedLock guard(this);
    if (consolidateFirst)
    {
        ConsolidateFastBinsInternal();
    }
    size_t largest = m_top == &m_dummyTop ? 0 : ChunkSize(m_top);
    for (size_t i = kBinCount - 1; i >= 2; --i)
    {
        Chunk* bin = Bin(i);
        if (bin->fd != bin)
        {
            // Small bins hold one size; large bins keep ascending order, so the last is largest.
            const size_t size = ChunkSize(bin->bk);
            if (size > largest)
            {
                largest = size;
            }
            break;
        }
    }
    Chunk* unsorted = Bin(1);
    for (Chunk* x = unsorted->fd; x != unsorted; x = x->fd)
    {
        if (ChunkSize(x) > largest)
        {
            largest = ChunkSize(x);
        }
    }
    if (!consolidateFirst && largest < GetMaxFastSize())
    {
        for (size_t i = 0; i < kFastBinCount; ++i)
        {
            if (m_fastBins[i] && ChunkSize(m_fastBins[i]) > largest)
            {
                largest = ChunkSize(m_fastBins[i]);
            }
        }
    }
    return largest;
}

bool GeneralAllocator::IsHighAddress(const void* p) const
{
    ScopedLock guard(const_cast<GeneralAllocator*>(this));
    return m_splitPoint != 0 && FindCore(p) && reinterpret_cast<uintptr_t>(p) >= m_splitPoint;
}

void* GeneralAllocator::AsType(uint32_t typeId)
{
    return typeId == kTypeId ? this : nullptr;
}

size_t GeneralAllocator::GetCoreBlockCount() const
{
    size_t count = 0;
    for (const CoreBlock* core = m_coreHead; core; core = core->next)
    {
        ++count;
    }
    return count;
}

size_t GeneralAllocator::GetCommittedBytes() const
{
    size_t total = 0;
    for (const CoreBlock* core = m_coreHead; core; core = core->next)
    {
        total += core->committedSize;
    }
    return total;
}

void GeneralAllocator::SetOption(int option, long long value)
{
    if (option == kOptionEnableThreadSafety)
    {
        if (value)
        {
            m_lock = &m_lockStorage;
        }
        else
        {
            // Per-thread caches rest on the lock.
            m_blockCache.Disable();
            m_lock = nullptr;
        }
        return;
    }
    ScopedLock guard(this);
    const size_t v = static_cast<size_t>(value);
    switch (option)
    {
    case kOptionSystemMemoryAllowed:
        m_systemMemoryAllowed = value != 0;
        break;
    case kOptionCoreIncrementSize:
        m_coreIncrement =
            v == 0 ? kDefaultCoreIncrement : RoundUp(v < m_pageSize ? m_pageSize : v, m_pageSize);
        if (m_commitIncrement > m_coreIncrement)
        {
            m_commitIncrement = m_coreIncrement;
        }
        break;
    case kOptionCoreCommitSize:
        m_commitIncrement =
            v == 0 ? kDefaultCommitIncrement : RoundUp(v < m_pageSize ? m_pageSize : v, m_pageSize);
        if (m_commitIncrement > m_coreIncrement)
        {
            m_commitIncrement = m_coreIncrement;
        }
        break;
    case kOptionMaxFastBinRequestSize:
        ConsolidateFastBinsInternal();
        m_maxFast = value <= 0 ? 0 : ChunkSizeForRequest(v < kMaxFastRequestCap ? v : kMaxFastRequestCap);
        break;
    case kOptionTrimThreshold:
        m_trimThreshold = v;
        break;
    case kOptionTopChunkMinSize:
        m_trimKeep = v;
        break;
    case kOptionMMapThreshold:
        m_mappedThreshold = v;
        break;
    case kOptionMMapMaxAllowed:
        m_mappedMax = v;
        break;
    case kOptionMMapTopDown:
        // Linux places fresh mappings top-down already; the flag is kept for the reports.
        m_topDown = value != 0;
        break;
    case kOptionEnableReportInternalBlocks:
        m_reportInternal = value != 0;
        break;
    case kOptionMaxMallocFailureCount:
        m_maxFailureCount = static_cast<int>(value);
        break;
    case kOptionEnableUnsortedBin:
        m_unsortedOnFree = value != 0;
        break;
    default:
        break;
    }
}

void GeneralAllocator::SetMallocFailureFunction(MallocFailureFunction function, void* userValue)
{
    ScopedLock guard(this);
    m_failureFunction = function;
    m_failureUserValue = userValue;
}

void GeneralAllocator::SetAssertionFailureFunction(AssertionFunction function, void* context)
{
    m_assertionFunction = function ? function : DefaultAssertion;
    m_assertionContext = context;
}

void GeneralAllocator::SetTraceFunction(TraceFunction function, void* context)
{
    m_traceFunction = function ? function : DefaultTrace;
    m_traceContext = context;
}

void GeneralAllocator::SetAutoHeapValidation(int level, int frequency)
{
    ScopedLock guard(this);
    m_autoValidationLevel = level;
    m_autoValidationFrequency = frequency < 1 ? 1 : frequency;
    m_autoValidationCounter = 0;
}

void GeneralAllocator::MaybeAutoValidate()
{
    if (m_autoValidationLevel > 0 && ++m_autoValidationCounter >= m_autoValidationFrequency)
    {
        m_autoValidationCounter = 0;
        if (!ValidateHeap(m_autoValidationLevel))
        {
            AssertionFailure("GeneralAllocator::ValidateHeap failure.");
        }
    }
}

void GeneralAllocator::AssertionFailure(const char* text)
{
    if (m_assertionFunction)
    {
        m_assertionFunction(text, m_assertionContext);
    }
}

void GeneralAllocator::Trace(const char* text)
{
    if (m_traceFunction)
    {
        m_traceFunction(text, m_traceContext);
    }
}
} // namespace QN::Allocator

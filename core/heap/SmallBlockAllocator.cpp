// Pools of fixed-size items: allocation is a table lookup and a list pop; each pool keeps its
// cores ordered by free items so that allocations concentrate in the fullest cores and empty
// cores can be handed back.
#include "core/heap/SmallBlockAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace QN::Allocator
{
namespace
{
void SmallBlockDefaultTrace(const char* text, void*)
{
    if (write(STDERR_FILENO, text, std::strlen(text)) < 0)
    {
        return;
    }
}

void SmallBlockDefaultAssertion(const char* text, void*)
{
    SmallBlockDefaultTrace(text, nullptr);
    SmallBlockDefaultTrace("\n", nullptr);
    std::abort();
}

void*& NextOf(void* item)
{
    return *static_cast<void**>(item);
}
} // namespace

SmallBlockAllocator::~SmallBlockAllocator()
{
    Shutdown();
}

bool SmallBlockAllocator::Init(const Parameters& given, CoreAllocationFunction coreAllocation,
                               CoreFreeFunction coreFree, void* userValue)
{
    if (m_pools)
    {
        return false;
    }
    Parameters parameters = given;
    if (parameters.poolCount <= 0)
    {
        parameters = {};
        parameters.poolCount = 16;
        for (int i = 0; i < 16; ++i)
        {
            parameters.itemSize[i] = 8 * (i + 1);
            parameters.coreSize[i] = 288 + 256 * i;
        }
        parameters.wasteAllowance = 8;
        parameters.upgradeAllowance = 12;
        parameters.reserved = 128;
    }
    if (parameters.poolCount > kMaxPools)
    {
        parameters.poolCount = kMaxPools;
    }
    m_coreAllocation = coreAllocation;
    m_coreFree = coreFree;
    m_userValue = userValue;
    if (!m_assertionFunction)
    {
        m_assertionFunction = SmallBlockDefaultAssertion;
    }
    if (!m_traceFunction)
    {
        m_traceFunction = SmallBlockDefaultTrace;
    }
    const size_t poolBytes = sizeof(Pool) * static_cast<size_t>(parameters.poolCount);
    if (parameters.poolStorage)
    {
        m_pools = static_cast<Pool*>(parameters.poolStorage);
        m_poolsFromCore = false;
    }
    else
    {
        m_pools = static_cast<Pool*>(m_coreAllocation(this, poolBytes, alignof(Pool), 0, m_userValue));
        m_poolsFromCore = true;
    }
    if (!m_pools)
    {
        return false;
    }
    m_poolCount = parameters.poolCount;
    m_wasteAllowance = parameters.wasteAllowance;
    m_upgradeAllowance = parameters.upgradeAllowance;
    m_reserved = parameters.reserved;
    m_largestItemSize = 0;
    for (int i = 0; i < m_poolCount; ++i)
    {
        Pool& pool = m_pools[i];
        uint32_t itemSize = parameters.itemSize[i] < kMinItemSize ? kMinItemSize : parameters.itemSize[i];
        itemSize = (itemSize + 7) & ~7u;
        uint32_t alignment = 1;
        while (alignment * 2 <= itemSize)
        {
            alignment *= 2;
        }
        pool = {};
        pool.itemSize = itemSize;
        pool.alignment = alignment;
        pool.coreSize = parameters.coreSize[i];
        m_coreSizes[i] = parameters.coreSize[i];
        if (itemSize > m_largestItemSize)
        {
            m_largestItemSize = itemSize;
        }
    }
    m_lookupLength = m_largestItemSize / 8;
    m_lookup = static_cast<uint8_t*>(m_coreAllocation(this, m_lookupLength, 4, 0, m_userValue));
    if (!m_lookup)
    {
        Shutdown();
        return false;
    }
    int pool = 0;
    for (size_t step = 0; step < m_lookupLength; ++step)
    {
        const size_t request = (step + 1) * 8;
        while (pool < m_poolCount - 1 && m_pools[pool].itemSize < request)
        {
            ++pool;
        }
        m_lookup[step] = static_cast<uint8_t>(pool);
    }
    return true;
}

void SmallBlockAllocator::Shutdown()
{
    if (!m_pools)
    {
        return;
    }
    for (int i = 0; i < m_poolCount; ++i)
    {
        Core* core = m_pools[i].first;
        while (core)
        {
            Core* next = core->next;
            m_coreFree(this, core, core->coreSize, m_userValue);
            core = next;
        }
        m_pools[i].first = nullptr;
        m_pools[i].current = nullptr;
    }
    if (m_lookup)
    {
        m_coreFree(this, m_lookup, m_lookupLength, m_userValue);
    }
    if (m_poolsFromCore)
    {
        m_coreFree(this, m_pools, sizeof(Pool) * static_cast<size_t>(m_poolCount), m_userValue);
    }
    m_pools = nullptr;
    m_lookup = nullptr;
    m_poolCount = 0;
    m_lookupLength = 0;
    m_largestItemSize = 0;
    m_coreAddressMask = 0;
}

void SmallBlockAllocator::SetReleaseEmptyCores(bool release)
{
    for (int i = 0; i < m_poolCount; ++i)
    {
        m_pools[i].releaseEmptyCores = release;
    }
}

void SmallBlockAllocator::SetAssertionFailureFunction(AssertionFunction function, void* context)
{
    m_assertionFunction = function ? function : SmallBlockDefaultAssertion;
    m_assertionContext = context;
}

void SmallBlockAllocator::SetTraceFunction(TraceFunction function, void* context)
{
    m_traceFunction = function ? function : SmallBlockDefaultTrace;
    m_traceContext = context;
}

void SmallBlockAllocator::UnlinkCore(Pool* pool, Core* core)
{
    if (core->prev)
    {
        core->prev->next = core->next;
    }
    else
    {
        pool->first = core->next;
    }
    if (core->next)
    {
        core->next->prev = core->prev;
    }
    core->prev = nullptr;
    core->next = nullptr;
}

void SmallBlockAllocator::InsertCoreBefore(Pool* pool, Core* core, Core* before)
{
    core->next = before;
    core->prev = before->prev;
    if (before->prev)
    {
        before->prev->next = core;
    }
    else
    {
        pool->first = core;
    }
    before->prev = core;
}

void SmallBlockAllocator::InsertCoreAfter(Pool*, Core* core, Core* after)
{
    core->prev = after;
    core->next = after->next;
    if (after->next)
    {
        after->next->prev = core;
    }
    after->next = core;
}

bool SmallBlockAllocator::NewCore(Pool* pool)
{
    char* memory = static_cast<char*>(
        m_coreAllocation(this, pool->coreSize, pool->alignment, kCoreHeaderSize, m_userValue));
    if (!memory)
    {
        return false;
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t first = (base + kCoreHeaderSize - 1 + pool->alignment) & ~uintptr_t{pool->alignment - 1u};
    const uintptr_t end = base + pool->coreSize;
    const size_t count = first < end ? (end - first) / pool->itemSize : 0;
    if (count == 0)
    {
        m_coreFree(this, memory, pool->coreSize, m_userValue);
        return false;
    }
    Core* core = reinterpret_cast<Core*>(memory);
    core->firstItem = reinterpret_cast<char*>(first);
    core->pool = pool;
    core->coreSize = pool->coreSize;
    core->freeCount = static_cast<uint32_t>(count);
    core->itemSize = pool->itemSize;
    core->itemCount = static_cast<uint32_t>(count);
    char* item = core->firstItem;
    for (size_t i = 0; i + 1 < count; ++i)
    {
        NextOf(item) = item + pool->itemSize;
        item += pool->itemSize;
    }
    NextOf(item) = nullptr;
    core->freeHead = core->firstItem;
    core->prev = nullptr;
    core->next = pool->first;
    if (pool->first)
    {
        pool->first->prev = core;
    }
    pool->first = core;
    pool->current = core;
    if (m_coreAddressMask && (base & ~m_coreAddressMask))
    {
        m_coreAddressMask = 0;
    }
    return true;
}

void* SmallBlockAllocator::Pop(Pool* pool)
{
    Core* core = pool->current;
    void* item = core->freeHead;
    core->freeHead = NextOf(item);
    --core->freeCount;
    if (!core->freeHead)
    {
        Core* c = core->prev;
        while (c && c->freeCount == 0)
        {
            c = c->prev;
        }
        pool->current = c;
    }
    return item;
}

void* SmallBlockAllocator::Alloc(size_t size)
{
    if (!m_pools || size > m_largestItemSize)
    {
        return nullptr;
    }
    if (size == 0)
    {
        size = 1;
    }
    for (;;)
    {
        Pool* pool = &m_pools[PoolIndexFor(size)];
        if (pool->current)
        {
            return Pop(pool);
        }
        for (Pool* other = pool + 1; other < m_pools + m_poolCount &&
                                     other->itemSize < size + static_cast<size_t>(m_upgradeAllowance);
             ++other)
        {
            if (other->current)
            {
                return Pop(other);
            }
        }
        if (!NewCore(pool))
        {
            return nullptr;
        }
    }
}

void* SmallBlockAllocator::AllocAligned(size_t size, size_t alignment)
{
    if (!m_pools || size > m_largestItemSize)
    {
        return nullptr;
    }
    if (size == 0)
    {
        size = 1;
    }
    if (alignment < 8)
    {
        alignment = 8;
    }
    bool madeCore = false;
    for (;;)
    {
        Pool* own = &m_pools[PoolIndexFor(size)];
        for (Pool* pool = own; pool < m_pools + m_poolCount; ++pool)
        {
            if (pool != own && (static_cast<size_t>(m_upgradeAllowance) < alignment ||
                                pool->itemSize >= size + static_cast<size_t>(m_upgradeAllowance)))
            {
                break;
            }
            if (pool != own && !pool->current)
            {
                continue;
            }
            for (Core* core = pool->current; core; core = core->prev)
            {
                void** link = &core->freeHead;
                for (void* item = core->freeHead; item; link = &NextOf(item), item = NextOf(item))
                {
                    if (reinterpret_cast<uintptr_t>(item) % alignment != 0)
                    {
                        continue;
                    }
                    *link = NextOf(item);
                    --core->freeCount;
                    if (core->freeCount == 0 && core == pool->current)
                    {
                        Core* c = core->prev;
                        while (c && c->freeCount == 0)
                        {
                            c = c->prev;
                        }
                        pool->current = c;
                    }
                    Core* last = nullptr;
                    for (Core* x = core->next; x && x->freeCount > core->freeCount; x = x->next)
                    {
                        last = x;
                    }
                    if (last && pool->current != core)
                    {
                        UnlinkCore(pool, core);
                        InsertCoreAfter(pool, core, last);
                    }
                    return item;
                }
            }
        }
        if (madeCore || own->itemSize * 8 < alignment || m_largestItemSize < 2 * alignment || !NewCore(own))
        {
            return nullptr;
        }
        madeCore = true;
    }
}

void* SmallBlockAllocator::Realloc(void* item, size_t size)
{
    if (!item)
    {
        return Alloc(size);
    }
    Core* core = FindCore(item, 0);
    if (!core)
    {
        return nullptr;
    }
    const size_t itemSize = core->itemSize;
    if (size < itemSize && size > itemSize - static_cast<size_t>(m_upgradeAllowance))
    {
        return item;
    }
    void* moved = Alloc(size);
    if (!moved)
    {
        return nullptr;
    }
    std::memcpy(moved, item, size < itemSize ? size : itemSize);
    Free(item);
    return moved;
}

SmallBlockAllocator::Core* SmallBlockAllocator::FindCore(const void* p, size_t sizeHint) const
{
    if (!m_pools)
    {
        return nullptr;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (m_coreAddressMask)
    {
        return reinterpret_cast<Core*>(address & m_coreAddressMask);
    }
    const int start = sizeHint && sizeHint <= m_largestItemSize ? PoolIndexFor(sizeHint) : 0;
    for (int n = 0; n < m_poolCount; ++n)
    {
        const Pool& pool = m_pools[(start + n) % m_poolCount];
        for (Core* core = pool.first; core; core = core->next)
        {
            const uintptr_t base = reinterpret_cast<uintptr_t>(core);
            if (address >= base && address < base + core->coreSize)
            {
                return core;
            }
        }
    }
    return nullptr;
}

void SmallBlockAllocator::Free(void* item)
{
    if (!item)
    {
        return;
    }
    Core* core = FindCore(item, 0);
    if (!core)
    {
        return;
    }
    Pool* pool = core->pool;
    NextOf(item) = core->freeHead;
    core->freeHead = item;
    ++core->freeCount;
    if (core != pool->current && pool->releaseEmptyCores && core->freeCount == core->itemCount)
    {
        UnlinkCore(pool, core);
        m_coreFree(this, core, core->coreSize, m_userValue);
        return;
    }
    // Move toward the front past cores that have fewer free items.
    Core* lastPassed = nullptr;
    for (Core* x = core->prev; x; x = x->prev)
    {
        const bool pass = x->freeCount == 0 || x->itemCount > core->itemCount ||
                          (x->itemCount == core->itemCount && x->freeCount <= core->freeCount);
        if (!pass)
        {
            break;
        }
        lastPassed = x;
    }
    if (lastPassed)
    {
        UnlinkCore(pool, core);
        InsertCoreBefore(pool, core, lastPassed);
    }
    if (!pool->current)
    {
        pool->current = core;
    }
    while (pool->current->next && pool->current->next->freeCount > 0)
    {
        pool->current = pool->current->next;
    }
}

bool SmallBlockAllocator::IsFree(const Core* core, const void* item) const
{
    for (const void* x = core->freeHead; x; x = *static_cast<void* const*>(x))
    {
        if (x == item)
        {
            return true;
        }
    }
    return false;
}

const void* SmallBlockAllocator::ValidateAddress(const void* p, int mode) const
{
    const Core* core = FindCore(p, 0);
    if (!core)
    {
        return nullptr;
    }
    if (mode == -1)
    {
        return p;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = reinterpret_cast<uintptr_t>(core->firstItem);
    if (address < first || address >= first + size_t{core->itemCount} * core->itemSize)
    {
        return nullptr;
    }
    const void* item =
        reinterpret_cast<const void*>(first + (address - first) / core->itemSize * core->itemSize);
    if (IsFree(core, item) || (mode != 0 && item != p))
    {
        return nullptr;
    }
    return item;
}

void* SmallBlockAllocator::FindItem(const void* p, size_t sizeHint, Pool** pool, Core** core) const
{
    Core* found = FindCore(p, sizeHint);
    if (!found)
    {
        return nullptr;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = reinterpret_cast<uintptr_t>(found->firstItem);
    if (address < first)
    {
        return nullptr;
    }
    if (pool)
    {
        *pool = found->pool;
    }
    if (core)
    {
        *core = found;
    }
    return reinterpret_cast<void*>(first + (address - first) / found->itemSize * found->itemSize);
}

size_t SmallBlockAllocator::GetItemSize(const void* p) const
{
    const Core* core = FindCore(p, 0);
    return core ? core->itemSize : 0;
}

size_t SmallBlockAllocator::GetCoreCount() const
{
    size_t count = 0;
    for (int i = 0; i < m_poolCount; ++i)
    {
        for (const Core* core = m_pools[i].first; core; core = core->next)
        {
            ++count;
        }
    }
    return count;
}

size_t SmallBlockAllocator::GetBytesInUse() const
{
    size_t bytes = 0;
    for (int i = 0; i < m_poolCount; ++i)
    {
        for (const Core* core = m_pools[i].first; core; core = core->next)
        {
            bytes += size_t{core->itemCount - core->freeCount} * core->itemSize;
        }
    }
    return bytes;
}

bool SmallBlockAllocator::Validate() const
{
    int faults = 0;
    uint32_t previousSize = 0;
    for (int i = 0; i < m_poolCount; ++i)
    {
        const Pool& pool = m_pools[i];
        if (pool.itemSize <= previousSize || pool.itemSize > m_largestItemSize)
        {
            ++faults;
        }
        previousSize = pool.itemSize;
        bool currentFound = pool.current == nullptr;
        // Items of a size that is not a power of two (24, 96) are aligned only to the size's
        // largest power-of-two factor beyond the first item.
        const uint32_t sizeFactor = pool.itemSize & (~pool.itemSize + 1u);
        const uint32_t itemAlignment = pool.alignment < sizeFactor ? pool.alignment : sizeFactor;
        const Core* previous = nullptr;
        for (const Core* core = pool.first; core; previous = core, core = core->next)
        {
            if (core == pool.current)
            {
                currentFound = true;
            }
            if (core->prev != previous || (core->next && core->next->prev != core))
            {
                ++faults;
                break;
            }
            const uintptr_t base = reinterpret_cast<uintptr_t>(core);
            const uintptr_t first = reinterpret_cast<uintptr_t>(core->firstItem);
            const uintptr_t end = base + core->coreSize;
            if (first < base + kCoreHeaderSize || first >= end)
            {
                ++faults;
            }
            if (core->itemSize != pool.itemSize)
            {
                ++faults;
            }
            if (first + size_t{core->itemCount} * core->itemSize > end)
            {
                ++faults;
            }
            if (core->freeCount > core->itemCount)
            {
                ++faults;
            }
            size_t listed = 0;
            for (const void* x = core->freeHead; x && listed <= core->itemCount;
                 x = *static_cast<void* const*>(x))
            {
                ++listed;
                const uintptr_t address = reinterpret_cast<uintptr_t>(x);
                if (address < first || address >= first + size_t{core->itemCount} * core->itemSize ||
                    (address - first) % core->itemSize != 0 || address % itemAlignment != 0)
                {
                    ++faults;
                    break;
                }
            }
            if (listed != core->freeCount)
            {
                ++faults;
            }
            if (m_coreAddressMask && (base & ~m_coreAddressMask))
            {
                ++faults;
            }
        }
        if (!currentFound)
        {
            ++faults;
        }
    }
    return faults == 0;
}

size_t SmallBlockAllocator::ReportItems(TraceFunction trace, void* context, int flags) const
{
    if (!trace)
    {
        trace = m_traceFunction;
        context = m_traceContext;
    }
    constexpr size_t kWindow = 8192;
    size_t reported = 0;
    char text[64];
    for (int i = 0; i < m_poolCount; ++i)
    {
        for (const Core* core = m_pools[i].first; core; core = core->next)
        {
            // Mark free items a window at a time so no memory is needed.
            for (size_t start = 0; start < core->itemCount; start += kWindow)
            {
                uint8_t freeBits[kWindow / 8] = {};
                const uintptr_t first = reinterpret_cast<uintptr_t>(core->firstItem);
                for (const void* x = core->freeHead; x; x = *static_cast<void* const*>(x))
                {
                    const size_t index = (reinterpret_cast<uintptr_t>(x) - first) / core->itemSize;
                    if (index >= start && index < start + kWindow)
                    {
                        freeBits[(index - start) / 8] |= static_cast<uint8_t>(1u << ((index - start) % 8));
                    }
                }
                const size_t end = start + kWindow < core->itemCount ? start + kWindow : core->itemCount;
                for (size_t index = start; index < end; ++index)
                {
                    const bool free = (freeBits[(index - start) / 8] >> ((index - start) % 8)) & 1u;
                    if ((free && (flags & 4)) || (!free && (flags & 2)))
                    {
                        std::snprintf(text, sizeof text, "addr: 0x%016llx%c%c",
                                      static_cast<unsigned long long>(first + index * core->itemSize),
                                      m_fieldSeparator, m_lineEnd);
                        trace(text, context);
                        ++reported;
                    }
                }
            }
        }
    }
    return reported;
}

void SmallBlockAllocator::GetConfig(Parameters& parameters) const
{
    parameters = {};
    parameters.poolCount = m_poolCount;
    for (int i = 0; i < m_poolCount; ++i)
    {
        parameters.itemSize[i] = m_pools[i].itemSize;
        parameters.coreSize[i] = m_coreSizes[i];
    }
    parameters.wasteAllowance = m_wasteAllowance;
    parameters.upgradeAllowance = m_upgradeAllowance;
    parameters.reserved = m_reserved;
    parameters.poolStorage = m_poolsFromCore ? nullptr : m_pools;
}
} // namespace QN::Allocator

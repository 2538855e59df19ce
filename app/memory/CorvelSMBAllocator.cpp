// The small-block allocator: the pool allocator configured with seven pools, its cores taken
// from fresh address space and returned as soon as they are entirely free.
#include "app/memory/CorvelSMBAllocator.h"

#include "app/memory/SMBScopeThreadLock.h"
#include "platform/VirtualMemory.h"

#include <atomic>
#include <cstring>

namespace
{
using QN::Allocator::SmallBlockAllocator;

SmallBlockAllocator::Pool g_poolStorage[CorvelSMBAllocator::kPoolCount];
alignas(16) unsigned char g_lookupStorage[CorvelSMBAllocator::kMaxBlockSize / 8];

// The start of every live pool core, readable without the lock, so that a free finds the pool of
// its block by itself. Cores are added and removed under the allocator's lock.
constexpr int kMaxCores = 4096;
std::atomic<uintptr_t> g_coreBases[kMaxCores];
std::atomic<int> g_coreLimit{0};
thread_local int t_coreHint = 0;

void* AllocateCore(SmallBlockAllocator*, size_t size, size_t, size_t, void*)
{
    if (size == sizeof g_lookupStorage)
    {
        return g_lookupStorage;
    }
    void* core = Platform::ReserveAndCommit(size);
    if (core && size == CorvelSMBAllocator::kPoolCoreSize)
    {
        for (int i = 0; i < kMaxCores; ++i)
        {
            if (g_coreBases[i].load(std::memory_order_relaxed) == 0)
            {
                g_coreBases[i].store(reinterpret_cast<uintptr_t>(core), std::memory_order_release);
                if (g_coreLimit.load(std::memory_order_relaxed) <= i)
                {
                    g_coreLimit.store(i + 1, std::memory_order_release);
                }
                break;
            }
        }
    }
    return core;
}

void ReleasePoolCore(SmallBlockAllocator*, void* core, size_t size, void*)
{
    if (core == g_lookupStorage)
    {
        return;
    }
    const int limit = g_coreLimit.load(std::memory_order_relaxed);
    for (int i = 0; i < limit; ++i)
    {
        if (g_coreBases[i].load(std::memory_order_relaxed) == reinterpret_cast<uintptr_t>(core))
        {
            g_coreBases[i].store(0, std::memory_order_release);
            break;
        }
    }
    Platform::ReleaseAddressSpace(core, size);
}

// The pool of a block in a live core, or -1 (a core not listed or an address in no core).
int PoolOfBlock(const void* block)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const auto poolOf = [address](int i) -> int
    {
        const uintptr_t base = g_coreBases[i].load(std::memory_order_acquire);
        if (base == 0 || address - base >= CorvelSMBAllocator::kPoolCoreSize ||
            address - base < SmallBlockAllocator::kCoreHeaderSize)
        {
            return -1;
        }
        const auto* core = reinterpret_cast<const SmallBlockAllocator::Core*>(base);
        return static_cast<int>(core->pool - g_poolStorage);
    };
    const int limit = g_coreLimit.load(std::memory_order_acquire);
    if (t_coreHint < limit)
    {
        const int pool = poolOf(t_coreHint);
        if (pool >= 0)
        {
            return pool;
        }
    }
    for (int i = 0; i < limit; ++i)
    {
        const int pool = poolOf(i);
        if (pool >= 0)
        {
            t_coreHint = i;
            return pool;
        }
    }
    return -1;
}
} // namespace

CorvelSMBAllocator::CorvelSMBAllocator() : CorvelMemoryAllocator("SMB Allocator", 0, true, -1)
{
    SmallBlockAllocator::Parameters parameters;
    parameters.poolCount = kPoolCount;
    for (int i = 0; i < kPoolCount; ++i)
    {
        parameters.itemSize[i] = kPoolItemSizes[i];
        parameters.coreSize[i] = kPoolCoreSize;
    }
    parameters.wasteAllowance = kUpgradeAllowance;
    parameters.upgradeAllowance = kUpgradeAllowance;
    parameters.poolStorage = g_poolStorage;
    m_pools.Init(parameters, AllocateCore, ReleasePoolCore, nullptr);
    m_pools.SetReleaseEmptyCores(true);
    // The heap underneath serves nothing here; only the pools keep per-thread caches.
    DisableThreadCache();
    m_cache.Enable();
}

CorvelSMBAllocator::~CorvelSMBAllocator()
{
    m_cache.Disable();
    SMBScopeThreadLock lock(&m_lock);
    m_pools.Shutdown();
}

int CorvelSMBAllocator::RefillCache(void* opaque, int pool, void** blocks, int count)
{
    auto* self = static_cast<CorvelSMBAllocator*>(opaque);
    const size_t itemSize = kPoolItemSizes[pool];
    SMBScopeThreadLock lock(&self->m_lock);
    int n = 0;
    while (n < count)
    {
        void* item = self->m_pools.Alloc(itemSize);
        if (!item)
        {
            break;
        }
        blocks[n++] = item;
    }
    return n;
}

void CorvelSMBAllocator::ReturnToPools(void* opaque, int, void* const* blocks, int count)
{
    auto* self = static_cast<CorvelSMBAllocator*>(opaque);
    SMBScopeThreadLock lock(&self->m_lock);
    for (int i = 0; i < count; ++i)
    {
        self->m_pools.Free(blocks[i]);
    }
}

void CorvelSMBAllocator::DrainPoolCaches()
{
    m_cache.DrainAll(!m_lock.HeldByCaller());
}

void* CorvelSMBAllocator::Alloc(size_t size, int)
{
    const int pool = m_pools.PoolIndexForSize(size);
    if (pool < 0)
    {
        return nullptr;
    }
    return m_cache.AllocInline(pool);
}

void* CorvelSMBAllocator::AllocAligned(size_t size, size_t alignment, size_t, int)
{
    SMBScopeThreadLock lock(&m_lock);
    return m_pools.AllocAligned(size, alignment);
}

void* CorvelSMBAllocator::Calloc(size_t count, size_t size, int)
{
    if (size != 0 && count > kMaxBlockSize / size)
    {
        return nullptr;
    }
    void* p = Alloc(count * size, 0);
    if (p)
    {
        std::memset(p, 0, count * size);
    }
    return p;
}

void* CorvelSMBAllocator::Realloc(void* block, size_t size, int)
{
    SMBScopeThreadLock lock(&m_lock);
    return m_pools.Realloc(block, size);
}

void CorvelSMBAllocator::Free(void* block)
{
    if (!block)
    {
        return;
    }
    const int pool = PoolOfBlock(block);
    if (pool >= 0 && pool < kPoolCount)
    {
        m_cache.FreeInline(pool, block);
        return;
    }
    // A core this table does not list (or no core): the pools decide under the lock.
    SMBScopeThreadLock lock(&m_lock);
    m_pools.Free(block);
}

const void* CorvelSMBAllocator::ValidateAddress(const void* p, int mode)
{
    DrainPoolCaches();
    SMBScopeThreadLock lock(&m_lock);
    return m_pools.ValidateAddress(p, mode);
}

ptrdiff_t CorvelSMBAllocator::GetUsableSize(const void* p)
{
    SMBScopeThreadLock lock(&m_lock);
    const size_t size = m_pools.GetItemSize(p);
    return size ? static_cast<ptrdiff_t>(size) : -1;
}

size_t CorvelSMBAllocator::GetBlockUsableSize(const void* block) const
{
    SMBScopeThreadLock lock(&m_lock);
    return m_pools.GetItemSize(block);
}

size_t CorvelSMBAllocator::GetCoreCount()
{
    DrainPoolCaches();
    SMBScopeThreadLock lock(&m_lock);
    return m_pools.GetCoreCount();
}

size_t CorvelSMBAllocator::GetBytesInUse()
{
    DrainPoolCaches();
    SMBScopeThreadLock lock(&m_lock);
    return m_pools.GetBytesInUse();
}

bool CorvelSMBAllocator::ValidatePools()
{
    DrainPoolCaches();
    SMBScopeThreadLock lock(&m_lock);
    return m_pools.Validate();
}

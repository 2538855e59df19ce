// The pool allocator for small fixed-size items: one pool per item size, each pool carving
// items from large cores obtained through caller-supplied functions. It takes no lock; the
// owner serialises every call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QN::Allocator
{
class SmallBlockAllocator
{
public:
    static constexpr int kMaxPools = 32;
    static constexpr size_t kCoreHeaderSize = 64;
    static constexpr size_t kMinItemSize = 8;

    struct Parameters
    {
        int poolCount = 0;
        uint32_t itemSize[kMaxPools] = {};
        uint32_t coreSize[kMaxPools] = {};
        int32_t wasteAllowance = 0;
        // The largest amount by which an item may exceed a request when a larger pool serves it.
        int32_t upgradeAllowance = 0;
        int32_t reserved = 0;
        void* poolStorage = nullptr;
    };

    using CoreAllocationFunction = void* (*)(SmallBlockAllocator* allocator, size_t size, size_t alignment,
                                             size_t alignmentOffset, void* userValue);
    using CoreFreeFunction = void (*)(SmallBlockAllocator* allocator, void* core, size_t size,
                                      void* userValue);
    using AssertionFunction = void (*)(const char* text, void* context);
    using TraceFunction = void (*)(const char* text, void* context);

    struct Core;
    struct Pool
    {
        Core* first;
        Core* current;
        uint32_t itemSize;
        uint32_t alignment;
        size_t coreSize;
        bool releaseEmptyCores;
    };
    // The header at the start of every core; the items follow.
    struct Core
    {
        Core* prev;
        Core* next;
        char* firstItem;
        void* freeHead;
        Pool* pool;
        size_t coreSize;
        uint32_t freeCount;
        uint32_t itemSize;
        uint32_t itemCount;
    };
    static_assert(sizeof(Core) <= kCoreHeaderSize);

    SmallBlockAllocator() = default;
    ~SmallBlockAllocator();
    SmallBlockAllocator(const SmallBlockAllocator&) = delete;
    SmallBlockAllocator& operator=(const SmallBlockAllocator&) = delete;

    // An empty configuration (pool count 0) gives 16 pools of 8 to 128 bytes.
    bool Init(const Parameters& parameters, CoreAllocationFunction coreAllocation, CoreFreeFunction coreFree,
              void* userValue);
    void Shutdown();

    void* Alloc(size_t size);
    void* AllocAligned(size_t size, size_t alignment);
    void* Realloc(void* item, size_t size);
    void Free(void* item);

    const void* ValidateAddress(const void* p, int mode) const;
    void* FindItem(const void* p, size_t sizeHint, Pool** pool = nullptr, Core** core = nullptr) const;
    bool Validate() const;
    size_t ReportItems(TraceFunction trace, void* context, int flags) const;
    void GetConfig(Parameters& parameters) const;

    void SetReleaseEmptyCores(bool release);
    void SetAssertionFailureFunction(AssertionFunction function, void* context);
    void SetTraceFunction(TraceFunction function, void* context);

    // The item size of the pool holding p, or 0 when no core holds it.
    size_t GetItemSize(const void* p) const;
    size_t GetLargestItemSize() const { return m_largestItemSize; }
    // The pool a request of size bytes is first served from, or -1 when no pool serves it.
    int PoolIndexForSize(size_t size) const
    {
        if (!m_pools || size > m_largestItemSize)
        {
            return -1;
        }
        return PoolIndexFor(size == 0 ? 1 : size);
    }
    int GetPoolCount() const { return m_poolCount; }
    const Pool* GetPool(int index) const
    {
        return index >= 0 && index < m_poolCount ? &m_pools[index] : nullptr;
    }
    size_t GetCoreCount() const;
    // Bytes of the items handed out and not yet freed, by their pools' item sizes.
    size_t GetBytesInUse() const;

private:
    Core* FindCore(const void* p, size_t sizeHint) const;
    bool NewCore(Pool* pool);
    void* Pop(Pool* pool);
    void UnlinkCore(Pool* pool, Core* core);
    void InsertCoreBefore(Pool* pool, Core* core, Core* before);
    void InsertCoreAfter(Pool* pool, Core* core, Core* after);
    bool IsFree(const Core* core, const void* item) const;
    int PoolIndexFor(size_t size) const { return m_lookup[(size - 1) / 8]; }

    Pool* m_pools = nullptr;
    int m_poolCount = 0;
    bool m_poolsFromCore = false;
    uintptr_t m_coreAddressMask = 0;
    size_t m_largestItemSize = 0;
    size_t m_lookupLength = 0;
    uint8_t* m_lookup = nullptr;
    int32_t m_wasteAllowance = 0;
    int32_t m_upgradeAllowance = 0;
    int32_t m_reserved = 0;
    uint32_t m_coreSizes[kMaxPools] = {};
    CoreAllocationFunction m_coreAllocation = nullptr;
    CoreFreeFunction m_coreFree = nullptr;
    void* m_userValue = nullptr;
    AssertionFunction m_assertionFunction = nullptr;
    void* m_assertionContext = nullptr;
    TraceFunction m_traceFunction = nullptr;
    void* m_traceContext = nullptr;
    char m_fieldSeparator = '\t';
    char m_lineEnd = '\n';
};
} // namespace QN::Allocator

// The debug variant of the general heap: per-block debug records (size, flags, name, location,
// call stack, serial number, time, guard bytes), fills, delayed freeing and allocation metrics.
// The client never builds one; it is the heap's test oracle.
#pragma once

#include "core/heap/GeneralAllocator.h"

namespace QN::Allocator
{
class GeneralAllocatorDebug : public GeneralAllocator
{
public:
    static constexpr uint32_t kTypeId = 0x8843221A;

    enum DebugFlags : unsigned
    {
        kDebugFlagHeap = 0x2,
        kDebugFlagSize = 0x4,
        kDebugFlagFlags = 0x8,
        kDebugFlagAlign = 0x10,
        kDebugFlagCallStack = 0x80,
        kDebugFlagReserved = 0x100,
        kDebugFlagSerial = 0x200,
        kDebugFlagTime = 0x400,
        kDebugFlagGuard = 0x800,
        kDebugFlagSlack = 0x1000,
        kDebugFlagGroup = 0x2000,
    };
    enum RecordKey : uint16_t
    {
        kKeyHeap = 1,
        kKeySize = 2,
        kKeyFlags = 3,
        kKeyAlign = 4,
        kKeyName = 5,
        kKeyLocation = 6,
        kKeyCallStack = 7,
        kKeyReserved = 8,
        kKeySerial = 9,
        kKeyTime = 10,
        kKeyGuard = 11,
        kKeySlack = 12,
        kKeyGroup = 13,
    };
    enum DelayedFreeMode : int
    {
        kDelayedFreeNone = 0,
        kDelayedFreeCount = 1,
        kDelayedFreeBytes = 2,
        kDelayedFreeAge = 3,
    };
    enum DebugOption : int
    {
        kOptionEnableMetrics = 1000,
        kOptionEnableSideTable = 1001,
    };
    // Allocation metrics; category 0 counts every block.
    struct Metrics
    {
        uint64_t blockCount;
        uint64_t blockTotal;
        uint64_t blockMax;
        uint64_t byteCount;
        uint64_t byteTotal;
        uint64_t byteMax;
        uint64_t userBytes;
        uint64_t debugBytes;
    };
    static_assert(sizeof(Metrics) == 64);
    static constexpr int kMetricCategoryCount = 4;
    // The first bytes of a delayed block hold its ring links (and, by age, the time of the free).
    static constexpr size_t kDelayedLinkBytes = 2 * sizeof(void*);
    static constexpr size_t kDelayedTimeBytes = sizeof(uint64_t);

    GeneralAllocatorDebug(void* core = nullptr, size_t coreSize = 0, bool mayRelease = false,
                          bool mayDecommit = false, CoreFreeFunction releaseFunction = nullptr,
                          void* releaseUserValue = nullptr);
    ~GeneralAllocatorDebug();

    void* MallocDebug(size_t size, int flags, unsigned debugFlags, const char* name, const char* file,
                      int line);
    void* MallocAlignedDebug(size_t size, size_t alignment, size_t alignmentOffset, int flags,
                             unsigned debugFlags, const char* name, const char* file, int line);
    void* CallocDebug(size_t count, size_t size, int flags, unsigned debugFlags, const char* name,
                      const char* file, int line);
    void* Malloc(size_t size, int flags = 0);
    void* MallocAligned(size_t size, size_t alignment, size_t alignmentOffset = 0, int flags = 0);
    void* Calloc(size_t count, size_t size, int flags = 0);
    void* Realloc(void* block, size_t size, int flags = 0);
    void Free(void* block);
    // The bytes the caller may use: the record area is excluded.
    size_t GetUsableSize(const void* block);
    void* AsType(uint32_t typeId);
    void SetOption(int option, long long value);

    void SetDefaultDebugFlags(unsigned flags) { m_defaultDebugFlags = flags; }
    unsigned GetDefaultDebugFlags() const { return m_defaultDebugFlags; }
    void SetGroup(uint32_t group) { m_group = group; }
    void SetDelayedFreeMode(int mode, size_t limit);
    void FlushDelayedFree(int mode, size_t limit);
    size_t GetDelayedFreeCount() const { return m_delayedCount; }
    size_t GetDelayedFreeBytes() const { return m_delayedBytes; }
    void SetFillValues(int freeFill, int delayedFreeFill, int newFill, int guardFill, int fifthFill);
    void SetGuardSize(float ratio, size_t minimum, size_t maximum);
    size_t ComputeGuardSize(size_t request) const;
    Metrics GetMetrics(int category);

    bool VerifyGuardFill(const void* block, bool atFree, bool always);
    bool VerifyDelayedFreeFill(const void* block);
    bool ValidateHeap(int level);
    // The data of a record of the block, or null; its length in *length.
    const void* FindRecord(const void* block, int key, size_t* length);
    size_t DescribeBlock(const void* block, char* buffer, size_t size);

private:
    struct DelayedLinks
    {
        void* next;
        void* prev;
    };
    // The side table maps a block to the buffer holding its records.
    struct SideEntry
    {
        const void* address;
        unsigned char* buffer;
        SideEntry* next;
    };

    void* SideAllocate(size_t size);
    SideEntry* FindSideEntry(const void* address) const;
    bool AddSideEntry(const void* address, unsigned char* buffer);
    void RemoveSideEntry(const void* address);
    void ReleaseSideTable();

    void* AllocateWithRecords(size_t size, size_t alignment, size_t offset, int flags, unsigned debugFlags,
                              const char* name, const char* file, int line, bool zero);
    size_t RecordAreaLength(const void* block) const;
    size_t UserUsable(const void* block) const;
    void ReleaseNow(void* block);
    void ReleaseDelayed(void* block);
    void Report(const char* message, const void* block);
    void CountAllocation(const void* block);
    void CountFree(const void* block);
    static size_t DescribeRecords(GeneralAllocator* heap, const BlockInfo& info, char* buffer, size_t room);

    unsigned m_defaultDebugFlags = 0;
    uint32_t m_group = 0;
    int m_flushDepth = 0;
    float m_guardRatio = 0.25f;
    size_t m_guardMinimum = 8;
    size_t m_guardMaximum = 10000;
    int m_delayedMode = kDelayedFreeNone;
    size_t m_delayedLimit = 0;
    void* m_delayedHead = nullptr;
    void* m_delayedTail = nullptr;
    size_t m_delayedCount = 0;
    size_t m_delayedBytes = 0;
    bool m_metricsEnabled = true;
    uint64_t m_serial = 0;
    Metrics m_metrics[kMetricCategoryCount] = {};
    bool m_sideTableEnabled = false;
    SideEntry** m_sideBuckets = nullptr;
    size_t m_sideBucketCount = 0;
    size_t m_sideEntryCount = 0;
};
} // namespace QN::Allocator

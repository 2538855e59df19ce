// The general-purpose heap: boundary-tagged chunks in fast, small and large bins with an
// unsorted list and a top chunk, carved from core blocks of reserved address space and, for
// big requests, from separately mapped chunks. Geometry is LP64: size words of size_t,
// user pointers aligned to 16 bytes, a minimum chunk of 32 bytes.
#pragma once

#include "core/heap/ThreadBlockCache.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace QN::Allocator
{
class GeneralAllocator;

// Called with (heap, 1, user value) when a heap initialises and (heap, 0, user value) at shutdown.
struct HeapHookNode
{
    void (*callback)(GeneralAllocator* heap, int initialising, void* userValue) = nullptr;
    void* userValue = nullptr;
    HeapHookNode* next = nullptr;
};
// Appends (add) or removes a node of the process-wide hook list; not locked.
void AddHeapHook(HeapHookNode* node, bool add);

// A recursive lock that spins briefly before sleeping, with its recursion count beside it so
// that it can be released completely around a callback.
class HeapLock
{
public:
    void Lock();
    bool TryLock();
    void Unlock();
    bool HeldByCaller() const;
    // Releases every level the calling thread holds and returns how many there were.
    int ReleaseAll();
    void Reacquire(int count);

private:
    std::atomic<int> m_state{0};
    std::atomic<const void*> m_owner{nullptr};
    int m_count = 0;
};

class GeneralAllocator
{
public:
    // Core memory released through a caller's function instead of the system.
    using CoreFreeFunction = void (*)(GeneralAllocator* heap, void* core, size_t size, void* userValue);
    using MallocFailureFunction = bool (*)(GeneralAllocator* heap, size_t size, size_t minSize,
                                           void* userValue);
    using AssertionFunction = void (*)(const char* expression, void* context);
    using TraceFunction = void (*)(const char* text, void* context);

    enum Option : int
    {
        kOptionEnableThreadSafety = 1,
        kOptionUnused = 2,
        kOptionSystemMemoryAllowed = 3,
        kOptionCoreIncrementSize = 4,
        kOptionCoreCommitSize = 5,
        kOptionMaxFastBinRequestSize = 6,
        kOptionTrimThreshold = 7,
        kOptionTopChunkMinSize = 8,
        kOptionMMapThreshold = 9,
        kOptionMMapMaxAllowed = 10,
        kOptionMMapTopDown = 11,
        kOptionEnableReportInternalBlocks = 12,
        kOptionMaxMallocFailureCount = 13,
        kOptionEnableUnsortedBin = 14,
    };

    enum AllocationFlags : int
    {
        kAllocationFlagHigh = 0x1,
        kAllocationFlagEndFit = 0x2,
        kAllocationFlagBestFit = 0x4,
        kAllocationFlagMMap = 0x8,
        kAllocationFlagPerfHigh = 0x100,
        kAllocationFlagUseTop = 0x200,
        kAllocationFlagAlwaysAlign = 0x400,
        kAllocationFlagOtherSide = 0x40000000,
        kAllocationFlagInternal = static_cast<int>(0x80000000u),
    };

    // Block types of the heap walk.
    enum BlockType : int
    {
        kBlockTypeInUse = 2,
        kBlockTypeFree = 4,
        kBlockTypeCore = 8,
        kBlockTypeInternal = 16,
    };
    // Walk selection flags.
    enum WalkFlags : int
    {
        kWalkInUse = 2,
        kWalkFree = 4,
        kWalkCore = 8,
        kWalkInternal = 0x10,
    };

    // ---- geometry ----
    static constexpr size_t kWordSize = sizeof(size_t);
    static constexpr size_t kAlignment = 16;
    static constexpr size_t kAlignMask = kAlignment - 1;
    static constexpr size_t kChunkHeaderSize = 2 * kWordSize; // user memory starts here
    static constexpr size_t kMinChunkSize = 32;
    static constexpr size_t kInUseOverhead = kWordSize; // in-use chunks borrow the next prev-size word
    static constexpr size_t kMappedOverhead = 2 * kWordSize;
    static constexpr size_t kFreeOverhead = 2 * kWordSize + 2 * sizeof(void*);
    static constexpr size_t kFastBinCount = 10;
    static constexpr size_t kBinCount = 128;
    static constexpr size_t kMinLargeSize = 64 * kAlignment; // first chunk size of the large bins
    static constexpr size_t kLargestFastChunk = kMinChunkSize + (kFastBinCount - 1) * kAlignment;
    static constexpr size_t kMaxFastRequestCap = kLargestFastChunk - 2 * kWordSize;
    static constexpr size_t kDefaultMaxFastRequest = 64;
    static constexpr size_t kFenceSize = 2 * kChunkHeaderSize;
    static constexpr size_t kCoreHeaderSize = 64;
    static constexpr size_t kMappedTrailerSize = 4 * kWordSize;
    static constexpr size_t kMappedGranularity = 4096;
    static constexpr size_t kMaxRequest = (~size_t{0} >> 2);
    static constexpr size_t kCommitGranularity = 0x10000;

    static constexpr size_t kFlagPrevInUse = 1;
    static constexpr size_t kFlagMapped = 2;
    static constexpr size_t kFlagInternal = 4;
    static constexpr size_t kFlagFastBin = size_t{1} << (8 * sizeof(size_t) - 1);
    static constexpr size_t kSizeMask = ~kAlignMask & ~kFlagFastBin;

    static constexpr uint32_t kTypeId = 0x34AB224B;
    static constexpr uint32_t kMappedTrailerTag = 19;

    static constexpr size_t kDefaultTrimThreshold = 0x40000;
    static constexpr size_t kDefaultTopChunkMinSize = 0x10000;
    static constexpr size_t kDefaultMMapThreshold = 0x20000;
    static constexpr size_t kDefaultMMapMaxAllowed = 0x10000;
    static constexpr size_t kDefaultCoreIncrement = 0x1000000;
    static constexpr size_t kDefaultCommitIncrement = 0x400000;
    static constexpr int kDefaultMaxMallocFailureCount = 256;

    // The chunk size that serves a request of n bytes (the minimum chunk below it).
    static constexpr size_t ChunkSizeForRequest(size_t n)
    {
        return n + kInUseOverhead + kAlignMask > kMinChunkSize
                   ? (n + kInUseOverhead + kAlignMask) & ~kAlignMask
                   : kMinChunkSize;
    }
    static constexpr size_t FastBinIndex(size_t chunkSize) { return chunkSize / kAlignment - 2; }
    static constexpr size_t SmallBinIndex(size_t chunkSize) { return chunkSize / kAlignment; }
    static constexpr size_t LargeBinIndex(size_t s)
    {
        return (s >> 6) <= 48    ? 48 + (s >> 6)
               : (s >> 9) <= 20  ? 91 + (s >> 9)
               : (s >> 12) <= 10 ? 110 + (s >> 12)
               : (s >> 15) <= 4  ? 119 + (s >> 15)
               : (s >> 18) <= 2  ? 124 + (s >> 18)
                                 : 126;
    }
    static constexpr size_t BinIndex(size_t s)
    {
        return s < kMinLargeSize ? SmallBinIndex(s) : LargeBinIndex(s);
    }

    // A chunk; fd and bk lie in the user area and are valid only while the chunk is free.
    struct Chunk
    {
        size_t prevSize;
        size_t size;
        Chunk* fd;
        Chunk* bk;
    };

    // The header at the start of every core block.
    struct CoreBlock
    {
        Chunk* firstChunk;
        size_t committedSize;
        size_t reservedSize;
        uint8_t committedAsWhole;
        uint8_t mayRelease;
        uint8_t releaseAtShutdown;
        uint8_t mayDecommit;
        CoreFreeFunction releaseFunction;
        void* releaseUserValue;
        CoreBlock* next;
        CoreBlock* prev;
    };
    static_assert(sizeof(CoreBlock) <= kCoreHeaderSize);

    // The trailer at the end of every mapped chunk.
    struct MappedTrailer
    {
        size_t chunkSize;
        size_t tag;
        MappedTrailer* next;
        MappedTrailer* prev;
    };

    // One block of the heap walk.
    struct BlockInfo
    {
        void* coreFirstChunk;
        void* chunk;
        size_t size;
        void* userPointer;
        size_t usableSize;
        uint8_t blockType;
        uint8_t mapped;
    };

    // The state of a heap walk: a live cursor or a snapshot of records taken at the start.
    struct SnapshotImage
    {
        uint32_t tag;
        uint32_t flags;
        size_t size;
        CoreBlock* core;
        Chunk* chunk;
        MappedTrailer* mapped;
        bool inMapped;
        bool coreReported;
        bool snapshot;
        bool allocatedByHeap;
        size_t count;
        size_t position;
        BlockInfo current;
        // The snapshot's records follow.
    };
    static constexpr uint32_t kSnapshotTag = 0x534E4150;

    GeneralAllocator(void* core = nullptr, size_t coreSize = 0, bool mayRelease = false,
                     bool mayDecommit = false, CoreFreeFunction releaseFunction = nullptr,
                     void* releaseUserValue = nullptr);
    ~GeneralAllocator();
    GeneralAllocator(const GeneralAllocator&) = delete;
    GeneralAllocator& operator=(const GeneralAllocator&) = delete;

    bool Init(void* core = nullptr, size_t coreSize = 0, bool mayRelease = false, bool mayDecommit = false,
              CoreFreeFunction releaseFunction = nullptr, void* releaseUserValue = nullptr);
    bool Shutdown();
    bool AddCore(void* core, size_t size, bool mayRelease = false, bool mayDecommit = false,
                 CoreFreeFunction releaseFunction = nullptr, void* releaseUserValue = nullptr);

    void* Malloc(size_t size, int flags = 0);
    void* MallocAligned(size_t size, size_t alignment, size_t alignmentOffset = 0, int flags = 0);
    void* Calloc(size_t count, size_t size, int flags = 0);
    void* Realloc(void* block, size_t size, int flags = 0);
    void Free(void* block);
    void** MallocMultiple(size_t count, const size_t* sizes, void** results, int flags = 0);

    // ---- per-thread caches ----
    // Chunks up to this size can be kept in per-thread caches, one list per 16-byte size: requests
    // up to 1 KiB, a common buffer size, which would otherwise all meet at the heap's lock.
    static constexpr size_t kLargestCachedChunk = 1040;
    static constexpr int kCachedClassCount = static_cast<int>(kLargestCachedChunk / kAlignment) - 1;
    // Lets CachedMalloc and CachedFree keep small chunks per thread; false when the process has
    // no cache place left (the heap then works uncached). Needs thread safety.
    bool EnableThreadCache();
    bool IsThreadCacheEnabled() const { return m_blockCache.IsEnabled(); }
    // Returns every cached chunk and stops caching.
    void DisableThreadCache() { m_blockCache.Disable(); }
    // Malloc and Free through the calling thread's cache; other requests go to Malloc and Free.
    void* CachedMalloc(size_t size);
    void CachedFree(void* block);
    // Gives every thread's cached chunks back to the heap. Every operation that reads the whole
    // heap does this first.
    void DrainThreadCaches();
    size_t GetThreadCachedCount() { return m_blockCache.CountCached(); }

    size_t GetUsableSize(const void* block) const;
    size_t GetLargestFreeBlock(bool consolidateFirst);
    void ConsolidateFastBins();
    size_t TrimCore(size_t keep);
    bool IsHighAddress(const void* p) const;
    void* AsType(uint32_t typeId);
    void SetOption(int option, long long value);

    void SetMallocFailureFunction(MallocFailureFunction function, void* userValue);
    void SetAssertionFailureFunction(AssertionFunction function, void* context);
    AssertionFunction GetAssertionFailureFunction() const { return m_assertionFunction; }
    void SetTraceFunction(TraceFunction function, void* context);
    void SetName(const char* name) { m_name = name; }
    const char* GetName() const { return m_name; }
    void SetAutoHeapValidation(int level, int frequency);

    // ---- diagnostics ----
    bool ValidateHeap(int level);
    const void* ValidateAddress(const void* p, int mode);
    SnapshotImage* ReportBegin(int flags, bool snapshot, void* buffer = nullptr, size_t bufferSize = 0);
    const BlockInfo* ReportNext(SnapshotImage* walk, int flags);
    void ReportEnd(SnapshotImage* walk);
    size_t ReportHeap(TraceFunction trace, void* context, int flags);
    size_t DescribeBlock(const void* block, char* buffer, size_t size);

    // Inspection used by tests and reports.
    size_t GetMaxFastSize() const { return m_maxFast & ~size_t{1}; }
    size_t GetTopSize() const { return ChunkSize(m_top); }
    const void* GetTopChunk() const { return m_top; }
    size_t GetCoreBlockCount() const;
    size_t GetMappedChunkCount() const { return m_mappedCount; }
    size_t GetMappedBytes() const { return m_mappedBytes; }
    size_t GetCommittedBytes() const;
    size_t GetChunkSize(const void* block) const;
    bool IsMappedBlock(const void* block) const;
    bool IsInFastBin(const void* block) const;
    uintptr_t GetSplitPoint() const { return m_splitPoint; }
    size_t GetPageSize() const { return m_pageSize; }
    size_t GetTrimThreshold() const { return m_trimThreshold; }
    size_t GetCoreIncrement() const { return m_coreIncrement; }
    size_t GetCommitIncrement() const { return m_commitIncrement; }
    bool IsThreadSafe() const { return m_lock != nullptr; }
    void Lock();
    void Unlock();

    // Chunk helpers; public so the allocators built on the heap can read chunk sizes.
    static Chunk* ChunkFromUser(const void* p)
    {
        return reinterpret_cast<Chunk*>(const_cast<char*>(static_cast<const char*>(p)) - kChunkHeaderSize);
    }
    static void* UserFromChunk(const Chunk* c)
    {
        return reinterpret_cast<char*>(const_cast<Chunk*>(c)) + kChunkHeaderSize;
    }
    static size_t ChunkSize(const Chunk* c) { return c->size & kSizeMask; }

protected:
    struct ScopedLock;
    friend struct ScopedLock;

    static Chunk* ChunkAt(void* base, size_t offset)
    {
        return reinterpret_cast<Chunk*>(static_cast<char*>(base) + offset);
    }
    static Chunk* NextChunk(const Chunk* c) { return ChunkAt(const_cast<Chunk*>(c), ChunkSize(c)); }
    static Chunk* PrevChunk(const Chunk* c)
    {
        return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(const_cast<Chunk*>(c)) - c->prevSize);
    }
    static bool PrevInUse(const Chunk* c) { return (c->size & kFlagPrevInUse) != 0; }
    static bool IsMapped(const Chunk* c) { return (c->size & kFlagMapped) != 0; }
    static bool IsFastChunk(const Chunk* c) { return (c->size & kFlagFastBin) != 0; }
    static bool IsInternal(const Chunk* c) { return (c->size & kFlagInternal) != 0; }
    bool ChunkInUse(const Chunk* c) const;
    Chunk* Bin(size_t index)
    {
        return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(&m_bins[index]) - offsetof(Chunk, fd));
    }
    const Chunk* Bin(size_t index) const { return const_cast<GeneralAllocator*>(this)->Bin(index); }

    static int RefillThreadCache(void* heap, int sizeClass, void** blocks, int count);
    static void ReturnFromThreadCache(void* heap, int sizeClass, void* const* blocks, int count);

    void* MallocInternal(size_t size, int flags);
    void FreeInternal(void* p);
    void* ReallocInternal(void* p, size_t size, int flags);
    void* MallocAlignedInternal(size_t size, size_t alignment, size_t offset, int flags);
    void* MallocAlignedFromFreeChunks(size_t chunkSize, size_t alignment, size_t offset, int flags);
    uintptr_t AlignedPositionIn(const Chunk* x, size_t chunkSize, size_t alignment, size_t offset) const;
    void* TakeAlignedFrom(Chunk* x, uintptr_t userPosition, size_t chunkSize);
    void FreeChunk(Chunk* c);
    void ConsolidateFastBinsInternal();
    size_t TrimCoreInternal(size_t keep);
    bool AddCoreInternal(void* core, size_t size, bool mayRelease, bool mayDecommit, CoreFreeFunction fn,
                         void* userValue, bool committedAsWhole, bool ownedBySystem);
    CoreBlock* NewCore(size_t chunkSize, bool commitAll);
    Chunk* ExtendHeap(size_t chunkSize);
    void* MallocMapped(size_t chunkSize, size_t request);
    void FreeMapped(Chunk* c);
    void SetTop(Chunk* c);
    void InsertIntoBin(Chunk* c);
    void InsertUnsorted(Chunk* c);
    void Unlink(Chunk* c);
    void MarkBin(size_t index) { m_binMap[index >> 5] |= 1u << (index & 31); }
    void UnmarkBin(size_t index) { m_binMap[index >> 5] &= ~(1u << (index & 31)); }
    bool BinMarked(size_t index) const { return (m_binMap[index >> 5] >> (index & 31)) & 1u; }
    bool FitsSide(const Chunk* c, size_t size, bool high) const;
    Chunk* SplitOff(Chunk* c, size_t size, bool toUnsorted);
    void SetInUse(Chunk* c, size_t size);
    void WriteFence(CoreBlock* core);
    Chunk* FenceOf(const CoreBlock* core) const;
    CoreBlock* FindCore(const void* p) const;
    MappedTrailer* FindMapped(const void* p) const;
    static MappedTrailer* TrailerOf(const Chunk* c)
    {
        return reinterpret_cast<MappedTrailer*>(reinterpret_cast<char*>(const_cast<Chunk*>(c)) +
                                                ChunkSize(c));
    }
    static Chunk* ChunkOfTrailer(const MappedTrailer* t)
    {
        return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(const_cast<MappedTrailer*>(t)) -
                                        t->chunkSize);
    }
    void ReleaseCore(CoreBlock* core);
    void MaybeAutoValidate();
    void AssertionFailure(const char* text);
    void Trace(const char* text);
    bool ValidateChunk(const Chunk* c, const CoreBlock* core, int& faults) const;
    void FillWalkInfo(BlockInfo& info, const CoreBlock* core, const Chunk* c, bool mapped) const;
    bool WalkStep(SnapshotImage* walk, BlockInfo& out);
    bool Selected(const BlockInfo& info, int flags) const;
    size_t DescribeInfo(const BlockInfo& info, char* buffer, size_t size);
    bool FillInfoForUser(const void* block, BlockInfo& info) const;
    size_t GetUsableSizeInternal(const void* block) const;

    // Heap state.
    bool m_initialised = false;
    size_t m_maxFast = 0;
    Chunk* m_fastBins[kFastBinCount] = {};
    struct BinHeader
    {
        Chunk* fd;
        Chunk* bk;
    };
    BinHeader m_bins[kBinCount] = {};
    uint32_t m_binMap[4] = {};
    Chunk* m_top = nullptr;
    Chunk* m_lastRemainder = nullptr;
    CoreBlock* m_coreHead = nullptr;
    uintptr_t m_splitPoint = 0;
    bool m_splitFrozen = false;
    bool m_systemMemoryAllowed = true;
    bool m_unsortedOnFree = true;
    int m_validating = 0;
    char m_fieldSeparator = '\t';
    char m_lineEnd = '\n';
    int m_autoValidationLevel = 0;
    int m_autoValidationFrequency = 0;
    int m_autoValidationCounter = 0;
    size_t m_mappedCount = 0;
    size_t m_mappedBytes = 0;
    size_t m_mappedMax = kDefaultMMapMaxAllowed;
    size_t m_mappedThreshold = kDefaultMMapThreshold;
    bool m_topDown = false;
    MappedTrailer* m_mappedHead = nullptr;
    MallocFailureFunction m_failureFunction = nullptr;
    void* m_failureUserValue = nullptr;
    int m_maxFailureCount = kDefaultMaxMallocFailureCount;
    AssertionFunction m_assertionFunction = nullptr;
    void* m_assertionContext = nullptr;
    TraceFunction m_traceFunction = nullptr;
    void* m_traceContext = nullptr;
    size_t m_trimThreshold = kDefaultTrimThreshold;
    size_t m_trimKeep = kDefaultTopChunkMinSize;
    size_t m_pageSize = 4096;
    size_t m_coreIncrement = kDefaultCoreIncrement;
    size_t m_commitIncrement = kDefaultCommitIncrement;
    bool m_reportInternal = false;
    HeapLock* m_lock = nullptr;
    HeapLock m_lockStorage;
    uint8_t m_fillFree = 0xDD;
    uint8_t m_fillDelayedFree = 0xDE;
    uint8_t m_fillNew = 0xCD;
    uint8_t m_fillGuard = 0xAB;
    uint8_t m_fillUnused = 0xFE;
    const char* m_name = nullptr;
    bool m_hooksCalled = false;
    Chunk m_dummyTop = {};
    ThreadBlockCache m_blockCache{this, kCachedClassCount, &RefillThreadCache, &ReturnFromThreadCache};
    // Lets the debug layer append its records to a block description.
    size_t (*m_describeExtra)(GeneralAllocator* heap, const BlockInfo& info, char* buffer,
                              size_t room) = nullptr;
};
} // namespace QN::Allocator

// The debug heap: debug records stacked backward from the end of each block, guard bytes
// right after the caller's bytes, fills, a ring of delayed frees and allocation metrics.
#include "core/heap/GeneralAllocatorDebug.h"

#include "core/heap/HeapStackTrace.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace QN::Allocator
{
namespace
{
constexpr size_t kRecordHeader = 4;
constexpr size_t kLengthWord = 2;
constexpr size_t kMaxRecordArea = 0x7FFF;

uint64_t SecondsSinceStart()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec);
}

uint16_t ReadU16(const unsigned char* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void WriteU16(unsigned char* p, size_t v)
{
    const uint16_t value = static_cast<uint16_t>(v);
    std::memcpy(p, &value, 2);
}

// Builds the record stack backward from `end`.
struct RecordWriter
{
    unsigned char* position;
    size_t total = 0;

    void Push(uint16_t key, const void* data, size_t length)
    {
        position -= kRecordHeader;
        WriteU16(position, key);
        WriteU16(position + 2, length);
        position -= length;
        if (length)
        {
            std::memcpy(position, data, length);
        }
        total += length + kRecordHeader;
    }
};
} // namespace

GeneralAllocatorDebug::GeneralAllocatorDebug(void* core, size_t coreSize, bool mayRelease, bool mayDecommit,
                                             CoreFreeFunction releaseFunction, void* releaseUserValue)
    : GeneralAllocator(core, coreSize, mayRelease, mayDecommit, releaseFunction, releaseUserValue)
{
    m_describeExtra = DescribeRecords;
}

GeneralAllocatorDebug::~GeneralAllocatorDebug()
{
    Lock();
    FlushDelayedFree(kDelayedFreeNone, 0);
    ReleaseSideTable();
    Unlock();
}

size_t GeneralAllocatorDebug::ComputeGuardSize(size_t request) const
{
    size_t guard = static_cast<size_t>(static_cast<float>(request) * m_guardRatio);
    if (guard < m_guardMinimum)
    {
        guard = m_guardMinimum;
    }
    if (guard > m_guardMaximum)
    {
        guard = m_guardMaximum;
    }
    return guard;
}

size_t GeneralAllocatorDebug::RecordAreaLength(const void* block) const
{
    const size_t usable = GetUsableSizeInternal(block);
    if (usable < kLengthWord)
    {
        return 0;
    }
    const size_t total = ReadU16(static_cast<const unsigned char*>(block) + usable - kLengthWord);
    return total + kLengthWord <= usable ? total : 0;
}

size_t GeneralAllocatorDebug::UserUsable(const void* block) const
{
    const size_t usable = GetUsableSizeInternal(block);
    const size_t records = RecordAreaLength(block) + kLengthWord;
    return usable > records ? usable - records : 0;
}

namespace
{
// Searches a record stack whose length word sits at `end`.
const void* SearchStack(const unsigned char* floorLimit, const unsigned char* end, int key, size_t* length)
{
    const size_t total = ReadU16(end);
    if (static_cast<size_t>(end - floorLimit) < total)
    {
        return nullptr;
    }
    const unsigned char* position = end;
    const unsigned char* floor = end - total;
    while (position >= floor + kRecordHeader)
    {
        const uint16_t recordKey = ReadU16(position - kRecordHeader);
        const uint16_t recordLength = ReadU16(position - 2);
        if (recordLength + kRecordHeader > static_cast<size_t>(position - floor))
        {
            break;
        }
        position -= kRecordHeader + recordLength;
        if (recordKey == key)
        {
            if (length)
            {
                *length = recordLength;
            }
            return position;
        }
    }
    return nullptr;
}
} // namespace

const void* GeneralAllocatorDebug::FindRecord(const void* block, int key, size_t* length)
{
    if (!block)
    {
        return nullptr;
    }
    Lock();
    const unsigned char* base = static_cast<const unsigned char*>(block);
    const size_t usable = GetUsableSizeInternal(block);
    const void* found =
        usable >= kLengthWord ? SearchStack(base, base + usable - kLengthWord, key, length) : nullptr;
    if (!found)
    {
        if (const SideEntry* entry = FindSideEntry(block); entry && entry->buffer)
        {
            const size_t size = ReadU16(entry->buffer);
            found = SearchStack(entry->buffer + kLengthWord, entry->buffer + size - kLengthWord, key, length);
        }
    }
    Unlock();
    return found;
}

// ---- the side table ----

void* GeneralAllocatorDebug::SideAllocate(size_t size)
{
    void* p = MallocInternal(size, kAllocationFlagInternal);
    if (p)
    {
        ChunkFromUser(p)->size |= kFlagInternal;
    }
    return p;
}

GeneralAllocatorDebug::SideEntry* GeneralAllocatorDebug::FindSideEntry(const void* address) const
{
    if (!m_sideBuckets)
    {
        return nullptr;
    }
    const size_t index = reinterpret_cast<uintptr_t>(address) / 8 % m_sideBucketCount;
    for (SideEntry* e = m_sideBuckets[index]; e; e = e->next)
    {
        if (e->address == address)
        {
            return e;
        }
    }
    return nullptr;
}

bool GeneralAllocatorDebug::AddSideEntry(const void* address, unsigned char* buffer)
{
    if (m_sideEntryCount * 4 + 4 >= 2 * m_sideBucketCount)
    {
        const size_t count = 2 * m_sideBucketCount + 1 > 4096 ? 2 * m_sideBucketCount + 1 : 4096;
        auto** buckets = static_cast<SideEntry**>(SideAllocate(count * sizeof(SideEntry*)));
        if (!buckets)
        {
            return false;
        }
        std::memset(buckets, 0, count * sizeof(SideEntry*));
        for (size_t i = 0; i < m_sideBucketCount; ++i)
        {
            for (SideEntry* e = m_sideBuckets[i]; e;)
            {
                SideEntry* next = e->next;
                const size_t index = reinterpret_cast<uintptr_t>(e->address) / 8 % count;
                e->next = buckets[index];
                buckets[index] = e;
                e = next;
            }
        }
        FreeInternal(m_sideBuckets);
        m_sideBuckets = buckets;
        m_sideBucketCount = count;
    }
    auto* entry = static_cast<SideEntry*>(SideAllocate(sizeof(SideEntry)));
    if (!entry)
    {
        return false;
    }
    const size_t index = reinterpret_cast<uintptr_t>(address) / 8 % m_sideBucketCount;
    *entry = {address, buffer, m_sideBuckets[index]};
    m_sideBuckets[index] = entry;
    ++m_sideEntryCount;
    return true;
}

void GeneralAllocatorDebug::RemoveSideEntry(const void* address)
{
    if (!m_sideBuckets)
    {
        return;
    }
    const size_t index = reinterpret_cast<uintptr_t>(address) / 8 % m_sideBucketCount;
    for (SideEntry** link = &m_sideBuckets[index]; *link; link = &(*link)->next)
    {
        if ((*link)->address == address)
        {
            SideEntry* entry = *link;
            *link = entry->next;
            FreeInternal(entry->buffer);
            FreeInternal(entry);
            --m_sideEntryCount;
            return;
        }
    }
}

void GeneralAllocatorDebug::ReleaseSideTable()
{
    for (size_t i = 0; i < m_sideBucketCount; ++i)
    {
        for (SideEntry* e = m_sideBuckets[i]; e;)
        {
            SideEntry* next = e->next;
            FreeInternal(e->buffer);
            FreeInternal(e);
            e = next;
        }
    }
    FreeInternal(m_sideBuckets);
    m_sideBuckets = nullptr;
    m_sideBucketCount = 0;
    m_sideEntryCount = 0;
}

void* GeneralAllocatorDebug::AllocateWithRecords(size_t size, size_t alignment, size_t offset, int flags,
                                                 unsigned debugFlags, const char* name, const char* file,
                                                 int line, bool zero)
{
    if (size >= kMaxRequest)
    {
        return nullptr;
    }
    Lock();
    if (!m_initialised)
    {
        Init();
    }
    debugFlags |= m_defaultDebugFlags;
    const size_t nameLength = name ? std::strlen(name) + 1 : 0;
    void* stack[kMaxStackDepth + 1];
    size_t stackDepth = 0;
    if (debugFlags & kDebugFlagCallStack)
    {
        stackDepth = CaptureStack(stack, kMaxStackDepth + 1);
    }
    size_t recordBytes = 0;
    auto count = [&](bool present, size_t length)
    {
        if (present)
        {
            recordBytes += length + kRecordHeader;
        }
    };
    const uint64_t alignWords[2] = {alignment, offset};
    const uint32_t flagsWord = static_cast<uint32_t>(flags) & ~static_cast<uint32_t>(kAllocationFlagInternal);
    count(debugFlags & kDebugFlagHeap, sizeof(void*));
    count(debugFlags & kDebugFlagSize, sizeof(uint64_t));
    count((debugFlags & kDebugFlagFlags) && flagsWord, sizeof(uint32_t));
    count(debugFlags & kDebugFlagAlign, offset ? 2 * sizeof(uint64_t) : sizeof(uint64_t));
    count(name != nullptr, nameLength);
    count(file != nullptr, sizeof(const char*) + sizeof(int32_t));
    count(debugFlags & kDebugFlagCallStack, stackDepth * sizeof(void*));
    count(debugFlags & kDebugFlagReserved, sizeof(uint32_t));
    count(debugFlags & kDebugFlagSerial, sizeof(uint64_t));
    count(debugFlags & kDebugFlagTime, sizeof(uint32_t));
    count(debugFlags & kDebugFlagSlack, sizeof(uint64_t));
    count(debugFlags & kDebugFlagGroup, sizeof(uint32_t));
    const size_t guard = (debugFlags & kDebugFlagGuard) ? ComputeGuardSize(size) : 0;
    if (guard)
    {
        recordBytes += guard + kRecordHeader;
    }
    if (recordBytes > kMaxRecordArea)
    {
        Unlock();
        return nullptr;
    }
    const bool side = m_sideTableEnabled;
    const size_t sideRecords = side ? recordBytes - (guard ? guard + kRecordHeader : 0) : 0;
    const size_t request = size + (recordBytes - sideRecords) + kLengthWord;
    void* block = nullptr;
    for (;;)
    {
        block = alignment > kAlignment || offset ? MallocAlignedInternal(request, alignment, offset, flags)
                                                 : MallocInternal(request, flags);
        if (block || m_delayedCount == 0)
        {
            break;
        }
        FlushDelayedFree(kDelayedFreeNone, 0);
    }
    if (!block)
    {
        Unlock();
        return nullptr;
    }
    unsigned char* bytes = static_cast<unsigned char*>(block);
    const size_t usable = GetUsableSizeInternal(block);
    if (m_fillNew != 1)
    {
        std::memset(bytes, m_fillNew, usable);
    }
    WriteU16(bytes + usable - kLengthWord, 0);
    unsigned char* sideBuffer = nullptr;
    if (side)
    {
        const size_t sideSize = sideRecords ? kLengthWord + sideRecords + kLengthWord : 0;
        if (sideSize)
        {
            sideBuffer = static_cast<unsigned char*>(SideAllocate(sideSize));
            if (sideBuffer)
            {
                WriteU16(sideBuffer, sideSize);
            }
        }
        if ((sideSize && !sideBuffer) || !AddSideEntry(block, sideBuffer))
        {
            FreeInternal(sideBuffer);
            FreeInternal(block);
            Unlock();
            return nullptr;
        }
    }
    RecordWriter writer{side ? (sideBuffer ? sideBuffer + ReadU16(sideBuffer) - kLengthWord : nullptr)
                             : bytes + usable - kLengthWord};
    if (debugFlags & kDebugFlagHeap)
    {
        const GeneralAllocator* self = this;
        writer.Push(kKeyHeap, &self, sizeof self);
    }
    if (debugFlags & kDebugFlagSize)
    {
        const uint64_t requested = size;
        writer.Push(kKeySize, &requested, sizeof requested);
    }
    if ((debugFlags & kDebugFlagFlags) && flagsWord)
    {
        writer.Push(kKeyFlags, &flagsWord, sizeof flagsWord);
    }
    if (debugFlags & kDebugFlagAlign)
    {
        writer.Push(kKeyAlign, alignWords, offset ? sizeof alignWords : sizeof alignWords[0]);
    }
    if (name)
    {
        writer.Push(kKeyName, name, nameLength);
    }
    if (file)
    {
        unsigned char location[sizeof(const char*) + sizeof(int32_t)];
        const int32_t line32 = line;
        std::memcpy(location, &file, sizeof file);
        std::memcpy(location + sizeof file, &line32, sizeof line32);
        writer.Push(kKeyLocation, location, sizeof location);
    }
    if (debugFlags & kDebugFlagCallStack)
    {
        writer.Push(kKeyCallStack, stack, stackDepth * sizeof(void*));
    }
    if (debugFlags & kDebugFlagReserved)
    {
        const uint32_t zeroWord = 0;
        writer.Push(kKeyReserved, &zeroWord, sizeof zeroWord);
    }
    if (debugFlags & kDebugFlagSerial)
    {
        const uint64_t serial = ++m_serial;
        writer.Push(kKeySerial, &serial, sizeof serial);
    }
    if (debugFlags & kDebugFlagTime)
    {
        const uint32_t seconds = static_cast<uint32_t>(SecondsSinceStart());
        writer.Push(kKeyTime, &seconds, sizeof seconds);
    }
    if (debugFlags & kDebugFlagSlack)
    {
        const uint64_t slack = ChunkSize(ChunkFromUser(block)) - size;
        writer.Push(kKeySlack, &slack, sizeof slack);
    }
    if (debugFlags & kDebugFlagGroup)
    {
        writer.Push(kKeyGroup, &m_group, sizeof m_group);
    }
    if (side)
    {
        if (sideBuffer)
        {
            WriteU16(sideBuffer + ReadU16(sideBuffer) - kLengthWord, writer.total);
        }
        writer = RecordWriter{bytes + usable - kLengthWord};
    }
    if (guard)
    {
        // The guard runs from the caller's last byte to the records, gap included when small.
        const size_t space = static_cast<size_t>(writer.position - bytes) - size - kRecordHeader;
        size_t length = space - guard < 0x8000 ? space : guard;
        unsigned char* guardStart = writer.position - kRecordHeader - length;
        writer.position -= kRecordHeader;
        WriteU16(writer.position, kKeyGuard);
        WriteU16(writer.position + 2, length);
        writer.position -= length;
        writer.total += length + kRecordHeader;
        std::memset(guardStart, m_fillGuard, length);
    }
    WriteU16(bytes + usable - kLengthWord, writer.total);
    if (zero)
    {
        std::memset(bytes, 0, size);
    }
    CountAllocation(block);
    Unlock();
    return block;
}

void* GeneralAllocatorDebug::MallocDebug(size_t size, int flags, unsigned debugFlags, const char* name,
                                         const char* file, int line)
{
    return AllocateWithRecords(size, 0, 0, flags, debugFlags, name, file, line, false);
}

void* GeneralAllocatorDebug::MallocAlignedDebug(size_t size, size_t alignment, size_t alignmentOffset,
                                                int flags, unsigned debugFlags, const char* name,
                                                const char* file, int line)
{
    return AllocateWithRecords(size, alignment, alignmentOffset, flags, debugFlags, name, file, line, false);
}

void* GeneralAllocatorDebug::CallocDebug(size_t count, size_t size, int flags, unsigned debugFlags,
                                         const char* name, const char* file, int line)
{
    if (size != 0 && count > kMaxRequest / size)
    {
        return nullptr;
    }
    return AllocateWithRecords(count * size, 0, 0, flags, debugFlags, name, file, line, true);
}

void* GeneralAllocatorDebug::Malloc(size_t size, int flags)
{
    return MallocDebug(size, flags, 0, nullptr, nullptr, 0);
}

void* GeneralAllocatorDebug::MallocAligned(size_t size, size_t alignment, size_t alignmentOffset, int flags)
{
    return MallocAlignedDebug(size, alignment, alignmentOffset, flags, 0, nullptr, nullptr, 0);
}

void* GeneralAllocatorDebug::Calloc(size_t count, size_t size, int flags)
{
    return CallocDebug(count, size, flags, 0, nullptr, nullptr, 0);
}

void* GeneralAllocatorDebug::Realloc(void* block, size_t size, int flags)
{
    if (!block)
    {
        return Malloc(size, flags);
    }
    Lock();
    void* moved = Malloc(size, flags);
    if (moved)
    {
        const size_t old = UserUsable(block);
        std::memcpy(moved, block, old < size ? old : size);
        Free(block);
    }
    Unlock();
    return moved;
}

size_t GeneralAllocatorDebug::GetUsableSize(const void* block)
{
    if (!block)
    {
        return 0;
    }
    Lock();
    const size_t usable = UserUsable(block);
    Unlock();
    return usable;
}

void* GeneralAllocatorDebug::AsType(uint32_t typeId)
{
    return typeId == kTypeId || typeId == GeneralAllocator::kTypeId ? this : nullptr;
}

void GeneralAllocatorDebug::SetOption(int option, long long value)
{
    if (option == kOptionEnableMetrics)
    {
        m_metricsEnabled = value != 0;
        return;
    }
    if (option == kOptionEnableSideTable)
    {
        Lock();
        m_sideTableEnabled = value != 0;
        if (!m_sideTableEnabled)
        {
            ReleaseSideTable();
        }
        Unlock();
        return;
    }
    GeneralAllocator::SetOption(option, value);
}

void GeneralAllocatorDebug::CountAllocation(const void* block)
{
    if (!m_metricsEnabled)
    {
        return;
    }
    Metrics& m = m_metrics[0];
    const uint64_t user = UserUsable(block);
    ++m.blockCount;
    ++m.blockTotal;
    if (m.blockCount > m.blockMax)
    {
        m.blockMax = m.blockCount;
    }
    m.byteCount += user;
    m.byteTotal += user;
    if (m.byteCount > m.byteMax)
    {
        m.byteMax = m.byteCount;
    }
    m.userBytes += user;
    m.debugBytes += RecordAreaLength(block) + kLengthWord;
}

void GeneralAllocatorDebug::CountFree(const void* block)
{
    if (!m_metricsEnabled)
    {
        return;
    }
    Metrics& m = m_metrics[0];
    const uint64_t user = UserUsable(block);
    const uint64_t debug = RecordAreaLength(block) + kLengthWord;
    m.blockCount -= m.blockCount ? 1 : 0;
    m.byteCount -= m.byteCount >= user ? user : m.byteCount;
    m.userBytes -= m.userBytes >= user ? user : m.userBytes;
    m.debugBytes -= m.debugBytes >= debug ? debug : m.debugBytes;
}

GeneralAllocatorDebug::Metrics GeneralAllocatorDebug::GetMetrics(int category)
{
    if (category < 0 || category >= kMetricCategoryCount)
    {
        return {};
    }
    Lock();
    if (category > 0)
    {
        m_metrics[category] = m_metrics[0];
    }
    const Metrics result = m_metrics[category];
    Unlock();
    return result;
}

void GeneralAllocatorDebug::Free(void* block)
{
    if (!block)
    {
        return;
    }
    Lock();
    if (m_sideTableEnabled && !FindSideEntry(block))
    {
        Report("GeneralAllocatorDebug::Free failure: unknown block.", block);
        Unlock();
        return;
    }
    FlushDelayedFree(m_delayedMode, m_delayedLimit);
    VerifyGuardFill(block, true, false);
    RemoveSideEntry(block);
    const size_t user = UserUsable(block);
    if (m_delayedMode != kDelayedFreeNone && user >= kDelayedLinkBytes)
    {
        unsigned char* bytes = static_cast<unsigned char*>(block);
        size_t paintFrom = kDelayedLinkBytes;
        if (m_delayedMode == kDelayedFreeAge && user >= kDelayedLinkBytes + kDelayedTimeBytes)
        {
            const uint64_t now = SecondsSinceStart();
            std::memcpy(bytes + kDelayedLinkBytes, &now, sizeof now);
            paintFrom += kDelayedTimeBytes;
        }
        if (m_fillDelayedFree != 1 && user > paintFrom)
        {
            std::memset(bytes + paintFrom, m_fillDelayedFree, user - paintFrom);
        }
        DelayedLinks links{m_delayedHead, nullptr};
        std::memcpy(block, &links, sizeof links);
        if (m_delayedHead)
        {
            static_cast<DelayedLinks*>(m_delayedHead)->prev = block;
        }
        else
        {
            m_delayedTail = block;
        }
        m_delayedHead = block;
        ++m_delayedCount;
        m_delayedBytes += user;
        // Delayed blocks are the heap's own until released: reports and checks skip them.
        ChunkFromUser(block)->size |= kFlagInternal;
    }
    else
    {
        ReleaseNow(block);
    }
    Unlock();
}

void GeneralAllocatorDebug::ReleaseNow(void* block)
{
    CountFree(block);
    FreeInternal(block);
}

void GeneralAllocatorDebug::ReleaseDelayed(void* block)
{
    DelayedLinks links;
    std::memcpy(&links, block, sizeof links);
    if (links.prev)
    {
        static_cast<DelayedLinks*>(links.prev)->next = links.next;
    }
    else
    {
        m_delayedHead = links.next;
    }
    if (links.next)
    {
        static_cast<DelayedLinks*>(links.next)->prev = links.prev;
    }
    else
    {
        m_delayedTail = links.prev;
    }
    --m_delayedCount;
    const size_t user = UserUsable(block);
    m_delayedBytes -= m_delayedBytes >= user ? user : m_delayedBytes;
    ChunkFromUser(block)->size &= ~kFlagInternal;
    VerifyGuardFill(block, true, false);
    VerifyDelayedFreeFill(block);
    ReleaseNow(block);
}

void GeneralAllocatorDebug::SetDelayedFreeMode(int mode, size_t limit)
{
    Lock();
    FlushDelayedFree(kDelayedFreeNone, 0);
    m_delayedMode = mode;
    m_delayedLimit = limit;
    Unlock();
}

void GeneralAllocatorDebug::FlushDelayedFree(int mode, size_t limit)
{
    Lock();
    if (m_flushDepth)
    {
        Unlock();
        return;
    }
    ++m_flushDepth;
    switch (mode)
    {
    case kDelayedFreeNone:
        while (m_delayedTail)
        {
            ReleaseDelayed(m_delayedTail);
        }
        break;
    case kDelayedFreeCount:
        while (m_delayedTail && m_delayedCount > limit)
        {
            ReleaseDelayed(m_delayedTail);
        }
        break;
    case kDelayedFreeBytes:
        while (m_delayedTail && m_delayedBytes > limit)
        {
            ReleaseDelayed(m_delayedTail);
        }
        break;
    case kDelayedFreeAge:
    {
        const uint64_t now = SecondsSinceStart();
        while (m_delayedTail)
        {
            uint64_t freedAt = now;
            if (UserUsable(m_delayedTail) >= kDelayedLinkBytes + kDelayedTimeBytes)
            {
                std::memcpy(&freedAt, static_cast<unsigned char*>(m_delayedTail) + kDelayedLinkBytes,
                            sizeof freedAt);
            }
            if (now - freedAt < limit)
            {
                break;
            }
            ReleaseDelayed(m_delayedTail);
        }
        break;
    }
    default:
        break;
    }
    --m_flushDepth;
    Unlock();
}

void GeneralAllocatorDebug::SetFillValues(int freeFill, int delayedFreeFill, int newFill, int guardFill,
                                          int fifthFill)
{
    Lock();
    if (freeFill != m_fillFree)
    {
        m_fillFree = static_cast<uint8_t>(freeFill);
        if (freeFill != 1)
        {
            // Paint every binned and fast-bin chunk past its links; top is left alone.
            SnapshotImage walk = {};
            walk.core = m_coreHead;
            BlockInfo info;
            while (WalkStep(&walk, info))
            {
                if (info.blockType == kBlockTypeFree && info.chunk != m_top && info.usableSize > 0)
                {
                    std::memset(info.userPointer, m_fillFree, info.usableSize - kWordSize);
                }
            }
        }
    }
    if (delayedFreeFill != m_fillDelayedFree)
    {
        m_fillDelayedFree = static_cast<uint8_t>(delayedFreeFill);
        if (delayedFreeFill == 1)
        {
            FlushDelayedFree(kDelayedFreeNone, 0);
            m_delayedMode = kDelayedFreeNone;
        }
        else
        {
            const size_t paintFrom =
                kDelayedLinkBytes + (m_delayedMode == kDelayedFreeAge ? kDelayedTimeBytes : 0);
            for (void* b = m_delayedHead; b; b = static_cast<DelayedLinks*>(b)->next)
            {
                const size_t user = UserUsable(b);
                if (user > paintFrom)
                {
                    std::memset(static_cast<unsigned char*>(b) + paintFrom, m_fillDelayedFree,
                                user - paintFrom);
                }
            }
        }
    }
    m_fillNew = static_cast<uint8_t>(newFill);
    if (guardFill != m_fillGuard)
    {
        m_fillGuard = static_cast<uint8_t>(guardFill);
        if (guardFill == 1)
        {
            m_defaultDebugFlags &= ~static_cast<unsigned>(kDebugFlagGuard);
        }
        else
        {
            SnapshotImage walk = {};
            walk.core = m_coreHead;
            BlockInfo info;
            while (WalkStep(&walk, info))
            {
                if (info.blockType != kBlockTypeInUse)
                {
                    continue;
                }
                size_t length = 0;
                if (void* guard = const_cast<void*>(FindRecord(info.userPointer, kKeyGuard, &length)))
                {
                    std::memset(guard, m_fillGuard, length);
                }
            }
        }
    }
    m_fillUnused = static_cast<uint8_t>(fifthFill);
    Unlock();
}

void GeneralAllocatorDebug::SetGuardSize(float ratio, size_t minimum, size_t maximum)
{
    m_guardRatio = ratio < 0.0f ? 0.0f : ratio > 8.0f ? 8.0f : ratio;
    m_guardMaximum = maximum;
    m_guardMinimum = minimum > maximum ? maximum : minimum;
    if (m_guardRatio == 0.0f || maximum == 0)
    {
        m_defaultDebugFlags &= ~static_cast<unsigned>(kDebugFlagGuard);
    }
}

bool GeneralAllocatorDebug::VerifyGuardFill(const void* block, bool atFree, bool always)
{
    if (!always && !(m_defaultDebugFlags & kDebugFlagGuard))
    {
        return true;
    }
    size_t length = 0;
    const unsigned char* guard = static_cast<const unsigned char*>(FindRecord(block, kKeyGuard, &length));
    if (!guard)
    {
        return true;
    }
    const unsigned char* begin = guard;
    const unsigned char* end = guard + (length < 64 ? length : 64);
    if (atFree)
    {
        const unsigned char* links = static_cast<const unsigned char*>(block) + kDelayedLinkBytes;
        if (begin < links)
        {
            begin = links;
        }
    }
    for (const unsigned char* p = begin; p < end; ++p)
    {
        if (*p != m_fillGuard)
        {
            Report("GeneralAllocatorDebug::VerifyGuardFill failure.", block);
            return false;
        }
    }
    return true;
}

bool GeneralAllocatorDebug::VerifyDelayedFreeFill(const void* block)
{
    const size_t user = UserUsable(block);
    if (user <= kDelayedLinkBytes || m_fillDelayedFree == 1)
    {
        return true;
    }
    const size_t from = kDelayedLinkBytes + (m_delayedMode == kDelayedFreeAge ? kDelayedTimeBytes : 0);
    const size_t to = user < 256 ? user : 256;
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = from; i < to; ++i)
    {
        if (bytes[i] != m_fillDelayedFree)
        {
            Report("GeneralAllocatorDebug::VerifyDelayedFreeFill failure.", block);
            return false;
        }
    }
    return true;
}

bool GeneralAllocatorDebug::ValidateHeap(int level)
{
    if (level <= 0)
    {
        return true;
    }
    Lock();
    bool ok = GeneralAllocator::ValidateHeap(level);
    for (void* b = m_delayedHead; b; b = static_cast<DelayedLinks*>(b)->next)
    {
        ok = VerifyDelayedFreeFill(b) && ok;
    }
    for (size_t i = 0; i < m_sideBucketCount; ++i)
    {
        for (const SideEntry* e = m_sideBuckets[i]; e; e = e->next)
        {
            if (GeneralAllocator::ValidateAddress(e->address, 1) != e->address ||
                (e->buffer && GeneralAllocator::ValidateAddress(e->buffer, 1) != e->buffer))
            {
                Trace("GeneralAllocatorDebug::ValidateHeap: side-table entry of no block\n");
                ok = false;
            }
        }
    }
    if (level >= 2)
    {
        SnapshotImage walk = {};
        walk.core = m_coreHead;
        walk.inMapped = false;
        BlockInfo info;
        while (WalkStep(&walk, info))
        {
            if (info.blockType == kBlockTypeInUse)
            {
                ok = VerifyGuardFill(info.userPointer, false, false) && ok;
            }
        }
    }
    Unlock();
    return ok;
}

void GeneralAllocatorDebug::Report(const char* message, const void* block)
{
    char text[768];
    int used = std::snprintf(text, sizeof text, "%s\n", message);
    if (used < 0)
    {
        return;
    }
    if (static_cast<size_t>(used) < sizeof text - 1)
    {
        BlockInfo info;
        if (FillInfoForUser(block, info))
        {
            DescribeInfo(info, text + used, sizeof text - 1 - static_cast<size_t>(used));
        }
    }
    text[766] = '\0';
    Trace(text);
}

size_t GeneralAllocatorDebug::DescribeBlock(const void* block, char* buffer, size_t size)
{
    return GeneralAllocator::DescribeBlock(block, buffer, size);
}

size_t GeneralAllocatorDebug::DescribeRecords(GeneralAllocator* heap, const BlockInfo& info, char* buffer,
                                              size_t room)
{
    auto* self = static_cast<GeneralAllocatorDebug*>(heap);
    if (!info.userPointer || room == 0)
    {
        return 0;
    }
    size_t used = 0;
    auto append = [&](int n)
    {
        if (n > 0)
        {
            used += static_cast<size_t>(n) < room - used ? static_cast<size_t>(n) : room - used - 1;
        }
    };
    const char sep = self->m_fieldSeparator;
    size_t length = 0;
    if (const void* flags = self->FindRecord(info.userPointer, kKeyFlags, &length); flags && length >= 4)
    {
        uint32_t word;
        std::memcpy(&word, flags, 4);
        append(std::snprintf(buffer + used, room - used, "flags:%s%s%c", (word & 1) ? " high" : "",
                             (word & 2) ? " end-fit" : "", sep));
    }
    if (const char* name = static_cast<const char*>(self->FindRecord(info.userPointer, kKeyName, &length)))
    {
        append(std::snprintf(buffer + used, room - used, "name: %.*s%c",
                             static_cast<int>(length ? length - 1 : 0), name, sep));
    }
    if (const void* location = self->FindRecord(info.userPointer, kKeyLocation, &length);
        location && length >= sizeof(const char*) + 4)
    {
        const char* file;
        int32_t line;
        std::memcpy(&file, location, sizeof file);
        std::memcpy(&line, static_cast<const char*>(location) + sizeof file, sizeof line);
        append(std::snprintf(buffer + used, room - used, "loc: %s, %d%c", file ? file : "", line, sep));
    }
    if (const void* stack = self->FindRecord(info.userPointer, kKeyCallStack, &length))
    {
        void* addresses[kMaxStackDepth];
        const size_t count =
            length / sizeof(void*) < kMaxStackDepth ? length / sizeof(void*) : kMaxStackDepth;
        std::memcpy(addresses, stack, count * sizeof(void*));
        char text[2048];
        DescribeStack(addresses, count, text, sizeof text);
        append(std::snprintf(buffer + used, room - used, "stack: %s%c", text, sep));
    }
    return used;
}
} // namespace QN::Allocator

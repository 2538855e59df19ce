// The general heap's diagnostics: validation, address checks, the heap walk with its
// optional snapshot, and the text descriptions of blocks used by the reports.
#include "core/heap/GeneralAllocator.h"

#include <cstdio>
#include <cstring>

namespace QN::Allocator
{
namespace
{
constexpr size_t kMaxBinWalk = 2000000;

bool IsDumpPrintable(unsigned char byte)
{
    return byte == ' ' || byte == '!' || (byte >= '#' && byte <= '&') || (byte >= '(' && byte <= '~');
}
} // namespace

struct ValidationScope
{
    explicit ValidationScope(int& counter) : count(counter) { ++count; }
    ~ValidationScope() { --count; }
    int& count;
};

bool GeneralAllocator::ValidateHeap(int level)
{
    DrainThreadCaches();
    if (level <= 0)
    {
        return true;
    }
    Lock();
    if (m_validating)
    {
        Unlock();
        return true;
    }
    ValidationScope scope(m_validating);
    int faults = 0;
    auto fault = [&](const char* what)
    {
        ++faults;
        Trace("GeneralAllocator::ValidateHeap: ");
        Trace(what);
        Trace("\n");
    };

    if (m_top != &m_dummyTop)
    {
        const CoreBlock* core = FindCore(m_top);
        const size_t size = ChunkSize(m_top);
        if (!core)
        {
            fault("top chunk outside every core block");
        }
        else if (size < kMinChunkSize || (size & kAlignMask) ||
                 reinterpret_cast<char*>(m_top) + size > reinterpret_cast<char*>(FenceOf(core)))
        {
            fault("top chunk size");
        }
        else
        {
            const Chunk* next = NextChunk(m_top);
            if (!PrevInUse(m_top))
            {
                fault("chunk before top is free");
            }
            if (next->prevSize != size || PrevInUse(next))
            {
                fault("chunk after top does not see top as free");
            }
        }
    }

    if (level >= 2)
    {
        for (size_t i = 0; i < kFastBinCount; ++i)
        {
            size_t count = 0;
            for (const Chunk* c = m_fastBins[i]; c; c = c->bk)
            {
                if (++count > kMaxBinWalk)
                {
                    fault("fast bin too long");
                    break;
                }
                if (!FindCore(c))
                {
                    fault("fast-bin chunk outside every core block");
                    break;
                }
                if (ChunkSize(c) != (i + 2) * kAlignment || !IsFastChunk(c) || !IsInternal(c))
                {
                    fault("fast-bin chunk size or flags");
                }
            }
        }
        for (size_t i = 1; i < kBinCount; ++i)
        {
            const Chunk* bin = Bin(i);
            const Chunk* prev = bin;
            size_t count = 0;
            size_t lastSize = 0;
            for (const Chunk* x = bin->fd; x != bin; prev = x, x = x->fd)
            {
                if (++count > kMaxBinWalk)
                {
                    fault("bin too long");
                    break;
                }
                if (x->bk != prev)
                {
                    fault("bin ring links");
                    break;
                }
                const size_t size = ChunkSize(x);
                if (!FindCore(x) || size < kMinChunkSize || (size & kAlignMask))
                {
                    fault("binned chunk address or size");
                    break;
                }
                if (i >= 2 && BinIndex(size) != i)
                {
                    fault("chunk in the wrong bin");
                }
                if (i >= 2 && size >= kMinLargeSize && size < lastSize)
                {
                    fault("large bin out of order");
                }
                lastSize = size;
                const Chunk* next = NextChunk(x);
                if (!PrevInUse(x) || IsFastChunk(x) || next->prevSize != size || PrevInUse(next))
                {
                    fault("neighbours of a binned chunk");
                }
            }
            if (bin->fd != bin && !BinMarked(i))
            {
                fault("non-empty bin without its map bit");
            }
        }
        if (m_trimKeep > 99999)
        {
            fault("trim keep option");
        }
        if (m_pageSize == 0 || (m_pageSize & (m_pageSize - 1)))
        {
            fault("page size option");
        }
        if (GetMaxFastSize() > kLargestFastChunk)
        {
            fault("maximum fast size option");
        }
        size_t mappedCount = 0;
        for (const MappedTrailer* t = m_mappedHead; t; t = t->next)
        {
            if (++mappedCount > kMaxBinWalk)
            {
                break;
            }
            const Chunk* c = ChunkOfTrailer(t);
            if (!IsMapped(c) || t->tag != kMappedTrailerTag)
            {
                fault("mapped chunk flags");
            }
            if (level >= 3 && t->chunkSize != ChunkSize(c))
            {
                fault("mapped chunk trailer size");
            }
        }
        if (mappedCount != m_mappedCount)
        {
            fault("mapped chunk count");
        }
    }

    if (level >= 3)
    {
        for (const CoreBlock* core = m_coreHead; core; core = core->next)
        {
            const Chunk* fence = FenceOf(core);
            const Chunk* c = core->firstChunk;
            bool previousFree = false;
            size_t previousSize = 0;
            while (c < fence)
            {
                const size_t size = ChunkSize(c);
                if (size < kMinChunkSize || (size & kAlignMask) ||
                    reinterpret_cast<const char*>(c) + size > reinterpret_cast<const char*>(fence))
                {
                    fault("chunk size inside a core block");
                    break;
                }
                if (IsMapped(c))
                {
                    fault("mapped bit inside a core block");
                }
                const bool free = !ChunkInUse(c) && !IsFastChunk(c);
                if (c != core->firstChunk)
                {
                    if (PrevInUse(c) == previousFree)
                    {
                        fault("previous-in-use bit");
                    }
                    if (previousFree && c->prevSize != previousSize)
                    {
                        fault("previous size word");
                    }
                    if (previousFree && free)
                    {
                        fault("two free chunks side by side");
                    }
                }
                previousFree = free;
                previousSize = size;
                c = NextChunk(c);
            }
            if (c != fence)
            {
                fault("chunks do not end at the fence");
            }
            const Chunk* tail =
                reinterpret_cast<const Chunk*>(reinterpret_cast<const char*>(fence) + 2 * kWordSize);
            if ((fence->size & ~kFlagPrevInUse) != 2 * kWordSize || tail->prevSize != 2 * kWordSize ||
                tail->size != (2 * kWordSize | kFlagPrevInUse))
            {
                fault("end fence");
            }
        }
    }
    Unlock();
    return faults == 0;
}

const void* GeneralAllocator::ValidateAddress(const void* p, int mode)
{
    DrainThreadCaches();
    Lock();
    const void* result = nullptr;
    if (mode == -1)
    {
        if (FindCore(p) || FindMapped(p))
        {
            result = p;
        }
    }
    else if (const MappedTrailer* t = FindMapped(p))
    {
        const void* user = UserFromChunk(ChunkOfTrailer(t));
        if (mode == 1 ? p == user : p >= user)
        {
            result = user;
        }
    }
    else if (const CoreBlock* core = FindCore(p))
    {
        const Chunk* fence = FenceOf(core);
        for (const Chunk* c = core->firstChunk; c < fence && ChunkSize(c) != 0; c = NextChunk(c))
        {
            if (reinterpret_cast<const char*>(p) < reinterpret_cast<const char*>(c) + ChunkSize(c))
            {
                const void* user = UserFromChunk(c);
                if (ChunkInUse(c) && (mode == 1 ? p == user : p >= user))
                {
                    result = user;
                }
                break;
            }
        }
    }
    Unlock();
    return result;
}

void GeneralAllocator::FillWalkInfo(BlockInfo& info, const CoreBlock* core, const Chunk* c, bool mapped) const
{
    info.coreFirstChunk = core ? core->firstChunk : nullptr;
    info.chunk = const_cast<Chunk*>(c);
    info.size = ChunkSize(c);
    info.mapped = mapped;
    if (mapped || ChunkInUse(c))
    {
        info.userPointer = UserFromChunk(c);
        info.usableSize = info.size - (mapped ? kMappedOverhead : kInUseOverhead);
        info.blockType = IsInternal(c) ? kBlockTypeInternal : kBlockTypeInUse;
    }
    else
    {
        info.userPointer = reinterpret_cast<char*>(const_cast<Chunk*>(c)) + kFreeOverhead;
        info.usableSize = info.size - kFreeOverhead;
        info.blockType = kBlockTypeFree;
    }
}

bool GeneralAllocator::WalkStep(SnapshotImage* walk, BlockInfo& out)
{
    for (;;)
    {
        if (!walk->inMapped)
        {
            CoreBlock* core = walk->core;
            if (!core)
            {
                walk->inMapped = true;
                walk->mapped = m_mappedHead;
                continue;
            }
            if (!walk->coreReported)
            {
                walk->coreReported = true;
                walk->chunk = core->firstChunk;
                out = {};
                out.coreFirstChunk = core->firstChunk;
                out.chunk = core;
                out.size = core->committedSize;
                out.blockType = kBlockTypeCore;
                return true;
            }
            Chunk* c = walk->chunk;
            if (c >= FenceOf(core) || ChunkSize(c) == 0)
            {
                walk->core = core->next;
                walk->coreReported = false;
                continue;
            }
            walk->chunk = NextChunk(c);
            FillWalkInfo(out, core, c, false);
            return true;
        }
        if (!walk->mapped)
        {
            return false;
        }
        Chunk* c = ChunkOfTrailer(walk->mapped);
        walk->mapped = walk->mapped->next;
        FillWalkInfo(out, nullptr, c, true);
        return true;
    }
}

bool GeneralAllocator::Selected(const BlockInfo& info, int flags) const
{
    switch (info.blockType)
    {
    case kBlockTypeInUse:
        return (flags & kWalkInUse) != 0;
    case kBlockTypeInternal:
        return (flags & kWalkInUse) && (flags & kWalkInternal);
    case kBlockTypeFree:
        return (flags & kWalkFree) != 0;
    case kBlockTypeCore:
        return (flags & kWalkCore) != 0;
    default:
        return false;
    }
}

GeneralAllocator::SnapshotImage* GeneralAllocator::ReportBegin(int flags, bool snapshot, void* buffer,
                                                               size_t bufferSize)
{
    DrainThreadCaches();
    Lock();
    if (!m_initialised)
    {
        Init();
    }
    size_t count = 0;
    size_t needed = sizeof(SnapshotImage);
    SnapshotImage probe = {};
    if (snapshot)
    {
        probe.core = m_coreHead;
        BlockInfo info;
        while (WalkStep(&probe, info))
        {
            ++count;
        }
        needed += sizeof(BlockInfo) * (count + 4);
    }
    SnapshotImage* walk = nullptr;
    bool allocated = false;
    if (buffer && bufferSize >= needed)
    {
        walk = static_cast<SnapshotImage*>(buffer);
    }
    else
    {
        void* p = MallocInternal(needed, kAllocationFlagInternal);
        if (!p)
        {
            Unlock();
            return nullptr;
        }
        ChunkFromUser(p)->size |= kFlagInternal;
        walk = static_cast<SnapshotImage*>(p);
        allocated = true;
    }
    *walk = {};
    walk->tag = kSnapshotTag;
    walk->flags = static_cast<uint32_t>(flags);
    walk->size = needed;
    walk->snapshot = snapshot;
    walk->allocatedByHeap = allocated;
    walk->core = m_coreHead;
    if (snapshot)
    {
        BlockInfo* records = reinterpret_cast<BlockInfo*>(walk + 1);
        const size_t capacity = count + 4;
        BlockInfo info;
        while (walk->count < capacity && WalkStep(walk, info))
        {
            records[walk->count++] = info;
        }
    }
    Unlock();
    return walk;
}

const GeneralAllocator::BlockInfo* GeneralAllocator::ReportNext(SnapshotImage* walk, int flags)
{
    if (!walk || walk->tag != kSnapshotTag)
    {
        return nullptr;
    }
    if (flags == 0)
    {
        flags = static_cast<int>(walk->flags);
    }
    Lock();
    const BlockInfo* result = nullptr;
    if (walk->snapshot)
    {
        const BlockInfo* records = reinterpret_cast<const BlockInfo*>(walk + 1);
        while (walk->position < walk->count)
        {
            const BlockInfo& info = records[walk->position++];
            if (Selected(info, flags))
            {
                result = &info;
                break;
            }
        }
    }
    else
    {
        while (WalkStep(walk, walk->current))
        {
            if (Selected(walk->current, flags))
            {
                result = &walk->current;
                break;
            }
        }
    }
    Unlock();
    return result;
}

void GeneralAllocator::ReportEnd(SnapshotImage* walk)
{
    if (!walk || walk->tag != kSnapshotTag)
    {
        return;
    }
    Lock();
    walk->tag = 0;
    if (walk->allocatedByHeap)
    {
        FreeInternal(walk);
    }
    Unlock();
}

size_t GeneralAllocator::ReportHeap(TraceFunction trace, void* context, int flags)
{
    DrainThreadCaches();
    if (!trace)
    {
        trace = m_traceFunction;
        context = m_traceContext;
    }
    Lock();
    ConsolidateFastBinsInternal();
    if (!m_reportInternal)
    {
        flags &= ~kWalkInternal;
    }
    else
    {
        flags |= kWalkInternal;
    }
    size_t reported = 0;
    char text[4000];
    SnapshotImage walk = {};
    walk.core = m_coreHead;
    BlockInfo info;
    while (WalkStep(&walk, info))
    {
        if (!Selected(info, flags))
        {
            continue;
        }
        DescribeInfo(info, text, sizeof text);
        trace(text, context);
        ++reported;
    }
    Unlock();
    return reported;
}

bool GeneralAllocator::FillInfoForUser(const void* block, BlockInfo& info) const
{
    if (!block)
    {
        return false;
    }
    const Chunk* c = ChunkFromUser(block);
    const CoreBlock* core = IsMapped(c) ? nullptr : FindCore(c);
    FillWalkInfo(info, core, c, IsMapped(c));
    return true;
}

size_t GeneralAllocator::DescribeBlock(const void* block, char* buffer, size_t size)
{
    DrainThreadCaches();
    if (!buffer || size == 0)
    {
        return 0;
    }
    buffer[0] = '\0';
    Lock();
    BlockInfo info;
    size_t written = 0;
    if (FillInfoForUser(block, info))
    {
        written = DescribeInfo(info, buffer, size);
    }
    Unlock();
    return written;
}

size_t GeneralAllocator::DescribeInfo(const BlockInfo& info, char* buffer, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    size_t used = 0;
    buffer[0] = '\0';
    const char sep = m_fieldSeparator;
    auto room = [&](size_t needed) { return size - used > needed; };
    auto append = [&](int n)
    {
        if (n > 0)
        {
            used += static_cast<size_t>(n) < size - used ? static_cast<size_t>(n) : size - used - 1;
        }
    };
    if (room(28))
    {
        append(std::snprintf(buffer + used, size - used, "addr: 0x%016llx%c",
                             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(info.userPointer)),
                             sep));
    }
    if (room(31) && info.blockType != kBlockTypeCore)
    {
        const size_t shown = info.size - kChunkHeaderSize;
        append(std::snprintf(buffer + used, size - used, "size: %10zu (%8zx)%c", shown, shown, sep));
    }
    if (room(266) && info.userPointer)
    {
        char dump[256];
        size_t length = 0;
        const size_t bytes = info.usableSize < 63 ? info.usableSize : 63;
        const unsigned char* data = static_cast<const unsigned char*>(info.userPointer);
        for (size_t i = 0; i < bytes; ++i)
        {
            std::snprintf(dump + length, sizeof dump - length, "%02x ", data[i]);
            length += 3;
        }
        if (bytes)
        {
            dump[length - 1] = '\t';
        }
        for (size_t i = 0; i < bytes; ++i)
        {
            dump[length++] = IsDumpPrintable(data[i]) ? static_cast<char>(data[i]) : '.';
        }
        while (length < 255)
        {
            dump[length++] = ' ';
        }
        dump[length] = '\0';
        append(std::snprintf(buffer + used, size - used, "data: %s%c", dump, sep));
    }
    const bool internal = info.blockType == kBlockTypeInternal;
    if (room(25) && (internal || info.mapped))
    {
        append(std::snprintf(buffer + used, size - used, "attr: %s %s%c", internal ? "internal" : "",
                             info.mapped ? "mapped" : "", sep));
    }
    if (room(11) && info.blockType == kBlockTypeFree)
    {
        append(std::snprintf(buffer + used, size - used, " %c", sep));
    }
    if (m_describeExtra && info.blockType != kBlockTypeFree && info.blockType != kBlockTypeCore)
    {
        used += m_describeExtra(this, info, buffer + used, size - used);
    }
    if (room(1))
    {
        buffer[used++] = m_lineEnd;
        buffer[used] = '\0';
    }
    return used;
}
} // namespace QN::Allocator

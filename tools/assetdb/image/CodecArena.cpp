// The arena keeps no per-block bookkeeping: a chunk is a header of two words and a data area, a
// mark is carved from the arena itself, and everything after a mark is reclaimed by moving the
// object base back or by handing whole chunks to the release callback.
#include "tools/assetdb/image/CodecArena.h"

#include "app/memory/CorvelMemoryAllocator.h"
#include "app/memory/MemoryRouting.h"

#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace tessmor
{

struct CodecArena::Mark
{
    Mark* previous;
    uint8_t* objectBase;
    uint8_t* nextFree;
};

namespace
{

struct ArenaChunkHeader
{
    uint8_t* previous;
    uint8_t* end;
};

ArenaChunkHeader* HeaderOf(uint8_t* chunk)
{
    return reinterpret_cast<ArenaChunkHeader*>(chunk);
}

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

size_t RoundUp8(size_t size)
{
    return (size + 7) & ~static_cast<size_t>(7);
}

uint8_t* DataStart(uint8_t* chunk)
{
    return reinterpret_cast<uint8_t*>(RoundUp8(Address(chunk) + CodecArena::kChunkHeaderSize));
}

// True when p lies in the chunk's data area (its end included).
bool ChunkHolds(uint8_t* chunk, const void* p)
{
    return Address(p) >= Address(chunk) + CodecArena::kChunkHeaderSize &&
           Address(p) <= Address(HeaderOf(chunk)->end);
}

} // namespace

CodecArena::CodecArena() : m_source(HeapChunkSource), m_release(HeapChunkRelease) {}

void* CodecArena::HeapChunkSource(size_t requested, size_t* obtained, void*)
{
    void* chunk = GetDefaultAllocator()->Alloc(requested, 0);
    *obtained = chunk != nullptr ? requested : 0;
    return chunk;
}

void CodecArena::HeapChunkRelease(void* chunk, void*)
{
    GetDefaultAllocator()->Free(chunk);
}

void* CodecArena::PageChunkSource(size_t requested, size_t* obtained, void*)
{
    size_t size = requested;
    for (;;)
    {
        void* chunk = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (chunk != MAP_FAILED)
        {
            *obtained = size;
            return chunk;
        }
        if (size / 2 < 4096)
        {
            *obtained = 0;
            return nullptr;
        }
        size /= 2;
    }
}

void CodecArena::PageChunkRelease(void* chunk, void*)
{
    uint8_t* start = static_cast<uint8_t*>(chunk);
    munmap(chunk, static_cast<size_t>(HeaderOf(start)->end - start));
}

void CodecArena::Begin(size_t firstChunkSize, ChunkSource source, ChunkRelease release)
{
    if (m_chunk != nullptr)
    {
        return;
    }
    if (source != nullptr)
    {
        m_source = source;
    }
    if (release != nullptr)
    {
        m_release = release;
    }
    m_user = nullptr;
    size_t size = firstChunkSize == 0 ? m_minimumChunkSize : firstChunkSize;
    if (size < kSmallestChunk)
    {
        size = kSmallestChunk;
    }
    size_t obtained = 0;
    uint8_t* chunk = static_cast<uint8_t*>(m_source(size, &obtained, m_user));
    if (chunk == nullptr)
    {
        return;
    }
    if (obtained < kSmallestChunk)
    {
        m_release(chunk, m_user);
        return;
    }
    HeaderOf(chunk)->previous = nullptr;
    HeaderOf(chunk)->end = chunk + obtained;
    m_chunk = chunk;
    m_chunkEnd = chunk + obtained;
    m_objectBase = m_nextFree = DataStart(chunk);
}

void* CodecArena::Alloc(size_t size)
{
    size = RoundUp8(size);
    if (static_cast<ptrdiff_t>(Address(m_chunkEnd) - Address(m_objectBase) - size) < 0 && !Grow(size))
    {
        return nullptr;
    }
    uint8_t* result = m_objectBase;
    m_objectBase = m_nextFree = result + size;
    return result;
}

void* CodecArena::AllocZeroed(size_t size)
{
    void* result = Alloc(size);
    if (result != nullptr)
    {
        std::memset(result, 0, size);
    }
    return result;
}

void* CodecArena::AllocAligned(size_t alignment, size_t size, size_t offset, bool checkRoom)
{
    alignment = RoundUp8(alignment == 0 ? 8 : alignment);
    size = RoundUp8(size);
    auto place = [&]()
    {
        const uintptr_t aligned = (Address(m_objectBase) + offset + alignment - 1) & ~(alignment - 1);
        return aligned - offset;
    };
    uintptr_t p = place();
    if (checkRoom && (m_chunk == nullptr || p + size > Address(m_chunkEnd)))
    {
        if (!Grow(size + alignment + offset))
        {
            return nullptr;
        }
        p = place();
    }
    m_objectBase = m_nextFree = reinterpret_cast<uint8_t*>(p + size);
    return reinterpret_cast<void*>(p);
}

void* CodecArena::Realloc(size_t newSize, void* old)
{
    if (old == nullptr)
    {
        return Alloc(newSize);
    }
    if (newSize == 0)
    {
        return nullptr;
    }
    uint8_t* chunk = static_cast<uint8_t*>(FindChunk(old));
    if (chunk == nullptr)
    {
        return nullptr;
    }
    const size_t room = static_cast<size_t>(HeaderOf(chunk)->end - static_cast<uint8_t*>(old));
    void* result = Alloc(newSize);
    if (result != nullptr)
    {
        std::memmove(result, old, newSize < room ? newSize : room);
    }
    return result;
}

bool CodecArena::Grow(size_t size)
{
    const size_t used = static_cast<size_t>(m_nextFree - m_objectBase);
    size_t request = size + used + used / 4 + kGrowExtra;
    if (request < kGrowFloor)
    {
        request = kGrowFloor;
    }
    size_t obtained = 0;
    uint8_t* chunk = static_cast<uint8_t*>(m_source(request, &obtained, m_user));
    if (chunk == nullptr)
    {
        return false;
    }
    // A source that settled for less than the header, the object and the request fails the growth.
    if (obtained < static_cast<size_t>(DataStart(chunk) - chunk) + used + size)
    {
        m_release(chunk, m_user);
        return false;
    }
    HeaderOf(chunk)->previous = m_chunk;
    HeaderOf(chunk)->end = chunk + obtained;
    m_chunk = chunk;
    m_chunkEnd = chunk + obtained;
    uint8_t* data = DataStart(chunk);
    if (used > 0)
    {
        std::memcpy(data, m_objectBase, used);
    }
    m_objectBase = data;
    m_nextFree = data + used;
    return true;
}

void* CodecArena::Finish()
{
    uint8_t* result = m_objectBase;
    uintptr_t next = RoundUp8(Address(m_nextFree));
    if (next > Address(m_chunkEnd))
    {
        next = Address(m_chunkEnd);
    }
    m_objectBase = m_nextFree = reinterpret_cast<uint8_t*>(next);
    return result;
}

void* CodecArena::PushMark()
{
    uint8_t* savedBase = m_objectBase;
    uint8_t* savedNext = m_nextFree;
    if (savedBase != savedNext)
    {
        Finish();
    }
    if (static_cast<ptrdiff_t>(Address(m_chunkEnd) - Address(m_objectBase)) <
            static_cast<ptrdiff_t>(kMarkSize) &&
        !Grow(RoundUp8(kMarkSize)))
    {
        return nullptr;
    }
    Mark* mark = reinterpret_cast<Mark*>(m_objectBase);
    m_objectBase = m_nextFree = m_objectBase + RoundUp8(kMarkSize);
    mark->previous = m_topMark;
    mark->objectBase = savedBase;
    mark->nextFree = savedNext;
    m_topMark = mark;
    return savedBase;
}

void CodecArena::PopMark()
{
    if (m_topMark == nullptr)
    {
        return;
    }
    const Mark mark = *m_topMark;
    m_topMark = mark.previous;
    if (m_chunk != nullptr && Address(mark.objectBase) > Address(m_chunk) &&
        Address(mark.objectBase) < Address(m_chunkEnd))
    {
        m_objectBase = mark.objectBase;
    }
    else
    {
        ReleaseTo(mark.objectBase);
    }
    m_nextFree = mark.nextFree;
}

void* CodecArena::TopMarkBase() const
{
    return m_topMark != nullptr ? m_topMark->objectBase : nullptr;
}

void CodecArena::RewindTo(void* position)
{
    if (m_chunk != nullptr && Address(position) > Address(m_chunk) && Address(position) < Address(m_chunkEnd))
    {
        m_objectBase = m_nextFree = static_cast<uint8_t*>(position);
        return;
    }
    ReleaseTo(position);
}

void* CodecArena::ReleaseTo(void* position)
{
    uint8_t* chunk = m_chunk;
    while (chunk != nullptr && !ChunkHolds(chunk, position))
    {
        // A mark whose record goes with the chunk goes too, so no mark points into freed memory.
        while (m_topMark != nullptr && ChunkHolds(chunk, m_topMark) &&
               Address(m_topMark) < Address(HeaderOf(chunk)->end))
        {
            m_topMark = m_topMark->previous;
        }
        uint8_t* previous = HeaderOf(chunk)->previous;
        m_release(chunk, m_user);
        chunk = previous;
    }
    if (chunk == nullptr)
    {
        m_chunk = m_chunkEnd = m_objectBase = m_nextFree = nullptr;
        return nullptr;
    }
    m_chunk = chunk;
    m_chunkEnd = HeaderOf(chunk)->end;
    m_objectBase = m_nextFree = static_cast<uint8_t*>(position);
    return m_chunkEnd;
}

void CodecArena::ReleaseAll()
{
    ReleaseTo(nullptr);
}

void* CodecArena::FindChunk(const void* position) const
{
    for (uint8_t* chunk = m_chunk; chunk != nullptr; chunk = HeaderOf(chunk)->previous)
    {
        if (ChunkHolds(chunk, position))
        {
            return chunk;
        }
    }
    return nullptr;
}

namespace
{

struct CodecArenaPool
{
    CodecArena arenas[kCodecArenaCount];
    CodecArena* stack[kCodecArenaCount] = {};
    int onStack = 0;
    int created = 0;
    std::recursive_mutex lock;

    ~CodecArenaPool()
    {
        for (int i = kCodecArenaCount - 1; i >= 0; --i)
        {
            arenas[i].ReleaseAll();
        }
    }
};

CodecArenaPool& Pool()
{
    static CodecArenaPool pool;
    return pool;
}

thread_local CodecArena* t_codecArena = nullptr;
// Acquisitions the thread has open on its arena: the arena goes back only at the outermost release.
thread_local int t_codecArenaDepth = 0;

} // namespace

void CreateCodecArenaPool(int count, size_t firstChunkSize)
{
    CodecArenaPool& pool = Pool();
    std::lock_guard<std::recursive_mutex> guard(pool.lock);
    count = count < 0 ? 0 : (count > kCodecArenaCount ? kCodecArenaCount : count);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = (firstChunkSize + page - 1) / page * page;
    for (int i = 0; i < count; ++i)
    {
        pool.arenas[i].Begin(size, CodecArena::PageChunkSource, CodecArena::PageChunkRelease);
        pool.stack[i] = &pool.arenas[i];
    }
    pool.onStack = count;
    pool.created = count;
}

void DestroyCodecArenaPool()
{
    CodecArenaPool& pool = Pool();
    std::lock_guard<std::recursive_mutex> guard(pool.lock);
    for (int i = 0; i < pool.created; ++i)
    {
        pool.arenas[i].ReleaseTo(nullptr);
    }
}

void AcquireThreadArena()
{
    if (t_codecArena != nullptr)
    {
        t_codecArena->PushMark();
        ++t_codecArenaDepth;
        return;
    }
    CodecArenaPool& pool = Pool();
    CodecArena* arena = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(pool.lock);
        if (pool.onStack > 0)
        {
            arena = pool.stack[--pool.onStack];
        }
    }
    if (arena != nullptr)
    {
        arena->PushMark();
        t_codecArena = arena;
        t_codecArenaDepth = 1;
    }
}

void ReleaseThreadArena()
{
    CodecArena* arena = t_codecArena;
    if (arena == nullptr)
    {
        return;
    }
    arena->PopMark();
    if (--t_codecArenaDepth > 0)
    {
        return;
    }
    t_codecArena = nullptr;
    CodecArenaPool& pool = Pool();
    std::lock_guard<std::recursive_mutex> guard(pool.lock);
    pool.stack[pool.onStack++] = arena;
}

void* ThreadArenaAlloc(size_t size)
{
    return t_codecArena != nullptr ? t_codecArena->Alloc(size) : ScopedAlloc(size);
}

void* ThreadArenaCalloc(size_t size)
{
    return t_codecArena != nullptr ? t_codecArena->AllocZeroed(size) : ScopedAllocZeroed(size);
}

void* ThreadArenaRealloc(size_t newSize, void* old)
{
    return t_codecArena != nullptr ? t_codecArena->Realloc(newSize, old) : ScopedRealloc(newSize, old);
}

void ThreadArenaFree(void* block)
{
    if (t_codecArena == nullptr && block != nullptr)
    {
        ScopedFree(block);
    }
}

CodecArena* ThreadArena()
{
    return t_codecArena;
}

int CodecArenaPoolCreated()
{
    CodecArenaPool& pool = Pool();
    std::lock_guard<std::recursive_mutex> guard(pool.lock);
    return pool.created;
}

int CodecArenaPoolAvailable()
{
    CodecArenaPool& pool = Pool();
    std::lock_guard<std::recursive_mutex> guard(pool.lock);
    return pool.onStack;
}

} // namespace tessmor

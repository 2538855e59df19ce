// Bump allocation for the image codec: a pool of 16 arenas, each a chain of chunks with a stack
// of marks, and a per-thread slot naming the arena the thread holds. While a thread holds one,
// its codec allocations are carved in 8-byte steps and frees do nothing; the outermost release
// rewinds the arena to where it stood when acquired. Threads without an arena use the scoped
// allocator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessmor
{

class CodecArena
{
public:
    // Answers the chunk and writes its size to `obtained`, which may be less than requested.
    using ChunkSource = void* (*)(size_t requested, size_t* obtained, void* user);
    using ChunkRelease = void (*)(void* chunk, void* user);

    // Chunk header: the previous chunk and the chunk end, two words.
    static constexpr size_t kChunkHeaderSize = 2 * sizeof(void*);
    // A mark record: the previous mark, the saved object base and next free, three words.
    static constexpr size_t kMarkSize = 3 * sizeof(void*);
    // The smallest first chunk: a header and one 8-byte step.
    static constexpr size_t kSmallestChunk = kChunkHeaderSize + 8;
    static constexpr size_t kGrowFloor = 8192;
    static constexpr size_t kGrowExtra = 4104;

    CodecArena();
    CodecArena(const CodecArena&) = delete;
    CodecArena& operator=(const CodecArena&) = delete;

    // Nothing when the arena has a chunk; a null source or release keeps the current one.
    void Begin(size_t firstChunkSize, ChunkSource source, ChunkRelease release);
    void* Alloc(size_t size);
    void* AllocZeroed(size_t size);
    void* AllocAligned(size_t alignment, size_t size, size_t offset, bool checkRoom);
    // Null for a pointer outside the arena's chunks; the old block is not given back.
    void* Realloc(size_t newSize, void* old);
    // Adds a chunk that holds `size` more bytes beside the object being built.
    bool Grow(size_t size);
    void* Finish();
    void* PushMark();
    void PopMark();
    void* TopMarkBase() const;
    void RewindTo(void* position);
    void* ReleaseTo(void* position);
    void ReleaseAll();
    void* FindChunk(const void* position) const;

    size_t MinimumChunkSize() const { return m_minimumChunkSize; }
    void* CurrentChunk() const { return m_chunk; }
    void* ChunkEnd() const { return m_chunkEnd; }
    void* ObjectBase() const { return m_objectBase; }
    void* NextFree() const { return m_nextFree; }
    ChunkSource Source() const { return m_source; }
    ChunkRelease Release() const { return m_release; }

    // The chunk pairs: the default allocator's general heap, and whole pages (halving down to
    // 4096 bytes when a mapping fails).
    static void* HeapChunkSource(size_t requested, size_t* obtained, void* user);
    static void HeapChunkRelease(void* chunk, void* user);
    static void* PageChunkSource(size_t requested, size_t* obtained, void* user);
    static void PageChunkRelease(void* chunk, void* user);

private:
    struct Mark;

    size_t m_minimumChunkSize = 8192;
    uint8_t* m_chunk = nullptr;
    uint8_t* m_chunkEnd = nullptr;
    uint8_t* m_objectBase = nullptr;
    uint8_t* m_nextFree = nullptr;
    ChunkSource m_source = nullptr;
    ChunkRelease m_release = nullptr;
    void* m_user = nullptr;
    Mark* m_topMark = nullptr;
};

constexpr int kCodecArenaCount = 16;

// Clamps the count to 16 and gives each arena a first chunk of whole pages from the page source.
void CreateCodecArenaPool(int count, size_t firstChunkSize);
// Releases every created arena's chunks; the arenas stay in the pool and grow again on use.
void DestroyCodecArenaPool();
// Nested acquisitions on one thread keep the same arena and add a mark; with every arena held
// the thread stays without one.
void AcquireThreadArena();
// Pops the newest mark; the outermost release returns the arena to the pool.
void ReleaseThreadArena();
void* ThreadArenaAlloc(size_t size);
void* ThreadArenaCalloc(size_t size);
void* ThreadArenaRealloc(size_t newSize, void* old);
void ThreadArenaFree(void* block);

// The arena the calling thread holds, or null; the pool's numbers of arenas created and free.
CodecArena* ThreadArena();
int CodecArenaPoolCreated();
int CodecArenaPoolAvailable();

} // namespace tessmor

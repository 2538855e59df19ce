// Memory for many small records that die together: a pointer bump out of large chunks, each
// chunk half again as large as the one before while chunks are used up whole. Nothing is freed
// record by record; the arena is freed or rewound at once.
#pragma once

#include <cstddef>

namespace tessmor
{

class BlockArena
{
public:
    // Every chunk starts with a pointer to the previous chunk; results are aligned to this.
    static constexpr size_t kLinkSize = sizeof(void*);
    static constexpr size_t kAlignment = 8;
    // A head chunk with more than this still free is cut to its used part when a new one is made.
    static constexpr size_t kShrinkSlack = 1024;

    BlockArena() = default;
    ~BlockArena() { FreeAll(); }
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    void Init(size_t sizeHint);
    // n bytes (rounded up to the alignment), valid until the next Rewind or FreeAll.
    void* Allocate(size_t n);
    void FreeAll();
    // Keeps only the newest chunk, empty, for reuse.
    void Rewind();

    char* Head() const { return m_head; }
    char* End() const { return m_end; }
    char* Cursor() const { return m_cursor; }
    size_t ChunkSize() const { return m_chunkSize; }
    size_t Total() const { return m_total; }
    size_t ChunkCount() const;

private:
    void* NewChunk(size_t n);

    char* m_head = nullptr;
    char* m_end = nullptr;
    char* m_cursor = nullptr;
    size_t m_chunkSize = 0;
    size_t m_total = 0;
};

} // namespace tessmor

// The arena's chunk chain: bump allocation, growth by half again, and rewinding or freeing all at once.
#include "assetdb/util/BlockArena.h"

#include <cstring>
#include <new>

namespace tessmor
{
namespace
{
char* PreviousChunk(char* chunk)
{
    char* previous = nullptr;
    std::memcpy(&previous, chunk, sizeof(previous));
    return previous;
}

size_t RoundToAlignment(size_t n)
{
    return (n + BlockArena::kAlignment - 1) & ~(BlockArena::kAlignment - 1);
}
} // namespace

void BlockArena::Init(size_t sizeHint)
{
    m_head = nullptr;
    m_end = nullptr;
    m_cursor = nullptr;
    m_total = 0;
    m_chunkSize = sizeHint + kLinkSize;
}

void* BlockArena::Allocate(size_t n)
{
    n = RoundToAlignment(n);
    if (m_head != nullptr && n <= static_cast<size_t>(m_end - m_cursor))
    {
        void* result = m_cursor;
        m_cursor += n;
        return result;
    }
    return NewChunk(n);
}

void* BlockArena::NewChunk(size_t n)
{
    size_t wanted = m_chunkSize;
    if (m_head != nullptr)
    {
        // A head left mostly free is cut to its used part first, so that the chunk made for one
        // large request does not grow the sizes that follow. The chunk keeps its memory (its
        // records stay where they are); only its used end is recorded.
        if (static_cast<size_t>(m_end - m_cursor) > kShrinkSlack)
            m_end = m_cursor;
        if (static_cast<size_t>(m_end - m_head) == m_chunkSize)
            wanted = m_chunkSize + m_chunkSize / 2;
    }
    const size_t size = wanted > n + kLinkSize ? wanted : n + kLinkSize;
    char* chunk = static_cast<char*>(::operator new(size));
    std::memcpy(chunk, &m_head, sizeof(m_head));
    m_total += size;
    m_head = chunk;
    m_end = chunk + size;
    m_chunkSize = size;
    m_cursor = chunk + kLinkSize + n;
    return chunk + kLinkSize;
}

void BlockArena::FreeAll()
{
    while (m_head != nullptr)
    {
        char* previous = PreviousChunk(m_head);
        ::operator delete(m_head);
        m_head = previous;
    }
    m_end = nullptr;
    m_cursor = nullptr;
    m_total = 0;
}

void BlockArena::Rewind()
{
    if (m_head == nullptr)
        return;
    char* older = PreviousChunk(m_head);
    while (older != nullptr)
    {
        char* previous = PreviousChunk(older);
        ::operator delete(older);
        older = previous;
    }
    std::memset(m_head, 0, kLinkSize);
    m_cursor = m_head + kLinkSize;
    m_total = static_cast<size_t>(m_end - m_head);
}

size_t BlockArena::ChunkCount() const
{
    size_t count = 0;
    for (char* chunk = m_head; chunk != nullptr; chunk = PreviousChunk(chunk))
        ++count;
    return count;
}

} // namespace tessmor

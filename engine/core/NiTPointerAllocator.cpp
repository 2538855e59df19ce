// Shared node pool for pointer lists and maps, grown block by block under one lock.
#include "engine/core/NiTPointerAllocator.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiSystem.h"

#include <cstring>

namespace
{
struct Node
{
    Node* m_words[NiTPointerAllocator::kNodeWords];
};
static_assert(sizeof(Node) == NiTPointerAllocator::kNodeSize);

NiCriticalSection& PoolLock()
{
    // Never destroyed: lists held by static objects may give nodes back during process exit.
    static NiCriticalSection* lock = new NiCriticalSection;
    return *lock;
}

Node* s_freeList = nullptr;
Node* s_blocks = nullptr;
uint32_t s_blockSize = 2048;
uint32_t s_blockCount = 0;
uint32_t s_usedCount = 0;

bool Grow()
{
    const uint32_t nodes = s_blockSize < 2 ? 2 : s_blockSize;
    NiBeginLongLivedAllocation();
    Node* block = static_cast<Node*>(NiMalloc(sizeof(Node) * nodes));
    NiEndLongLivedAllocation();
    if (block == nullptr)
    {
        return false;
    }
    block[0].m_words[0] = s_blocks;
    s_blocks = block;
    ++s_blockCount;
    for (uint32_t i = 1; i < nodes; ++i)
    {
        block[i].m_words[0] = i + 1 < nodes ? &block[i + 1] : s_freeList;
    }
    s_freeList = &block[1];
    return true;
}
} // namespace

void* NiTPointerAllocator::Allocate()
{
    NiCriticalSectionGuard guard(PoolLock());
    if (s_freeList == nullptr && !Grow())
    {
        return nullptr;
    }
    Node* node = s_freeList;
    s_freeList = node->m_words[0];
    std::memset(node, 0, sizeof(Node));
    ++s_usedCount;
    return node;
}

void NiTPointerAllocator::Deallocate(void* memory)
{
    if (memory == nullptr)
    {
        return;
    }
    Node* node = static_cast<Node*>(memory);
    NiCriticalSectionGuard guard(PoolLock());
    if (s_blocks == nullptr)
    {
        // The pool was freed at engine shutdown; the node's memory went with it.
        return;
    }
    node->m_words[0] = s_freeList;
    s_freeList = node;
    --s_usedCount;
}

void NiTPointerAllocator::Shutdown()
{
    NiCriticalSectionGuard guard(PoolLock());
    while (s_blocks != nullptr)
    {
        Node* next = s_blocks->m_words[0];
        NiFree(s_blocks);
        s_blocks = next;
    }
    s_freeList = nullptr;
    s_blockCount = 0;
    s_usedCount = 0;
}

uint32_t NiTPointerAllocator::GetBlockSize()
{
    return s_blockSize;
}

void NiTPointerAllocator::SetBlockSize(uint32_t nodes)
{
    NiCriticalSectionGuard guard(PoolLock());
    s_blockSize = nodes;
}

uint32_t NiTPointerAllocator::GetBlockCount()
{
    NiCriticalSectionGuard guard(PoolLock());
    return s_blockCount;
}

uint32_t NiTPointerAllocator::GetUsedCount()
{
    NiCriticalSectionGuard guard(PoolLock());
    return s_usedCount;
}

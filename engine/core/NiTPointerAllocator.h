// The process-wide pool of three-word nodes shared by every engine pointer list and pointer map.
#pragma once

#include "engine/core/NiCriticalSection.h"

#include <cstddef>
#include <cstdint>

class NiTPointerAllocator
{
public:
    // A node is three pointer-sized words.
    static constexpr size_t kNodeWords = 3;
    static constexpr size_t kNodeSize = kNodeWords * sizeof(void*);

    // A node with its three words cleared, or null when no block can be allocated.
    static void* Allocate();
    // Returns a node to the free list.
    static void Deallocate(void* node);
    // Frees every block; called when the engine stops.
    static void Shutdown();

    // Nodes allocated per block (the first links the block chain); process-wide.
    static uint32_t GetBlockSize();
    static void SetBlockSize(uint32_t nodes);
    // Blocks currently held, and nodes handed out and not yet returned.
    static uint32_t GetBlockCount();
    static uint32_t GetUsedCount();
};

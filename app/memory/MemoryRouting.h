// The routing of every operator new and delete: each block carries a 4-byte header just in
// front of the user pointer, naming the allocator that made it, so that any thread can free it.
#pragma once

#include <cstddef>
#include <cstdint>

class CorvelMemoryAllocator;

namespace MemoryRouting
{
// Room taken in front of every routed block: the user pointer is the first 16-aligned address
// at least 4 bytes into the allocator's block, the header word sits just before it.
constexpr size_t kHeaderRoom = 16;
constexpr uint32_t kIndexMask = 0xFFFF;

// The header word for allocator `index` with the header `distance` bytes after the block start.
constexpr uint32_t MakeHeader(int index, ptrdiff_t distance)
{
    return (static_cast<uint32_t>(index) & kIndexMask) | (static_cast<uint32_t>(distance + 1) << 16);
}
uint32_t ReadHeader(const void* user);
// The allocator block that holds the user pointer, from its header.
void* BlockOfUser(const void* user);
// Called by the default allocator's constructor: builds the SMB allocator in static storage.
void CreateSMBAllocator();
} // namespace MemoryRouting

// The default allocator ("Default Allocator", index 1), created on first use; the SMB
// allocator is created with it.
CorvelMemoryAllocator* GetDefaultAllocator();
// The "Lua" allocator and the "Lua Corvel Function Registration Heap".
CorvelMemoryAllocator* GetLuaAllocator();
CorvelMemoryAllocator* GetLuaFunctionRegistrationHeap();
// The SMB allocator as its base type (index 2 in practice).
CorvelMemoryAllocator* GetSMBAllocator();

// Allocation through the calling thread's current allocator; null when it has no memory.
void* ScopedAlloc(size_t size);
void* ScopedAllocZeroed(size_t size);
// Null block allocates; on failure the old block is left untouched and null is returned.
void* ScopedRealloc(size_t size, void* block);
void ScopedFree(void* block);
// Aligned allocation through the current allocator (alignment above 16).
void* ScopedAllocAligned(size_t size, size_t alignment);

// The calling thread's allocation counter (bytes charged by the allocators), or null.
void SetThreadAllocationCounter(uint32_t* counter);
uint32_t* GetThreadAllocationCounter();

// Merges the fast-bin blocks of the default heap.
void ConsolidateDefaultHeap();

// The assertion function of every allocator's heap, those in the table now and those registered
// later; null gives each heap its own again.
using HeapAssertionFunction = void (*)(const char* text, void* context);
void SetHeapAssertionFunction(HeapAssertionFunction function);

// For the engine's shared list-node pool: refills run on the default allocator.
void DefaultAllocatorRefillBegin();
void DefaultAllocatorRefillEnd();

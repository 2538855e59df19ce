// Selects the allocator of the calling thread: a thread-local stack of up to 128 allocator
// indexes; the default allocator serves the thread while the stack is empty.
#pragma once

#include <cstdint>

class CorvelMemoryAllocator;

class MemoryAllocatorScope
{
public:
    static constexpr int kMaxDepth = 128;

    // Selects the default allocator.
    MemoryAllocatorScope();
    explicit MemoryAllocatorScope(CorvelMemoryAllocator* allocator);
    virtual ~MemoryAllocatorScope();
    MemoryAllocatorScope(const MemoryAllocatorScope&) = delete;
    MemoryAllocatorScope& operator=(const MemoryAllocatorScope&) = delete;

    // False when the allocator was refused (not registered) and the thread's allocator stayed.
    bool Selected() const { return m_selected; }

private:
    bool m_selected;
};

// Push and pop without an object. A push of an allocator that is not registered (its blocks
// could never be freed) is refused: it repeats the current entry, so pops stay paired, and
// answers false. Pushes beyond the deepest nesting are counted but not stored.
bool PushAllocatorScope(CorvelMemoryAllocator* allocator);
void PopAllocatorScope();
// The index on top of the calling thread's stack, or the default index when it is empty.
int GetCurrentAllocatorIndex();
int GetAllocatorScopeDepth();

// The scope object that selects an allocator for the calling thread while it lives.
#include "app/memory/MemoryAllocatorScope.h"

#include "app/memory/MemoryRouting.h"

MemoryAllocatorScope::MemoryAllocatorScope() : m_selected(PushAllocatorScope(GetDefaultAllocator())) {}

MemoryAllocatorScope::MemoryAllocatorScope(CorvelMemoryAllocator* allocator)
    : m_selected(PushAllocatorScope(allocator))
{
}

MemoryAllocatorScope::~MemoryAllocatorScope()
{
    PopAllocatorScope();
}

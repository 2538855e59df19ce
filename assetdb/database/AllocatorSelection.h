// The default allocator's selection for the database's own allocations, reached through two
// functions that the application shell installs at start-up (the database sits below the
// memory system). Without them a selection does nothing and allocations go where the caller's
// allocator scope sends them.
#pragma once

namespace CorvAssets
{
struct AllocatorSelectionHooks
{
    void (*select)();  // selects the default allocator on the calling thread
    void (*restore)(); // undoes one select
};

// Installs (or, with null, removes) the hooks; the object must outlive every selection.
void SetDefaultAllocatorSelection(const AllocatorSelectionHooks* hooks);
const AllocatorSelectionHooks* GetDefaultAllocatorSelection();

// Selects the default allocator on the calling thread while it lives.
class DefaultAllocatorSelection
{
public:
    DefaultAllocatorSelection();
    ~DefaultAllocatorSelection();
    DefaultAllocatorSelection(const DefaultAllocatorSelection&) = delete;
    DefaultAllocatorSelection& operator=(const DefaultAllocatorSelection&) = delete;

private:
    const AllocatorSelectionHooks* m_hooks;
};
} // namespace CorvAssets

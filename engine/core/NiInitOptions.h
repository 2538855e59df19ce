// The options engine start-up receives: the allocator to install and whether the engine owns it.
#pragma once

class NiAllocator;

// What the game hands to engine start-up. An engine-made record owns its allocator, which
// engine shutdown then deletes.
struct NiInitOptions
{
    NiAllocator* m_allocator = nullptr;
    bool m_ownsAllocator = false;

    NiInitOptions() = default;
    NiInitOptions(NiAllocator* allocator, bool ownsAllocator)
        : m_allocator(allocator), m_ownsAllocator(ownsAllocator)
    {
    }
};

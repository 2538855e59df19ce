// Root of every engine-allocated class: its class operators route object storage through the
// installed engine allocator with the matching event kind.
#pragma once

#include <cstddef>
#include <new>

// The allocation failure the class operators throw; its text is the engine's own.
class NiBadAlloc : public std::bad_alloc
{
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

class NiMemObject
{
public:
    static void* operator new(size_t size);
    static void* operator new[](size_t size);
    static void operator delete(void* memory, size_t size) noexcept;
    static void operator delete[](void* memory) noexcept;

    // Classes aligned beyond the default are aligned blocks, freed as such.
    static void* operator new(size_t size, std::align_val_t alignment);
    static void* operator new[](size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, std::align_val_t alignment) noexcept;
    static void operator delete[](void* memory, std::align_val_t alignment) noexcept;

    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
};

// Class operators of engine objects over the engine allocator.
#include "engine/core/NiMemObject.h"

#include "engine/core/NiMemManager.h"

void* NiMemObject::operator new(size_t size)
{
    NiMemManager* manager = NiMemManager::Get();
    size_t alignment = kNiMemDefaultAlignment;
    void* memory =
        manager ? manager->Allocate(size, alignment, NI_OPER_NEW, true, nullptr, -1, nullptr) : nullptr;
    if (memory == nullptr)
    {
        throw NiBadAlloc();
    }
    return memory;
}

void* NiMemObject::operator new[](size_t size)
{
    if (size == 0)
    {
        size = 1;
    }
    NiMemManager* manager = NiMemManager::Get();
    size_t alignment = kNiMemDefaultAlignment;
    void* memory = manager
                       ? manager->Allocate(size, alignment, NI_OPER_NEW_ARRAY, false, nullptr, -1, nullptr)
                       : nullptr;
    if (memory == nullptr)
    {
        throw NiBadAlloc();
    }
    return memory;
}

void NiMemObject::operator delete(void* memory, size_t size) noexcept
{
    NiMemManager* manager = NiMemManager::Get();
    if (memory == nullptr || manager == nullptr)
    {
        return;
    }
    manager->Deallocate(memory, NI_OPER_DELETE, size);
}

void NiMemObject::operator delete[](void* memory) noexcept
{
    NiMemManager* manager = NiMemManager::Get();
    if (memory == nullptr || manager == nullptr)
    {
        return;
    }
    manager->Deallocate(memory, NI_OPER_DELETE_ARRAY, kNiMemUnknownSize);
}

namespace
{
void* AllocateAligned(size_t size, std::align_val_t alignment)
{
    NiMemManager* manager = NiMemManager::Get();
    size_t bytes = size == 0 ? 1 : size;
    size_t align = static_cast<size_t>(alignment);
    void* memory =
        manager ? manager->Allocate(bytes, align, NI_ALIGNEDMALLOC, false, nullptr, -1, nullptr) : nullptr;
    if (memory == nullptr)
    {
        throw NiBadAlloc();
    }
    return memory;
}

void FreeAligned(void* memory)
{
    NiMemManager* manager = NiMemManager::Get();
    if (memory != nullptr && manager != nullptr)
    {
        manager->Deallocate(memory, NI_ALIGNEDFREE, kNiMemUnknownSize);
    }
}
} // namespace

void* NiMemObject::operator new(size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void* NiMemObject::operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void NiMemObject::operator delete(void* memory, std::align_val_t) noexcept
{
    FreeAligned(memory);
}

void NiMemObject::operator delete[](void* memory, std::align_val_t) noexcept
{
    FreeAligned(memory);
}

// The malloc family over NiMemManager.
#include "engine/core/NiMemory.h"

#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiMemManager.h"

#include <cstring>

void* NiMalloc(size_t size)
{
    NiMemManager* manager = NiMemManager::Get();
    if (manager == nullptr)
    {
        return nullptr;
    }
    if (size == 0)
    {
        size = 1;
    }
    if (NiDefaultAllocator* plain = manager->GetPlainDefaultAllocator())
    {
        return plain->MallocInline(size);
    }
    size_t alignment = kNiMemDefaultAlignment;
    return manager->Allocate(size, alignment, NI_MALLOC, false, nullptr, -1, nullptr);
}

void* NiAlignedMalloc(size_t size, size_t alignment)
{
    NiMemManager* manager = NiMemManager::Get();
    if (manager == nullptr)
    {
        return nullptr;
    }
    if (size == 0)
    {
        size = 1;
    }
    return manager->Allocate(size, alignment, NI_ALIGNEDMALLOC, false, nullptr, -1, nullptr);
}

void* NiRealloc(void* memory, size_t size)
{
    NiMemManager* manager = NiMemManager::Get();
    if (manager == nullptr)
    {
        return nullptr;
    }
    if (memory == nullptr)
    {
        return NiMalloc(size);
    }
    if (size == 0)
    {
        manager->Deallocate(memory, NI_FREE, kNiMemUnknownSize);
        return nullptr;
    }
    size_t alignment = kNiMemDefaultAlignment;
    return manager->Reallocate(memory, size, alignment, NI_REALLOC, false, kNiMemUnknownSize, nullptr, -1,
                               nullptr);
}

void* NiAlignedRealloc(void* memory, size_t size, size_t alignment)
{
    NiMemManager* manager = NiMemManager::Get();
    if (manager == nullptr)
    {
        return nullptr;
    }
    if (memory == nullptr)
    {
        return NiAlignedMalloc(size, alignment);
    }
    if (size == 0)
    {
        manager->Deallocate(memory, NI_ALIGNEDFREE, kNiMemUnknownSize);
        return nullptr;
    }
    return manager->Reallocate(memory, size, alignment, NI_ALIGNEDREALLOC, false, kNiMemUnknownSize, nullptr,
                               -1, nullptr);
}

void NiFree(void* memory)
{
    NiMemManager* manager = NiMemManager::Get();
    if (memory == nullptr || manager == nullptr)
    {
        return;
    }
    if (NiDefaultAllocator* plain = manager->GetPlainDefaultAllocator())
    {
        plain->FreeInline(memory);
        return;
    }
    manager->Deallocate(memory, NI_FREE, kNiMemUnknownSize);
}

void NiFreeHeldPointer(void** held)
{
    if (held == nullptr || *held == nullptr)
    {
        return;
    }
    NiFree(*held);
    *held = nullptr;
}

void NiAlignedFree(void* memory)
{
    NiMemManager* manager = NiMemManager::Get();
    if (memory == nullptr || manager == nullptr)
    {
        return;
    }
    manager->Deallocate(memory, NI_ALIGNEDFREE, kNiMemUnknownSize);
}

char* NiStrdup(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(NiMalloc(length));
    if (copy != nullptr)
    {
        std::memcpy(copy, text, length);
    }
    return copy;
}

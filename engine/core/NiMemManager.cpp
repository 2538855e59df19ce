// The allocator holder and the start and stop of engine memory.
#include "engine/core/NiMemManager.h"

#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiSystemDesc.h"

#include <atomic>
#include <typeinfo>

namespace
{
std::atomic<NiMemManager*> s_memManager{nullptr};
bool s_memStarted = false;
} // namespace

NiMemManager::NiMemManager(NiAllocator* allocator)
    : m_allocator(allocator),
      // Exactly the default class: a derived allocator may change what its calls do.
      m_plainDefault(typeid(*allocator) == typeid(NiDefaultAllocator)
                         ? static_cast<NiDefaultAllocator*>(allocator)
                         : nullptr)
{
}

NiMemManager* NiMemManager::Get()
{
    return s_memManager.load(std::memory_order_acquire);
}

bool NiMemManager::IsInitialized()
{
    return Get() != nullptr;
}

const NiInitOptions* NiMemManager::GetInitOptions()
{
    return NiGetInitOptions();
}

bool NiMemManager::IsStarted()
{
    return s_memStarted;
}

void* NiMemManager::Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                             const char* file, int line, const char* function)
{
    return m_allocator->Allocate(size, alignment, event, accurateSize, file, line, function);
}

void NiMemManager::Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes)
{
    m_allocator->Deallocate(memory, event, sizeInBytes);
}

void* NiMemManager::Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event,
                               bool accurateSize, size_t oldSize, const char* file, int line,
                               const char* function)
{
    return m_allocator->Reallocate(memory, size, alignment, event, accurateSize, oldSize, file, line,
                                   function);
}

bool NiMemManager::VerifyAddress(const void* memory)
{
    return m_allocator->VerifyAddress(memory);
}

void NiMemManager::Startup(const NiInitOptions& options)
{
    if (s_memStarted || options.m_allocator == nullptr)
    {
        return;
    }
    s_memStarted = true;
    NiMemManager* manager = new NiMemManager(options.m_allocator);
    s_memManager.store(manager, std::memory_order_release);
    manager->m_allocator->Initialize();
    NiSystemDesc::InitSystemDesc();
}

void NiMemManager::Shutdown()
{
    if (!s_memStarted)
    {
        return;
    }
    s_memStarted = false;
    NiSystemDesc::ShutdownSystemDesc();
    NiMemManager* manager = s_memManager.load(std::memory_order_acquire);
    manager->m_allocator->Shutdown();
    s_memManager.store(nullptr, std::memory_order_release);
    delete manager;
}

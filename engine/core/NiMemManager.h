// The single holder of the installed engine allocator; engine start-up and shutdown start and stop it.
#pragma once

#include "engine/core/NiAllocator.h"
#include "engine/core/NiInitOptions.h"

class NiDefaultAllocator;

class NiMemManager
{
public:
    // The holder, or null before engine start and after engine shutdown.
    static NiMemManager* Get();
    static bool IsInitialized();
    // The options of the last engine start (null when none).
    static const NiInitOptions* GetInitOptions();

    void* Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize, const char* file,
                   int line, const char* function);
    void Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes);
    void* Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                     size_t oldSize, const char* file, int line, const char* function);
    bool VerifyAddress(const void* memory);
    NiAllocator* GetAllocator() const { return m_allocator; }
    // The installed allocator when it is the plain default one (no tracking or debugging layer
    // around it), whose NiMalloc and NiFree paths may then be taken without virtual calls.
    NiDefaultAllocator* GetPlainDefaultAllocator() const { return m_plainDefault; }

    // Steps of engine start-up and shutdown: install the allocator (once) and remove it.
    static void Startup(const NiInitOptions& options);
    static void Shutdown();
    static bool IsStarted();

private:
    explicit NiMemManager(NiAllocator* allocator);

    NiAllocator* m_allocator;
    NiDefaultAllocator* m_plainDefault;
};

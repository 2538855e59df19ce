// Engine start-up and shutdown sequence with the library table.
#include "engine/core/NiInit.h"

#include "engine/core/NiCoreLibrary.h"
#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiMemManager.h"
#include "engine/core/NiThread.h"

namespace
{
const NiInitOptions* s_options = nullptr;
bool s_engineMadeOptions = false;
// Engine-made options whose allocator is installed, kept for shutdown even when a later
// NiInit replaces the current options.
const NiInitOptions* s_installedEngineOptions = nullptr;
bool s_initialized = false;

NiLibraryFunction s_preStartHook = nullptr;
NiLibraryFunction s_postShutdownHook = nullptr;

NiLibraryFunction s_startUps[kNiMaxLibraries] = {};
NiLibraryFunction s_shutdowns[kNiMaxLibraries] = {};
unsigned int s_libraryCount = 0;
unsigned int s_startedCount = 0;

// The core library hooks itself in the first time the engine code is loaded, so that it runs
// before and stops after every registered library.
const bool s_coreHooksInstalled = (NiCoreLibrary::StaticSetup(), true);
void DeleteEngineOptions(const NiInitOptions* options)
{
    if (options->m_ownsAllocator)
    {
        delete options->m_allocator;
    }
    delete options;
}
} // namespace

void NiInit(const NiInitOptions* options)
{
    (void)s_coreHooksInstalled;
    // A replaced engine-made record whose allocator was never installed is of no further use.
    if (s_engineMadeOptions && s_options != s_installedEngineOptions)
    {
        DeleteEngineOptions(s_options);
    }
    s_engineMadeOptions = options == nullptr;
    if (options == nullptr)
    {
        options = new NiInitOptions(new NiDefaultAllocator(), true);
    }
    s_options = options;

    if (!NiMemManager::IsStarted())
    {
        NiMemManager::Startup(*options);
        NiThread::AllocateThreadLocal();
        if (s_engineMadeOptions)
        {
            s_installedEngineOptions = options;
        }
    }
    if (s_preStartHook != nullptr)
    {
        s_preStartHook();
    }
    s_initialized = true;
    for (unsigned int i = s_startedCount; i < s_libraryCount; ++i)
    {
        s_startUps[i]();
    }
    s_startedCount = s_libraryCount;
}

void NiShutdown()
{
    for (unsigned int i = s_libraryCount; i-- > 0;)
    {
        if (i < s_startedCount)
        {
            s_shutdowns[i]();
        }
    }
    s_startedCount = 0;
    if (s_postShutdownHook != nullptr)
    {
        s_postShutdownHook();
    }
    if (NiMemManager::IsStarted())
    {
        NiThread::FreeThreadLocal();
        NiMemManager::Shutdown();
    }
    if (s_engineMadeOptions && s_options != nullptr && s_options != s_installedEngineOptions)
    {
        DeleteEngineOptions(s_options);
    }
    if (s_installedEngineOptions != nullptr)
    {
        DeleteEngineOptions(s_installedEngineOptions);
        s_installedEngineOptions = nullptr;
    }
    s_options = nullptr;
    s_engineMadeOptions = false;
    s_initialized = false;
}

bool NiAddLibrary(NiLibraryFunction startUp, NiLibraryFunction shutdown)
{
    if (s_libraryCount >= kNiMaxLibraries || startUp == nullptr || shutdown == nullptr)
    {
        return false;
    }
    s_startUps[s_libraryCount] = startUp;
    s_shutdowns[s_libraryCount] = shutdown;
    ++s_libraryCount;
    return true;
}

void NiRemoveLibrary(NiLibraryFunction startUp, NiLibraryFunction shutdown)
{
    for (unsigned int i = 0; i < s_libraryCount; ++i)
    {
        if (s_startUps[i] != startUp || s_shutdowns[i] != shutdown)
        {
            continue;
        }
        if (i < s_startedCount)
        {
            shutdown();
            --s_startedCount;
        }
        for (unsigned int j = i + 1; j < s_libraryCount; ++j)
        {
            s_startUps[j - 1] = s_startUps[j];
            s_shutdowns[j - 1] = s_shutdowns[j];
        }
        --s_libraryCount;
        s_startUps[s_libraryCount] = nullptr;
        s_shutdowns[s_libraryCount] = nullptr;
        return;
    }
}

unsigned int NiGetLibraryCount()
{
    return s_libraryCount;
}

void NiSetHooks()
{
    s_preStartHook = &NiCoreLibrary::Startup;
    s_postShutdownHook = &NiCoreLibrary::Shutdown;
}

void NiSetPreStartHook(NiLibraryFunction hook)
{
    s_preStartHook = hook;
}

void NiSetPostShutdownHook(NiLibraryFunction hook)
{
    s_postShutdownHook = hook;
}

bool NiIsInitialized()
{
    return s_initialized;
}

const NiInitOptions* NiGetInitOptions()
{
    return s_options;
}

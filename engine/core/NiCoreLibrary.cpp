// The core library's static set-up, start-up and shutdown.
#include "engine/core/NiCoreLibrary.h"

#include "engine/core/NiGlobalStringTable.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTPointerAllocator.h"
#include "engine/core/NiTextureEffect.h"

namespace
{
unsigned int s_staticSetupCount = 0;
bool s_started = false;
unsigned int s_startupRuns = 0;
unsigned int s_shutdownRuns = 0;
} // namespace

void NiCoreLibrary::StaticSetup()
{
    if (s_staticSetupCount++ == 0)
    {
        NiSetHooks();
    }
}

void NiCoreLibrary::Startup()
{
    if (s_started)
    {
        return;
    }
    s_started = true;
    ++s_startupRuns;
    NiGlobalStringTable::Create();
    NiTextureEffect::InitializeTextureTypeNames();
}

void NiCoreLibrary::Shutdown()
{
    if (!s_started)
    {
        return;
    }
    s_started = false;
    ++s_shutdownRuns;
    NiTextureEffect::ReleaseTextureTypeNames();
    NiPropertyState::ReleaseDefaultProperties();
    NiTPointerAllocator::Shutdown();
    NiGlobalStringTable::Destroy();
}

bool NiCoreLibrary::IsStarted()
{
    return s_started;
}

unsigned int NiCoreLibrary::GetStartupRuns()
{
    return s_startupRuns;
}

unsigned int NiCoreLibrary::GetShutdownRuns()
{
    return s_shutdownRuns;
}

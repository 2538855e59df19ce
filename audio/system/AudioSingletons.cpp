// Creation, tick and tear-down of the sound system, the filter manager and the sound-region
// manager, in the order their dependencies ask for.
#include "audio/system/AudioSingletons.h"

#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/SoundSystem.h"

namespace CorvAudio
{

void CreateAudioSingletons()
{
    if (SoundSystem::GetInstance() == nullptr)
    {
        // The result is not looked at: without a driver the system stays silent.
        (new SoundSystem())->Initialize();
    }
    if (FilterManager::GetInstance() == nullptr)
    {
        new FilterManager();
    }
    if (SoundRegionManager::GetInstance() == nullptr)
    {
        new SoundRegionManager();
    }
}

void UpdateAudioSingletons()
{
    if (SoundSystem* const sounds = SoundSystem::GetInstance(); sounds != nullptr && sounds->IsStarted())
    {
        sounds->Update();
    }
}

void DestroyAudioSingletons()
{
    SoundSystem* const sounds = SoundSystem::GetInstance();
    if (sounds != nullptr)
    {
        sounds->Terminate();
    }
    delete SoundRegionManager::GetInstance();
    delete sounds;
    delete FilterManager::GetInstance();
}

} // namespace CorvAudio

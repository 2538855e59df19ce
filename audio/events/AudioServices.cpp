// Forwards the lower levels' sound requests to the game's audio events.
#include "audio/events/AudioServices.h"

#include "audio/AudioSoundEffects.h"
#include "audio/events/AudioEventHandler.h"
#include "audio/system/SampleSound.h"
#include "render/world/WorldViewerServices.h"
#include "ui/core/WindowSounds.h"
#include "world/objects/WorldStateServices.h"

#include <charconv>
#include <limits>

namespace CorvAudio
{
namespace
{

// A sound effect handed to a visual effect: it answers for the play it started only.
class PlayingSound final : public IPlayingSound
{
public:
    explicit PlayingSound(SampleSound* sound)
        : m_sound(sound), m_playCount(sound->GetPlayCount()),
          m_generation(AudioEventHandler::GetSoundSystemGeneration())
    {
    }

    // A sound system torn down under the effect took the sound with it.
    bool IsPlaying() const override
    {
        return m_generation == AudioEventHandler::GetSoundSystemGeneration() &&
               m_sound->GetPlayCount() == m_playCount && m_sound->IsPlaying();
    }
    // An effect that lets go of its sound ends it at once (a plain stop would let it play out
    // silently).
    void Stop() override
    {
        if (IsPlaying())
        {
            m_sound->Stop(true);
        }
    }

private:
    SampleSound* m_sound; // owned by the sound system
    uint32_t m_playCount;
    uint32_t m_generation;
};

class AudioServices final : public IAudioSoundEffects,
                            public IWorldViewerSound,
                            public IWorldStateAudio,
                            public CorvUi::IWindowSounds
{
public:
    std::shared_ptr<IPlayingSound> PlaySoundEffect(uint16_t soundNumber, uint8_t kind, int32_t x, int32_t y,
                                                   int32_t z) override
    {
        SampleSound* const sound = AudioEventHandler::PlaySoundEffect(soundNumber, kind, x, y, z);
        return sound != nullptr ? std::make_shared<PlayingSound>(sound) : nullptr;
    }

    // The world viewer's sounds.
    void PlaySoundEffect(uint32_t soundId, int32_t kind, int32_t x, int32_t y, int32_t z) override
    {
        AudioEventHandler::PlaySoundEffect(static_cast<uint16_t>(soundId), static_cast<uint8_t>(kind), x, y,
                                           z);
    }

    // The world state's container sounds, plain.
    void PlaySoundEffect(uint32_t soundId) override
    {
        AudioEventHandler::PlaySoundEffect(static_cast<uint16_t>(soundId), AudioEventHandler::kKindPlain, 0,
                                           0, 0);
    }
    void PlayMusic(uint32_t track) override { AudioEventHandler::PlayMusic(static_cast<uint16_t>(track)); }

    // A window's sound script names a sound number, played plainly; other text plays nothing.
    void PlaySoundScript(const std::string& script) override
    {
        uint32_t number = 0;
        const char* const end = script.data() + script.size();
        const auto [at, error] = std::from_chars(script.data(), end, number);
        if (error != std::errc() || at != end || number > std::numeric_limits<uint16_t>::max())
        {
            return;
        }
        AudioEventHandler::PlaySoundEffect(static_cast<uint16_t>(number), AudioEventHandler::kKindPlain, 0, 0,
                                           0);
    }
};

AudioServices& Services()
{
    static AudioServices services;
    return services;
}

} // namespace

void InstallAudioServices()
{
    ServiceSlot<IAudioSoundEffects>::Install(&Services());
    ServiceSlot<IWorldViewerSound>::Install(&Services());
    ServiceSlot<IWorldStateAudio>::Install(&Services());
    ServiceSlot<CorvUi::IWindowSounds>::Install(&Services());
}

void RemoveAudioServices()
{
    ServiceSlot<CorvUi::IWindowSounds>::Install(nullptr);
    ServiceSlot<IWorldStateAudio>::Install(nullptr);
    ServiceSlot<IWorldViewerSound>::Install(nullptr);
    ServiceSlot<IAudioSoundEffects>::Install(nullptr);
}

} // namespace CorvAudio

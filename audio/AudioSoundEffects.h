// The game's audio events as the visual effects reach them: a sound effect played by number,
// positionally at a cell, and the sound kept by its caller to stop it or ask whether it still
// plays. The audio events install their implementation (ServiceSlot); until then nothing plays.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>

// A sound that PlaySoundEffect started. Once the sound has ended the handle answers false and
// Stop does nothing, even when the sound object plays something else by then.
class IPlayingSound
{
public:
    virtual ~IPlayingSound() = default;
    virtual bool IsPlaying() const = 0;
    virtual void Stop() = 0;
};

class IAudioSoundEffects
{
public:
    // Kind 0 plays plainly, kind 1 at the cell, attenuated by its distance to the player.
    static constexpr uint8_t kPositional = 1;

    virtual ~IAudioSoundEffects() = default;
    // The playing sound, or null when nothing plays.
    virtual std::shared_ptr<IPlayingSound> PlaySoundEffect(uint16_t /*soundNumber*/, uint8_t /*kind*/,
                                                           int32_t /*x*/, int32_t /*y*/, int32_t /*z*/)
    {
        return nullptr;
    }
};

// What the container manager and the world-state messages (effects, animations, deaths, light,
// weather) call in the subsystems that show them: the visual effects, the audio, the world
// viewer's death and lighting presentation and the gumps. Each is installed on its own
// (ServiceSlot); until its owner installs it, each operation does nothing.
#pragma once

#include "core/static/ServiceSlot.h"
#include "world/objects/WorldStateMessages.h"

#include <cstdint>
#include <memory>

class IQMObject;

// The visual effects: server effect requests and the weather.
class IWorldStateEffects
{
public:
    virtual ~IWorldStateEffects() = default;
    // Plays a request of 0x70, 0xC0 or 0xC7 by its type; false when it was not played.
    virtual bool PlayServerEffect(const QMEffectRequest&) { return false; }
    // -1 stops the weather; 0, 1 and 3 start rain, 2 snow; 4 and above, or the current type
    // again, do nothing.
    virtual void SetWeather(int32_t) {}
};

// The audio events.
class IWorldStateAudio
{
public:
    virtual ~IWorldStateAudio() = default;
    // Never called with sound 0.
    virtual void PlaySoundEffect(uint32_t) {}
    // 0xFFFF stops the music; a track already playing is not restarted.
    virtual void PlayMusic(uint32_t) {}
};

// The world viewer's presentation of the player's death and of the light.
class IWorldStateViewer
{
public:
    virtual ~IWorldStateViewer() = default;
    virtual void StartFadeToDeath(const std::shared_ptr<IQMObject>&) {}
    // The lighting post-process: the global light level and the night-sight level, 0 to 1.
    virtual void SetLightLevel(float) {}
    virtual void SetNightSightLevel(float) {}
};

// The gumps: closes every server gump whose layout did not ask to stay ("nodispose").
class IWorldStateGumps
{
public:
    virtual ~IWorldStateGumps() = default;
    virtual void CloseDisposableGumps() {}
};

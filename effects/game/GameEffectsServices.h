// What the game's effects read from the subsystems around them: the user's effect settings (the
// shell), the current target (the targeting) and the world (objects, the party and the effect
// definition assets). Each owner installs its implementation (ServiceSlot); until then the
// settings answer their defaults, there is no current target, and the world side reads the object
// manager, the party list and the asset manager.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>

class IQMEffectDefinitionCollection;
class IQMObject;

class IGameEffectsSettings
{
public:
    virtual ~IGameEffectsSettings() = default;
    // "Particles" lod: the particle detail level, 0 to 3.
    virtual uint32_t GetParticleDetailLevel() { return 3; }
    // "Particles" filter: which server effects play (0 none to 3 all, 4 all but those fixed at a
    // location).
    virtual uint32_t GetParticleFilter() { return 3; }
    // "Effects" filter: the effect categories the user does not want to see.
    virtual uint32_t GetEffectsFilter() { return 0; }
    // The audio setting "Effects" enabled: sound effects of the visual effects play.
    virtual bool AreEffectSoundsEnabled() { return true; }
};

class IGameEffectsTargeting
{
public:
    virtual ~IGameEffectsTargeting() = default;
    // The current target's object id; 0 without one.
    virtual uint32_t GetCurrentTargetId() { return 0; }
};

class IGameEffectsWorld
{
public:
    virtual ~IGameEffectsWorld() = default;
    // The object of that id (high word 0); null when it is not known.
    virtual std::shared_ptr<IQMObject> FindObject(uint32_t id);
    // The player's object id; 0 without a player.
    virtual uint64_t GetPlayerId();
    virtual bool IsInParty(uint32_t id);
    // The effect definition collection (asset type 13) of that id, fetched at once; null when it
    // is missing.
    virtual std::shared_ptr<IQMEffectDefinitionCollection> GetEffectCollection(uint32_t id);
    // The season the world is drawn in: the world viewer's last world art mode.
    virtual uint8_t GetSeason();
    // The extended seasonal art: bit 0 of the account flags of the character list.
    virtual bool IsSeasonalArtEnabled();
};

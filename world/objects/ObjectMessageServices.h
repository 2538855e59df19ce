// What the object and equipment message handlers call in the subsystems around them: the
// shell's state, the world manager's facet, the world viewer's presentations, the interface's
// paperdoll and radar textures, targeting, boats and the game systems' pet list. Each answers
// as an absent subsystem would until its owner installs a derived set; the boats' entries reach
// the multi movers' registry directly.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>

class IQMObject;

class ObjectMessageServices
{
public:
    virtual ~ObjectMessageServices() = default;

    // Shell.
    virtual bool IsInPlayState() { return false; }

    // Login manager: "in world" once the login is confirmed, and the account flags of the
    // character list. The defaults read the login manager; without one both are clear.
    virtual bool IsInWorld();
    virtual uint32_t GetAccountFlags();

    // World manager: -1 until a facet is set or while there is no world manager.
    virtual int32_t GetCurrentFacet();
    virtual void SetFacet(uint8_t facet);

    // World viewer.
    virtual void EndDeathPresentation() {}
    virtual void EndWeatherEffect() {}
    // Re-sorts the wearables of a mobile or corpse for drawing.
    virtual void ResortWearables(const std::shared_ptr<IQMObject>& /*owner*/) {}
    // Marks a mobile or corpse animation for rebuilding.
    virtual void RebuildBodyGraphics(const std::shared_ptr<IQMObject>& /*owner*/) {}
    // The mobile animation plays an action (0xBF 0x2B).
    virtual void PlayMobileAction(const std::shared_ptr<IQMObject>& /*mobile*/, uint8_t /*action*/,
                                  uint8_t /*step*/)
    {
    }
    // The player's mobile picture holds still, standing idle, while the special mount carries it
    // (on), and animates again when the mount item comes off (off).
    virtual void SetPlayerSpecialMount(bool /*on*/) {}

    // Interface textures: the paperdoll of an id (rebuilt and its mini-model published when
    // it exists) and the radar.
    virtual void RefreshPaperdoll(uint64_t /*id*/) {}
    virtual void RedrawRadar() {}

    // Targeting and status requests.
    virtual bool IsInTargetList(uint64_t /*id*/) { return false; }

    // Boats, answered by the multi movers' registry (nothing while it does not exist): the
    // mover of a multi stops; a mobile leaves its carrier.
    virtual void StopMultiMover(uint64_t id);
    virtual void RemovePassenger(uint64_t carrierId, uint64_t id);
    // A mobile that ended its walk on a moving multi boards it at its cell.
    virtual void AddPassenger(uint64_t multiId, uint64_t id, int32_t x, int32_t y, int32_t z);
    // How far a moving multi's passengers are drawn off their place; 0 without a mover.
    virtual float GetMultiNudge(uint64_t multiId);

    // Targeting: clears the current target once it lies more than 18 cells away.
    virtual void CheckCurrentTargetRange() {}

    // Game systems: the pet list loses its last entry (false when empty).
    virtual bool PopLastPet() { return false; }
};
// The installed set is `GetService<ObjectMessageServices>()`; with none, the absent answers above.

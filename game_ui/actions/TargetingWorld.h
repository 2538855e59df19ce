// What targeting, the health bars, the combat actions and the abilities read of the world:
// objects as plain snapshots, the player, the party and pet lists, the terrain and the pick list
// under the mouse. The other neighbours sit behind their own slots, each with the game's own
// answer as its default: the messages to the server (TargetingMessages.h), the events and script
// variables (TargetingScripts.h), the cursor and windows (TargetingWindows.h), the overlays and the
// indicator (TargetingOverlays.h) and the music (CombatMusic.h), so that a test fakes only the
// parts it uses. The game's answer here is GameTargetingWorld. Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <vector>

class IQMObject;
class IQMObjectGraphics;
class QMObjectComponentObjectStatus;
struct QMMobileStatusBlock;

namespace qm_actions
{
// One world object as targeting sees it.
struct TargetingObject
{
    uint64_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t graphic = 0;
    bool dynamic = false; // announced by the server (not a static)
    bool mobile = false;
    bool corpse = false;
    bool untargetable = false;
    bool hasGraphics = false;
    bool graphicsVisible = false;
    bool mobileAnimation = false; // its graphics component animates a mobile
    bool surface = false;         // tile flag 0x200: things stand on its top
    int32_t height = 0;
    uint8_t notoriety = 0; // as GetNotoriety answers for the object
    bool hasStatus = false;
    int32_t statusKind = 0; // 0 item, 1 mobile, 2 player
    bool dead = false;
    bool nameExcluded = false; // never gets an overhead name
    bool hasMobileStatus = false;
    uint32_t hits = 0;
    uint32_t maxHits = 0;
    int32_t healthVisualState = 0;
};

// The player's id (0 without one) and cell; found is false when the world no longer holds the
// player object.
struct TargetingPlayerCell
{
    uint64_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool found = false;
};

// What the world kept of one object's last look-up, so that the next look-up of the same id can
// skip the search while no object came or went. Kept by the caller, filled and read by the world
// only; it does not keep the object alive.
struct TargetingObjectHold
{
    uint64_t epoch = 0; // 0: nothing kept
    bool found = false;
    std::weak_ptr<IQMObject> object;
    // The object's components as they stood at componentsVersion.
    uint64_t componentsVersion = 0;
    IQMObjectGraphics* graphics = nullptr;
    QMObjectComponentObjectStatus* status = nullptr;
    int32_t statusKind = 0; // fixed by the status component's class
    const QMMobileStatusBlock* mobileStatus = nullptr;
};

// What lies under the mouse: objects nearest first, and the terrain cells.
struct TargetingPick
{
    struct Cell
    {
        int32_t x = 0;
        int32_t y = 0;
    };
    std::vector<TargetingObject> objects;
    std::vector<Cell> terrain;
};

class ITargetingWorld
{
public:
    virtual ~ITargetingWorld() = default;

    virtual bool FindObject(uint64_t id, TargetingObject& object) = 0;
    // Only the cell of an object; false when there is none.
    virtual bool FindObjectCell(uint64_t id, int32_t& x, int32_t& y) = 0;
    // 0 while there is no player object.
    virtual uint64_t GetPlayerId() = 0;
    // The player's id (0 without one) and cell in one look-up; false when the world no longer
    // holds the player object.
    virtual bool FindPlayerCell(uint64_t& id, int32_t& x, int32_t& y) = 0;
    // FindPlayerCell and FindObject together, for an object updated again and again (every listed
    // object, every frame): the hold, one per id, carries what this look-up found to the next one.
    // Only what the target list reads is filled: the id, the cell, mobile, corpse, untargetable,
    // the graphics' visibility, the status kind, death and the notoriety; the rest stays as a new
    // TargetingObject has it.
    virtual bool FindHeldObject(uint64_t id, TargetingObjectHold& hold, TargetingObject& object,
                                TargetingPlayerCell& player) = 0;
    // False without a player object or one without a war-mode state.
    virtual bool GetPlayerWarMode(int32_t& state) = 0;
    virtual void SetPlayerWarMode(int32_t state) = 0;
    virtual uint8_t GetNotoriety(uint64_t id) = 0;
    virtual bool IsCriminalAction(uint64_t playerId, uint64_t targetId, uint8_t kind) = 0;
    // The ids of the mobiles (dynamic objects that are mobiles), and of every dynamic object, in
    // the object model's order.
    virtual std::vector<uint64_t> CollectMobiles() = 0;
    virtual std::vector<uint64_t> CollectDynamicObjects() = 0;
    virtual std::vector<uint64_t> GetPartyMembers() = 0;
    virtual bool IsPartyMember(uint64_t id) = 0;
    virtual bool IsPet(uint64_t id) = 0;
    virtual int32_t GetTerrainZ(int32_t x, int32_t y) = 0;
    virtual void GetPick(TargetingPick& pick) = 0;
    // The object type of the item in the mobile's first hand layer, else its second; 0 when both
    // are empty or the item is unknown.
    virtual uint32_t GetHandItemType(uint64_t mobileId) = 0;
    // The race value of the mobile's status; false without a mobile status.
    virtual bool GetMobileRace(uint64_t mobileId, int32_t& race) = 0;
};
} // namespace qm_actions

template <> qm_actions::ITargetingWorld& DefaultService<qm_actions::ITargetingWorld>();

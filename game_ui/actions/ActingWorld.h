// What the spell, skill, item, equipment and resource actions read around them that the world
// objects' services do not give: the character-list flags of the login, the object manager's
// mount candidate, the interface's click state and the item being dragged. The world objects
// themselves come from the object services (FindWorldObject, the player and its equipment);
// events, script variables and chat lines go through the targeting world. The game's answer is
// installed by default. Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>

class IQMObject;
class QMObjectComponentEquipment;

namespace qm_actions
{
// Character-list flags: targeted requests (0xBF 0x2C, 0x2D, 0x2E), and the reduced skill list.
constexpr uint32_t kCharacterListTargetedRequests = 0x400;
constexpr uint32_t kCharacterListReducedSkills = 0x10000;

class IActingWorld
{
public:
    virtual ~IActingWorld() = default;
    // The flags word of the last character list the login kept (0 before one arrived).
    virtual uint32_t GetCharacterListFlags() = 0;
    // The object manager's mount candidate: the object used while not mounted.
    virtual void SetMountCandidate(uint64_t id) = 0;
    // The interface is dispatching a window's left-button-up or double-click handler.
    virtual bool IsInClickHandler() = 0;
    // The type and hue of the item the drag slot holds; false when there is no drag slot.
    virtual bool GetDragItem(uint16_t& type, uint16_t& hue) = 0;
};

// The installed world; the game's own until another is installed.
IActingWorld& GetActingWorld();

// The player's equipment component; null without a player or one without equipment.
std::shared_ptr<QMObjectComponentEquipment> GetPlayerEquipment();
// The item on a layer of that equipment; 0 for an empty layer or one outside 0-25.
uint64_t GetEquipmentLayerItem(const QMObjectComponentEquipment& equipment, int32_t layer);
// Whether the player is mounted; false without a player.
bool IsPlayerMounted();
// Whether the character-list flags hold the bit.
bool HasCharacterListFlag(uint32_t flag);
} // namespace qm_actions

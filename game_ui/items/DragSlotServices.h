// What drag and drop reads and calls around it, one interface per owner: the shell's clock, cursor
// and settings with the random draws, the world (pick, sight, terrain, the restore of a refused
// item), the item-properties cache, the UI textures, the user actions, the hotbar with the macros,
// and targeting. The first four answer from the interface shell, the world managers and the UI
// art textures; the user actions, the hotbar and targeting install theirs as they are made
// (ServiceSlot) and answer as absent before that. Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"
#include "game_ui/actions/QMUserAction.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQMObject;

namespace qm_items
{
// Drag and drop moves user actions between hotbar slots, macro steps and the cursor.
using qm_actions::UserActionPtr;

struct DragItemRecord;

// The world viewer's current pick: the objects under the cursor in pick order and the picked cell.
struct DragPickTarget
{
    std::vector<std::shared_ptr<IQMObject>> objects;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

// A legacy tile-art icon: the UI texture's name and size.
struct DragArtIcon
{
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The shell's clock, cursor and two user settings, the interface input's Shift and the C
// library's random draws.
class IDragSlotShell
{
public:
    virtual ~IDragSlotShell() = default;
    // The seconds clock that stamps presses; the cursor in client coordinates.
    virtual double GetTimeSeconds();
    virtual bool GetCursorPosition(int32_t& x, int32_t& y);
    virtual bool IsShiftHeld();
    // The user settings holdShiftToUnstack and LegacyContainers.
    virtual bool HoldShiftToUnstack();
    virtual bool LegacyContainers();
    // The process-wide pseudo-random generator, 0 to 32767.
    virtual int32_t NextRandom();
};

// The world viewer's pick, the world's sight and terrain, and the world model that takes a
// refused item back.
class IDragSlotWorld
{
public:
    virtual ~IDragSlotWorld() = default;
    // False when the world viewer has no current pick target.
    virtual bool GetPickTarget(DragPickTarget& target);
    virtual bool HasLineOfSight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1);
    virtual int32_t GetTerrainAverageZ(int32_t x, int32_t y);
    // A refused pick-up goes back where it was: into its container (which is published), onto
    // its wearer, or onto the ground.
    virtual void RestoreToContainer(const DragItemRecord& record);
    virtual void RestoreToWearer(const DragItemRecord& record);
    virtual void RestoreToGround(const DragItemRecord& record);
};

// The item-properties cache.
class IDragSlotItemProperties
{
public:
    virtual ~IDragSlotItemProperties() = default;
    // The hover: the id under the cursor (0 for none); the cache clears its highlight when the id
    // is 0 or changed and recomputes it for a new id.
    virtual void SetItemPropertiesHover(uint64_t objectId);
};

// The UI art textures and the object definitions' art.
class IDragSlotArt
{
public:
    virtual ~IDragSlotArt() = default;
    // The legacy tile-art texture of the art id at its natural size; every success holds one
    // reference, given back with ReleaseTileArtIcon.
    virtual bool GetLegacyTileArtIcon(uint32_t artId, DragArtIcon& icon);
    virtual void ReleaseTileArtIcon(uint32_t artId);
    // The width and height of the art rectangle of a type's definition; false when unknown.
    virtual bool GetArtSize(uint32_t type, int32_t& width, int32_t& height);
};

// The user-action registry and the server's request for the next hotbar action.
class IDragSlotUserActions
{
public:
    virtual ~IDragSlotUserActions() = default;
    // A new action of the type, null when no factory makes it.
    virtual UserActionPtr CreateAction(int32_t /*actionType*/) { return nullptr; }
    virtual bool IsUiActionRequestPending() { return false; }
    virtual void SendUiActionRequest(int32_t /*actionType*/, uint64_t /*itemId*/) {}
};

// The hotbar system's slots and the macro list.
class IDragSlotHotbar
{
public:
    virtual ~IDragSlotHotbar() = default;
    virtual UserActionPtr GetHotbarItem(int32_t /*hotbarId*/, int32_t /*itemIndex*/) { return nullptr; }
    virtual void SetHotbarItem(int32_t /*hotbarId*/, int32_t /*itemIndex*/, const UserActionPtr& /*action*/)
    {
    }
    virtual void RemoveHotbarItem(int32_t /*hotbarId*/, int32_t /*itemIndex*/) {}
    // Whether the entry at the index is a macro, its steps (sub index 1-based; inserting at 0
    // appends and refuses macro actions).
    virtual bool IsMacro(int32_t /*itemIndex*/) { return false; }
    virtual UserActionPtr GetMacroStep(int32_t /*itemIndex*/, int32_t /*subIndex*/) { return nullptr; }
    virtual bool InsertMacroStep(int32_t /*itemIndex*/, int32_t /*subIndex*/, const UserActionPtr& /*action*/)
    {
        return false;
    }
    virtual void RemoveMacroStep(int32_t /*itemIndex*/, int32_t /*subIndex*/) {}
};

// Targeting and the use of an item (freeform container views); none yet: the cursor is never in
// target mode.
class IDragSlotTargeting
{
public:
    virtual ~IDragSlotTargeting() = default;
    virtual void TargetObject(uint64_t /*objectId*/) {}
    virtual void UseObject(uint64_t /*objectId*/) {}
    // The mouse cursor shows the target cursor (mode 4).
    virtual bool IsCursorInTargetMode() { return false; }
};
} // namespace qm_items

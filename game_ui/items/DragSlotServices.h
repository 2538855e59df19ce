// What drag and drop reads and calls around it: the clock, the cursor and the modifier keys, the
// user settings, the random draws, the legacy tile-art icons, the world viewer's pick and the
// world's sight and terrain, putting a refused item back into the world model, and the user
// actions, hotbar and macros. DefaultDragSlotNeighbours answers from the interface shell and the
// world managers; the parts whose owners are not built yet answer as absent (STANDINS.md).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQMObject;

namespace qm_items
{
struct DragItemRecord;

// A user action as drag and drop moves it between hotbar slots, macro steps and the cursor.
class IDragAction
{
public:
    virtual ~IDragAction() = default;
    virtual int32_t GetType() const = 0;
    virtual uint32_t GetId() const = 0;
    virtual void SetId(uint32_t id) = 0;
    virtual uint32_t GetIconId() const = 0;
    virtual void SetIconId(uint32_t iconId) = 0;
    virtual int32_t GetTargetType() const = 0;
    virtual void SetTargetType(int32_t targetType) = 0;
};
using DragActionPtr = std::shared_ptr<IDragAction>;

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

class IDragSlotNeighbours
{
public:
    virtual ~IDragSlotNeighbours() = default;

    // The seconds clock that stamps presses; the cursor in client coordinates.
    virtual double GetTimeSeconds() = 0;
    virtual bool GetCursorPosition(int32_t& x, int32_t& y) = 0;
    virtual bool IsShiftHeld() = 0;
    // The user settings holdShiftToUnstack and LegacyContainers.
    virtual bool HoldShiftToUnstack() = 0;
    virtual bool LegacyContainers() = 0;
    // The process-wide pseudo-random generator, 0 to 32767.
    virtual int32_t NextRandom() = 0;

    // "%08d_LegacyTileArt" of the art id; every success holds one reference, given back with
    // ReleaseTileArtIcon.
    virtual bool GetLegacyTileArtIcon(uint32_t artId, DragArtIcon& icon) = 0;
    virtual void ReleaseTileArtIcon(uint32_t artId) = 0;

    // False when the world viewer has no current pick target.
    virtual bool GetPickTarget(DragPickTarget& target) = 0;
    virtual bool HasLineOfSight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) = 0;
    virtual int32_t GetTerrainAverageZ(int32_t x, int32_t y) = 0;

    // A refused pick-up goes back where it was: into its container (which is published), onto
    // its wearer, or onto the ground.
    virtual void RestoreToContainer(const DragItemRecord& record) = 0;
    virtual void RestoreToWearer(const DragItemRecord& record) = 0;
    virtual void RestoreToGround(const DragItemRecord& record) = 0;

    // The user-action registry: a new action of the type, null when no factory makes it.
    virtual DragActionPtr CreateAction(int32_t actionType) = 0;
    // The hotbar system's slots.
    virtual DragActionPtr GetHotbarItem(int32_t hotbarId, int32_t itemIndex) = 0;
    virtual void SetHotbarItem(int32_t hotbarId, int32_t itemIndex, const DragActionPtr& action) = 0;
    virtual void RemoveHotbarItem(int32_t hotbarId, int32_t itemIndex) = 0;
    // The macro list: whether the entry at the index is a macro, its steps (sub index 1-based;
    // inserting at 0 appends and refuses macro actions).
    virtual bool IsMacro(int32_t itemIndex) = 0;
    virtual DragActionPtr GetMacroStep(int32_t itemIndex, int32_t subIndex) = 0;
    virtual bool InsertMacroStep(int32_t itemIndex, int32_t subIndex, const DragActionPtr& action) = 0;
    virtual void RemoveMacroStep(int32_t itemIndex, int32_t subIndex) = 0;
    // The UI-action service.
    virtual bool IsUiActionRequestPending() = 0;
    virtual void SendUiActionRequest(int32_t actionType, uint64_t itemId) = 0;
    // Targeting and the use of an item (freeform container views).
    virtual void TargetObject(uint64_t objectId) = 0;
    virtual void UseObject(uint64_t objectId) = 0;
    // The mouse cursor shows the target cursor (mode 4).
    virtual bool IsCursorInTargetMode() = 0;
    // The item-properties cache's hover: the id under the cursor (0 for none); the cache clears
    // its highlight when the id is 0 or changed and recomputes it for a new id.
    virtual void SetItemPropertiesHover(uint64_t objectId) = 0;
    // The width and height of the art rectangle of a type's definition; false when unknown.
    virtual bool GetArtSize(uint32_t type, int32_t& width, int32_t& height) = 0;
};

// The shell's clock, cursor and the two user settings, the input's Shift, the C library's rand,
// the world manager's sight and terrain, the world viewer's pick target, the object, container
// and equipment managers for the restore and the item-properties cache for the hover; no legacy
// tile art, no user actions, hotbar, macros, UI actions, targeting or art sizes yet.
class DefaultDragSlotNeighbours : public IDragSlotNeighbours
{
public:
    double GetTimeSeconds() override;
    bool GetCursorPosition(int32_t& x, int32_t& y) override;
    bool IsShiftHeld() override;
    bool HoldShiftToUnstack() override;
    bool LegacyContainers() override;
    int32_t NextRandom() override;
    bool GetLegacyTileArtIcon(uint32_t, DragArtIcon&) override { return false; }
    void ReleaseTileArtIcon(uint32_t) override {}
    bool GetPickTarget(DragPickTarget& target) override;
    bool HasLineOfSight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) override;
    int32_t GetTerrainAverageZ(int32_t x, int32_t y) override;
    void RestoreToContainer(const DragItemRecord& record) override;
    void RestoreToWearer(const DragItemRecord& record) override;
    void RestoreToGround(const DragItemRecord& record) override;
    DragActionPtr CreateAction(int32_t) override { return nullptr; }
    DragActionPtr GetHotbarItem(int32_t, int32_t) override { return nullptr; }
    void SetHotbarItem(int32_t, int32_t, const DragActionPtr&) override {}
    void RemoveHotbarItem(int32_t, int32_t) override {}
    bool IsMacro(int32_t) override { return false; }
    DragActionPtr GetMacroStep(int32_t, int32_t) override { return nullptr; }
    bool InsertMacroStep(int32_t, int32_t, const DragActionPtr&) override { return false; }
    void RemoveMacroStep(int32_t, int32_t) override {}
    bool IsUiActionRequestPending() override { return false; }
    void SendUiActionRequest(int32_t, uint64_t) override {}
    void TargetObject(uint64_t) override {}
    void UseObject(uint64_t) override {}
    bool IsCursorInTargetMode() override { return false; }
    void SetItemPropertiesHover(uint64_t objectId) override;
    bool GetArtSize(uint32_t, int32_t&, int32_t&) override { return false; }
};

// The installed neighbours; null restores the default ones.
void SetDragSlotNeighbours(IDragSlotNeighbours* neighbours);
IDragSlotNeighbours& GetDragSlotNeighbours();
} // namespace qm_items

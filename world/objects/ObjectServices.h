// The services of neighbouring subsystems that world objects and their components call: the
// object manager, the container and equipment managers, multis, assets, the world viewer, the
// game interface, user actions, the shell, the login manager and the housing system, one
// interface per owner. Each subsystem installs its side in the interface's slot when it exists
// (`ServiceSlot<I>::Install`); an empty slot (`GetInstalled()` null) means that subsystem is
// absent, which the callers answer themselves. Installed on the main thread before objects exist.
#pragma once

#include "core/static/ServiceSlot.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>
#include <memory>
#include <string>

class IQMObject;
class IQMObjectDefinition;
class QMObjectComponentMulti;
class QMMultiStatics;
class QMMultiCollection;

// Object lookups, deletion, the player and the object definitions.
class IObjectDirectory
{
public:
    virtual ~IObjectDirectory() = default;
    virtual std::shared_ptr<IQMObject> FindObject(uint64_t id) = 0;
    virtual bool DeleteObject(uint64_t id) = 0;
    virtual std::shared_ptr<IQMObject> GetPlayer() = 0;
    // Null when the type has no definition.
    virtual std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t type) = 0;
    // Whether the client saw the death of the corpse's mobile (the death arrived while the mobile
    // was known); the mobile is taken off the list. Such a corpse plays the death from its start.
    virtual bool TakeJustDied(uint64_t /*corpseId*/) { return false; }
};

class IContainerQueries
{
public:
    virtual ~IContainerQueries() = default;
    virtual void CloseContainerWindow(uint64_t containerId) = 0;
    // The outermost container of an object (or, with useWearer, the mobile wearing it).
    virtual uint64_t GetTopmostContainer(uint64_t id, bool useWearer) = 0;
};

class IEquipmentQueries
{
public:
    virtual ~IEquipmentQueries() = default;
    virtual bool IsMounted(const IQMObject& mobile) = 0;
    // The item on a layer of the player's equipment; 0 without player, equipment or item.
    virtual uint64_t GetPlayerLayerItem(int32_t layer) = 0;
};

// The extents of a multi collection's parts as offsets from its centre; all 0 without parts.
struct MultiCollectionExtents
{
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minY = 0;
    int32_t maxY = 0;
    int32_t radius = 0;
};

class IMultiServices
{
public:
    virtual ~IMultiServices() = default;
    // The built multi of a multi component, built when missing; ok is cleared when the disk
    // cache was unusable.
    virtual std::shared_ptr<QMMultiStatics>
    GetOrBuildMulti(const std::shared_ptr<QMObjectComponentMulti>& component, bool& ok) = 0;
    virtual void MoveTo(QMMultiStatics& multi, int32_t x, int32_t y, int32_t z) = 0;
    virtual void MoveWorldBy(QMMultiStatics& multi, float dx, float dy, float dz) = 0;
    // Recolours both piece lists when the hue differs from the built multi's.
    virtual void SetHue(QMMultiStatics& multi, uint32_t hue) = 0;
};

class IWorldAssets
{
public:
    virtual ~IWorldAssets() = default;
    // Multi collection asset (type 19), fetched at once; null when missing.
    virtual std::shared_ptr<QMMultiCollection> RequestMultiCollection(uint32_t collectionId) = 0;
    virtual MultiCollectionExtents GetExtents(const QMMultiCollection& collection) = 0;
    // Whether the animation sequence asset (type 12) holds an entry for the action; false
    // when the request fails.
    virtual bool SequenceHasAction(int32_t sequenceId, int32_t action) = 0;
};

class IWorldViewerAccess
{
public:
    virtual ~IWorldViewerAccess() = default;
    virtual NiPoint3 GetHeightAxis() const = 0;
    // The vector by which moving objects are drawn off their exact place.
    virtual NiPoint3 GetDepthBias() const { return NiPoint3(0.0f, 0.0f, 0.0f); }
    // The camera's viewport as fractions of the window: left, right, top, bottom.
    virtual void GetViewportFractions(float& left, float& right, float& top, float& bottom) const
    {
        left = 0.0f;
        right = 1.0f;
        top = 1.0f;
        bottom = 0.0f;
    }
};

class IGameInterfaceAccess
{
public:
    virtual ~IGameInterfaceAccess() = default;
    virtual void UpdateMiniModel(uint64_t id, int32_t type) = 0;
    virtual void QueueMiniModelUpdate(int32_t type, uint64_t id) = 0;
    virtual bool HasFreeformContainerTexture(uint64_t containerId) = 0;
    virtual void AddToFreeformContainer(uint64_t containerId, uint64_t itemId) = 0;
    virtual void RemoveFromFreeformContainer(uint64_t containerId, uint64_t itemId) = 0;
    // The window "<templateName>_<id>": found, or created from the template when absent, and
    // shown; false when no window exists afterwards.
    virtual bool OpenNumberedWindow(uint64_t /*id*/, const char* /*templateName*/) { return false; }
    // Destroys the named window when it exists.
    virtual void DestroyWindowIfExists(const std::string& /*name*/) {}
    // A 16-bit script number ("SystemData.ActiveContainer.NumSlots").
    virtual void SetLuaVariableUShort(const char* /*name*/, uint16_t /*value*/) {}
    // The item-properties manager refreshes the object's properties.
    virtual void QueueItemPropertiesRefresh(uint64_t /*id*/) {}
};

class IUserActionsAccess
{
public:
    virtual ~IUserActionsAccess() = default;
    virtual void AddToTypeIndex(uint64_t containerId, uint64_t itemId) = 0;
    virtual void RemoveFromTypeIndex(uint64_t containerId, uint64_t itemId) = 0;
    virtual void RefreshHealthBar(uint64_t id) = 0;
};

class IShellAccess
{
public:
    virtual ~IShellAccess() = default;
    // bEnableFlyingAnimation of "SystemData.Settings.Optimization".
    virtual bool IsFlyingAnimationEnabled() = 0;
    virtual int32_t GetWarModeState() = 0;
    virtual void SetWarModeState(int32_t value) = 0;
    // Shows the current cursor again, so that its war or peace variant is picked.
    virtual void ReapplyCursor() = 0;
    virtual void DebugPrint(const char* text) = 0;
    // The player's movement options "AlwaysRun", "EnableAutorun" and "EnablePathfinding".
    virtual bool IsAlwaysRunOn() { return false; }
    virtual bool IsAutorunEnabled() { return true; }
    virtual bool IsPathfindingEnabled() { return true; }
    // The mouse cursor: hidden (its display counter below 0), and its position in the window's
    // client coordinates (false when unknown).
    virtual bool IsCursorHidden() { return false; }
    virtual bool GetCursorPosition(int32_t& /*x*/, int32_t& /*y*/) { return false; }
    // The window's client size.
    virtual void GetClientSize(int16_t& width, int16_t& height)
    {
        width = 0;
        height = 0;
    }
};

class ILoginAccess
{
public:
    virtual ~ILoginAccess() = default;
    virtual uint32_t GetAccountFlags() = 0;
};

class IHousingAccess
{
public:
    virtual ~IHousingAccess() = default;
    virtual bool IsCustomizing() = 0;
    virtual uint64_t GetCustomizedHouseId() = 0;
    // Message 0xBF sub-command 0x20, main thread.
    virtual void OnCustomizeMessage(uint32_t /*serial*/, uint8_t /*mode*/, uint16_t /*value*/,
                                    int16_t /*second*/, int16_t /*third*/, int8_t /*fourth*/)
    {
    }
    // The design editor reloads the house being customised from its built multi.
    virtual void ReloadHouseDesignEditor() {}
    // Message 0xD7 sub-command 0x000F, after a house design the builder applied.
    virtual void SendHousingCommand0F() {}
};

// Mini-model types published by the object model.
enum MiniModelType : int32_t
{
    kMiniModelPlayerStatus = 0,
    kMiniModelMobileStatus = 1,
    kMiniModelMobileName = 2,
    kMiniModelObjectInfo = 15,
};

// Shorthands over the object directory and the shell; each answers as an absent subsystem would.
std::shared_ptr<IQMObject> FindWorldObject(uint64_t id);
std::shared_ptr<IQMObject> GetWorldPlayer();
uint64_t GetWorldPlayerId();
std::shared_ptr<const IQMObjectDefinition> FindObjectDefinition(uint32_t type);
bool IsFlyingAnimationEnabled();
void WorldDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

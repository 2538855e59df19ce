// What the object manager calls in the subsystems around it, one interface per owner: definitions,
// the world's facet, the shell's animation settings, multis, waypoints, movement and equipment,
// the game systems' lists, the game interface with its UI windows, user actions, effects and the
// neighbours' message handlers. Each is installed on its own (ServiceSlot); until its owner
// installs it, each operation answers as an absent subsystem would.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQMEffect;
class IQMEffectDefinition;
class IQMObject;
class IQMObjectComponent;
class IQMObjectDefinition;
class QMObjectComponentMulti;
class QMObjectManager;

// Mini-model types the object manager refreshes.
constexpr int32_t kMiniModelContainer = 8;
constexpr int32_t kMiniModelPets = 21;

// Object definitions (type 6 assets) by type; null when missing. Any thread. The default asks the
// asset manager.
class IObjectManagerDefinitions
{
public:
    virtual ~IObjectManagerDefinitions() = default;
    virtual std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t type);
};

// The world data: the world manager's facet, 0 while it has none.
class IObjectManagerWorldData
{
public:
    virtual ~IObjectManagerWorldData() = default;
    virtual uint8_t GetCurrentFacet();
};

// The shell: copies the user's animation settings into the animation code.
class IObjectManagerShell
{
public:
    virtual ~IObjectManagerShell() = default;
    virtual void CopyAnimationSettings() {}
};

// The multi manager: started at registration, stopped at shutdown.
class IObjectManagerMultis
{
public:
    virtual ~IObjectManagerMultis() = default;
    virtual void StartMultiManager() {}
    virtual void StopMultiManager() {}
    // The multi covering the object's cell; 0 when none. Any thread.
    virtual uint64_t FindMultiAtObject(const IQMObject&) { return 0; }
    virtual void RegisterMultiComponent(const std::shared_ptr<QMObjectComponentMulti>&) {}
    virtual void RemoveMulti(uint64_t) {}
    virtual void UpdateVisibleMultis(int32_t, int32_t) {}
    // The frame step: work the multi-builder thread handed to the main thread.
    virtual void Update() {}
};

// The waypoint manager.
class IObjectManagerWaypoints
{
public:
    virtual ~IObjectManagerWaypoints() = default;
    virtual void StartWaypointManager() {}
    virtual void StopWaypointManager() {}
    // A new object was placed: the waypoint manager re-evaluates it and every waypoint.
    virtual void OnObjectPlaced(const std::shared_ptr<IQMObject>&) {}
};

// Movement components (type 1) and the equipment: the defaults make the mobile and player
// movement components and ask the equipment manager when it exists.
class IObjectManagerComponents
{
public:
    virtual ~IObjectManagerComponents() = default;
    virtual std::shared_ptr<IQMObjectComponent> CreateMobileMovement();
    virtual std::shared_ptr<IQMObjectComponent> CreatePlayerMovement();
    virtual void RemoveFromWearer(const std::shared_ptr<IQMObject>& item);
    // The item on a layer of a mobile's equipment component; 0 without one.
    virtual uint64_t GetEquippedItem(const IQMObject& mobile, int32_t layer);
};

// The game systems: party and pet lists, status requests.
class IObjectManagerGameSystems
{
public:
    virtual ~IObjectManagerGameSystems() = default;
    virtual bool IsPet(uint64_t) { return false; }
    virtual bool IsPartyMember(uint64_t) { return false; }
    virtual void SendStatusRequest(uint64_t) {}
};

// The game interface and its UI windows and script variables.
class IObjectManagerInterface
{
public:
    virtual ~IObjectManagerInterface() = default;
    virtual void UpdateMiniModel(uint64_t, int32_t) {}
    // Whether a UI window registered the id with the mobile-status mini-model.
    virtual bool IsMobileStatusRegistered(uint64_t) { return false; }
    virtual bool ItemPropertiesShows(uint64_t) { return false; }
    virtual void ClearItemProperties() {}
    // Whether the object's property list has the text id among its first maxEntries entries.
    virtual bool PropertyListHasText(uint64_t, uint32_t, int32_t) { return false; }
    virtual void UpdateItemProperties() {}
    virtual void ClosePaperdoll(uint64_t) {}
    virtual void DestroyWindowIfExists(const std::string&) {}
    virtual void SetMountedObjIdVariable(uint64_t) {}
};

// The user actions.
class IObjectManagerUserActions
{
public:
    virtual ~IObjectManagerUserActions() = default;
    virtual void OnObjectAppeared(uint64_t) {}
    // A server object now stands in that cell; every change of an object's cell is reported.
    virtual void OnObjectMoved(uint64_t /*id*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void OnObjectsDropped(const std::vector<uint64_t>&) {}
    virtual void OnTargetGone(uint64_t) {}
    virtual void CloseHealthBars(uint64_t) {}
};

// The visual effects: the particle value e of a definition (0 when it has none), an effect
// instance of a definition for an object (null on failure) and its start.
class IObjectManagerEffects
{
public:
    virtual ~IObjectManagerEffects() = default;
    virtual int32_t GetEffectValueE(const IQMEffectDefinition&) { return 0; }
    virtual std::shared_ptr<IQMEffect> CreateEffectInstance(const std::shared_ptr<IQMEffectDefinition>&,
                                                            const std::shared_ptr<IQMObject>&)
    {
        return nullptr;
    }
    virtual void StartEffect(const std::shared_ptr<IQMEffect>&) {}
};

// Binds the object manager's neighbours' server-message handlers (containers, world state,
// multis) when the object manager registers its own.
class IObjectManagerMessageHandlers
{
public:
    virtual ~IObjectManagerMessageHandlers() = default;
    virtual void RegisterMessageHandlers(QMObjectManager&) {}
};

// What the object manager calls in the subsystems around it: definitions, the world's facet,
// multis, waypoints, movement, equipment, the game systems' lists, the game interface, UI
// windows and user actions. Each operation answers as an absent subsystem would until the
// subsystem's owner installs a derived set.
#pragma once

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

class ObjectManagerServices
{
public:
    virtual ~ObjectManagerServices() = default;

    // Object definition asset (type 6) of a type; null when missing. Any thread. The default
    // asks the asset manager.
    virtual std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t type);

    // World data and animation settings: the world manager's facet, 0 while it has none.
    virtual uint8_t GetCurrentFacet();
    virtual void CopyAnimationSettings() {}

    // Multis: started at registration, stopped at shutdown.
    virtual void StartMultiManager() {}
    virtual void StopMultiManager() {}
    // The multi covering the object's cell; 0 when none. Any thread.
    virtual uint64_t FindMultiAtObject(const IQMObject&) { return 0; }
    virtual void RegisterMultiComponent(const std::shared_ptr<QMObjectComponentMulti>&) {}
    virtual void RemoveMulti(uint64_t) {}
    virtual void UpdateVisibleMultis(int32_t, int32_t) {}

    // Waypoints.
    virtual void StartWaypointManager() {}
    virtual void StopWaypointManager() {}
    // A new object was placed: the waypoint manager re-evaluates it and every waypoint.
    virtual void OnObjectPlaced(const std::shared_ptr<IQMObject>&) {}

    // Movement components (type 1): the defaults make the mobile and player components.
    virtual std::shared_ptr<IQMObjectComponent> CreateMobileMovement();
    virtual std::shared_ptr<IQMObjectComponent> CreatePlayerMovement();

    // Equipment: the defaults ask the equipment manager when it exists.
    virtual void RemoveFromWearer(const std::shared_ptr<IQMObject>& item);
    // The item on a layer of a mobile's equipment component; 0 without one.
    virtual uint64_t GetEquippedItem(const IQMObject& mobile, int32_t layer);

    // Game systems: party and pet lists, status requests.
    virtual bool IsPet(uint64_t) { return false; }
    virtual bool IsPartyMember(uint64_t) { return false; }
    virtual void SendStatusRequest(uint64_t) {}

    // Game interface.
    virtual void UpdateMiniModel(uint64_t, int32_t) {}
    // Whether a UI window registered the id with the mobile-status mini-model.
    virtual bool IsMobileStatusRegistered(uint64_t) { return false; }
    virtual bool ItemPropertiesShows(uint64_t) { return false; }
    virtual void ClearItemProperties() {}
    // Whether the object's property list has the text id among its first maxEntries entries.
    virtual bool PropertyListHasText(uint64_t, uint32_t, int32_t) { return false; }
    virtual void UpdateItemProperties() {}
    virtual void ClosePaperdoll(uint64_t) {}

    // UI windows and script variables.
    virtual void DestroyWindowIfExists(const std::string&) {}
    virtual void SetMountedObjIdVariable(uint64_t) {}

    // User actions.
    virtual void OnObjectAppeared(uint64_t) {}
    virtual void OnObjectsDropped(const std::vector<uint64_t>&) {}
    virtual void OnTargetGone(uint64_t) {}
    virtual void CloseHealthBars(uint64_t) {}

    // Visual effects: the particle value e of a definition (0 when it has none), an effect
    // instance of a definition for an object (null on failure) and its start.
    virtual int32_t GetEffectValueE(const IQMEffectDefinition&) { return 0; }
    virtual std::shared_ptr<IQMEffect> CreateEffectInstance(const std::shared_ptr<IQMEffectDefinition>&,
                                                            const std::shared_ptr<IQMObject>&)
    {
        return nullptr;
    }
    virtual void StartEffect(const std::shared_ptr<IQMEffect>&) {}

    // Binds the object manager's server-message handlers.
    virtual void RegisterMessageHandlers(QMObjectManager&) {}
};

// The installed set (not owned); null restores the absent answers.
void SetObjectManagerServices(ObjectManagerServices* services);
ObjectManagerServices& GetObjectManagerServices();

// Recorders for the services that world objects call: an object map, the container and
// equipment queries, multis and assets, the world viewer, mini-models, user actions, the shell,
// the login manager and the housing system. ScopedFakeObjectWorld installs all of them.
#pragma once

#include "world/definitions/QMObjectDefinitionBase.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectServices.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FakeObjectDefinition final : public QMObjectDefinitionBase
{
public:
    uint64_t GetTileFlags() const override { return tileFlags; }
    bool HasProperty(uint8_t key) const override { return properties.count(key) != 0; }
    uint32_t GetProperty(uint8_t key) const override
    {
        auto found = properties.find(key);
        return found != properties.end() ? found->second : 0;
    }
    bool HasSittingData() const override { return hasSitting; }
    uint32_t GetSittingValue1() const override { return hasSitting ? sittingValue1 : 0; }

    uint64_t tileFlags = 0;
    std::map<uint8_t, uint32_t> properties;
    bool hasSitting = false;
    uint32_t sittingValue1 = 0;
};

// Stands for a built multi or a multi collection: the model only passes them back to services.
struct FakeBuiltMulti
{
    int32_t id = 0;
};

class FakeObjectWorld final : public IObjectDirectory,
                              public IContainerQueries,
                              public IEquipmentQueries,
                              public IMultiServices,
                              public IWorldAssets,
                              public IWorldViewerAccess,
                              public IGameInterfaceAccess,
                              public IUserActionsAccess,
                              public IShellAccess,
                              public ILoginAccess,
                              public IHousingAccess
{
public:
    // Object manager.
    std::shared_ptr<IQMObject> FindObject(uint64_t id) override
    {
        auto found = objects.find(id);
        return found != objects.end() ? found->second : nullptr;
    }
    bool DeleteObject(uint64_t id) override
    {
        auto found = objects.find(id);
        if (found == objects.end())
        {
            return false;
        }
        std::shared_ptr<IQMObject> object = found->second;
        objects.erase(found);
        log.push_back("delete " + std::to_string(id));
        object->Destroy();
        return true;
    }
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t type) override
    {
        auto found = definitions.find(type);
        return found != definitions.end() ? found->second : nullptr;
    }
    bool TakeJustDied(uint64_t id) override { return justDied.erase(id) != 0; }

    // Containers and equipment.
    void CloseContainerWindow(uint64_t containerId) override
    {
        log.push_back("close window " + std::to_string(containerId));
    }
    uint64_t GetTopmostContainer(uint64_t id, bool useWearer) override
    {
        std::shared_ptr<IQMObject> current = FindObject(id);
        if (current == nullptr)
        {
            return id;
        }
        for (int guard = 0; guard < 64 && current->GetContainerId() != 0; ++guard)
        {
            std::shared_ptr<IQMObject> next = FindObject(current->GetContainerId());
            if (next == nullptr)
            {
                return current->GetContainerId();
            }
            current = next;
        }
        if (useWearer && current->GetWearerId() != 0)
        {
            return current->GetWearerId();
        }
        return current->GetId();
    }
    bool IsMounted(const IQMObject& mobile) override { return mounted.count(mobile.GetId()) != 0; }
    uint64_t GetPlayerLayerItem(int32_t layer) override
    {
        auto found = playerLayers.find(layer);
        return player != nullptr && found != playerLayers.end() ? found->second : 0;
    }

    // Multis and assets.
    std::shared_ptr<QMMultiStatics> GetOrBuildMulti(const std::shared_ptr<QMObjectComponentMulti>& component,
                                                    bool&) override
    {
        ++buildRequests;
        if (!canBuildMulti || component == nullptr)
        {
            return nullptr;
        }
        if (builtMulti == nullptr)
        {
            builtMulti = std::make_shared<FakeBuiltMulti>();
        }
        return std::shared_ptr<QMMultiStatics>(builtMulti,
                                               reinterpret_cast<QMMultiStatics*>(builtMulti.get()));
    }
    void MoveTo(QMMultiStatics&, int32_t x, int32_t y, int32_t z) override
    {
        log.push_back("move to " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
    }
    void MoveWorldBy(QMMultiStatics&, float dx, float dy, float dz) override
    {
        worldMoves.push_back(NiPoint3(dx, dy, dz));
    }
    void SetHue(QMMultiStatics&, uint32_t hue) override { log.push_back("multi hue " + std::to_string(hue)); }
    std::shared_ptr<QMMultiCollection> RequestMultiCollection(uint32_t collectionId) override
    {
        ++collectionRequests;
        auto found = collections.find(collectionId);
        if (found == collections.end())
        {
            return nullptr;
        }
        return std::shared_ptr<QMMultiCollection>(found->second,
                                                  reinterpret_cast<QMMultiCollection*>(found->second.get()));
    }
    MultiCollectionExtents GetExtents(const QMMultiCollection& collection) override
    {
        return reinterpret_cast<const Collection&>(collection).extents;
    }
    bool SequenceHasAction(int32_t sequenceId, int32_t action) override
    {
        ++sequenceRequests;
        return action == 6 && sequencesWithAction6.count(sequenceId) != 0;
    }

    // World viewer.
    NiPoint3 GetHeightAxis() const override { return heightAxis; }
    NiPoint3 GetDepthBias() const override { return depthBias; }

    // Game interface and user actions.
    void UpdateMiniModel(uint64_t id, int32_t type) override
    {
        log.push_back("mini-model " + std::to_string(type) + " " + std::to_string(id));
    }
    void QueueMiniModelUpdate(int32_t type, uint64_t id) override
    {
        log.push_back("queue mini-model " + std::to_string(type) + " " + std::to_string(id));
    }
    bool HasFreeformContainerTexture(uint64_t containerId) override
    {
        return freeformTextures.count(containerId) != 0;
    }
    void AddToFreeformContainer(uint64_t containerId, uint64_t itemId) override
    {
        log.push_back("texture add " + std::to_string(containerId) + " " + std::to_string(itemId));
    }
    void RemoveFromFreeformContainer(uint64_t containerId, uint64_t itemId) override
    {
        log.push_back("texture remove " + std::to_string(containerId) + " " + std::to_string(itemId));
    }
    void AddToTypeIndex(uint64_t containerId, uint64_t itemId) override
    {
        log.push_back("index add " + std::to_string(containerId) + " " + std::to_string(itemId));
    }
    void RemoveFromTypeIndex(uint64_t containerId, uint64_t itemId) override
    {
        log.push_back("index remove " + std::to_string(containerId) + " " + std::to_string(itemId));
    }
    void RefreshHealthBar(uint64_t id) override { log.push_back("health bar " + std::to_string(id)); }

    // Shell, login and housing.
    bool IsFlyingAnimationEnabled() override { return flyingAnimation; }
    int32_t GetWarModeState() override { return warModeState; }
    void SetWarModeState(int32_t value) override { warModeState = value; }
    void ReapplyCursor() override { log.push_back("cursor"); }
    void DebugPrint(const char* text) override { debugLines.emplace_back(text); }
    uint32_t GetAccountFlags() override { return accountFlags; }
    bool IsCustomizing() override { return customizing; }
    uint64_t GetCustomizedHouseId() override { return customizedHouse; }

    struct Collection
    {
        MultiCollectionExtents extents;
    };
    void AddCollection(uint32_t id, const MultiCollectionExtents& extents)
    {
        collections[id] = std::make_shared<Collection>(Collection{extents});
    }
    std::shared_ptr<FakeObjectDefinition> AddDefinition(uint32_t type)
    {
        auto definition = std::make_shared<FakeObjectDefinition>();
        definitions[type] = definition;
        return definition;
    }

    std::map<uint64_t, std::shared_ptr<IQMObject>> objects;
    std::shared_ptr<IQMObject> player;
    std::map<uint32_t, std::shared_ptr<FakeObjectDefinition>> definitions;
    std::set<uint64_t> mounted;
    // Ids whose death the client saw, taken by the corpse of that id.
    std::set<uint64_t> justDied;
    std::map<int32_t, uint64_t> playerLayers;
    bool canBuildMulti = true;
    std::shared_ptr<FakeBuiltMulti> builtMulti;
    int buildRequests = 0;
    std::map<uint32_t, std::shared_ptr<Collection>> collections;
    int collectionRequests = 0;
    std::set<int32_t> sequencesWithAction6;
    int sequenceRequests = 0;
    std::vector<NiPoint3> worldMoves;
    NiPoint3 heightAxis{0.0f, 1.0f, 0.0f};
    NiPoint3 depthBias{0.0f, 0.0f, 0.0f};
    std::set<uint64_t> freeformTextures;
    bool flyingAnimation = true;
    int32_t warModeState = 0;
    std::vector<std::string> debugLines;
    uint32_t accountFlags = 0;
    bool customizing = false;
    uint64_t customizedHouse = 0;
    std::vector<std::string> log;
};

// Installs every service of a FakeObjectWorld for a test and restores an empty set afterwards.
class ScopedFakeObjectWorld
{
public:
    ScopedFakeObjectWorld()
    {
        ServiceSlot<IObjectDirectory>::Install(&world);
        ServiceSlot<IContainerQueries>::Install(&world);
        ServiceSlot<IEquipmentQueries>::Install(&world);
        ServiceSlot<IMultiServices>::Install(&world);
        ServiceSlot<IWorldAssets>::Install(&world);
        ServiceSlot<IWorldViewerAccess>::Install(&world);
        ServiceSlot<IGameInterfaceAccess>::Install(&world);
        ServiceSlot<IUserActionsAccess>::Install(&world);
        ServiceSlot<IShellAccess>::Install(&world);
        ServiceSlot<ILoginAccess>::Install(&world);
        ServiceSlot<IHousingAccess>::Install(&world);
    }
    ~ScopedFakeObjectWorld()
    {
        // Objects may call services while they are destroyed.
        world.player.reset();
        std::map<uint64_t, std::shared_ptr<IQMObject>> objects;
        objects.swap(world.objects);
        objects.clear();
        ServiceSlot<IObjectDirectory>::Install(nullptr);
        ServiceSlot<IContainerQueries>::Install(nullptr);
        ServiceSlot<IEquipmentQueries>::Install(nullptr);
        ServiceSlot<IMultiServices>::Install(nullptr);
        ServiceSlot<IWorldAssets>::Install(nullptr);
        ServiceSlot<IWorldViewerAccess>::Install(nullptr);
        ServiceSlot<IGameInterfaceAccess>::Install(nullptr);
        ServiceSlot<IUserActionsAccess>::Install(nullptr);
        ServiceSlot<IShellAccess>::Install(nullptr);
        ServiceSlot<ILoginAccess>::Install(nullptr);
        ServiceSlot<IHousingAccess>::Install(nullptr);
    }
    ScopedFakeObjectWorld(const ScopedFakeObjectWorld&) = delete;
    ScopedFakeObjectWorld& operator=(const ScopedFakeObjectWorld&) = delete;

    FakeObjectWorld world;
};

// A component that writes what happens to it into a shared log.
class RecordingComponent : public IQMObjectComponent
{
public:
    RecordingComponent(int32_t type, std::vector<std::string>& log) : m_type(type), m_log(log) {}

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        m_owner = owner;
        return true;
    }
    bool Detach() override
    {
        std::string line = "detach " + std::to_string(m_type);
        // Whether the owner still lists this component while it detaches.
        if (const std::shared_ptr<IQMObject> owner = m_owner.lock();
            owner != nullptr && owner->HasComponent(m_type))
        {
            line += " listed";
        }
        m_log.push_back(line);
        return true;
    }
    int32_t GetType() const override { return m_type; }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t change) override
    {
        m_log.push_back("change " + std::to_string(change) + " to " + std::to_string(m_type));
    }

private:
    int32_t m_type;
    std::vector<std::string>& m_log;
    std::weak_ptr<IQMObject> m_owner;
};

// A graphics component of a chosen kind; kind 2 acts as a mobile animation.
class FakeMobileAnimation final : public IQMMobileAnimation
{
public:
    explicit FakeMobileAnimation(int32_t kind = kGraphicsMobileAnimation) : m_kind(kind) {}

    bool Attach(const std::shared_ptr<IQMObject>&, const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        return true;
    }
    bool Detach() override { return true; }
    int32_t GetType() const override { return kComponentGraphics; }
    std::shared_ptr<IQMObject> GetOwner() const override { return nullptr; }
    void OnObjectChanged(int32_t) override {}
    bool IsReady() const override { return true; }
    int32_t GetKind() const override { return m_kind; }
    void Build() override { built = true; }
    void Unbuild() override { built = false; }
    bool IsBuilt() const override { return built; }
    void AttachToNode(NiNode*, bool) override {}
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t id) override { multiId = id; }
    int32_t GetShownDirection() const override { return shownDirection; }
    void SetShownDirection(int32_t direction) override { shownDirection = direction; }
    bool SetStance(int32_t stance) override
    {
        stances.push_back(stance);
        return acceptsStance;
    }
    void Refresh() override { ++refreshes; }
    void SetHoldPose(bool hold) override { holdPose = hold; }
    void HoldPose(uint16_t animation, uint16_t frame) override { heldPoses.push_back({animation, frame}); }

    uint64_t multiId = 0;
    bool holdPose = false;
    std::vector<std::pair<uint16_t, uint16_t>> heldPoses;
    bool built = false;
    int32_t shownDirection = -1;
    std::vector<int32_t> stances;
    bool acceptsStance = true;
    int refreshes = 0;

private:
    int32_t m_kind;
};

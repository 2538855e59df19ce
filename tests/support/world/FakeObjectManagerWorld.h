// Test doubles for the object manager's neighbours: definitions with light and effects,
// recording rendering components and scene layers, the neighbour services, and a fixture scope
// that installs them around a fresh process-wide object manager.
#pragma once

#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tests/support/world/QuietComponents.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/QMObjectManager.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestObjectDefinition final : public QMObjectDefinitionBase
{
public:
    uint64_t GetTileFlags() const override { return tileFlags; }
    bool HasProperty(uint8_t key) const override { return properties.count(key) != 0; }
    uint32_t GetProperty(uint8_t key) const override
    {
        auto found = properties.find(key);
        return found != properties.end() ? found->second : 0;
    }
    bool HasSittingData() const override { return false; }
    uint32_t GetSittingValue1() const override { return 0; }
    uint32_t GetArtId() const override { return artId; }
    uint32_t GetArtForAmount(uint32_t) const override { return artId; }
    int32_t GetSequenceId() const override { return sequenceId; }
    const char* GetLightShaderName() const override { return light ? "light" : nullptr; }
    uint32_t GetEffectCount() const override { return effectCount; }

    uint64_t tileFlags = 0;
    std::map<uint8_t, uint32_t> properties;
    uint32_t artId = 0;
    int32_t sequenceId = 400;
    bool light = false;
    uint32_t effectCount = 0;
};

struct RenderingCounters
{
    std::atomic<int> created{0};
    std::atomic<int> builds{0};
    std::atomic<int> nodeAttaches{0};
    std::atomic<int> unbuilds{0};
    std::atomic<int> lightNodes{0};
    std::atomic<int> buildsOffMainThread{0};
    std::thread::id mainThread = std::this_thread::get_id();
};

class TestGraphics final : public QuietGraphics<IQMMobileAnimation>
{
public:
    TestGraphics(int32_t kind, bool canAttach, RenderingCounters& counters)
        : QuietGraphics(kind), m_canAttach(canAttach), m_counters(counters)
    {
        ++m_counters.created;
    }
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override
    {
        QuietGraphics::Attach(owner, definition);
        return m_canAttach;
    }
    void Build() override
    {
        ++m_counters.builds;
        if (std::this_thread::get_id() != m_counters.mainThread)
        {
            ++m_counters.buildsOffMainThread;
        }
        built = true;
    }
    void Unbuild() override
    {
        ++m_counters.unbuilds;
        built = false;
        attachedTo = nullptr;
        if (pickNode != nullptr)
        {
            // Under the pick layer's lock, as the scene's own detach: builder threads hang their
            // nodes on the same parent.
            IQMRenderingServices* const rendering = ServiceSlot<IQMRenderingServices>::GetInstalled();
            if (rendering != nullptr)
                rendering->LockLayerExclusive(kSceneLayerPick);
            if (NiNode* const parent = pickNode->GetParent())
                parent->DetachChild(pickNode);
            if (rendering != nullptr)
                rendering->UnlockLayer(kSceneLayerPick);
        }
        pickNode = nullptr;
    }
    bool IsBuilt() const override { return built; }
    // Hangs a pick node placed by the order of attaches along x.
    void AttachToNode(NiNode* node, bool) override
    {
        const int order = ++m_counters.nodeAttaches;
        attachedTo = node;
        if (node != nullptr)
        {
            pickNode = new NiNode;
            pickNode->SetTranslate(NiPoint3(static_cast<float>(order), 0.0f, 0.0f));
            node->AttachChild(pickNode, true);
        }
    }
    NiAVObject* GetAttachedPickNode() const override { return pickNode; }
    void RefreshPlacement() override { ++placementRefreshes; }
    void SetHasEquipment(bool value) override { hasEquipment = value; }
    int32_t GetShownDirection() const override { return 0; }
    void SetShownDirection(int32_t) override {}
    bool SetStance(int32_t) override { return true; }
    void Refresh() override {}

    bool built = false;
    bool hasEquipment = false;
    NiNode* attachedTo = nullptr;
    NiPointer<NiNode> pickNode;
    int placementRefreshes = 0;

private:
    bool m_canAttach;
    RenderingCounters& m_counters;
};

class TestLighting final : public IQMObjectLighting
{
public:
    explicit TestLighting(RenderingCounters& counters) : m_counters(counters) {}
    bool Attach(const std::shared_ptr<IQMObject>&, const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        return true;
    }
    bool Detach() override { return true; }
    int32_t GetType() const override { return kComponentLighting; }
    std::shared_ptr<IQMObject> GetOwner() const override { return nullptr; }
    void OnObjectChanged(int32_t) override {}
    void CreateLightNode() override { ++m_counters.lightNodes; }

private:
    RenderingCounters& m_counters;
};

class TestEffects final : public IQMObjectEffects
{
public:
    bool Attach(const std::shared_ptr<IQMObject>&, const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        return true;
    }
    bool Detach() override { return true; }
    int32_t GetType() const override { return kComponentEffects; }
    std::shared_ptr<IQMObject> GetOwner() const override { return nullptr; }
    void OnObjectChanged(int32_t) override {}
    bool AddEffect(const std::shared_ptr<IQMEffect>&) override { return true; }
    void SetEffectsVisible(int32_t value) override { visible = value; }

    int32_t visible = 0;
};

class TestRendering final : public IQMRenderingServices
{
public:
    TestRendering()
    {
        for (NiPointer<NiNode>& root : roots)
        {
            root = new NiNode;
        }
    }
    std::shared_ptr<IQMObjectGraphics> CreateSprite() override { return Make(kGraphicsSprite, true); }
    std::shared_ptr<IQMObjectGraphics> CreateFoliage() override { return Make(kGraphicsFoliage, true); }
    std::shared_ptr<IQMObjectGraphics> CreateAnimationTile() override
    {
        return Make(kGraphicsAnimatedTile, tileAnimationAttaches);
    }
    std::shared_ptr<IQMObjectGraphics> CreateAnimationMob() override
    {
        return Make(kGraphicsMobileAnimation, true);
    }
    std::shared_ptr<IQMObjectGraphics> CreateAnimationCorpse(uint32_t) override
    {
        return Make(kGraphicsCorpseAnimation, true);
    }
    std::shared_ptr<IQMObjectLighting> CreateLighting() override
    {
        return std::make_shared<TestLighting>(counters);
    }
    std::shared_ptr<IQMObjectEffects> CreateEffects() override { return std::make_shared<TestEffects>(); }
    void LockLayerExclusive(int32_t layer) override { locks[static_cast<size_t>(layer)].lock(); }
    void UnlockLayer(int32_t layer) override { locks[static_cast<size_t>(layer)].unlock(); }
    NiNode* GetLayerRoot(int32_t layer) override { return roots[static_cast<size_t>(layer)]; }
    void StartDeathEffects() override { deathEffects = 1; }
    void StopDeathEffects() override { deathEffects = 0; }
    void AttachStencilEffect(const std::shared_ptr<IQMObject>&) override { ++stencils; }
    bool GetShowHidden() const override { return showHidden; }

    RenderingCounters counters;
    bool tileAnimationAttaches = true;
    bool showHidden = false;
    int deathEffects = -1;
    int stencils = 0;
    std::array<NiPointer<NiNode>, kSceneLayerCount> roots;
    std::array<std::mutex, kSceneLayerCount> locks;

private:
    std::shared_ptr<IQMObjectGraphics> Make(int32_t kind, bool canAttach)
    {
        return std::make_shared<TestGraphics>(kind, canAttach, counters);
    }
};

// Neighbour services: definitions by type (read-only once a test runs) and a log of calls.
class TestManagerServices final : public IObjectManagerDefinitions,
                                  public IObjectManagerComponents,
                                  public IObjectManagerGameSystems,
                                  public IObjectManagerInterface,
                                  public IObjectManagerUserActions,
                                  public IObjectManagerMultis
{
public:
    std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t type) override
    {
        auto found = definitions.find(type);
        return found != definitions.end() ? found->second : nullptr;
    }
    std::shared_ptr<IQMObjectComponent> CreateMobileMovement() override
    {
        return mobileMovement ? mobileMovement() : nullptr;
    }
    std::shared_ptr<IQMObjectComponent> CreatePlayerMovement() override
    {
        return playerMovement ? playerMovement() : nullptr;
    }
    bool IsPartyMember(uint64_t id) override { return partyMembers.count(id) != 0; }
    bool IsMobileStatusRegistered(uint64_t) override { return statusRegistered; }
    void SendStatusRequest(uint64_t id) override { Log("status request " + std::to_string(id)); }
    uint64_t GetEquippedItem(const IQMObject& mobile, int32_t layer) override
    {
        auto found = layerItems.find({mobile.GetId(), layer});
        return found != layerItems.end() ? found->second : 0;
    }
    bool PropertyListHasText(uint64_t id, uint32_t text, int32_t maxEntries) override
    {
        auto found = propertyLists.find(id);
        if (found == propertyLists.end())
        {
            return false;
        }
        for (size_t i = 0; i < found->second.size() && static_cast<int32_t>(i) < maxEntries; ++i)
        {
            if (found->second[i] == text)
            {
                return true;
            }
        }
        return false;
    }
    void DestroyWindowIfExists(const std::string& name) override { Log("destroy window " + name); }
    void OnObjectsDropped(const std::vector<uint64_t>& ids) override
    {
        Log("dropped " + std::to_string(ids.size()));
    }
    void UpdateVisibleMultis(int32_t x, int32_t y) override
    {
        Log("visible multis " + std::to_string(x) + "," + std::to_string(y));
    }

    std::shared_ptr<TestObjectDefinition> AddDefinition(uint32_t type)
    {
        auto definition = std::make_shared<TestObjectDefinition>();
        definitions[type] = definition;
        return definition;
    }
    bool Logged(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& entry : log)
        {
            if (entry == line)
            {
                return true;
            }
        }
        return false;
    }

    std::map<uint32_t, std::shared_ptr<TestObjectDefinition>> definitions;
    // Makers of movement components; none by default.
    std::function<std::shared_ptr<IQMObjectComponent>()> mobileMovement;
    std::function<std::shared_ptr<IQMObjectComponent>()> playerMovement;
    std::set<uint64_t> partyMembers;
    bool statusRegistered = false;
    std::map<std::pair<uint64_t, int32_t>, uint64_t> layerItems;
    std::map<uint64_t, std::vector<uint32_t>> propertyLists;
    std::vector<std::string> log;
    std::mutex mutex;

private:
    void Log(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(line);
    }
};

// Installs each object manager service the test services implement, for a scope.
class ScopedManagerServices
{
public:
    explicit ScopedManagerServices(TestManagerServices& services)
        : m_definitions(&services), m_components(&services), m_gameSystems(&services), m_interface(&services),
          m_userActions(&services), m_multis(&services)
    {
    }

private:
    ScopedService<IObjectManagerDefinitions> m_definitions;
    ScopedService<IObjectManagerComponents> m_components;
    ScopedService<IObjectManagerGameSystems> m_gameSystems;
    ScopedService<IObjectManagerInterface> m_interface;
    ScopedService<IObjectManagerUserActions> m_userActions;
    ScopedService<IObjectManagerMultis> m_multis;
};

// The fake world, the engine, the test rendering and services, and a fresh manager.
class ScopedObjectManagerWorld
{
public:
    ScopedObjectManagerWorld()
    {
        NiInit(nullptr);
        rendering = std::make_unique<TestRendering>();
        ServiceSlot<IQMRenderingServices>::Install(rendering.get());
        manager = CreateObjectManager();
    }
    ~ScopedObjectManagerWorld()
    {
        DestroyObjectManager();
        ServiceSlot<IQMRenderingServices>::Install(nullptr);
        rendering.reset();
        NiShutdown();
    }
    ScopedObjectManagerWorld(const ScopedObjectManagerWorld&) = delete;
    ScopedObjectManagerWorld& operator=(const ScopedObjectManagerWorld&) = delete;

    ScopedFakeObjectWorld fake;
    TestManagerServices services;
    ScopedManagerServices installedServices{services};
    std::unique_ptr<TestRendering> rendering;
    QMObjectManager* manager = nullptr;
};

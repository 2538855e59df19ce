// The stand-in world viewer's layers and its bare rendering components.
#include "render/StandInWorldViewer.h"

#include "engine/core/NiInit.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"

#include <memory>

namespace
{
// A graphics component of one kind whose built form is a bare pick node.
class StandInGraphics final : public IQMMobileAnimation
{
public:
    StandInGraphics(int32_t kind, bool canAttach) : m_kind(kind), m_canAttach(canAttach) {}
    ~StandInGraphics() override { Unbuild(); }

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        if (!m_canAttach || owner == nullptr)
        {
            return false;
        }
        m_owner = owner;
        return true;
    }
    bool Detach() override
    {
        Unbuild();
        return true;
    }
    int32_t GetType() const override { return kComponentGraphics; }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}

    bool IsReady() const override { return true; }
    int32_t GetKind() const override { return m_kind; }
    // Without a running engine there is nothing to build.
    void Build() override
    {
        Unbuild();
        if (NiIsInitialized())
        {
            m_node = new NiNode;
        }
    }
    void Unbuild() override
    {
        // The node's own parent link: a parent that went first has cleared it.
        if (m_node != nullptr && m_node->GetParent() != nullptr)
        {
            m_node->GetParent()->DetachChild(m_node);
        }
        m_node = nullptr;
    }
    bool IsBuilt() const override { return m_node != nullptr; }
    void AttachToNode(NiNode* node, bool flag) override
    {
        if (m_node != nullptr && node != nullptr)
        {
            node->AttachChild(m_node, flag);
        }
    }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t multiId) override { m_multiId = multiId; }

    int32_t GetShownDirection() const override { return m_direction; }
    void SetShownDirection(int32_t direction) override { m_direction = direction; }
    bool SetStance(int32_t) override { return true; }
    void Refresh() override {}

private:
    int32_t m_kind;
    bool m_canAttach;
    std::weak_ptr<IQMObject> m_owner;
    NiPointer<NiNode> m_node;
    uint64_t m_multiId = 0;
    int32_t m_direction = kDirectionNone;
};

class StandInLighting final : public IQMObjectLighting
{
public:
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        m_owner = owner;
        return owner != nullptr;
    }
    bool Detach() override { return true; }
    int32_t GetType() const override { return kComponentLighting; }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}
    // No light sprites exist yet.
    void CreateLightNode() override {}

private:
    std::weak_ptr<IQMObject> m_owner;
};

class StandInEffects final : public IQMObjectEffects
{
public:
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        m_owner = owner;
        return owner != nullptr;
    }
    bool Detach() override { return true; }
    int32_t GetType() const override { return kComponentEffects; }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}
    // No effect can play yet.
    bool AddEffect(const std::shared_ptr<IQMEffect>&) override { return false; }
    void SetEffectsVisible(int32_t) override {}

private:
    std::weak_ptr<IQMObject> m_owner;
};

std::unique_ptr<StandInWorldViewer> g_viewer;
} // namespace

StandInWorldViewer::StandInWorldViewer() = default;

StandInWorldViewer::~StandInWorldViewer() = default;

std::shared_ptr<IQMObjectGraphics> StandInWorldViewer::CreateSprite()
{
    return std::make_shared<StandInGraphics>(kGraphicsSprite, true);
}

std::shared_ptr<IQMObjectGraphics> StandInWorldViewer::CreateFoliage()
{
    return std::make_shared<StandInGraphics>(kGraphicsFoliage, true);
}

std::shared_ptr<IQMObjectGraphics> StandInWorldViewer::CreateAnimationTile()
{
    return std::make_shared<StandInGraphics>(kGraphicsAnimatedTile, false);
}

std::shared_ptr<IQMObjectGraphics> StandInWorldViewer::CreateAnimationMob()
{
    return std::make_shared<StandInGraphics>(kGraphicsMobileAnimation, true);
}

std::shared_ptr<IQMObjectGraphics> StandInWorldViewer::CreateAnimationCorpse(uint32_t)
{
    return std::make_shared<StandInGraphics>(kGraphicsCorpseAnimation, true);
}

std::shared_ptr<IQMObjectLighting> StandInWorldViewer::CreateLighting()
{
    return std::make_shared<StandInLighting>();
}

std::shared_ptr<IQMObjectEffects> StandInWorldViewer::CreateEffects()
{
    return std::make_shared<StandInEffects>();
}

void StandInWorldViewer::LockLayerExclusive(int32_t layer)
{
    if (layer >= 0 && layer < kSceneLayerCount)
    {
        m_locks[static_cast<size_t>(layer)].lock();
    }
}

void StandInWorldViewer::UnlockLayer(int32_t layer)
{
    if (layer >= 0 && layer < kSceneLayerCount)
    {
        m_locks[static_cast<size_t>(layer)].unlock();
    }
}

NiNode* StandInWorldViewer::GetLayerRoot(int32_t layer)
{
    if (layer < 0 || layer >= kSceneLayerCount)
    {
        return nullptr;
    }
    // The roots are made once the engine runs; before that no layer has one.
    std::lock_guard<std::mutex> lock(m_rootLock);
    NiPointer<NiNode>& root = m_roots[static_cast<size_t>(layer)];
    if (root == nullptr && NiIsInitialized())
    {
        root = new NiNode;
    }
    return root;
}

bool StandInWorldViewer::RenderWorld(NiCamera* /*camera*/)
{
    return true;
}

StandInWorldViewer* GetStandInWorldViewer()
{
    return g_viewer.get();
}

void CreateStandInWorldViewer()
{
    if (g_viewer != nullptr || GetRenderingServices() != nullptr)
    {
        return;
    }
    g_viewer = std::make_unique<StandInWorldViewer>();
    SetRenderingServices(g_viewer.get());
    if (GetObjectServices().worldViewer == nullptr)
    {
        GetObjectServices().worldViewer = g_viewer.get();
    }
}

void DestroyStandInWorldViewer()
{
    if (g_viewer == nullptr)
    {
        return;
    }
    if (GetRenderingServices() == g_viewer.get())
    {
        SetRenderingServices(nullptr);
    }
    if (GetObjectServices().worldViewer == g_viewer.get())
    {
        GetObjectServices().worldViewer = nullptr;
    }
    g_viewer.reset();
}

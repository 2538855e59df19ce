// The scene upkeep's queues: deferred releases (flush sizes, the tick interval, oldest first),
// the graphics-refresh queue by graphics kind, and the frame listeners.
#include "render/world/QMSceneUpkeep.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "render/components/IQMCullObject.h"
#include "render/components/QMObjectComponentGraphics.h"
#include "render/world/QMSceneGraph.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class RefreshCountingGraphics final : public QMObjectComponentGraphics
{
public:
    explicit RefreshCountingGraphics(int32_t kind) : m_kind(kind) {}
    bool Attach(const std::shared_ptr<IQMObject>&, const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        return true;
    }
    bool Detach() override { return true; }
    std::shared_ptr<IQMObject> GetOwner() const override { return nullptr; }
    void OnObjectChanged(int32_t) override {}
    bool IsReady() const override { return true; }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t) override {}
    void Update(float) override {}
    int32_t GetGraphicsKind() const override { return m_kind; }
    void BuildNode() override {}
    void RemoveNode() override {}
    void AddToDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*, const NiPoint3&) override {}
    void RemoveFromDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*) override {}
    void CreatePickNode(NiNode*, bool) override {}
    void RemovePickNode(NiNode*, bool) override {}
    NiAVObject* GetAttachedPickNode() const override { return nullptr; }
    bool HitTest(float, float, uint8_t) override { return false; }
    void SetAlpha(float alpha) override { m_alpha = ClampAlpha(alpha); }
    void SetHue(uint16_t) override {}
    void SetColour(bool, const NiColorA&) override {}
    void ApplyColour(const NiColorA&, bool) override {}
    bool GetPickCorners(NiPoint3 (&)[4]) override { return false; }
    void RepositionVertices() override { ++refreshes; }

    int refreshes = 0;

private:
    int32_t m_kind;
};

class CountingListener final : public IQMCullObject
{
public:
    void UpdateCulling() override { ++calls; }
    int calls = 0;
};

class SceneUpkeepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        QMSceneGraph::CreateLayers();
    }
    void TearDown() override
    {
        QMSceneGraph::DestroyLayers();
        held.clear();
        NiShutdown();
    }
    // Queues n nodes, keeping a reference of the test's own to each.
    void QueueNodes(size_t n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            held.emplace_back(new NiNode);
            QMSceneGraph::QueueNodeRelease(held.back());
        }
    }
    std::vector<NiPointer<NiNode>> held;
};

TEST_F(SceneUpkeepTest, FlushReleasesAFifthPlusOneButAtLeastTwenty)
{
    QMSceneGraph::FlushNodeReleases();
    EXPECT_EQ(QMSceneGraph::GetPendingNodeReleaseCount(), 0u);

    QueueNodes(1000);
    QMSceneGraph::FlushNodeReleases();
    EXPECT_EQ(QMSceneGraph::GetPendingNodeReleaseCount(), 1000u - 201u);
    QMSceneGraph::ShutdownNodeReleases();

    QueueNodes(50);
    QMSceneGraph::FlushNodeReleases();
    EXPECT_EQ(QMSceneGraph::GetPendingNodeReleaseCount(), 30u);
}

TEST_F(SceneUpkeepTest, FlushReleasesTheOldestEntriesFirst)
{
    QueueNodes(25);
    QMSceneGraph::FlushNodeReleases();
    for (size_t i = 0; i < held.size(); ++i)
    {
        EXPECT_EQ(held[i]->GetRefCount(), i < 20 ? 1u : 2u) << i;
    }
    QMSceneGraph::QueueNodeRelease(nullptr);
    EXPECT_EQ(QMSceneGraph::GetPendingNodeReleaseCount(), 5u);
}

TEST_F(SceneUpkeepTest, HalfSecondTicksFlushOnTheThirdThenCountAgain)
{
    QueueNodes(60);
    QMSceneGraph::TickNodeReleases(0.5f);
    QMSceneGraph::TickNodeReleases(0.5f);
    EXPECT_EQ(QMSceneGraph::GetPendingNodeReleaseCount(), 60u) << "1.0 is not above the interval";
    QMSceneGraph::TickNodeReleases(0.5f);
    EXPECT_EQ(QMSceneGraph::GetPendingNodeReleaseCount(), 40u);
    QMSceneGraph::TickNodeReleases(0.5f);
    QMSceneGraph::TickNodeReleases(0.5f);
    EXPECT_EQ(QMSceneGraph::GetPendingNodeReleaseCount(), 40u);
    QMSceneGraph::Update(0.5f);
    EXPECT_EQ(QMSceneGraph::GetPendingNodeReleaseCount(), 20u) << "the upkeep ticks too";
}

TEST_F(SceneUpkeepTest, DestroyingTheLayersReleasesEveryPendingEntry)
{
    QueueNodes(30);
    QMSceneGraph::DestroyLayers();
    EXPECT_EQ(QMSceneGraph::GetPendingNodeReleaseCount(), 0u);
    EXPECT_EQ(held[29]->GetRefCount(), 1u);
    QMSceneGraph::CreateLayers();
}

TEST_F(SceneUpkeepTest, RefreshQueueAsksFoliageAndAnimatedTilesOnlyOncePerEntry)
{
    const auto foliage = std::make_shared<RefreshCountingGraphics>(kGraphicsFoliage);
    const auto tile = std::make_shared<RefreshCountingGraphics>(kGraphicsAnimatedTile);
    const auto sprite = std::make_shared<RefreshCountingGraphics>(kGraphicsSprite);
    std::vector<std::shared_ptr<QMObject>> objects;
    for (const auto& graphics : {foliage, tile, sprite})
    {
        objects.push_back(std::make_shared<QMObject>());
        objects.back()->AddComponent(kComponentGraphics, graphics);
    }
    const auto bare = std::make_shared<QMObject>();

    QMSceneGraph::QueueGraphicsRefresh(objects[0]);
    QMSceneGraph::QueueGraphicsRefresh(objects[0]);
    QMSceneGraph::QueueGraphicsRefresh(objects[1]);
    QMSceneGraph::QueueGraphicsRefresh(objects[2]);
    QMSceneGraph::QueueGraphicsRefresh(bare);
    QMSceneGraph::QueueGraphicsRefresh(nullptr);
    EXPECT_EQ(QMSceneGraph::GetGraphicsRefreshCount(), 5u);
    QMSceneGraph::Update(0.0f);
    EXPECT_EQ(foliage->refreshes, 2);
    EXPECT_EQ(tile->refreshes, 1);
    EXPECT_EQ(sprite->refreshes, 0);
    EXPECT_EQ(QMSceneGraph::GetGraphicsRefreshCount(), 0u);
    QMSceneGraph::Update(0.0f);
    EXPECT_EQ(foliage->refreshes, 2);
}

TEST_F(SceneUpkeepTest, FrameListenersAreCalledInOrderAndUnregisteredByEveryEntry)
{
    CountingListener a;
    CountingListener b;
    QMSceneGraph::RegisterFrameListener(&a);
    QMSceneGraph::RegisterFrameListener(&b);
    QMSceneGraph::RegisterFrameListener(&a);
    QMSceneGraph::RegisterFrameListener(nullptr);
    QMSceneGraph::CallFrameListeners();
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 1);
    QMSceneGraph::UnregisterFrameListener(&a);
    EXPECT_EQ(QMSceneGraph::GetFrameListenerCount(), 1u);
    QMSceneGraph::CallFrameListeners();
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 2);

    QMSceneGraph::DestroyLayers();
    EXPECT_EQ(QMSceneGraph::GetFrameListenerCount(), 0u);
    QMSceneGraph::RegisterFrameListener(&b);
    QMSceneGraph::UnregisterFrameListener(&b);
    EXPECT_EQ(QMSceneGraph::GetFrameListenerCount(), 1u) << "no effect once the scene is gone";
    QMSceneGraph::CreateLayers();
    QMSceneGraph::UnregisterFrameListener(&b);
}
} // namespace

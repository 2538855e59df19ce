// The scene layers: roots and the draw-kind table, the layer locks between readers and writers,
// deferred and immediate pick detaches, and a stress of shared walks against attaching workers.
#include "render/world/QMSceneGraph.h"

#include "core/threads/ThreadManager.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

class SceneGraphTest : public ::testing::Test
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
        NiShutdown();
    }
};

// True when the call finished within a short wait; false when it is still blocked.
bool FinishesSoon(std::future<void>& done)
{
    return done.wait_for(200ms) == std::future_status::ready;
}

TEST_F(SceneGraphTest, CreatesTwelveRootsWithRoomForFiveThousandChildrenAndTheDrawKindTable)
{
    EXPECT_TRUE(QMSceneGraph::IsInitialised());
    for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
    {
        const NiPointer<NiNode> root = QMSceneGraph::GetLayer(layer);
        ASSERT_NE(root, nullptr) << layer;
        EXPECT_EQ(root->GetChildCapacity(), QMSceneGraph::kLayerChildCapacity);
        EXPECT_EQ(root->GetChildCount(), 0u);
    }
    EXPECT_EQ(QMSceneGraph::GetLayer(12), nullptr);
    EXPECT_EQ(QMSceneGraph::GetLayer(-1), nullptr);
    const int32_t expected[] = {1, 2, 3, 8, 11, 7};
    for (int32_t kind = 0; kind < QMSceneGraph::kDrawKindCount; ++kind)
    {
        EXPECT_EQ(QMSceneGraph::GetDrawKindLayer(kind), expected[kind]) << kind;
    }
    EXPECT_EQ(QMSceneGraph::GetDrawKindLayer(6), -1);
}

TEST_F(SceneGraphTest, DestroyedLayersAnswerNullAndTheFlagIsCleared)
{
    QMSceneGraph::DestroyLayers();
    EXPECT_FALSE(QMSceneGraph::IsInitialised());
    for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
    {
        EXPECT_EQ(QMSceneGraph::GetLayer(layer), nullptr) << layer;
    }
    // Attaching after the teardown does nothing.
    NiPointer<NiNode> node = new NiNode;
    QMSceneGraph::AttachPickNode(node);
    EXPECT_EQ(node->GetParent(), nullptr);
}

TEST_F(SceneGraphTest, TwoReadersShareALayerAndAWriterWaitsForBoth)
{
    QMSceneGraph::LockLayerShared(0);
    std::promise<void> secondReader;
    std::future<void> secondDone = secondReader.get_future();
    std::thread reader(
        [&]
        {
            QMSceneGraph::LockLayerShared(0);
            secondReader.set_value();
        });
    ASSERT_TRUE(FinishesSoon(secondDone));

    std::promise<void> writerIn;
    std::future<void> writerDone = writerIn.get_future();
    std::thread writer(
        [&]
        {
            QMSceneGraph::LockLayerExclusive(0);
            writerIn.set_value();
            QMSceneGraph::UnlockLayer(0);
        });
    EXPECT_FALSE(FinishesSoon(writerDone));
    QMSceneGraph::UnlockLayer(0);
    EXPECT_FALSE(FinishesSoon(writerDone));
    std::thread([] { QMSceneGraph::UnlockLayer(0); }).join(); // the second reader leaves
    EXPECT_TRUE(FinishesSoon(writerDone));
    reader.join();
    writer.join();
}

TEST_F(SceneGraphTest, AReaderWaitsBehindAWriterAndOtherLayersStayFree)
{
    QMSceneGraph::LockLayerExclusive(6);
    std::promise<void> readerIn;
    std::future<void> readerDone = readerIn.get_future();
    std::thread reader(
        [&]
        {
            QMSceneGraph::LockLayerShared(6);
            readerIn.set_value();
            QMSceneGraph::UnlockLayer(6);
        });
    EXPECT_FALSE(FinishesSoon(readerDone));
    std::promise<void> otherIn;
    std::future<void> otherDone = otherIn.get_future();
    std::thread other(
        [&]
        {
            QMSceneGraph::LayerLock lock(7, true);
            otherIn.set_value();
        });
    EXPECT_TRUE(FinishesSoon(otherDone));
    QMSceneGraph::UnlockLayer(6);
    EXPECT_TRUE(FinishesSoon(readerDone));
    reader.join();
    other.join();
}

TEST_F(SceneGraphTest, AttachingPutsTheNodeInTheFirstFreeSlotAndUpdatesIt)
{
    NiPointer<NiNode> node = new NiNode;
    node->SetTranslate(NiPoint3(1.0f, 2.0f, 3.0f));
    QMSceneGraph::AttachToLayer(QMSceneGraph::kLayerMobiles, node);
    const NiPointer<NiNode> root = QMSceneGraph::GetLayer(QMSceneGraph::kLayerMobiles);
    EXPECT_EQ(node->GetParent(), root);
    EXPECT_EQ(root->GetAt(0), node);
    EXPECT_EQ(node->GetWorldTranslate(), NiPoint3(1.0f, 2.0f, 3.0f));
    QMSceneGraph::AttachToLayer(QMSceneGraph::kLayerMobiles, nullptr);
    EXPECT_EQ(root->GetChildCount(), 1u);
    QMSceneGraph::EmptyLayer(QMSceneGraph::kLayerMobiles);
    EXPECT_EQ(root->GetChildCount(), 0u);
    EXPECT_EQ(node->GetParent(), nullptr);
}

TEST_F(SceneGraphTest, APickNodeDetachedOnAWorkerIsGoneAtOnce)
{
    NiPointer<NiNode> node = new NiNode;
    QMSceneGraph::AttachPickNode(node);
    ASSERT_NE(node->GetParent(), nullptr);
    std::thread([&] { QMSceneGraph::DetachPickNode(node); }).join();
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(QMSceneGraph::GetPendingPickDetachCount(), 0u);
}

TEST_F(SceneGraphTest, APickNodeDetachedOnTheMainThreadStaysUntilTheNextUpkeep)
{
    thread_monitor::ThreadManager threads(false);
    NiPointer<NiNode> node = new NiNode;
    QMSceneGraph::AttachPickNode(node);
    QMSceneGraph::DetachPickNode(node);
    EXPECT_NE(node->GetParent(), nullptr);
    EXPECT_EQ(QMSceneGraph::GetPendingPickDetachCount(), 1u);
    QMSceneGraph::Update(0.016f);
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(QMSceneGraph::GetPendingPickDetachCount(), 0u);

    // Without a parent the node is only released, on any thread.
    QMSceneGraph::DetachPickNode(node);
    EXPECT_EQ(QMSceneGraph::GetPendingPickDetachCount(), 0u);
    EXPECT_EQ(node->GetRefCount(), 1u);
}

TEST_F(SceneGraphTest, EmptyingNoPendingDetachesTakesNoLock)
{
    QMSceneGraph::LockLayerExclusive(QMSceneGraph::kLayerPick);
    std::future<void> done =
        std::async(std::launch::async, [] { QMSceneGraph::ProcessPendingPickDetaches(); });
    EXPECT_TRUE(FinishesSoon(done));
    QMSceneGraph::UnlockLayer(QMSceneGraph::kLayerPick);
}

// Frames of shared walks on the main thread while eight workers attach and detach on layers 0,
// 4 and 6; every node a worker attached and did not detach is in its layer at the end.
TEST_F(SceneGraphTest, StressSharedWalksAgainstAttachingWorkers)
{
    constexpr int kWorkers = 8;
    constexpr int kFrames = 1000;
    const int32_t layers[] = {QMSceneGraph::kLayerTerrain, QMSceneGraph::kLayerPick,
                              QMSceneGraph::kLayerMobiles};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    std::vector<std::vector<NiPointer<NiNode>>> kept(kWorkers);
    for (int w = 0; w < kWorkers; ++w)
    {
        workers.emplace_back(
            [&, w]
            {
                std::mt19937 random(static_cast<uint32_t>(w));
                std::vector<NiPointer<NiNode>>& mine = kept[static_cast<size_t>(w)];
                while (!stop.load())
                {
                    const int32_t layer = layers[random() % 3];
                    NiPointer<NiNode> node = new NiNode;
                    if (layer == QMSceneGraph::kLayerPick)
                    {
                        QMSceneGraph::AttachPickNode(node);
                        if (random() % 2 == 0)
                        {
                            QMSceneGraph::DetachPickNode(node);
                            continue;
                        }
                    }
                    else
                    {
                        QMSceneGraph::AttachToLayer(layer, node);
                        if (random() % 2 == 0)
                        {
                            QMSceneGraph::LayerLock lock(layer, true);
                            node->GetParent()->DetachChild(node);
                            continue;
                        }
                    }
                    mine.push_back(node);
                }
            });
    }
    uint64_t seen = 0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        for (const int32_t layer : layers)
        {
            QMSceneGraph::LayerLock lock(layer, false);
            const NiPointer<NiNode> root = QMSceneGraph::GetLayer(layer);
            for (uint32_t i = 0; i < root->GetArrayCount(); ++i)
            {
                seen += root->GetAt(i) != nullptr ? 1 : 0;
            }
        }
    }
    stop.store(true);
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    size_t expected = 0;
    for (const auto& mine : kept)
    {
        for (const NiPointer<NiNode>& node : mine)
        {
            ASSERT_NE(node->GetParent(), nullptr);
            ++expected;
        }
    }
    size_t attached = 0;
    for (const int32_t layer : layers)
    {
        attached += QMSceneGraph::GetLayer(layer)->GetChildCount();
    }
    EXPECT_EQ(attached, expected);
    (void)seen; // the walks are there to meet the writers
}
} // namespace

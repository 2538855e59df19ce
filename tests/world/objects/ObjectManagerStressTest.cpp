// The main thread creates, replaces, deletes and drops items while their sprite jobs run on
// worker threads; afterwards every live item shows the components of its own job, nothing that
// was given up got any, and every object dies.
#include "world/objects/QMObjectManager.h"

#include "core/threads/ThreadManager.h"
#include "tests/support/FakeProcessorKit.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/objects/IQMObjectFilter.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace
{
constexpr uint32_t kStressItemType = 3000;
constexpr uint32_t kSerials = 300;
constexpr int kFrames = 300;
constexpr int kOperationsPerFrame = 40;

class AcceptAll final : public IQMObjectFilter
{
public:
    bool Accept(const QMObjectPtr& object) override { return object != nullptr; }
};
} // namespace

TEST(ObjectManagerStressTest, ObjectsComeAndGoWhileSpriteJobsRun)
{
    ScopedProcessorCount processors(4);
    ScopedObjectManagerWorld world;
    world.services.AddDefinition(kStressItemType)->light = true;
    thread_monitor::ThreadManager threads(true);
    threads.RegisterJobType(QMObjectManager::kSpriteJobType, 244, 245, 32767, 32768);
    QMObjectManager& manager = *world.manager;

    std::mt19937 rng(4711);
    std::vector<std::weak_ptr<IQMObject>> everyObject;
    int32_t centreX = 1000;
    manager.SetGridCenter(centreX, 1000);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        for (int op = 0; op < kOperationsPerFrame; ++op)
        {
            const uint32_t serial = 1 + rng() % kSerials;
            if (rng() % 3 == 0)
            {
                manager.DeleteObject(serial);
                continue;
            }
            // Placing an existing serial replaces its object.
            const int32_t x = centreX - 20 + static_cast<int32_t>(rng() % 41);
            const int32_t y = 1000 - 20 + static_cast<int32_t>(rng() % 41);
            QMObjectCreateInfo info(serial, 0, kStressItemType, true, 0, x, y, 0, 0, false, false);
            if (const QMObjectPtr object = manager.CreateAndPlace(info))
            {
                everyObject.push_back(object);
            }
        }
        if (frame % 50 == 49)
        {
            // Half the window leaves view: its items are detached and queued for release.
            centreX += 20;
            manager.SetGridCenter(centreX, 1000);
        }
        manager.Update(0.25f);
        threads.Update();
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        threads.WaitForIdle();
        threads.Update();
        manager.Update(0.0f);
    } while (threads.GetReleasedRequestCount() != 0);

    std::vector<QMObjectPtr> live;
    AcceptAll all;
    manager.CollectObjects(all, live);
    ASSERT_FALSE(live.empty());
    NiNode* const pickRoot = world.rendering->GetLayerRoot(kSceneLayerPick);
    for (const QMObjectPtr& object : live)
    {
        auto graphics = std::dynamic_pointer_cast<TestGraphics>(object->GetComponent(kComponentGraphics));
        ASSERT_NE(graphics, nullptr) << object->GetId();
        EXPECT_EQ(graphics->attachedTo, pickRoot) << object->GetId();
        EXPECT_TRUE(object->HasComponent(kComponentLighting)) << object->GetId();
    }
    // Objects given up (deleted, replaced or waiting for release) show nothing in the pick layer.
    for (const std::weak_ptr<IQMObject>& weak : everyObject)
    {
        const QMObjectPtr object = weak.lock();
        if (object == nullptr || std::find(live.begin(), live.end(), object) != live.end())
        {
            continue;
        }
        auto graphics = std::dynamic_pointer_cast<TestGraphics>(object->GetComponent(kComponentGraphics));
        EXPECT_TRUE(graphics == nullptr || graphics->attachedTo == nullptr) << object->GetId();
    }
    EXPECT_GT(world.rendering->counters.unbuilds.load(), 0);
    EXPECT_GT(world.rendering->counters.buildsOffMainThread.load(), 0);

    live.clear();
    manager.Shutdown();
    for (const std::weak_ptr<IQMObject>& object : everyObject)
    {
        EXPECT_TRUE(object.expired());
    }
}

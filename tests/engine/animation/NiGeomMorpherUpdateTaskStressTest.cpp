// The morph task pool under several threads taking and returning tasks at once, and background
// blends run by a started parallel update manager.
#include "engine/animation/NiGeomMorpherController.h"
#include "engine/core/NiParallelUpdateTaskManager.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "tests/support/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(NiGeomMorpherUpdateTaskStressTest, ConcurrentTakesAndReturnsKeepThePoolWhole)
{
    NiGeomMorpherUpdateTask::DestroyPool();
    NiGeomMorpherUpdateTask::CreatePool();
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            []
            {
                std::vector<NiGeomMorpherUpdateTask*> held;
                for (int round = 0; round < kRounds; ++round)
                {
                    held.push_back(NiGeomMorpherUpdateTask::GetFromPool());
                    if (round % 3 == 2)
                    {
                        for (NiGeomMorpherUpdateTask* task : held)
                        {
                            task->Finish();
                        }
                        held.clear();
                    }
                }
                for (NiGeomMorpherUpdateTask* task : held)
                {
                    NiGeomMorpherUpdateTask::ReturnToPool(task);
                    // A second return of an idle task is ignored.
                    NiGeomMorpherUpdateTask::ReturnToPool(task);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(NiGeomMorpherUpdateTask::GetPoolFreeCount(), NiGeomMorpherUpdateTask::GetPoolTaskCount());
    // Blocks of 8, 16, ...: the total is a sum of doubling blocks.
    const uint32_t total = NiGeomMorpherUpdateTask::GetPoolTaskCount();
    EXPECT_EQ(total + 8, NiGeomMorpherUpdateTask::GetPoolNextBlockSize());
    std::set<NiGeomMorpherUpdateTask*> distinct;
    for (uint32_t i = 0; i < total; ++i)
    {
        distinct.insert(NiGeomMorpherUpdateTask::GetFromPool());
    }
    EXPECT_EQ(distinct.size(), total);
    for (NiGeomMorpherUpdateTask* task : distinct)
    {
        NiGeomMorpherUpdateTask::ReturnToPool(task);
    }
}

TEST(NiGeomMorpherUpdateTaskStressTest, WorkerBlendsEveryMorpherOfAFrame)
{
    NiGeomMorpherUpdateTask::DestroyPool();
    NiGeomMorpherUpdateTask::CreatePool();
    ASSERT_TRUE(NiParallelUpdateTaskManager::Initialize(64));
    NiGeomMorpherController::SetBackgroundMorphing(true);

    constexpr int kShapes = 24;
    constexpr int kFrames = 50;
    std::vector<NiTriShapePtr> shapes;
    std::vector<NiGeomMorpherControllerPtr> controllers;
    for (int i = 0; i < kShapes; ++i)
    {
        std::vector<NiPoint3> positions(3, NiPoint3(0, 0, 0));
        shapes.push_back(new NiTriShape(new NiTriShapeData(3, geomtest::EngineArray(positions), nullptr,
                                                           nullptr, nullptr, 0, 0, 0, nullptr)));
        NiGeomMorpherControllerPtr controller = new NiGeomMorpherController;
        std::vector<NiMorphData::MorphTarget> targets(1);
        targets[0].m_kVertices.assign(3, NiPoint3(1.0f, 2.0f, static_cast<float>(i)));
        controller->SetMorphTargets(std::move(targets), 3, false);
        controller->SetTarget(shapes.back());
        controller->SetBeginKeyTime(0.0f);
        controller->SetEndKeyTime(1.0f);
        controllers.push_back(controller);
    }
    NiParallelUpdateTaskManager::BeginTaskBatch();
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        const float weight = static_cast<float>(frame) / kFrames;
        for (NiGeomMorpherControllerPtr& controller : controllers)
        {
            controller->SetWeight(0, weight);
            controller->Update(static_cast<float>(frame) * 0.01f);
        }
        NiParallelUpdateTaskManager::EndTaskBatch();
        // The next batch begins once this one has run to its end.
        NiParallelUpdateTaskManager::BeginTaskBatch();
        for (int i = 0; i < kShapes; ++i)
        {
            EXPECT_FLOAT_EQ(shapes[i]->GetModelData()->GetVertices()[2].z, weight * static_cast<float>(i));
            EXPECT_FALSE(controllers[i]->GetNeedsBlend());
        }
    }
    NiParallelUpdateTaskManager::EndTaskBatch();
    NiParallelUpdateTaskManager::Shutdown();
    NiGeomMorpherController::SetBackgroundMorphing(false);
    EXPECT_EQ(NiGeomMorpherUpdateTask::GetPoolFreeCount(), NiGeomMorpherUpdateTask::GetPoolTaskCount());
    EXPECT_GT(NiGeomMorpherUpdateTask::GetPoolTaskCount(), 0u);
}

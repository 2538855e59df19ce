// A server's item flood: committing 60,000 finished item sprites to the pick layer, a batch a
// frame, against building the same node tree directly (goal: at most 2 times as long). The pick
// layer's root holds at most 65,535 children, so the flood stays below that.
#include "engine/core/NiNode.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/objects/DynamicSpriteBuilderRequest.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kFloodBenchItemType = 3000;
constexpr uint32_t kFloodBenchItems = 60000;

// A fresh manager with every item's sprite job finished and waiting for the main thread.
struct FloodBench
{
    FloodBench()
    {
        world.services.AddDefinition(kFloodBenchItemType);
        items.reserve(kFloodBenchItems);
        for (uint32_t serial = 1; serial <= kFloodBenchItems; ++serial)
        {
            QMObjectCreateInfo info(serial, 0, kFloodBenchItemType, true, 0, 0, 0, 0, 0, false, false);
            items.push_back(world.manager->CreateOrReplace(info));
            DynamicSpriteBuilderRequest request(GetObjectManagerShared(), items.back(), info, 0, 1);
            request.OnComplete();
        }
    }

    ScopedObjectManagerWorld world;
    std::vector<QMObjectPtr> items;
};

void BM_CommitItemFloodInBatches(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto bench = std::make_unique<FloodBench>();
        state.ResumeTiming();
        while (bench->world.manager->GetWaitingSpriteCount() != 0)
        {
            bench->world.manager->CommitFinishedSprites();
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(bench->world.rendering->GetLayerRoot(kSceneLayerPick)->GetChildCount());
        bench.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitItemFloodInBatches)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same tree: one node per item placed as the test rendering places them, hung under one root
// and updated once.
void BM_BuildTheSameTreeDirectly(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto bench = std::make_unique<FloodBench>();
        state.ResumeTiming();
        NiPointer<NiNode> root = new NiNode;
        for (uint32_t i = 1; i <= kFloodBenchItems; ++i)
        {
            NiPointer<NiNode> node = new NiNode;
            node->SetTranslate(NiPoint3(static_cast<float>(i), 0.0f, 0.0f));
            root->AttachChild(node, true);
        }
        root->Update(0.0f);
        state.PauseTiming();
        benchmark::DoNotOptimize(root->GetChildCount());
        root = nullptr;
        bench.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildTheSameTreeDirectly)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

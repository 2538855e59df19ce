// Draw lists under load: workers add, remove and rebuild while the main thread runs the idle
// release, the roof pass and the reposition pass; afterwards every batch holds four vertices
// per quad of its list and each layer holds one node per non-empty list of its kind.
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/render/RoofTestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
constexpr uint32_t kChunkIds[] = {1, 2, QMSceneGraph::kMovableChunkId};

TEST(DrawListStressTest, WorkersChangeListsWhileTheMainThreadRunsThePasses)
{
    NiInit(nullptr);
    QMSceneGraph::CreateLayers();
    {
        ScopedRoofTestWorld roof;
        roof.world.PlacePlayer(0, 0, 0);
        constexpr int kWorkers = 4;
        constexpr int kRecordsPerWorker = 40;
        // Every record lives until the scene is gone: a pass may still hold one it collected.
        std::vector<std::vector<std::unique_ptr<SpriteArtInfo>>> records(kWorkers);
        for (int w = 0; w < kWorkers; ++w)
        {
            for (int i = 0; i < kRecordsPerWorker; ++i)
            {
                auto record = std::make_unique<SpriteArtInfo>();
                record->extraQuads.resize(static_cast<size_t>(i % 3));
                record->objectId = static_cast<uint64_t>(w * kRecordsPerWorker + i);
                record->cellZ = i % 40;
                record->artFlags = i % 4 == 0 ? 0x400 : 0;
                records[static_cast<size_t>(w)].push_back(std::move(record));
            }
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w)
        {
            workers.emplace_back(
                [&, w]
                {
                    std::mt19937 random(static_cast<uint32_t>(w) + 1u);
                    struct Placement
                    {
                        std::shared_ptr<QMSceneGraph::tObjectDrawListArray> array;
                        int32_t kind = -1;
                    };
                    std::vector<Placement> placed(kRecordsPerWorker);
                    for (int step = 0; step < 3000 && !stop.load(); ++step)
                    {
                        const size_t i = random() % kRecordsPerWorker;
                        SpriteArtInfo* const record = records[static_cast<size_t>(w)][i].get();
                        Placement& at = placed[i];
                        if (at.array != nullptr)
                        {
                            QMSceneGraph::RemoveFromDrawList(at.kind, record, at.array.get());
                            at = {};
                        }
                        else
                        {
                            const uint32_t chunk = kChunkIds[random() % 3];
                            at.array = QMSceneGraph::GetChunkDrawListArray(chunk, 1 + random() % 2);
                            at.kind = static_cast<int32_t>(random() % 6);
                            QMSceneGraph::AddToDrawList(at.kind, record, at.array.get());
                        }
                        if (step % 50 == 0)
                        {
                            // As a static area build does.
                            QMSceneGraph::RebuildDrawListChunk(
                                *QMSceneGraph::GetDrawListChunk(kChunkIds[random() % 3]));
                        }
                    }
                });
        }
        std::mt19937 random(99);
        for (int frame = 0; frame < 300; ++frame)
        {
            roof.world.cells.clear();
            if (frame % 2 == 0)
            {
                roof.world.Put(0, 0, 20 + frame % 7, 0);
            }
            roof.world.PlacePlayer(0, 0, frame % 5);
            QMSceneGraph::ComputeRoofCutoff();
            QMSceneGraph::RefreshRoofVisibility();
            QMSceneGraph::MarkSpriteMoved(random() % (kWorkers * kRecordsPerWorker));
            QMSceneGraph::RepositionMovedSprites();
            QMSceneGraph::ReleaseIdleChunks();
        }
        stop.store(true);
        for (std::thread& worker : workers)
        {
            worker.join();
        }

        std::array<uint32_t, QMSceneGraph::kDrawKindCount> nonEmpty{};
        for (const auto& chunk : QMSceneGraph::GetDrawListChunks())
        {
            for (const auto& entry : chunk->arrays)
            {
                for (QMSceneGraph::tObjectDrawList& list : entry.second->lists)
                {
                    list.dirty = true;
                }
            }
            QMSceneGraph::RebuildDrawListChunk(*chunk);
            for (const auto& entry : chunk->arrays)
            {
                for (size_t kind = 0; kind < entry.second->lists.size(); ++kind)
                {
                    const QMSceneGraph::tObjectDrawList& list = entry.second->lists[kind];
                    uint32_t quads = 0;
                    for (const SpriteArtInfo* record : list.sprites)
                    {
                        quads += GetSpriteQuadCount(*record);
                    }
                    EXPECT_EQ(list.vertexCount, 4 * quads);
                    EXPECT_EQ(list.spriteCount, list.sprites.size());
                    if (list.spriteCount == 0)
                    {
                        EXPECT_EQ(list.node, nullptr);
                        continue;
                    }
                    ++nonEmpty[kind];
                    const std::vector<NiGeometry*> geometries =
                        QMSceneGraph::GetMatchingBatchGeometries(list);
                    ASSERT_EQ(geometries.size(), 1u);
                    EXPECT_EQ(geometries[0]->GetModelData()->GetVertexCount(), 4 * quads);
                }
            }
        }
        for (int32_t kind = 0; kind < QMSceneGraph::kDrawKindCount; ++kind)
        {
            const NiPointer<NiNode> layer = QMSceneGraph::GetLayer(QMSceneGraph::GetDrawKindLayer(kind));
            EXPECT_EQ(layer->GetChildCount(), nonEmpty[static_cast<size_t>(kind)]) << kind;
        }
        QMSceneGraph::DestroyLayers();
    }
    ReleaseSpriteArt();
    NiShutdown();
}
} // namespace

// Rebuilding one draw-list chunk of 1 000 sprites over 20 texture keys (every list marked dirty,
// so each of the 20 batches is built again with its geometry, shader look-up, texturing and
// render properties, and swapped into its layer) against a plain loop that fills the same vertex,
// colour, three coordinate sets and index arrays for the same sprites, in the same run. Time per
// iteration is per chunk. Goal: the rebuild within 3x of the plain loop.
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/math/NiColor.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/SpriteArtInfo.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kSprites = 1000;
constexpr uint32_t kKeys = 20;
constexpr uint32_t kChunkId = 0x00100401u;

std::vector<std::unique_ptr<SpriteArtInfo>> MakeSprites()
{
    std::vector<std::unique_ptr<SpriteArtInfo>> sprites;
    for (uint32_t i = 0; i < kSprites; ++i)
    {
        auto record = std::make_unique<SpriteArtInfo>();
        for (size_t k = 0; k < 4; ++k)
        {
            record->mainQuad.corners[k] =
                NiPoint3(static_cast<float>(k & 1), static_cast<float>(k >> 1), 0.0f);
            record->mainQuad.uv[k * 2] = static_cast<float>(k & 1);
            record->mainQuad.uv[k * 2 + 1] = static_cast<float>(k >> 1);
        }
        record->worldPosition = NiPoint3(static_cast<float>(i % 32), 0.0f, -static_cast<float>(i / 32));
        record->hue = static_cast<uint16_t>(i % 7);
        sprites.push_back(std::move(record));
    }
    return sprites;
}

void BM_RebuildDrawListChunk(benchmark::State& state)
{
    NiInit(nullptr);
    QMSceneGraph::CreateLayers();
    {
        const auto sprites = MakeSprites();
        const auto chunk = QMSceneGraph::GetDrawListChunk(kChunkId);
        for (uint32_t i = 0; i < kSprites; ++i)
        {
            const auto array = QMSceneGraph::GetDrawListArray(chunk, 1000 + i % kKeys);
            QMSceneGraph::AddToDrawList(0, sprites[i].get(), array.get());
        }
        for (auto _ : state)
        {
            for (const auto& entry : chunk->arrays)
            {
                entry.second->lists[0].dirty = true;
            }
            benchmark::DoNotOptimize(QMSceneGraph::RebuildDrawListChunk(*chunk));
        }
        QMSceneGraph::DestroyLayers();
    }
    ReleaseSpriteArt();
    NiShutdown();
}
BENCHMARK(BM_RebuildDrawListChunk)->Unit(benchmark::kMicrosecond);

// The same arrays filled and freed directly, 20 groups of 50 sprites.
void BM_PlainBatchFill(benchmark::State& state)
{
    NiInit(nullptr);
    const auto sprites = MakeSprites();
    for (auto _ : state)
    {
        for (uint32_t key = 0; key < kKeys; ++key)
        {
            const uint32_t count = kSprites / kKeys;
            const uint32_t vertices = count * 4;
            auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * vertices));
            auto* colours = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * vertices));
            auto* coordinates = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * vertices * 3));
            auto* indices = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * count * 6));
            for (uint32_t s = 0; s < count; ++s)
            {
                const SpriteArtInfo& record = *sprites[s * kKeys + key];
                const uint32_t base = s * 4;
                WriteSpriteBatchPositions(record, positions + base);
                WriteSpriteBatchTextureCoordinates(record, coordinates + base, coordinates + vertices + base,
                                                   coordinates + 2 * vertices + base);
                for (uint32_t v = 0; v < 4; ++v)
                {
                    colours[base + v] = NiColorA(record.red, record.green, record.blue, record.alpha);
                }
                const auto b = static_cast<uint16_t>(base);
                const uint16_t quad[6] = {b,
                                          static_cast<uint16_t>(b + 2),
                                          static_cast<uint16_t>(b + 1),
                                          static_cast<uint16_t>(b + 1),
                                          static_cast<uint16_t>(b + 2),
                                          static_cast<uint16_t>(b + 3)};
                std::memcpy(indices + s * 6, quad, sizeof(quad));
            }
            benchmark::DoNotOptimize(positions);
            benchmark::DoNotOptimize(colours);
            benchmark::DoNotOptimize(coordinates);
            benchmark::DoNotOptimize(indices);
            NiFree(positions);
            NiFree(colours);
            NiFree(coordinates);
            NiFree(indices);
        }
    }
    NiShutdown();
}
BENCHMARK(BM_PlainBatchFill)->Unit(benchmark::kMicrosecond);
} // namespace

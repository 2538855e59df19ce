// The terrain build of one chunk of 1024 cells (corners, the pick mesh, the drawn mesh with its
// shading and one layer's 32 x 32 mask), against a plain loop writing the same vertices and
// indices of both meshes into engine blocks. Goal: the build within 3x of the loop.
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "render/terrain/TerrainChunkBuilder.h"
#include "tests/support/render/TerrainChunkRecords.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMTerrainDefinitionBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kGrass = 3;
constexpr int kCells = 32;
constexpr uint32_t kVertices = kCells * kCells * 4;
constexpr uint32_t kIndices = kCells * kCells * 6;

std::unique_ptr<WorldChunk> RollingChunk()
{
    auto chunk = qm::test::MakeTerrainChunk(992, 992, 0, kGrass);
    for (int r = -1; r <= kCells; ++r)
    {
        for (int c = -1; c <= kCells; ++c)
            qm::test::SetTerrainHeight(*chunk, r, c,
                                       static_cast<int8_t>(std::lround(6.0 * std::sin(r * 0.3 + c * 0.2))));
    }
    return chunk;
}

std::shared_ptr<QMTerrainDefinitionBase> GrassDefinition()
{
    auto definition = std::make_shared<QMTerrainDefinitionBase>();
    definition->SetValue1(static_cast<int32_t>(kGrass));
    definition->AddVariant(QMTerrainVariant{});
    auto layer = std::make_shared<QMShaderDefinition>();
    layer->SetShaderName("QMTerrainShader");
    definition->SetShader(layer);
    return definition;
}

void BM_TerrainChunkBuild(benchmark::State& state)
{
    NiInit(nullptr);
    {
        const auto chunk = RollingChunk();
        const auto grass = GrassDefinition();
        for (auto _ : state)
        {
            NiPointer<NiNode> pick = new NiNode;
            NiPointer<NiNode> terrain = new NiNode;
            TerrainChunkBuilder builder(992, 992, chunk.get());
            builder.SetDefinitionLookup([&grass](uint32_t) { return grass; });
            BuildTerrainPickMesh(builder, pick);
            BuildTerrainRenderMesh(builder, terrain);
            benchmark::DoNotOptimize(terrain->GetChildCount());
        }
    }
    NiShutdown();
}
BENCHMARK(BM_TerrainChunkBuild)->Unit(benchmark::kMicrosecond);

// The same data written by a plain loop into buffers made once: both meshes' positions,
// coordinates, colours and indices.
void BM_PlainChunkLoop(benchmark::State& state)
{
    const NiPoint3 up(-0.7069f, -0.05f, 0.7055f);
    const NiPoint3 right(0.7064f, 0.0f, 0.7078f);
    std::vector<NiPoint3> positions(kVertices);
    std::vector<NiPoint2> uvs(kVertices * 2);
    std::vector<NiColorA> colours(kVertices);
    std::vector<uint16_t> indices(kIndices);
    for (auto _ : state)
    {
        for (int mesh = 0; mesh < 2; ++mesh)
        {
            uint32_t v = 0;
            uint32_t i = 0;
            for (int r = 0; r < kCells; ++r)
            {
                for (int c = 0; c < kCells; ++c)
                {
                    for (const uint16_t offset : {0, 2, 1, 1, 2, 3})
                        indices[i++] = static_cast<uint16_t>(v + offset);
                    for (int k = 0; k < 4; ++k)
                    {
                        const float fc = static_cast<float>(c + (k & 1));
                        const float fr = static_cast<float>(r + (k >> 1));
                        positions[v] = NiPoint3(fc, 0.0f, -fr) + up * 0.7f + right * 0.7f;
                        uvs[v] = NiPoint2(fc, fr);
                        if (mesh == 1)
                        {
                            uvs[kVertices + v] = NiPoint2(fc / 32.0f, fr / 32.0f);
                            colours[v] = NiColorA(0.85f, 0.85f, 0.85f, 1.0f);
                        }
                        ++v;
                    }
                }
            }
            benchmark::DoNotOptimize(positions.data());
            benchmark::DoNotOptimize(uvs.data());
            benchmark::DoNotOptimize(colours.data());
            benchmark::DoNotOptimize(indices.data());
        }
    }
}
BENCHMARK(BM_PlainChunkLoop)->Unit(benchmark::kMicrosecond);
} // namespace

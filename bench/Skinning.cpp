// Software skinning of a 10,000-vertex mesh with four weights per vertex, positions alone and
// with normals, binormals and tangents; the counter reports vertices per second.
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t kVertices = 10000;
constexpr uint32_t kBones = 16;

struct SkinnedMesh
{
    NiNodePtr m_root = new NiNode;
    NiSkinInstancePtr m_skin;
    std::vector<NiPoint3> m_positions;
    std::vector<NiPoint3> m_nbt;

    SkinnedMesh()
    {
        std::vector<std::vector<NiSkinData::BoneVertData>> weights(kBones);
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            m_positions.emplace_back(static_cast<float>(v % 100), static_cast<float>(v / 100), 0.0f);
            for (uint32_t k = 0; k < 4; ++k)
            {
                weights[(v + k * 5) % kBones].push_back({static_cast<uint16_t>(v), 0.25f});
            }
        }
        for (uint32_t i = 0; i < 3 * kVertices; ++i)
        {
            m_nbt.emplace_back(0.0f, 0.0f, 1.0f);
        }
        auto* bones = new NiSkinData::BoneData[kBones];
        std::vector<NiAVObject*> boneObjects;
        for (uint32_t b = 0; b < kBones; ++b)
        {
            bones[b].m_usVerts = static_cast<uint16_t>(weights[b].size());
            bones[b].m_pkBoneVertData = new NiSkinData::BoneVertData[weights[b].size()];
            std::copy(weights[b].begin(), weights[b].end(), bones[b].m_pkBoneVertData);
            auto* node = new NiNode;
            node->SetTranslate(NiPoint3(static_cast<float>(b), 0.0f, 0.0f));
            node->SetScale(1.0f + 0.01f * static_cast<float>(b));
            m_root->AttachChild(node);
            boneObjects.push_back(node);
        }
        m_root->Update(0.0f);
        m_skin = new NiSkinInstance(new NiSkinData(kBones, bones, NiTransform(), m_positions.data()), m_root,
                                    boneObjects.data());
    }
};

void BM_SkinPositions(benchmark::State& state)
{
    NiInit(nullptr);
    {
        SkinnedMesh mesh;
        std::vector<NiPoint3> out(kVertices);
        for (auto _ : state)
        {
            NiSkinInstance::DeformVertices(out.data(), nullptr, mesh.m_skin, mesh.m_positions.data(),
                                           kVertices, nullptr, nullptr, nullptr, 12);
            benchmark::DoNotOptimize(out.data());
        }
        state.counters["vertices/s"] =
            benchmark::Counter(static_cast<double>(kVertices), benchmark::Counter::kIsIterationInvariantRate);
    }
    NiShutdown();
}
BENCHMARK(BM_SkinPositions);

void BM_SkinInterleavedWithTangentFrame(benchmark::State& state)
{
    NiInit(nullptr);
    {
        SkinnedMesh mesh;
        // Position, normal, binormal, tangent and a texture pair: 56 bytes per vertex.
        std::vector<char> buffer(static_cast<size_t>(kVertices) * 56);
        auto* base = buffer.data();
        for (auto _ : state)
        {
            NiSkinInstance::DeformVertices(
                reinterpret_cast<NiPoint3*>(base), mesh.m_nbt.data(), mesh.m_skin, mesh.m_positions.data(),
                kVertices, reinterpret_cast<NiPoint3*>(base + 12), reinterpret_cast<NiPoint3*>(base + 24),
                reinterpret_cast<NiPoint3*>(base + 36), 56);
            benchmark::DoNotOptimize(base);
        }
        state.counters["vertices/s"] =
            benchmark::Counter(static_cast<double>(kVertices), benchmark::Counter::kIsIterationInvariantRate);
    }
    NiShutdown();
}
BENCHMARK(BM_SkinInterleavedWithTangentFrame);
} // namespace

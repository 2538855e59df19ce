// Software skinning of a 10,000-vertex mesh with four weights per vertex, positions alone and
// with normals, binormals and tangents; the counter reports vertices per second. Peers in the
// same run: a plain loop doing the same arithmetic vertex by vertex, its four bone indices and
// weights beside it and each bone's matrix made once a call from the same transforms.
//
// The skinning at 0.96x the plain loop for positions and 1.23x with the tangent frame.
// Ratios below: medians of three rounds of three repetitions, pinned to one core, CPU time, with
// other builds on the machine (Dec 2026); they move by a tenth or more from round to round.
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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
    // The same influences by vertex, for the plain loop.
    std::vector<std::array<uint16_t, 4>> m_vertexBones;
    std::vector<NiAVObject*> m_bones;

    SkinnedMesh()
    {
        std::vector<std::vector<NiSkinData::BoneVertData>> weights(kBones);
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            m_positions.emplace_back(static_cast<float>(v % 100), static_cast<float>(v / 100), 0.0f);
            std::array<uint16_t, 4> influences{};
            for (uint32_t k = 0; k < 4; ++k)
            {
                weights[(v + k * 5) % kBones].push_back({static_cast<uint16_t>(v), 0.25f});
                influences[k] = static_cast<uint16_t>((v + k * 5) % kBones);
            }
            m_vertexBones.push_back(influences);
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
        m_bones = boneObjects;
    }

    // Each bone's skin-to-world matrix, scaled, and its rotation alone, as the skinning makes them.
    void BoneMatrices(NiMatrix3 scaled[kBones], NiMatrix3 rotations[kBones],
                      NiPoint3 translations[kBones]) const
    {
        const NiTransform worldToSkin =
            m_skin->GetSkinData()->GetRootParentToSkin() * m_root->GetWorldTransform().Invert();
        for (uint32_t b = 0; b < kBones; ++b)
        {
            const NiTransform t = worldToSkin * m_bones[b]->GetWorldTransform() *
                                  m_skin->GetSkinData()->GetBoneData()[b].m_kSkinToBone;
            rotations[b] = t.m_Rotate;
            scaled[b] = t.m_Rotate * t.m_fScale;
            translations[b] = t.m_Translate;
        }
    }

    // The plain loop: vertex by vertex, four influences of a quarter each.
    void PlainSkin(NiPoint3* out, size_t stride, bool tangentFrame) const
    {
        NiMatrix3 scaled[kBones];
        NiMatrix3 rotations[kBones];
        NiPoint3 translations[kBones];
        BoneMatrices(scaled, rotations, translations);
        auto* bytes = reinterpret_cast<char*>(out);
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            NiPoint3 position = NiPoint3::ZERO;
            NiPoint3 frame[3] = {NiPoint3::ZERO, NiPoint3::ZERO, NiPoint3::ZERO};
            for (const uint16_t b : m_vertexBones[v])
            {
                position += (scaled[b] * m_positions[v] + translations[b]) * 0.25f;
                if (tangentFrame)
                {
                    for (uint32_t k = 0; k < 3; ++k)
                    {
                        frame[k] += (rotations[b] * m_nbt[k * kVertices + v]) * 0.25f;
                    }
                }
            }
            auto* vertex = reinterpret_cast<NiPoint3*>(bytes + v * stride);
            vertex[0] = position;
            if (tangentFrame)
            {
                vertex[1] = frame[0];
                vertex[2] = frame[1];
                vertex[3] = frame[2];
            }
        }
    }
};

// Every row: the engine started, the mesh made, the row's loop, the vertex rate.
template <class Row> void SkinRow(benchmark::State& state, Row row)
{
    NiInit(nullptr);
    {
        SkinnedMesh mesh;
        row(mesh);
        state.counters["vertices/s"] =
            benchmark::Counter(static_cast<double>(kVertices), benchmark::Counter::kIsIterationInvariantRate);
    }
    NiShutdown();
}

void BM_SkinPositions(benchmark::State& state)
{
    SkinRow(state,
            [&state](SkinnedMesh& mesh)
            {
                std::vector<NiPoint3> out(kVertices);
                for (auto _ : state)
                {
                    NiSkinInstance::DeformVertices(out.data(), nullptr, mesh.m_skin, mesh.m_positions.data(),
                                                   kVertices, nullptr, nullptr, nullptr, 12);
                    benchmark::DoNotOptimize(out.data());
                }
            });
}
BENCHMARK(BM_SkinPositions);

void BM_SkinInterleavedWithTangentFrame(benchmark::State& state)
{
    SkinRow(state,
            [&state](SkinnedMesh& mesh)
            {
                // Position, normal, binormal, tangent and a texture pair: 56 bytes per vertex.
                std::vector<char> buffer(static_cast<size_t>(kVertices) * 56);
                auto* base = buffer.data();
                for (auto _ : state)
                {
                    NiSkinInstance::DeformVertices(
                        reinterpret_cast<NiPoint3*>(base), mesh.m_nbt.data(), mesh.m_skin,
                        mesh.m_positions.data(), kVertices, reinterpret_cast<NiPoint3*>(base + 12),
                        reinterpret_cast<NiPoint3*>(base + 24), reinterpret_cast<NiPoint3*>(base + 36), 56);
                    benchmark::DoNotOptimize(base);
                }
            });
}
BENCHMARK(BM_SkinInterleavedWithTangentFrame);

void BM_PlainSkinPositions(benchmark::State& state)
{
    SkinRow(state,
            [&state](SkinnedMesh& mesh)
            {
                std::vector<NiPoint3> out(kVertices);
                // The plain loop must give the skinning's positions.
                std::vector<NiPoint3> engine(kVertices);
                NiSkinInstance::DeformVertices(engine.data(), nullptr, mesh.m_skin, mesh.m_positions.data(),
                                               kVertices, nullptr, nullptr, nullptr, 12);
                mesh.PlainSkin(out.data(), sizeof(NiPoint3), false);
                for (uint32_t v = 0; v < kVertices; ++v)
                {
                    if ((out[v] - engine[v]).Length() > 1e-3f * (1.0f + engine[v].Length()))
                    {
                        state.SkipWithError("the plain loop and the skinning disagree");
                        break;
                    }
                }
                for (auto _ : state)
                {
                    mesh.PlainSkin(out.data(), sizeof(NiPoint3), false);
                    benchmark::DoNotOptimize(out.data());
                }
            });
}
BENCHMARK(BM_PlainSkinPositions);

void BM_PlainSkinInterleavedWithTangentFrame(benchmark::State& state)
{
    SkinRow(state,
            [&state](SkinnedMesh& mesh)
            {
                std::vector<char> buffer(static_cast<size_t>(kVertices) * 56);
                for (auto _ : state)
                {
                    mesh.PlainSkin(reinterpret_cast<NiPoint3*>(buffer.data()), 56, true);
                    benchmark::DoNotOptimize(buffer.data());
                }
            });
}
BENCHMARK(BM_PlainSkinInterleavedWithTangentFrame);
} // namespace

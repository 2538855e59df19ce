// The morph blend of 10,000 vertices from 8 targets as the geometry is drawn, against a plain
// clear and multiply-add loop over the same arrays with the same weights. Goals: the blend within
// 1.5x of the plain loop; weights under 0.001 cost nothing beyond clearing the positions (compare
// BM_MorphBlendNegligibleWeights with BM_PlainClearOnly).
#include "engine/animation/NiGeomMorpherController.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint16_t kVertices = 10000;
constexpr uint32_t kTargets = 8;

struct MorphScene
{
    explicit MorphScene(float weightScale)
    {
        static const bool started = (NiInit(nullptr), true);
        (void)started;
        auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * kVertices));
        std::memset(static_cast<void*>(positions), 0, sizeof(NiPoint3) * kVertices);
        m_shape = new NiTriShape(
            new NiTriShapeData(kVertices, positions, nullptr, nullptr, nullptr, 0, 0, 0, nullptr));
        std::vector<NiMorphData::MorphTarget> targets(kTargets);
        for (uint32_t t = 0; t < kTargets; ++t)
        {
            targets[t].m_kVertices.resize(kVertices);
            for (uint32_t k = 0; k < kVertices; ++k)
            {
                targets[t].m_kVertices[k] =
                    NiPoint3(static_cast<float>(k % 13), static_cast<float>(t), static_cast<float>(k % 7));
            }
        }
        m_controller = new NiGeomMorpherController;
        m_controller->SetMorphTargets(std::move(targets), kVertices, false);
        m_controller->SetTarget(m_shape);
        m_controller->SetBeginKeyTime(0.0f);
        m_controller->SetEndKeyTime(1000.0f);
        m_controller->SetAlwaysUpdate(true);
        for (uint32_t t = 0; t < kTargets; ++t)
        {
            m_controller->SetWeight(t, weightScale * static_cast<float>(t + 1) / kTargets);
        }
    }

    NiTriShapePtr m_shape;
    NiGeomMorpherControllerPtr m_controller;
};

// The controller's blend as the geometry is drawn, with every weight scaled.
void MorphBlend(benchmark::State& state, float weightScale)
{
    MorphScene scene(weightScale);
    float time = 0.0f;
    for (auto _ : state)
    {
        time += 0.01f;
        scene.m_controller->Update(time);
        scene.m_shape->RenderImmediate(nullptr);
        benchmark::DoNotOptimize(scene.m_shape->GetModelData()->GetVertices());
    }
}
void BM_MorphBlend(benchmark::State& state)
{
    MorphBlend(state, 1.0f);
}
BENCHMARK(BM_MorphBlend);

void BM_MorphBlendNegligibleWeights(benchmark::State& state)
{
    MorphBlend(state, 0.0009f);
}
BENCHMARK(BM_MorphBlendNegligibleWeights);

// The same work written out by hand over the same arrays.
void PlainLoop(benchmark::State& state, float weightScale, bool accumulate)
{
    MorphScene scene(weightScale);
    float* out = reinterpret_cast<float*>(scene.m_shape->GetModelData()->GetVertices());
    std::vector<const float*> sources;
    for (uint32_t t = 0; t < kTargets; ++t)
    {
        sources.push_back(reinterpret_cast<const float*>(
            scene.m_controller->GetMorphData()->GetTarget(t)->m_kVertices.data()));
    }
    for (auto _ : state)
    {
        std::memset(out, 0, sizeof(float) * 3 * kVertices);
        for (uint32_t t = 0; accumulate && t < kTargets; ++t)
        {
            const float weight = scene.m_controller->GetWeight(t);
            const float* in = sources[t];
            for (uint32_t k = 0; k < 3u * kVertices; ++k)
            {
                out[k] += weight * in[k];
            }
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void BM_PlainMultiplyAdd(benchmark::State& state)
{
    PlainLoop(state, 1.0f, true);
}
BENCHMARK(BM_PlainMultiplyAdd);

void BM_PlainClearOnly(benchmark::State& state)
{
    PlainLoop(state, 1.0f, false);
}
BENCHMARK(BM_PlainClearOnly);
} // namespace

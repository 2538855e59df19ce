// One update of 10,000 live particles through age/death (no deaths), planar gravity with decay,
// drag, colour from four keys, grow/fade, rotation, position and the bound update (skip 4),
// against a plain loop over structure-of-arrays data doing the same arithmetic. Goal: within 2x
// of the plain loop. The "allocs/update" counter (engine allocations seen by NiMemTracker after
// warm-up) must read 0.
#include "engine/animation/NiAnimationKey.h"
#include "engine/animation/NiKeyData.h"
#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemTracker.h"
#include "engine/core/NiNode.h"
#include "engine/particles/NiPSysAppearanceModifiers.h"
#include "engine/particles/NiPSysForceModifiers.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "engine/particles/NiParticleSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr uint16_t kParticles = 10000;
constexpr float kStep = 1.0f / 60.0f;

NiMemTracker* ForceTracker()
{
    static NiMemTracker* tracker = []
    {
        auto* made = new NiMemTracker(new NiDefaultAllocator(), false, 65536, false, false, 1024);
        static NiInitOptions options(made, false);
        NiInit(&options);
        KeyOperationTable::InitKeyOperations();
        return made;
    }();
    return tracker;
}

const ColorKey kKeys[4] = {{0.0f, NiColorA(1.0f, 1.0f, 0.5f, 0.0f)},
                           {0.25f, NiColorA(1.0f, 0.6f, 0.2f, 1.0f)},
                           {0.75f, NiColorA(0.5f, 0.2f, 0.1f, 0.8f)},
                           {1.0f, NiColorA(0.1f, 0.1f, 0.1f, 0.0f)}};

float StartAge(int i)
{
    return static_cast<float>(i % 97) * 0.05f;
}

struct Effect
{
    bool m_started = (ForceTracker(), true);
    NiNodePtr m_spRoot = new NiNode;
    NiNodePtr m_spAnchor = new NiNode;
    NiParticleSystemPtr m_spSystem = new NiParticleSystem(kParticles, true, true, false);
    float m_fTime = 0.0f;

    Effect()
    {
        m_spRoot->AttachChild(m_spAnchor);
        m_spRoot->AttachChild(m_spSystem);
        m_spRoot->Update(0.0f);
        NiColorDataPtr colors = new NiColorData;
        NiAnimationKey* keys = KeyOperationTable::GetCreateArray(KEY_COLOR, INTERP_LIN)(4);
        for (uint32_t i = 0; i < 4; ++i)
        {
            *reinterpret_cast<ColorKey*>(KeyAt(keys, i, sizeof(ColorKey))) = kKeys[i];
        }
        colors->ReplaceKeys(keys, 4, INTERP_LIN);
        m_spSystem->AddModifier(new NiPSysAgeDeathModifier("age", false, nullptr));
        m_spSystem->AddModifier(new NiPSysGravityModifier("gravity", m_spAnchor, NiPoint3(0.0f, 0.0f, -1.0f),
                                                          0.01f, 2.0f, NiPSysGravityModifier::FORCE_PLANAR,
                                                          0.0f, 1.0f));
        m_spSystem->AddModifier(
            new NiPSysDragModifier("drag", m_spAnchor, NiPoint3(1.0f, 0.0f, 0.0f), 0.05f, 1e30f, 1e30f));
        m_spSystem->AddModifier(new NiPSysColorModifier("colour", colors));
        m_spSystem->AddModifier(new NiPSysGrowFadeModifier("grow", 0.5f, 0, 0.5f, 0));
        m_spSystem->AddModifier(new NiPSysRotationModifier("spin", 1.0f, 0.5f, true, 0.0f, 1.0f, false,
                                                           NiPoint3(0.0f, 0.0f, 1.0f)));
        m_spSystem->AddModifier(new NiPSysPositionModifier("move"));
        m_spSystem->AddModifier(new NiPSysBoundUpdateModifier("bound", 4));
        m_spSystem->DoUpdate(0.0f);
        NiPSysData* data = m_spSystem->GetPSysData();
        for (int i = 0; i < kParticles; ++i)
        {
            const uint16_t slot = data->AddParticle();
            const float f = static_cast<float>(i);
            data->GetVertices()[slot] = NiPoint3(std::fmod(f, 100.0f), std::fmod(f * 0.37f, 50.0f), 10.0f);
            NiParticleInfo& info = data->GetParticleInfo()[slot];
            info.m_kVelocity = NiPoint3(1.0f, 0.5f, 2.0f);
            info.m_fAge = StartAge(i);
            info.m_fLifeSpan = 1e6f;
            data->GetRotationSpeeds()[slot] = 1.0f;
        }
        data->ResolveAddedParticles();
    }

    void Step()
    {
        m_fTime += kStep;
        m_spSystem->DoUpdate(m_fTime);
    }
};

void BM_ParticleSystemUpdate(benchmark::State& state)
{
    Effect effect;
    for (int i = 0; i < 30; ++i)
    {
        effect.Step();
    }
    const size_t before = ForceTracker()->GetAccumulatedAllocationCount();
    for (auto _ : state)
    {
        effect.Step();
    }
    state.counters["allocs/update"] =
        static_cast<double>(ForceTracker()->GetAccumulatedAllocationCount() - before) /
        static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(effect.m_spSystem->GetPSysData()->GetVertices()[0]);
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticleSystemUpdate)->Unit(benchmark::kMicrosecond);

// The same arithmetic over plain arrays.
struct PlainParticles
{
    std::vector<float> px, py, pz, vx, vy, vz, age, life, last, size, angle, speed;
    std::vector<NiColorA> color;
    float time = 0.0f;

    PlainParticles()
    {
        for (std::vector<float>* column :
             {&px, &py, &pz, &vx, &vy, &vz, &age, &life, &last, &size, &angle, &speed})
        {
            column->assign(kParticles, 0.0f);
        }
        color.assign(kParticles, NiColorA(0, 0, 0, 0));
        for (int i = 0; i < kParticles; ++i)
        {
            const float f = static_cast<float>(i);
            px[i] = std::fmod(f, 100.0f);
            py[i] = std::fmod(f * 0.37f, 50.0f);
            pz[i] = 10.0f;
            vx[i] = 1.0f;
            vy[i] = 0.5f;
            vz[i] = 2.0f;
            age[i] = StartAge(i);
            life[i] = 1e6f;
            speed[i] = 1.0f;
        }
    }

    void Step(uint32_t subset)
    {
        time += kStep;
        const float t = time;
        for (int i = 0; i < kParticles; ++i)
        {
            age[i] += t - last[i];
        }
        for (int i = 0; i < kParticles; ++i)
        {
            const float dt = t - last[i];
            vz[i] += -3.2f * std::exp(-0.01f * std::fabs(pz[i])) * dt;
        }
        for (int i = 0; i < kParticles; ++i)
        {
            const float dt = t - last[i];
            const float u = dt * 30.000028610229492f * 0.05f;
            vx[i] -= u > 1.0f ? vx[i] : vx[i] * u;
        }
        for (int i = 0; i < kParticles; ++i)
        {
            const float x = std::min(std::max(age[i] / life[i], 0.0f), 1.0f);
            int k = 0;
            while (k < 2 && x > kKeys[k + 1].m_fTime)
            {
                ++k;
            }
            const float s = (x - kKeys[k].m_fTime) / (kKeys[k + 1].m_fTime - kKeys[k].m_fTime);
            const NiColorA& a = kKeys[k].m_kValue;
            const NiColorA& b = kKeys[k + 1].m_kValue;
            color[i] = NiColorA(a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s,
                                a.a + (b.a - a.a) * s);
        }
        for (int i = 0; i < kParticles; ++i)
        {
            const float grow = age[i] < 0.5f ? age[i] / 0.5f : 1.0f;
            const float remaining = life[i] - age[i];
            const float fade = remaining < 0.5f ? remaining / 0.5f : 1.0f;
            size[i] = std::max(std::min(grow, fade), 0.0001f);
        }
        for (int i = 0; i < kParticles; ++i)
        {
            float a = angle[i] + (t - last[i]) * speed[i];
            while (a > 6.2831854820251465f)
            {
                a -= 6.2831854820251465f;
            }
            angle[i] = a;
        }
        for (int i = 0; i < kParticles; ++i)
        {
            const float dt = t - last[i];
            px[i] += vx[i] * dt;
            py[i] += vy[i] * dt;
            pz[i] += vz[i] * dt;
            last[i] = t;
        }
        float lo[3] = {1e30f, 1e30f, 1e30f};
        float hi[3] = {-1e30f, -1e30f, -1e30f};
        for (int i = static_cast<int>(subset); i < kParticles; i += 4)
        {
            lo[0] = std::min(lo[0], px[i]);
            lo[1] = std::min(lo[1], py[i]);
            lo[2] = std::min(lo[2], pz[i]);
            hi[0] = std::max(hi[0], px[i]);
            hi[1] = std::max(hi[1], py[i]);
            hi[2] = std::max(hi[2], pz[i]);
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
};

void BM_PlainLoopUpdate(benchmark::State& state)
{
    PlainParticles particles;
    uint32_t subset = 0;
    for (auto _ : state)
    {
        particles.Step(subset);
        subset = (subset + 1) % 4;
    }
    benchmark::DoNotOptimize(particles.px[0]);
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainLoopUpdate)->Unit(benchmark::kMicrosecond);
} // namespace

// One frame's update of 10 000 cached lighting states of the fullest class (table entry 743: rim,
// pixel sky, a shadow-mapped directional light, two slow point lights with colour scales and four
// light-map multipliers), each writing into its own register copies, against a hand-written loop
// that reads the same light values and stores the same floats through the same pointers, in the
// same run. The states are bound by hand, as their Bind would bind them to programs holding every
// constant. Counters: nanoseconds per state and operator new calls per update ("allocs").
// Goals: the update within 2x of the hand-written loop, no allocation.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiInit.h"
#include "render/lighting_states/CachedLightingShaderStateTemplate.h"
#include "render/lighting_states/LightingStateFactoryTable.h"
#include "render/shaderlib/CorvelLights.h"
#include "render/shaderlib/CorvelShadowGenerator.h"

#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr size_t kStates = 10000;
constexpr uint32_t kRegisters = 32; // per program copy

using Fullest =
    CachedLightingShaderStateTemplate<RimlightUpdater, SkylightPSUpdater, DirectionalShadowmapUpdater<0>,
                                      PointSlowFalloffUpdater<1>, PointSlowFalloffUpdater<2>>;

// Where one state writes: register copies of both programs, 16-byte aligned.
struct alignas(16) Registers
{
    float vertex[4 * kRegisters];
    float pixel[4 * kRegisters];
};

// The same pointers and sources as one state, in plain fields.
struct PlainState
{
    CorvelAmbientLight* ambient;
    float* rim;
    float* baseAmbient;
    float* sky;
    CorvelDirectionalLight* sun;
    CorvelShadowGenerator* generator;
    float* direction;
    float* matrix;
    float* coefficient;
    float* sunColour;
    float* sunSpecular;
    struct Point
    {
        CorvelPointLight* light;
        CorvelLightColourFilter* scale;
        float* colour;
        float* specular;
        float* falloff;
        float* vertexPosition;
        float* pixelPosition;
    } points[2];
    const NiColor* multiplierScale[4];
    NiColor multiplier[4];
    float* multiplierSlot[4];
    NiAlphaProperty* alpha;
};

struct UpdateScene
{
    UpdateScene()
    {
        NiInit(nullptr);
        ambient = new CorvelAmbientLight;
        ambient->SetAmbientColor(NiColor(0.1f, 0.2f, 0.3f));
        ambient->SetSkyLightColour(0.4f, 0.5f, 0.6f);
        ambient->SetRimLightColour(0.3f, 0.2f, 0.1f);
        sun = new CorvelDirectionalLight;
        sun->SetDiffuseColor(NiColor(1.0f, 0.9f, 0.8f));
        sun->SetSpecularColor(NiColor(0.5f, 0.5f, 0.5f));
        sun->SetRotate(NiMatrix3(NiPoint3(0.6f, 0, -0.8f), NiPoint3(0, 1, 0), NiPoint3(0.8f, 0, 0.6f)));
        sun->SetShadowParameters(0.25f, 0.5f, 0.75f);
        sun->Update(0.0f);
        generator = new CorvelShadowGenerator;
        float matrix[16];
        for (int i = 0; i < 16; ++i)
        {
            matrix[i] = 0.1f * static_cast<float>(i + 1);
        }
        generator->SetWorldToLightMatrix(matrix);
        for (int n = 0; n < 2; ++n)
        {
            points[n] = new CorvelPointLight;
            points[n]->SetFalloffMode(1);
            points[n]->SetFalloff(0.05f, 0.0f);
            points[n]->SetDiffuseColor(NiColor(1.0f, 0.5f, 0.25f));
            points[n]->SetSpecularColor(NiColor(0.2f, 0.2f, 0.2f));
            points[n]->SetTranslate(NiPoint3(static_cast<float>(n), 2.0f, 3.0f));
            points[n]->Update(0.0f);
            scales[n] = new CorvelLightColourFilter;
            scales[n]->m_kDiffuse = NiColor(0.5f, 1.0f, 2.0f);
            scales[n]->m_kSpecular = NiColor(1.0f, 1.0f, 1.0f);
            points[n]->SetColourScale(scales[n]);
        }
        for (int i = 0; i < 4; ++i)
        {
            mapScales[i] = NiColor(1.0f, 0.5f + 0.1f * static_cast<float>(i), 0.25f);
        }
        alpha = new NiAlphaProperty;

        registers.reset(new Registers[kStates]());
        for (size_t s = 0; s < kStates; ++s)
        {
            Registers& r = registers[s];
            PlainState p{};
            p.ambient = ambient;
            p.rim = r.pixel + 4 * 0;
            p.baseAmbient = r.pixel + 4 * 1;
            p.sky = r.pixel + 4 * 2;
            p.sun = sun;
            p.generator = generator;
            p.direction = r.pixel + 4 * 3;
            p.sunColour = r.pixel + 4 * 4;
            p.sunSpecular = r.pixel + 4 * 5;
            p.coefficient = r.pixel + 4 * 6;
            p.matrix = r.vertex + 4 * 0;
            for (int n = 0; n < 2; ++n)
            {
                PlainState::Point& point = p.points[n];
                point.light = points[n];
                point.scale = scales[n];
                point.colour = r.pixel + 4 * (7 + 3 * n);
                point.specular = r.pixel + 4 * (8 + 3 * n);
                point.pixelPosition = r.pixel + 4 * (9 + 3 * n);
                point.falloff = r.vertex + 4 * (4 + 2 * n);
                point.vertexPosition = r.vertex + 4 * (5 + 2 * n);
            }
            for (int i = 0; i < 4; ++i)
            {
                p.multiplier[i] = NiColor(0.8f, 0.8f, 0.8f);
                p.multiplierScale[i] = &mapScales[i];
                p.multiplierSlot[i] = r.pixel + 4 * (13 + i);
            }
            p.alpha = alpha;
            plain.push_back(p);
            states.emplace_back(MakeState(p));
        }
    }
    ~UpdateScene()
    {
        states.clear();
        plain.clear();
        ambient = nullptr;
        sun = nullptr;
        generator = nullptr;
        alpha = nullptr;
        for (int n = 0; n < 2; ++n)
        {
            points[n] = nullptr;
            scales[n] = nullptr;
        }
        NiShutdown();
    }

    static Fullest* MakeState(const PlainState& p)
    {
        auto* state = new Fullest;
        state->RimlightUpdater::m_spAmbientLight = p.ambient;
        state->m_pRimSlot = p.rim;
        state->SkylightPSUpdater::m_spAmbientLight = p.ambient;
        state->m_pSkyLight = p.ambient;
        state->m_pBaseAmbientSlot = p.baseAmbient;
        state->m_pSkylightSlot = p.sky;
        state->DirectionalShadowmapUpdater<0>::m_spLight = p.sun;
        state->m_spShadowMapGenerator = p.generator;
        state->DirectionalShadowmapUpdater<0>::m_pDirectionSlot = p.direction;
        state->m_pWorldToLightProjSlot = p.matrix;
        state->m_pLightmapShadowCoeffSlot = p.coefficient;
        state->DirectionalShadowmapUpdater<0>::m_pColorSlot = p.sunColour;
        state->DirectionalShadowmapUpdater<0>::m_pSpecularSlot = p.sunSpecular;
        state->m_uiMatrixRegisters = 3;
        BindPoint(static_cast<PointLightUpdater<1>&>(*state), p.points[0]);
        BindPoint(static_cast<PointLightUpdater<2>&>(*state), p.points[1]);
        state->m_iMultiplierCount = 4;
        for (int i = 0; i < 4; ++i)
        {
            state->m_akMultiplier[i] = p.multiplier[i];
            state->m_apMultiplierScale[i] = p.multiplierScale[i];
            state->m_apMultiplierSlot[i] = p.multiplierSlot[i];
        }
        state->m_spAlphaProperty = p.alpha;
        return state;
    }
    template <int N> static void BindPoint(PointLightUpdater<N>& policy, const PlainState::Point& point)
    {
        policy.m_spLight = point.light;
        policy.m_pPointLight = point.light;
        policy.m_spColorScale = point.scale;
        policy.m_pColorSlot = point.colour;
        policy.m_pSpecularSlot = point.specular;
        policy.m_pFalloffSlot = point.falloff;
        policy.m_pVertexPositionSlot = point.vertexPosition;
        policy.m_pPixelPositionSlot = point.pixelPosition;
    }

    NiPointer<CorvelAmbientLight> ambient;
    NiPointer<CorvelDirectionalLight> sun;
    NiPointer<CorvelShadowGenerator> generator;
    NiPointer<CorvelPointLight> points[2];
    NiPointer<CorvelLightColourFilter> scales[2];
    NiColor mapScales[4];
    NiPointer<NiAlphaProperty> alpha;
    std::unique_ptr<Registers[]> registers;
    std::vector<PlainState> plain;
    std::vector<std::unique_ptr<CachedLightingShaderState>> states;
};

UpdateScene& GetScene()
{
    static UpdateScene scene;
    return scene;
}

inline void Store3(float* slot, const NiColor& c)
{
    slot[0] = c.r;
    slot[1] = c.g;
    slot[2] = c.b;
}

// The hand-written frame of one state: the same reads and stores, no classes, no checks.
inline bool PlainUpdate(const PlainState& p)
{
    const NiColor& rim = p.ambient->GetRimLightColour();
    Store3(p.rim, rim);
    p.rim[3] = p.ambient->GetRimLightFalloffReciprocal();
    Store3(p.baseAmbient, p.ambient->GetAmbientColor());
    p.baseAmbient[3] = 0.0f;
    Store3(p.sky, p.ambient->GetSkyLightColour());

    const float* m = p.generator->GetWorldToLightMatrix();
    for (int j = 0; j < 3; ++j)
    {
        for (int i = 0; i < 4; ++i)
        {
            p.matrix[4 * j + i] = m[4 * i + j];
        }
    }
    const float* coefficient = p.sun->GetShadowParameters();
    p.coefficient[0] = coefficient[0];
    p.coefficient[1] = coefficient[1];
    p.coefficient[2] = coefficient[2];
    const NiPoint3 direction = p.sun->GetWorldDirection();
    p.direction[0] = -0.0f - direction.x;
    p.direction[1] = -0.0f - direction.y;
    p.direction[2] = -0.0f - direction.z;
    Store3(p.sunColour, p.sun->GetDiffuseColor());
    Store3(p.sunSpecular, p.sun->GetSpecularColor());

    for (const PlainState::Point& point : p.points)
    {
        const NiColor& d = point.light->GetDiffuseColor();
        const NiColor& s = point.light->GetSpecularColor();
        const NiColor& ds = point.scale->m_kDiffuse;
        const NiColor& ss = point.scale->m_kSpecular;
        point.falloff[0] = point.light->GetFalloffA();
        point.falloff[1] = point.light->GetFalloffB();
        Store3(point.colour, NiColor(d.r * ds.r, d.g * ds.g, d.b * ds.b));
        Store3(point.specular, NiColor(s.r * ss.r, s.g * ss.g, s.b * ss.b));
        const NiPoint3& position = point.light->GetWorldTranslate();
        point.pixelPosition[0] = position.x;
        point.pixelPosition[1] = position.y;
        point.pixelPosition[2] = position.z;
        point.vertexPosition[0] = position.x;
        point.vertexPosition[1] = position.y;
        point.vertexPosition[2] = position.z;
    }
    for (int i = 0; i < 4; ++i)
    {
        const NiColor& c = p.multiplier[i];
        const NiColor& s = *p.multiplierScale[i];
        Store3(p.multiplierSlot[i], NiColor(c.r * s.r, c.g * s.g, c.b * s.b));
    }
    return !p.alpha->GetAlphaBlending();
}

void PerState(benchmark::State& state, uint64_t allocations)
{
    const double updates = static_cast<double>(state.iterations() * kStates);
    state.counters["ns_per_state"] =
        benchmark::Counter(updates * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs"] = static_cast<double>(allocations) / updates;
}

void UpdateFullestStates(benchmark::State& state)
{
    UpdateScene& scene = GetScene();
    if (LightingStateFactoryTable[743] != &Fullest::Create)
    {
        state.SkipWithError("entry 743 is not the fullest class");
        return;
    }
    const uint64_t before = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        for (const std::unique_ptr<CachedLightingShaderState>& lighting : scene.states)
        {
            benchmark::DoNotOptimize(lighting->Update(nullptr, nullptr));
        }
        benchmark::ClobberMemory();
    }
    PerState(state, benchalloc::ThreadAllocations() - before);
}

void HandWrittenStores(benchmark::State& state)
{
    UpdateScene& scene = GetScene();
    const uint64_t before = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        for (const PlainState& p : scene.plain)
        {
            benchmark::DoNotOptimize(PlainUpdate(p));
        }
        benchmark::ClobberMemory();
    }
    PerState(state, benchalloc::ThreadAllocations() - before);
}
} // namespace

BENCHMARK(UpdateFullestStates)->Unit(benchmark::kMicrosecond);
BENCHMARK(HandWrittenStores)->Unit(benchmark::kMicrosecond);

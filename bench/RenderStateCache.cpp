// Twenty property states applied in turn through the render-state manager, each differing from the
// one before in a property or two, against the same render-state values compared and stored by
// hand into a flat array. One iteration applies one property state; the counter reports device
// calls per application. Goal: the manager within twice the hand loop's time.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiWireframeProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

constexpr uint32_t kStates = 20;

// A device that only counts the state calls reaching it.
class CountingDevice : public d3d::RecordingDevice
{
public:
    explicit CountingDevice(const d3d::PresentParameters& parameters)
        : RecordingDevice(std::make_shared<d3d::CallLog>(), d3d::AdapterProfile::MakeDefault(), parameters)
    {
    }
    d3d::Result SetRenderState(uint32_t, uint32_t) override
    {
        ++m_calls;
        return d3d::kOk;
    }
    d3d::Result SetMaterial(const d3d::Material&) override
    {
        ++m_calls;
        return d3d::kOk;
    }
    uint64_t m_calls = 0;
};

// The render states that SetProperties can change.
constexpr uint32_t kTouched[] = {
    d3d::RS_FILLMODE,       d3d::RS_SHADEMODE,       d3d::RS_ALPHABLENDENABLE, d3d::RS_SRCBLEND,
    d3d::RS_DESTBLEND,      d3d::RS_ALPHATESTENABLE, d3d::RS_ALPHAFUNC,        d3d::RS_ALPHAREF,
    d3d::RS_ZENABLE,        d3d::RS_ZFUNC,           d3d::RS_ZWRITEENABLE,     d3d::RS_DITHERENABLE,
    d3d::RS_SPECULARENABLE, d3d::RS_STENCILENABLE,   d3d::RS_STENCILFUNC,      d3d::RS_STENCILREF,
    d3d::RS_STENCILMASK,    d3d::RS_STENCILFAIL,     d3d::RS_STENCILZFAIL,     d3d::RS_STENCILPASS,
    d3d::RS_CULLMODE,       d3d::RS_FOGENABLE,       d3d::RS_FOGDENSITY,       d3d::RS_FOGSTART,
    d3d::RS_FOGEND,         d3d::RS_FOGTABLEMODE,    d3d::RS_FOGVERTEXMODE,    d3d::RS_RANGEFOGENABLE,
    d3d::RS_FOGCOLOR,
};
constexpr size_t kTouchedCount = sizeof(kTouched) / sizeof(kTouched[0]);

d3d::Direct3D* RecordingEntryPoint(uint32_t sdkVersion)
{
    return d3d::CreateRecordingDirect3D(sdkVersion);
}

struct Scene
{
    NiDX9RendererPtr m_spRenderer;
    CountingDevice* m_pkDevice = nullptr;
    NiDX9RenderState* m_pkState = nullptr;
    std::vector<NiPropertyStatePtr> m_kStates;
    std::vector<std::array<uint32_t, kTouchedCount>> m_kValues;

    Scene()
    {
        NiDX9Renderer::SetDirect3DEntryPoint(&RecordingEntryPoint);
        NiInit(nullptr);
        m_spRenderer = NiDX9Renderer::Create(0x28, &m_spRenderer, &m_spRenderer, 0, 1);
        m_pkState = m_spRenderer->GetRenderState();
        m_pkDevice = new CountingDevice(*m_spRenderer->GetPresentParams());
        m_pkState->SetD3DDevice(m_pkDevice);
        m_pkState->SetCameraNearAndFar(1.0f, 1000.0f);

        NiAlphaPropertyPtr alpha[2] = {new NiAlphaProperty, new NiAlphaProperty};
        alpha[1]->SetAlphaBlending(true);
        alpha[1]->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        alpha[1]->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
        NiZBufferPropertyPtr z[2] = {new NiZBufferProperty, new NiZBufferProperty};
        z[1]->SetZBufferWrite(false);
        NiFogPropertyPtr fog[2] = {new NiFogProperty, new NiFogProperty};
        fog[0]->SetFog(true);
        fog[1]->SetFog(true);
        fog[1]->SetDepth(0.5f);
        NiStencilPropertyPtr stencil = new NiStencilProperty;
        stencil->SetDrawMode(3);
        NiMaterialPropertyPtr material[2] = {new NiMaterialProperty, new NiMaterialProperty};
        material[1]->SetDiffuseColor(NiColor(1.0f, 0.0f, 0.0f));
        for (uint32_t i = 0; i < kStates; ++i)
        {
            NiPropertyStatePtr state = new NiPropertyState;
            state->SetProperty(alpha[(i / 2) % 2]);
            state->SetProperty(z[(i / 5) % 2]);
            state->SetProperty(fog[(i / 4) % 2]);
            state->SetProperty(material[(i / 10) % 2]);
            if (i % 7 == 6)
            {
                state->SetProperty(stencil);
            }
            m_kStates.push_back(state);
            m_pkState->SetProperties(state);
            std::array<uint32_t, kTouchedCount> values{};
            for (size_t k = 0; k < kTouchedCount; ++k)
            {
                values[k] = m_pkState->GetRenderState(kTouched[k]);
            }
            m_kValues.push_back(values);
        }
    }
    ~Scene()
    {
        m_pkState->SetD3DDevice(m_spRenderer->GetD3DDevice());
        m_pkDevice->Release();
        m_kStates.clear();
        m_spRenderer = nullptr;
        NiShutdown();
    }
};

void BM_SetProperties(benchmark::State& state)
{
    Scene scene;
    scene.m_pkDevice->m_calls = 0;
    uint32_t i = 0;
    for (auto _ : state)
    {
        scene.m_pkState->SetProperties(scene.m_kStates[i]);
        i = (i + 1) % kStates;
    }
    state.counters["device_calls_per_application"] = benchmark::Counter(
        static_cast<double>(scene.m_pkDevice->m_calls) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SetProperties);

void BM_HandLoop(benchmark::State& state)
{
    Scene scene;
    scene.m_pkDevice->m_calls = 0;
    std::array<uint32_t, 256> cache{};
    cache.fill(NiDX9RenderState::kUnknownState);
    uint32_t i = 0;
    for (auto _ : state)
    {
        const std::array<uint32_t, kTouchedCount>& values = scene.m_kValues[i];
        for (size_t k = 0; k < kTouchedCount; ++k)
        {
            if (cache[kTouched[k]] != values[k])
            {
                cache[kTouched[k]] = values[k];
                scene.m_pkDevice->SetRenderState(kTouched[k], values[k]);
            }
        }
        benchmark::DoNotOptimize(cache.data());
        i = (i + 1) % kStates;
    }
    state.counters["device_calls_per_application"] = benchmark::Counter(
        static_cast<double>(scene.m_pkDevice->m_calls) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HandLoop);
} // namespace

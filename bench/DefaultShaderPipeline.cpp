// The default shader's pass construction for six property sets (base; base and glow; decals;
// two-pass fog; projected light; projected shadow) against applying the same built passes to the
// device cache, in the same run. One iteration handles one geometry of the six in turn; the
// counter reports nanoseconds per geometry. Goal: construction within 3x of applying, and no
// allocation (checked by the unit tests).
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DDefaultShader.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

d3d::Direct3D* RecordingEntryPoint(uint32_t sdkVersion)
{
    return d3d::CreateRecordingDirect3D(sdkVersion, d3d::AdapterProfile::MakeDefault());
}

struct Scene
{
    NiDX9RendererPtr m_spRenderer;
    NiPointer<NiD3DDefaultShader> m_spShader;
    std::vector<NiTexturePtr> m_kTextures;
    std::vector<std::unique_ptr<NiPropertyState>> m_kStates;
    std::vector<NiPointer<NiDynamicEffectState>> m_kEffects;
    std::vector<NiPointer<NiTextureEffect>> m_kTextureEffects;
    NiPointer<NiTriShape> m_spShape;
    NiGeometryBufferData m_kBuffer;

    NiTexture* Texture()
    {
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        NiPixelDataPtr pixels = new NiPixelData(8, 8, NiPixelFormat::BGRA32, 1, 1);
        NiSourceTexturePtr texture = NiSourceTexture::Create(pixels, prefs);
        texture->SetDestroyAppDataFlag(false);
        m_kTextures.emplace_back(static_cast<NiTexture*>(texture));
        return texture;
    }
    NiTexturingProperty::Map* Map() { return new NiTexturingProperty::Map(Texture(), 0); }
    NiDynamicEffectState* Effect(uint32_t type, bool clips)
    {
        NiPointer<NiDynamicEffectState> effects = new NiDynamicEffectState;
        NiPointer<NiTextureEffect> effect = new NiTextureEffect;
        effect->SetEffectTexture(Texture());
        effect->SetTextureType(type);
        effect->SetClippingPlaneEnable(clips);
        effects->AddEffect(effect);
        m_kTextureEffects.push_back(effect);
        m_kEffects.push_back(effects);
        return effects;
    }

    Scene()
    {
        NiDX9Renderer::SetDirect3DEntryPoint(&RecordingEntryPoint);
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        m_spRenderer = NiDX9Renderer::Create(0x28, &m_spRenderer, &m_spRenderer, 0, 1);
        m_spShader = new NiD3DDefaultShader;
        m_spShader->Initialize();
        // The data frees its arrays with the engine allocator.
        auto* vertices = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 3));
        for (uint32_t i = 0; i < 3; ++i)
        {
            vertices[i] = NiPoint3(static_cast<float>(i), 0.0f, 0.0f);
        }
        m_spShape =
            new NiTriShape(new NiTriShapeData(3, vertices, nullptr, nullptr, nullptr, 0, 0, 0, nullptr));
        for (uint32_t set = 0; set < 6; ++set)
        {
            NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty;
            texturing->SetApplyMode(2);
            texturing->SetMap(NiTexturingProperty::BASE_INDEX, Map());
            NiPointer<NiFogProperty> fog = new NiFogProperty;
            fog->SetFog(false);
            NiDynamicEffectState* effects = nullptr;
            switch (set)
            {
            case 1:
                texturing->SetMap(NiTexturingProperty::GLOW_INDEX, Map());
                break;
            case 2:
                texturing->SetDecalMap(0, Map());
                texturing->SetDecalMap(1, Map());
                break;
            case 3:
                texturing->SetMap(NiTexturingProperty::DARK_INDEX, Map());
                texturing->SetDecalMap(0, Map());
                fog->SetFog(true);
                break;
            case 4:
                effects = Effect(NiTextureEffect::PROJECTED_LIGHT, true);
                break;
            case 5:
                effects = Effect(NiTextureEffect::PROJECTED_SHADOW, false);
                break;
            default:
                break;
            }
            auto state = std::make_unique<NiPropertyState>();
            state->SetProperty(texturing);
            state->SetProperty(fog);
            m_kStates.push_back(std::move(state));
            if (effects == nullptr)
            {
                m_kEffects.push_back(nullptr);
            }
        }
    }
    ~Scene()
    {
        m_spShader = nullptr;
        m_kStates.clear();
        m_kEffects.clear();
        m_kTextureEffects.clear();
        m_spShape = nullptr;
        m_kTextures.clear();
        m_spRenderer = nullptr;
        NiShutdown();
        NiImageConverterBase::SetImageConverter(nullptr);
    }
    // Effect() pushes the sets with effects, the loop a null for the others: one entry per set.
    NiDynamicEffectState* EffectsOf(size_t set) const { return m_kEffects[set]; }
    void Construct(size_t set)
    {
        m_spShader->ResetPasses();
        m_spShader->ConstructPipeline(&m_kBuffer, m_spShape, m_kStates[set].get(), EffectsOf(set));
    }
};

void BM_ConstructPipeline(benchmark::State& state)
{
    Scene scene;
    size_t set = 0;
    for (auto _ : state)
    {
        scene.Construct(set);
        set = (set + 1) % 6;
    }
    state.counters["ns_per_geometry"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConstructPipeline);

void BM_ApplyBuiltPasses(benchmark::State& state)
{
    Scene scene;
    // Each set's passes, built once and kept.
    std::vector<std::vector<NiD3DPass*>> built(6);
    for (size_t set = 0; set < 6; ++set)
    {
        scene.Construct(set);
        for (uint32_t p = 0; p < scene.m_spShader->GetPassCount(); ++p)
        {
            NiD3DPass* pass = scene.m_spShader->GetPass(p);
            pass->IncRefCount();
            built[set].push_back(pass);
        }
    }
    const NiTransform world;
    const NiBound bound;
    size_t set = 0;
    for (auto _ : state)
    {
        for (NiD3DPass* pass : built[set])
        {
            pass->SetupRenderingPass(scene.m_spShape, nullptr, &scene.m_kBuffer, nullptr, nullptr, world,
                                     bound);
            pass->PostProcessRenderingPass(0);
        }
        set = (set + 1) % 6;
    }
    for (std::vector<NiD3DPass*>& passes : built)
    {
        for (NiD3DPass* pass : passes)
        {
            pass->DecRefCount();
        }
    }
    state.counters["ns_per_geometry"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ApplyBuiltPasses);
} // namespace

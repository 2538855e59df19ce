// The fixed-function default shader's passes for property fixtures, on the recording device.
#include "engine/dx9/shaders/NiD3DDefaultShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiPlane.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/engine/dx9/resources/DX9ResourceTestScope.h"
#include "tests/engine/dx9/shaders/D3DShaderTestScope.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace dx9test;

constexpr uint32_t kAny = 0xFFFFFFFFu;

struct StageExpect
{
    uint32_t colorOp;
    uint32_t alphaOp;
    uint32_t colorArg2 = kAny;
};

struct PassExpect
{
    // kAny: no blend states of its own (the first pass).
    uint32_t source;
    uint32_t destination;
    std::vector<StageExpect> stages;
};

class DefaultShaderTest : public D3DShaderTest
{
protected:
    void SetUp() override
    {
        D3DShaderTest::SetUp();
        m_spTexturing = new NiTexturingProperty;
        m_spAlpha = new NiAlphaProperty;
        m_spFog = new NiFogProperty;
        m_spFog->SetFog(false);
        m_spEffects = new NiDynamicEffectState;
        m_spGeometry = new NiTriShape(MakeData(FixtureTriangle()));
    }
    void TearDown() override
    {
        m_spShader = nullptr;
        m_pkState.reset();
        m_spGeometry = nullptr;
        m_spEffects = nullptr;
        m_spTexturing = nullptr;
        m_spAlpha = nullptr;
        m_spFog = nullptr;
        m_kEffects.clear();
        NiDX9RenderState::SetStageCounts(8, 16, 8);
        D3DShaderTest::TearDown();
    }

    // A renderer and an initialised default shader over the profile as it is now.
    void Start()
    {
        ASSERT_NE(CreateRenderer(), nullptr) << NiDX9Renderer::GetLastErrorString();
        m_spShader = new NiD3DDefaultShader;
        ASSERT_TRUE(m_spShader->Initialize());
    }

    NiTexturingProperty::Map* Map(uint32_t set = 0)
    {
        return new NiTexturingProperty::Map(Texture(8, 8), set);
    }

    NiTextureEffect* Effect(uint32_t type, bool clips, uint32_t coordinates = NiTextureEffect::WORLD_PARALLEL)
    {
        NiPointer<NiTextureEffect> effect = new NiTextureEffect;
        effect->SetEffectTexture(Texture(8, 8));
        effect->SetTextureType(type);
        effect->SetTextureCoordGen(coordinates);
        effect->SetClippingPlaneEnable(clips);
        effect->SetModelClippingPlane(NiPlane(NiPoint3(0.0f, 0.0f, 1.0f), 1.0f));
        m_spEffects->AddEffect(effect);
        m_kEffects.push_back(effect);
        return effect;
    }

    NiPropertyState* State()
    {
        // Lives only while the engine runs: it holds the engine's default properties.
        m_pkState = std::make_unique<NiPropertyState>();
        m_pkState->SetProperty(m_spTexturing);
        m_pkState->SetProperty(m_spAlpha);
        m_pkState->SetProperty(m_spFog);
        return m_pkState.get();
    }

    int32_t Construct()
    {
        m_spShader->ResetPasses();
        return m_spShader->ConstructPipeline(&m_kBuffer, m_spGeometry, State(), m_spEffects);
    }

    void Expect(const std::vector<PassExpect>& passes, const std::string& name)
    {
        ASSERT_EQ(m_spShader->GetPassCount(), passes.size()) << name;
        for (uint32_t p = 0; p < passes.size(); ++p)
        {
            const NiD3DPass* pass = m_spShader->GetPass(p);
            ASSERT_NE(pass, nullptr) << name << " pass " << p;
            const NiD3DRenderStateGroup* group = pass->GetRenderStateGroup();
            uint32_t value = 0;
            bool saved = false;
            if (passes[p].source == kAny)
            {
                EXPECT_FALSE(group != nullptr && group->GetRenderState(d3d::RS_SRCBLEND, value, saved))
                    << name << " pass " << p;
            }
            else
            {
                ASSERT_NE(group, nullptr) << name << " pass " << p;
                EXPECT_TRUE(group->GetRenderState(d3d::RS_SRCBLEND, value, saved) &&
                            value == passes[p].source)
                    << name << " pass " << p << " source " << value;
                EXPECT_TRUE(group->GetRenderState(d3d::RS_DESTBLEND, value, saved) &&
                            value == passes[p].destination)
                    << name << " pass " << p << " destination " << value;
            }
            ASSERT_EQ(pass->GetCurrentStage(), passes[p].stages.size()) << name << " pass " << p;
            for (uint32_t s = 0; s < passes[p].stages.size(); ++s)
            {
                const NiD3DTextureStageGroup* stage = pass->GetStage(s)->GetTextureStageGroup();
                const StageExpect& want = passes[p].stages[s];
                ASSERT_TRUE(stage->GetStageState(d3d::TSS_COLOROP, value, saved));
                EXPECT_EQ(value, want.colorOp) << name << " pass " << p << " stage " << s;
                ASSERT_TRUE(stage->GetStageState(d3d::TSS_ALPHAOP, value, saved));
                EXPECT_EQ(value, want.alphaOp) << name << " pass " << p << " stage " << s;
                if (want.colorArg2 != kAny)
                {
                    ASSERT_TRUE(stage->GetStageState(d3d::TSS_COLORARG2, value, saved));
                    EXPECT_EQ(value, want.colorArg2) << name << " pass " << p << " stage " << s;
                }
            }
        }
    }

    NiPointer<NiD3DDefaultShader> m_spShader;
    NiPointer<NiTexturingProperty> m_spTexturing;
    NiPointer<NiAlphaProperty> m_spAlpha;
    NiPointer<NiFogProperty> m_spFog;
    NiPointer<NiDynamicEffectState> m_spEffects;
    NiPointer<NiTriShape> m_spGeometry;
    std::vector<NiPointer<NiTextureEffect>> m_kEffects;
    std::unique_ptr<NiPropertyState> m_pkState;
    NiGeometryBufferData m_kBuffer;
};

class DefaultShaderFixtureTest;

struct Fixture
{
    const char* name;
    // Adjusts the device profile before the renderer is made.
    std::function<void(d3d::AdapterProfile&)> profile;
    std::function<void(DefaultShaderFixtureTest&)> properties;
    std::vector<PassExpect> passes;
};

class DefaultShaderFixtureTest : public DefaultShaderTest
{
public:
    using DefaultShaderTest::Effect;
    using DefaultShaderTest::m_spAlpha;
    using DefaultShaderTest::m_spFog;
    using DefaultShaderTest::m_spTexturing;
    using DefaultShaderTest::Map;
    using DefaultShaderTest::Texture;
    void Run(const Fixture& fixture)
    {
        if (fixture.profile)
        {
            fixture.profile(Profile());
        }
        Start();
        fixture.properties(*this);
        ASSERT_EQ(Construct(), 0) << fixture.name;
        Expect(fixture.passes, fixture.name);
    }
};

// One texture per pass makes every pass full (the renderer itself needs two stages).
void OneTexture()
{
    NiDX9RenderState::SetStageCounts(1, 1, 1);
}

const std::vector<Fixture>& Fixtures()
{
    using D = DefaultShaderFixtureTest;
    static const std::vector<Fixture> fixtures = {
        {"base, apply mode 0",
         {},
         [](D& t)
         {
             t.m_spTexturing->SetApplyMode(0);
             t.m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, t.Map());
         },
         {{kAny, 0, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}}}}},
        {"no maps, apply mode 0",
         {},
         [](D& t) { t.m_spTexturing->SetApplyMode(0); },
         {{kAny, 0, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}}}}},
        {"base, apply mode 2",
         {},
         [](D& t)
         {
             t.m_spTexturing->SetApplyMode(2);
             t.m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, t.Map());
         },
         {{kAny, 0, {{d3d::TOP_MODULATE, d3d::TOP_MODULATE, d3d::TA_DIFFUSE}}}}},
        {"base and glow in a full pass",
         {},
         [](D& t)
         {
             OneTexture();
             t.m_spTexturing->SetApplyMode(0);
             t.m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, t.Map());
             t.m_spTexturing->SetMap(NiTexturingProperty::GLOW_INDEX, t.Map());
         },
         {{kAny, 0, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}}},
          {d3d::BLEND_ONE, d3d::BLEND_ONE, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG2}}}}},
        {"three decals without BLENDTEXTUREALPHA",
         [](d3d::AdapterProfile& profile)
         { profile.caps.textureOpCaps &= ~d3d::TEXOPCAPS_BLENDTEXTUREALPHA; },
         [](D& t)
         {
             t.m_spTexturing->SetApplyMode(0);
             t.m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, t.Map());
             for (uint32_t i = 0; i < 3; ++i)
             {
                 t.m_spTexturing->SetDecalMap(i, t.Map());
             }
         },
         {{kAny, 0, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}}},
          {d3d::BLEND_SRCALPHA, d3d::BLEND_INVSRCALPHA, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}}},
          {d3d::BLEND_SRCALPHA, d3d::BLEND_INVSRCALPHA, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}}},
          {d3d::BLEND_SRCALPHA, d3d::BLEND_INVSRCALPHA, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}}}}},
        {"fog over two passes",
         {},
         [](D& t)
         {
             OneTexture();
             t.m_spTexturing->SetApplyMode(0);
             t.m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, t.Map());
             t.m_spTexturing->SetMap(NiTexturingProperty::GLOW_INDEX, t.Map());
             t.m_spFog->SetFog(true);
         },
         {{kAny, 0, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}}},
          {d3d::BLEND_ONE, d3d::BLEND_ONE, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG2}}},
          {d3d::BLEND_SRCALPHA, d3d::BLEND_ONE, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}}}}},
        {"bump map with bump support",
         {},
         [](D& t)
         {
             t.m_spTexturing->SetApplyMode(0);
             t.m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, t.Map());
             auto* bump = new NiTexturingProperty::BumpMap;
             bump->SetTexture(t.Texture(8, 8));
             t.m_spTexturing->SetMap(NiTexturingProperty::BUMP_INDEX, bump);
             t.Effect(NiTextureEffect::ENVIRONMENT_MAP, false, NiTextureEffect::SPHERE_MAP);
         },
         {{kAny,
           0,
           {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1},
            {d3d::TOP_BUMPENVMAPLUMINANCE, d3d::TOP_SELECTARG2},
            {d3d::TOP_ADD, d3d::TOP_SELECTARG2}}}}},
        {"a device without bump support ignores bump maps",
         [](d3d::AdapterProfile& profile)
         { profile.caps.textureOpCaps &= ~(d3d::TEXOPCAPS_BUMPENVMAP | d3d::TEXOPCAPS_BUMPENVMAPLUMINANCE); },
         [](D& t)
         {
             t.m_spTexturing->SetApplyMode(0);
             t.m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, t.Map());
             auto* bump = new NiTexturingProperty::BumpMap;
             bump->SetTexture(t.Texture(8, 8));
             t.m_spTexturing->SetMap(NiTexturingProperty::BUMP_INDEX, bump);
             t.Effect(NiTextureEffect::ENVIRONMENT_MAP, false, NiTextureEffect::SPHERE_MAP);
         },
         {{kAny, 0, {{d3d::TOP_SELECTARG1, d3d::TOP_SELECTARG1}, {d3d::TOP_ADD, d3d::TOP_SELECTARG2}}}}},
        {"projected light with a clipping plane",
         {},
         [](D& t)
         {
             t.m_spTexturing->SetApplyMode(2);
             t.m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, t.Map());
             t.Effect(NiTextureEffect::PROJECTED_LIGHT, true);
         },
         {{kAny,
           0,
           {{d3d::TOP_MODULATE, d3d::TOP_SELECTARG2, d3d::TA_DIFFUSE},
            {d3d::TOP_MODULATE, d3d::TOP_SELECTARG2},
            {d3d::TOP_MODULATE, d3d::TOP_SELECTARG1}}}}},
    };
    return fixtures;
}

TEST_F(DefaultShaderFixtureTest, PropertyFixturesGiveTheirPassesStagesAndBlends)
{
    for (const Fixture& fixture : Fixtures())
    {
        SCOPED_TRACE(fixture.name);
        m_spShader = nullptr;
        m_pkState.reset();
        m_spTexturing = new NiTexturingProperty;
        m_spAlpha = new NiAlphaProperty;
        m_spFog = new NiFogProperty;
        m_spFog->SetFog(false);
        m_spEffects = new NiDynamicEffectState;
        m_kEffects.clear();
        m_kTextures.clear();
        Profile() = d3d::AdapterProfile::MakeDefault();
        RestartLibrary();
        Run(fixture);
    }
}

TEST_F(DefaultShaderTest, TheFogPassesGetBlackFogAndTheFinalPassAddsTheFogColour)
{
    Start();
    OneTexture();
    m_spTexturing->SetApplyMode(0);
    m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, Map());
    m_spTexturing->SetMap(NiTexturingProperty::GLOW_INDEX, Map());
    m_spFog->SetFog(true);
    ASSERT_EQ(Construct(), 0);
    ASSERT_EQ(m_spShader->GetPassCount(), 3u);
    uint32_t value = 0;
    bool saved = false;
    for (uint32_t p = 0; p < 2; ++p)
    {
        const NiD3DRenderStateGroup* group = m_spShader->GetPass(p)->GetRenderStateGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->GetRenderState(d3d::RS_FOGENABLE, value, saved) && value == 1) << p;
        EXPECT_TRUE(group->GetRenderState(d3d::RS_FOGCOLOR, value, saved) && value == 0xFF000000u) << p;
    }
    const NiD3DPass* last = m_spShader->GetPass(2);
    EXPECT_TRUE(last->GetRenderStateGroup()->GetRenderState(d3d::RS_TEXTUREFACTOR, value, saved));
    EXPECT_EQ(value, 0xFF000000u);
    EXPECT_TRUE(last->GetRenderStateGroup()->GetRenderState(d3d::RS_FOGCOLOR, value, saved));
    EXPECT_EQ(value, m_spRenderer->GetRenderState()->GetFogColor());
    ASSERT_TRUE(last->GetStage(0)->GetTextureStageGroup()->GetStageState(d3d::TSS_COLORARG1, value, saved));
    EXPECT_EQ(value, d3d::TA_TFACTOR);
}

TEST_F(DefaultShaderTest, WithoutBufferDataNothingIsBuilt)
{
    Start();
    m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, Map());
    EXPECT_EQ(m_spShader->ConstructPipeline(nullptr, m_spGeometry, State(), m_spEffects), -1);
    EXPECT_EQ(m_spShader->ConstructPipeline(&m_kBuffer, nullptr, State(), m_spEffects), -1);
    EXPECT_EQ(m_spShader->GetPassCount(), 0u);
}

TEST_F(DefaultShaderTest, ConstructionReadsTheDeviceAndNamesTheShader)
{
    NiPointer<NiD3DDefaultShader> unbound = new NiD3DDefaultShader;
    EXPECT_FALSE(unbound->Initialize());
    EXPECT_EQ(unbound->GetSavedLighting(), 0u);
    EXPECT_TRUE(unbound->IsDefaultImplementation());
    EXPECT_STREQ(static_cast<const char*>(unbound->GetName()), "Default Shader From Lodestar 2.1");
    Start();
    EXPECT_TRUE(m_spShader->GetBlendTextureAlpha());
    EXPECT_EQ(m_spShader->GetBumpOperation(), d3d::TOP_BUMPENVMAPLUMINANCE);
    EXPECT_TRUE(m_spShader->Initialize());
}

TEST_F(DefaultShaderTest, LightingIsPutBackToItsValueBeforeTheDraw)
{
    Start();
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    // A shader that restores LIGHTING before any draw of its own sends FALSE, never garbage.
    state->SetRenderState(d3d::RS_LIGHTING, 1);
    const NiTransform world;
    const NiBound bound;
    m_spShader->PostProcessPipeline(m_spGeometry, nullptr, &m_kBuffer, State(), m_spEffects, world, bound);
    EXPECT_EQ(state->GetRenderState(d3d::RS_LIGHTING), 0u);
}
} // namespace

namespace
{
// A pipeline as far as drawing it goes: per pass its blend, fog and factor states, and per stage its
// texture, every stage and sampler state it holds and its texture transform.
std::string Describe(const NiD3DDefaultShader& shader)
{
    std::string text = "passes " + std::to_string(shader.GetPassCount());
    uint32_t value = 0;
    bool saved = false;
    bool third = false;
    for (uint32_t p = 0; p < shader.GetPassCount(); ++p)
    {
        const NiD3DPass* pass = shader.GetPass(p);
        if (pass == nullptr)
        {
            text += " | null pass";
            continue;
        }
        text += " | pass " + std::to_string(p);
        if (const NiD3DRenderStateGroup* group = pass->GetRenderStateGroup())
        {
            for (const uint32_t state : {d3d::RS_SRCBLEND, d3d::RS_DESTBLEND, d3d::RS_ALPHABLENDENABLE,
                                         d3d::RS_FOGENABLE, d3d::RS_FOGCOLOR, d3d::RS_TEXTUREFACTOR})
            {
                if (group->GetRenderState(state, value, saved))
                {
                    text += " rs" + std::to_string(state) + "=" + std::to_string(value) + (saved ? "s" : "");
                }
            }
        }
        for (uint32_t i = 0; i < pass->GetStageArraySize(); ++i)
        {
            const NiD3DTextureStage* stage = pass->GetStage(i);
            if (stage == nullptr)
            {
                continue;
            }
            char texture[32];
            std::snprintf(texture, sizeof(texture), "%p", static_cast<const void*>(stage->GetTexture()));
            text += " / stage " + std::to_string(i) + " texture " + texture;
            const NiD3DTextureStageGroup* group = stage->GetTextureStageGroup();
            for (uint32_t state = 0; state < NiD3DTextureStageGroup::kStageStates; ++state)
            {
                if (group->GetStageState(state, value, saved))
                {
                    text += " ts" + std::to_string(state) + "=" + std::to_string(value) + (saved ? "s" : "");
                }
            }
            for (uint32_t index = 0; index < NiD3DTextureStageGroup::kSamplerStates; ++index)
            {
                if (group->GetSamplerState(index, value, saved, third))
                {
                    text += " ss" + std::to_string(index) + "=" + std::to_string(value);
                }
            }
            if (stage->GetUseTextureTransformation())
            {
                const float* m = &stage->GetTextureTransformation().m[0][0];
                text += " transform";
                for (int k = 0; k < 16; ++k)
                {
                    text += " " + std::to_string(m[k]);
                }
            }
        }
    }
    return text;
}
} // namespace

// Draws of one shape after another keep the last pipeline when only the base map's texture can
// differ; after each change between draws the pipeline is still the one a fresh shader builds.
TEST_F(DefaultShaderTest, APipelineKeptBetweenDrawsIsTheOneAFreshShaderBuilds)
{
    Start();
    const NiTransform world;
    const NiBound bound;
    NiTexturingProperty::Map* base = Map();
    m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, base);
    m_spTexturing->SetApplyMode(0);
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    std::vector<NiPointer<NiDynamicEffectState>> effectStates;
    NiD3DTextureStage* held = nullptr;
    NiTexture* heldTexture = nullptr;
    // A map taken off the property is the caller's to delete; a leaked one would keep its
    // texture in the engine's texture list past shutdown.
    const auto removeMap = [&](uint32_t slot)
    {
        delete m_spTexturing->GetMap(slot);
        m_spTexturing->SetMap(slot, nullptr);
    };
    const std::vector<Step> steps = {
        {"first draw", [] {}},
        {"the same draw again", [] {}},
        {"another base texture", [&] { base->SetTexture(Texture(8, 8)); }},
        {"another texturing property of the same shape",
         [&]
         {
             m_spTexturing = new NiTexturingProperty;
             m_spTexturing->SetApplyMode(0);
             base = Map();
             m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, base);
         }},
        {"vertex colours modulated", [&] { m_spTexturing->SetApplyMode(2); }},
        {"alpha tested", [&] { m_spAlpha->SetAlphaTesting(true); }},
        {"alpha blended from the texture",
         [&]
         {
             m_spAlpha->SetAlphaBlending(true);
             m_spAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
         }},
        {"another coordinate set", [&] { base->SetTextureIndex(1); }},
        {"another filter", [&] { base->SetFilterMode(0); }},
        {"another clamp", [&] { base->SetClampMode(0); }},
        {"a texture transform", [&] { base->SetTextureTransform(new NiTextureTransform); }},
        {"no texture transform", [&] { base->SetTextureTransform(nullptr); }},
        {"a dark map", [&] { m_spTexturing->SetMap(NiTexturingProperty::DARK_INDEX, Map()); }},
        {"no dark map", [&] { removeMap(NiTexturingProperty::DARK_INDEX); }},
        {"no base map", [&] { m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, nullptr); }},
        {"the base map back", [&] { m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, base); }},
        {"a base map without texture", [&] { base->SetTexture(nullptr); }},
        {"its texture back", [&] { base->SetTexture(Texture(8, 8)); }},
        // Effect states are gathered once per frame and state: each change comes as another state.
        {"a projected light",
         [&]
         {
             effectStates.push_back(m_spEffects);
             m_spEffects = new NiDynamicEffectState;
             Effect(NiTextureEffect::PROJECTED_LIGHT, false);
         }},
        {"no effects",
         [&]
         {
             effectStates.push_back(m_spEffects);
             m_spEffects = new NiDynamicEffectState;
         }},
        {"one texture a pass", [] { OneTexture(); }},
        {"the device's stages again", [] { NiDX9RenderState::SetStageCounts(8, 16, 8); }},
        {"a glow map with fog",
         [&]
         {
             m_spTexturing->SetMap(NiTexturingProperty::GLOW_INDEX, Map());
             m_spFog->SetFog(true);
         }},
        {"no glow map", [&] { removeMap(NiTexturingProperty::GLOW_INDEX); }},
        {"passes built by another caller in between",
         [&]
         {
             m_spTexturing->SetApplyMode(0);
             m_spShader->ResetPasses();
             m_spShader->ConstructPipeline(&m_kBuffer, m_spGeometry, State(), m_spEffects);
             m_spTexturing->SetApplyMode(2);
         }},
        {"the base stage held elsewhere while the texture changes",
         [&]
         {
             held = m_spShader->GetPass(0)->GetStage(0);
             held->IncRefCount();
             heldTexture = held->GetTexture();
             base->SetTexture(Texture(8, 8));
         }},
        {"a device recreated", [&] { ASSERT_TRUE(NiDX9Renderer::Recreate(m_spRenderer)); }},
    };
    for (const Step& step : steps)
    {
        step.change();
        m_spShader->UpdatePipeline(m_spGeometry, nullptr, &m_kBuffer, State(), m_spEffects, world, bound);
        // Walked as a draw walks them, which leaves the last pass current.
        for (uint32_t left = m_spShader->FirstPass(); left != 0; left = m_spShader->NextPass())
        {
        }
        NiPointer<NiD3DDefaultShader> fresh = new NiD3DDefaultShader;
        ASSERT_TRUE(fresh->Initialize());
        fresh->UpdatePipeline(m_spGeometry, nullptr, &m_kBuffer, State(), m_spEffects, world, bound);
        EXPECT_EQ(Describe(*m_spShader), Describe(*fresh)) << step.name;
        EXPECT_GE(m_spShader->GetPassCount(), 1u) << step.name;
    }
    // A stage someone else holds keeps what it had.
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetTexture(), heldTexture);
    EXPECT_NE(heldTexture, base->GetTexture());
    held->DecRefCount();
}

// The water shader and the effects, lighting, night-map and shadow shaders on the recording
// device: the water's bump and plain paths, "Technique" and "Tweaks" (missing or short), the
// pulsed alpha reference, the overlay modes, the effects shader against the sprite shader, the
// post-process stage tables, the night map's placement and the HLSL effects shader's values.
#include "core/static/ServiceSlot.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "platform/d3d9/D3D9States.h"
#include "render/gameshaders/QMEffectsShaders.h"
#include "render/gameshaders/QMGameShaderServices.h"
#include "render/gameshaders/QMStageValues.h"
#include "render/gameshaders/QMWaterShader.h"
#include "tests/render/gameshaders/GameShaderTestScope.h"
#include "tests/render/gameshaders/StageStateReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace watereffectstest
{
namespace d3d = plat::d3d9;
using gameshadertest::StageFloat;
using gameshadertest::StageState;
using gameshadertest::StageStates;

float g_time = 0.0f;
bool g_hasPlayer = true;
NiPoint3 g_player(0.0f, 0.0f, 0.0f);
float g_zoom = 13.0f;

class WaterEffectsSources final : public IGameShaderSources
{
public:
    float RunningTime() override { return g_time; }
    bool PlayerPosition(NiPoint3& position) override
    {
        position = g_player;
        return g_hasPlayer;
    }
    bool ViewerZoom(float& zoom) override
    {
        zoom = g_zoom;
        return true;
    }
};

WaterEffectsSources g_waterSources;

class WaterEffectsTest : public gameshadertest::GameShaderTest
{
protected:
    void Begin(uint32_t textures = 8, uint32_t textureOpCaps = 0x200000 | 0x400000)
    {
        dx9test::Profile().caps.maxSimultaneousTextures = textures;
        dx9test::Profile().caps.textureOpCaps = textureOpCaps;
        ASSERT_NE(Start(), nullptr);
        m_spTexturing = new NiTexturingProperty;
        m_spAlpha = new NiAlphaProperty;
        m_spAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        m_spAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
        m_pkState = std::make_unique<NiPropertyState>();
        m_pkState->SetProperty(m_spTexturing);
        m_pkState->SetProperty(m_spAlpha);
        m_spGeometry =
            new NiTriShape(new NiTriShapeData(0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr));
        g_time = 0.0f;
        g_hasPlayer = true;
        g_player = NiPoint3(0.0f, 0.0f, 0.0f);
        g_zoom = 13.0f;
        ServiceSlot<IGameShaderSources>::Install(&g_waterSources);
    }
    void TearDown() override
    {
        ServiceSlot<IGameShaderSources>::Install(nullptr);
        m_pkState.reset();
        m_spTexturing = nullptr;
        m_spAlpha = nullptr;
        m_spGeometry = nullptr;
        GameShaderTest::TearDown();
    }
    template <class S> NiPointer<S> Make()
    {
        NiPointer<S> shader = new S;
        EXPECT_TRUE(shader->Initialize());
        return shader;
    }
    void Draw(QMBaseShader* shader)
    {
        shader->FirstPass();
        shader->SetupPassStates(m_spGeometry, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    }
    static NiD3DTextureStage* Stage(QMBaseShader* shader, uint32_t index)
    {
        return shader->GetPass(0)->GetStage(index);
    }
    // Water maps 0..count-1, each with a texture transform at the origin.
    void WaterMaps(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            NiTexturingProperty::ShaderMap* map = ShaderMapOf(Texture(), i);
            map->SetTextureTransform(new NiTextureTransform);
            map->SetClampMode(0);
            m_spTexturing->SetShaderMap(i, map);
        }
    }
    NiPoint2 Translation(uint32_t map) const
    {
        return m_spTexturing->GetShaderMap(map)->GetTextureTransform()->GetTranslate();
    }

    NiPointer<NiTexturingProperty> m_spTexturing;
    NiPointer<NiAlphaProperty> m_spAlpha;
    NiPointer<NiGeometry> m_spGeometry;
    std::unique_ptr<NiPropertyState> m_pkState;
    NiTransform m_kWorld;
    NiBound m_kBound;
};

// ---- water

TEST_F(WaterEffectsTest, WithoutRecordsTheWaterReflectsAndPulsesAndNothingScrolls)
{
    Begin();
    NiPointer<QMWaterShader> water = Make<QMWaterShader>();
    EXPECT_TRUE(water->GetBumpEnvMapCapable());
    WaterMaps(4);
    g_time = 10.0f;
    Draw(water);
    for (uint32_t map = 0; map < 4; ++map)
    {
        EXPECT_EQ(Translation(map).x, 0.0f);
        EXPECT_EQ(Translation(map).y, 0.0f);
    }
    NiD3DTextureStage* a = Stage(water, 0);
    NiD3DTextureStage* b = Stage(water, 1);
    NiD3DTextureStage* c = Stage(water, 2);
    EXPECT_EQ(a->GetTexture(), m_spTexturing->GetShaderMap(0)->GetTexture());
    EXPECT_EQ(StageState(a, d3d::TSS_COLOROP), d3d::TOP_BUMPENVMAP);
    EXPECT_EQ(StageState(a, d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(StageState(a, d3d::TSS_COLORARG2), d3d::TA_CURRENT);
    EXPECT_FLOAT_EQ(StageFloat(a, d3d::TSS_BUMPENVMAT00), 1.0f);
    EXPECT_FLOAT_EQ(StageFloat(a, d3d::TSS_BUMPENVMAT10), 0.0f);
    EXPECT_FLOAT_EQ(StageFloat(a, d3d::TSS_BUMPENVLSCALE), 0.4f);
    EXPECT_EQ(b->GetTexture(), m_spTexturing->GetShaderMap(2)->GetTexture());
    EXPECT_EQ(m_spTexturing->GetShaderMap(2)->GetClampMode(), 3u);
    EXPECT_EQ(StageState(b, d3d::TSS_TEXCOORDINDEX), d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    EXPECT_EQ(StageState(b, d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StageState(b, d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
    // Overlay mode 0: added, with the alpha test reference pulsing on the geometry's property.
    EXPECT_EQ(c->GetTexture(), m_spTexturing->GetShaderMap(3)->GetTexture());
    EXPECT_EQ(StageState(c, d3d::TSS_COLOROP), d3d::TOP_ADD);
    EXPECT_EQ(StageState(c, d3d::TSS_COLORARG1), d3d::TA_CURRENT);
    EXPECT_EQ(StageState(c, d3d::TSS_COLORARG2), d3d::TA_TEXTURE);
    EXPECT_EQ(StageState(c, d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    EXPECT_TRUE(m_spAlpha->GetAlphaBlending());
    EXPECT_EQ(m_spAlpha->GetTestRef(), QMWaterShader::PulsedAlphaReference(10.0f));
    // Blend and fog in the pass's group.
    NiD3DRenderStateGroup* group = water->GetPass(0)->GetRenderStateGroup();
    ASSERT_NE(group, nullptr);
    uint32_t value = 0;
    bool saved = true;
    ASSERT_TRUE(group->GetRenderState(d3d::RS_SRCBLEND, value, saved));
    EXPECT_EQ(value, 5u);
    ASSERT_TRUE(group->GetRenderState(d3d::RS_FOGENABLE, value, saved));
    EXPECT_EQ(value, 0u);
}

TEST_F(WaterEffectsTest, ThePulsedReferenceRunsFrom128To208)
{
    EXPECT_EQ(QMWaterShader::PulsedAlphaReference(0.0f), 168);
    // sin(3t) = 1 and -1.
    EXPECT_EQ(QMWaterShader::PulsedAlphaReference(3.14159265f / 6.0f), 208);
    EXPECT_EQ(QMWaterShader::PulsedAlphaReference(3.14159265f / 2.0f), 128);
}

TEST_F(WaterEffectsTest, TweaksScrollTheBumpMapAndTheOverlayAndShortRecordsReadZero)
{
    Begin();
    NiPointer<QMWaterShader> water = Make<QMWaterShader>();
    WaterMaps(4);
    const float tweaks[4] = {0.1f, 0.05f, -0.2f, 0.3f};
    m_spGeometry->AddExtraData("Tweaks", new NiFloatsExtraData(4, tweaks));
    const int32_t technique[1] = {3};
    m_spGeometry->AddExtraData("Technique", new NiIntegersExtraData(1, technique));
    g_time = 10.0f;
    Draw(water);
    EXPECT_NEAR(Translation(0).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Translation(0).y, 0.5f, 1e-5f);
    EXPECT_NEAR(Translation(3).x, -2.0f, 1e-5f);
    EXPECT_NEAR(Translation(3).y, 3.0f, 1e-5f);
    EXPECT_EQ(Translation(1).x, 0.0f);
    // "Technique" {3}: camera-space normals; its missing second value is overlay mode 0.
    EXPECT_EQ(StageState(Stage(water, 1), d3d::TSS_TEXCOORDINDEX), d3d::TSS_TCI_CAMERASPACENORMAL);
    EXPECT_EQ(StageState(Stage(water, 2), d3d::TSS_COLOROP), d3d::TOP_ADD);

    int32_t read[2] = {9, 9};
    QMWaterShader::ReadTechnique(m_spGeometry, read);
    EXPECT_EQ(read[0], 3);
    EXPECT_EQ(read[1], 0);
    const float shortTweaks[1] = {0.7f};
    NiPointer<NiGeometry> other =
        new NiTriShape(new NiTriShapeData(0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr));
    other->AddExtraData("Tweaks", new NiFloatsExtraData(1, shortTweaks));
    float values[4] = {9, 9, 9, 9};
    QMWaterShader::ReadTweaks(other, values);
    EXPECT_EQ(values[0], 0.7f);
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_EQ(values[3], 0.0f);
}

TEST_F(WaterEffectsTest, OverlayModesAndCoordinateModes)
{
    Begin();
    NiPointer<QMWaterShader> water = Make<QMWaterShader>();
    WaterMaps(4);
    const struct
    {
        int32_t coordinates;
        int32_t overlay;
        uint32_t index;
        uint32_t overlayOp;
        uint32_t overlayAlphaArg;
    } cases[] = {
        {1, 1, 2u, d3d::TOP_MODULATE, d3d::TA_TEXTURE},
        {2, 2, 0u, d3d::TOP_BLENDTEXTUREALPHA, d3d::TA_CURRENT},
        {4, 7, qmstage::TCI_SPHEREMAP, d3d::TOP_ADD, d3d::TA_TEXTURE},
    };
    for (const auto& c : cases)
    {
        m_spGeometry->RemoveAllExtraData();
        const int32_t technique[2] = {c.coordinates, c.overlay};
        m_spGeometry->AddExtraData("Technique", new NiIntegersExtraData(2, technique));
        m_spAlpha->SetTestRef(0);
        Draw(water);
        EXPECT_EQ(StageState(Stage(water, 1), d3d::TSS_TEXCOORDINDEX), c.index) << c.coordinates;
        EXPECT_EQ(StageState(Stage(water, 2), d3d::TSS_COLOROP), c.overlayOp) << c.overlay;
        EXPECT_EQ(StageState(Stage(water, 2), d3d::TSS_ALPHAARG1), c.overlayAlphaArg) << c.overlay;
        // Only the third mode pulses.
        EXPECT_EQ(m_spAlpha->GetTestRef(), c.overlay > 2 ? 168 : 0);
    }
}

TEST_F(WaterEffectsTest, ThreeTexturesTakeThePlainPathEvenWithBumpMapping)
{
    Begin(3);
    NiPointer<QMWaterShader> water = Make<QMWaterShader>();
    EXPECT_TRUE(water->GetBumpEnvMapCapable());
    WaterMaps(4);
    const float tweaks[2] = {0.5f, 0.25f};
    m_spGeometry->AddExtraData("Tweaks", new NiFloatsExtraData(2, tweaks));
    const int32_t technique[2] = {0, 1};
    m_spGeometry->AddExtraData("Technique", new NiIntegersExtraData(2, technique));
    g_time = 2.0f;
    Draw(water);
    EXPECT_NEAR(Translation(1).x, 1.0f, 1e-6f);
    EXPECT_NEAR(Translation(1).y, 0.5f, 1e-6f);
    EXPECT_EQ(Translation(0).x, 0.0f);
    NiD3DTextureStage* a = Stage(water, 0);
    EXPECT_EQ(a->GetTexture(), m_spTexturing->GetShaderMap(1)->GetTexture());
    EXPECT_EQ(StageState(a, d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StageState(a, d3d::TSS_ALPHAARG1), d3d::TA_DIFFUSE);
    EXPECT_EQ(Stage(water, 1)->GetTexture(), m_spTexturing->GetShaderMap(3)->GetTexture());
    EXPECT_EQ(StageState(Stage(water, 1), d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StageState(Stage(water, 2), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
    EXPECT_EQ(Stage(water, 2)->GetTexture(), nullptr);
    // Without an overlay the second stage is off too.
    m_spTexturing->SetShaderMap(3, nullptr);
    Draw(water);
    EXPECT_EQ(StageState(Stage(water, 1), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
    EXPECT_EQ(Stage(water, 1)->GetTexture(), nullptr);
}

TEST_F(WaterEffectsTest, BumpPathWithoutAnOverlayEndsAtStageTwo)
{
    Begin();
    NiPointer<QMWaterShader> water = Make<QMWaterShader>();
    WaterMaps(3);
    NiDX9RenderState* renderState = m_spRenderer->GetRenderState();
    for (uint32_t s = 2; s < 8; ++s)
    {
        renderState->SetTextureStageState(s, d3d::TSS_COLOROP, d3d::TOP_MODULATE);
    }
    Draw(water);
    NiD3DTextureStage* c = Stage(water, 2);
    EXPECT_EQ(c->GetTexture(), nullptr);
    EXPECT_EQ(StageState(c, d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StageState(c, d3d::TSS_COLORARG1), d3d::TA_CURRENT);
    EXPECT_EQ(StageState(c, d3d::TSS_ALPHAOP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StageState(c, d3d::TSS_ALPHAARG1), d3d::TA_DIFFUSE);
    for (uint32_t s = 2; s < 8; ++s)
    {
        EXPECT_EQ(renderState->GetTextureStageState(s, d3d::TSS_COLOROP), d3d::TOP_DISABLE) << s;
        EXPECT_EQ(renderState->GetTextureStageState(s, d3d::TSS_ALPHAOP), d3d::TOP_DISABLE) << s;
    }
}

TEST_F(WaterEffectsTest, AMissingWaterMapSetsNothing)
{
    Begin();
    NiPointer<QMWaterShader> water = Make<QMWaterShader>();
    WaterMaps(4);
    m_spTexturing->GetShaderMap(1)->SetTexture(nullptr);
    Draw(water);
    EXPECT_EQ(StageState(Stage(water, 0), d3d::TSS_COLOROP), 0xDEADu);
    EXPECT_EQ(water->GetPass(0)->GetRenderStateGroup(), nullptr);
    EXPECT_EQ(m_spTexturing->GetShaderMap(2)->GetClampMode(), 0u);
}

// ---- effects, lighting, shadow, night map

TEST_F(WaterEffectsTest, EffectsFixedFunctionStatesEqualTheSpriteShaders)
{
    Begin();
    NiPointer<QMEffectsShaderFFP> effects = Make<QMEffectsShaderFFP>();
    NiPointer<QMSpriteShaderFFP> sprite = Make<QMSpriteShaderFFP>();
    EXPECT_STREQ(effects->GetName(), "QMEffectsShader");
    for (const bool second : {false, true})
    {
        m_spTexturing->SetShaderMap(0, ShaderMapOf(Texture(), 1));
        m_spTexturing->SetShaderMap(1, second ? ShaderMapOf(Texture(), 2) : nullptr);
        Draw(effects);
        EXPECT_EQ(m_spTexturing->GetShaderMap(0)->GetFilterMode(), 0u);
        m_spTexturing->GetShaderMap(0)->SetFilterMode(4);
        Draw(sprite);
        for (uint32_t s = 0; s < 2; ++s)
        {
            EXPECT_EQ(StageStates(Stage(effects, s)), StageStates(Stage(sprite, s))) << s;
            EXPECT_EQ(Stage(effects, s)->GetTexture(), Stage(sprite, s)->GetTexture()) << s;
        }
    }
}

TEST_F(WaterEffectsTest, LightingAndShadowStageTables)
{
    Begin();
    NiPointer<QMLightingShader> lighting = Make<QMLightingShader>();
    m_spTexturing->SetShaderMap(0, ShaderMapOf(Texture(), 2));
    m_spTexturing->SetBaseTexture(Texture());
    Draw(lighting);
    NiD3DTextureStage* s0 = Stage(lighting, 0);
    EXPECT_EQ(s0->GetTexture(), m_spTexturing->GetShaderMap(0)->GetTexture());
    EXPECT_EQ(StageState(s0, d3d::TSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(StageState(s0, d3d::TSS_COLOROP), qmstage::TOP_BLENDDIFFUSEALPHA);
    EXPECT_EQ(StageState(s0, d3d::TSS_COLORARG1), d3d::TA_DIFFUSE);
    EXPECT_EQ(StageState(s0, d3d::TSS_COLORARG2), d3d::TA_TEXTURE);
    EXPECT_EQ(StageState(s0, d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    NiD3DTextureStage* s1 = Stage(lighting, 1);
    EXPECT_EQ(s1->GetTexture(), m_spTexturing->GetBaseMap()->GetTexture());
    EXPECT_EQ(StageState(s1, d3d::TSS_COLOROP), qmstage::TOP_MODULATE4X);
    EXPECT_EQ(StageState(s1, d3d::TSS_COLORARG1), d3d::TA_CURRENT);
    EXPECT_EQ(StageState(s1, d3d::TSS_COLORARG2), d3d::TA_TEXTURE);
    EXPECT_EQ(StageState(s1, d3d::TSS_ALPHAARG1), d3d::TA_CURRENT);
    for (const uint32_t s : {2u, 3u})
    {
        EXPECT_EQ(StageState(Stage(lighting, s), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
        EXPECT_EQ(StageState(Stage(lighting, s), d3d::TSS_COLORARG1), d3d::TA_CURRENT);
        EXPECT_EQ(StageState(Stage(lighting, s), d3d::TSS_ALPHAOP), d3d::TOP_DISABLE);
    }

    NiPointer<QMShadowShader> shadow = Make<QMShadowShader>();
    Draw(shadow);
    EXPECT_EQ(StageState(Stage(shadow, 0), d3d::TSS_COLOROP), d3d::TOP_ADD);
    EXPECT_EQ(StageState(Stage(shadow, 0), d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(StageState(Stage(shadow, 0), d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
    EXPECT_EQ(StageState(Stage(shadow, 1), d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(Stage(shadow, 1)->GetTexture(), m_spTexturing->GetBaseMap()->GetTexture());

    // A missing base map disables its stage; the draw goes on.
    // The property leaves the replaced map to its caller.
    delete m_spTexturing->GetBaseMap();
    m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, nullptr);
    Draw(lighting);
    Draw(shadow);
    EXPECT_EQ(StageState(Stage(lighting, 1), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
    EXPECT_EQ(Stage(shadow, 1)->GetTexture(), nullptr);
    EXPECT_EQ(StageState(Stage(shadow, 1), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
    EXPECT_EQ(StageState(Stage(shadow, 0), d3d::TSS_COLOROP), d3d::TOP_ADD);
}

TEST_F(WaterEffectsTest, NightMapAtZoom13AroundThePlayerAtTheOrigin)
{
    Begin();
    NiTextureTransform transform;
    QMNightMapShader::PlaceNightMap(&transform, NiPoint3(0, 0, 0), 13.0f);
    EXPECT_NEAR(transform.GetScale().x, 1.0f, 1e-6f);
    EXPECT_NEAR(transform.GetScale().y, 0.75f, 1e-6f);
    EXPECT_NEAR(transform.GetTranslate().x, -0.5f, 1e-6f);
    EXPECT_NEAR(transform.GetTranslate().y, -0.375f, 1e-6f);
    // Height is not used.
    NiTextureTransform raised;
    QMNightMapShader::PlaceNightMap(&raised, NiPoint3(0, 40, 0), 13.0f);
    EXPECT_EQ(raised.GetTranslate().x, transform.GetTranslate().x);
    EXPECT_EQ(raised.GetTranslate().y, transform.GetTranslate().y);
    // Turned by -45 degrees: (x, z) = (10, 0) gives u = w = 10 cos 45; zoom 26 doubles the scale.
    NiTextureTransform moved;
    QMNightMapShader::PlaceNightMap(&moved, NiPoint3(10, 0, 0), 26.0f);
    const float uw = 10.0f * std::cos(3.14159265f / 4.0f);
    EXPECT_NEAR(moved.GetScale().x, 2.0f, 1e-5f);
    EXPECT_NEAR(moved.GetTranslate().x, (uw - 26.0f) / 52.0f * 2.0f, 1e-5f);
    EXPECT_NEAR(moved.GetTranslate().y, (uw - 0.75f * 26.0f) / 52.0f * 2.0f, 1e-5f);
}

TEST_F(WaterEffectsTest, NightMapShaderPlacesItsMapAndKeepsItWithoutAPlayer)
{
    Begin();
    NiPointer<QMNightMapShader> night = Make<QMNightMapShader>();
    NiTexturingProperty::ShaderMap* map = ShaderMapOf(Texture(), 3);
    map->SetTextureTransform(new NiTextureTransform);
    m_spTexturing->SetShaderMap(0, map);
    g_player = NiPoint3(0, 12, 0);
    Draw(night);
    EXPECT_NEAR(map->GetTextureTransform()->GetTranslate().x, -0.5f, 1e-6f);
    NiD3DTextureStage* stage = Stage(night, 0);
    EXPECT_EQ(stage->GetTexture(), map->GetTexture());
    EXPECT_EQ(StageState(stage, d3d::TSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(StageState(stage, d3d::TSS_TEXTURETRANSFORMFLAGS), d3d::TTFF_COUNT2);
    EXPECT_EQ(StageState(stage, d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StageState(stage, d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    // The stage got this draw's placement.
    EXPECT_NEAR(stage->GetTextureTransformation().m[2][0], -0.5f, 1e-6f);
    g_hasPlayer = false;
    g_zoom = 26.0f;
    Draw(night);
    EXPECT_NEAR(map->GetTextureTransform()->GetScale().x, 1.0f, 1e-6f);
    g_hasPlayer = true;
    Draw(night);
    EXPECT_NEAR(map->GetTextureTransform()->GetScale().x, 2.0f, 1e-5f);
}

TEST_F(WaterEffectsTest, HlslEffectsBindTheEffectAndTheHue)
{
    Begin();
    NiShader* shader = Retrieve("QMEffectsShader");
    ASSERT_NE(shader, nullptr);
    auto* effects = static_cast<QMEffectsShaderHLSL*>(shader);
    NiTexturingProperty::ShaderMap* map = ShaderMapOf(Texture());
    auto* transform = new NiTextureTransform;
    transform->SetTranslate(NiPoint2(0.25f, 0.5f));
    map->SetTextureTransform(transform);
    m_spTexturing->SetShaderMap(0, map);
    effects->UpdatePipeline(m_spGeometry, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    EXPECT_EQ(effects->GetPassCount(), 1u);
    EXPECT_EQ(effects->GetPixelBlock().GetSamplerTexture(0), map->GetTexture());
    EXPECT_EQ(effects->GetPixelBlock().GetParameter(0), 0u);
    m_spTexturing->SetBaseTexture(Texture());
    effects->UpdatePipeline(m_spGeometry, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    EXPECT_EQ(effects->GetPixelBlock().GetParameter(0), 1u);
    EXPECT_EQ(effects->GetPixelBlock().GetSamplerTexture(1), m_spTexturing->GetBaseMap()->GetTexture());
}
} // namespace watereffectstest

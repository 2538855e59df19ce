// The light manager on the recording device: which lights are placed, the ambient sum, light
// conversion, skipped repeat passes, index allocation, material sources, and the renderer's
// frame, reset and purge calls.
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <cfloat>
#include <cmath>

namespace
{
using namespace dx9test;
using Manager = NiDX9LightManager;

class NiDX9LightManagerTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr) << NiDX9Renderer::GetLastErrorString();
        m_pkLights = m_spRenderer->GetLightManager();
        m_pkState = m_spRenderer->GetRenderState();
        ASSERT_NE(m_pkLights, nullptr);
        m_spEffects = new NiDynamicEffectState;
        m_spVertexColors = new NiVertexColorProperty;
        Log().Clear();
    }
    void TearDown() override
    {
        // Engine objects go before the engine shuts down.
        m_spEffects = nullptr;
        m_spVertexColors = nullptr;
        m_kLights.clear();
        DX9RendererTest::TearDown();
    }

    template <class T> T* AddLight(float dimmer = 1.0f)
    {
        NiPointer<T> light = new T;
        light->SetDimmer(dimmer);
        m_spEffects->AddEffect(light);
        m_kLights.push_back(NiPointer<NiLight>(light));
        return light;
    }
    void Draw() { m_pkLights->SetState(nullptr, m_spEffects, m_spVertexColors); }
    size_t LightCalls() { return Calls("SetLight").size() + Calls("LightEnable").size(); }

    Manager* m_pkLights = nullptr;
    NiDX9RenderState* m_pkState = nullptr;
    NiDynamicEffectStatePtr m_spEffects;
    NiPointer<NiVertexColorProperty> m_spVertexColors;
    std::vector<NiPointer<NiLight>> m_kLights;
};

TEST_F(NiDX9LightManagerTest, LightsBelowTheDimmerThresholdAreSkipped)
{
    AddLight<NiPointLight>(0.005f);
    NiPointLight* kept = AddLight<NiPointLight>(0.01f);
    Draw();
    ASSERT_EQ(Calls("SetLight").size(), 1u);
    const auto* record = static_cast<Manager::LightRecord*>(kept->GetRendererData());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Calls("SetLight")[0].rfind("SetLight(" + std::to_string(record->m_uiIndex) + ", 1,", 0), 0u);
    EXPECT_EQ(Calls("LightEnable"),
              std::vector<std::string>{"LightEnable(" + std::to_string(record->m_uiIndex) + ", true)"});
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_LIGHTING), 1u);
}

TEST_F(NiDX9LightManagerTest, AmbientLightsSumAndClamp)
{
    for (int i = 0; i < 2; ++i)
    {
        NiAmbientLight* ambient = AddLight<NiAmbientLight>();
        ambient->SetAmbientColor(NiColor(0.8f, 0.8f, 0.8f));
    }
    Draw();
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_AMBIENT), 0xFFFFFFFFu);
    EXPECT_EQ(Calls("SetLight").size(), 0u);

    // One of them alone: 0.8 × 255 truncates to 204.
    NiDynamicEffectStatePtr single = new NiDynamicEffectState;
    single->AddEffect(m_kLights[0]);
    m_pkLights->SetState(nullptr, single, m_spVertexColors);
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_AMBIENT), 0xFFCCCCCCu);
}

TEST_F(NiDX9LightManagerTest, OnlyEightLightsArePlacedAndAmbientStillCounts)
{
    for (int i = 0; i < 10; ++i)
    {
        AddLight<NiPointLight>();
    }
    NiAmbientLight* ambient = AddLight<NiAmbientLight>();
    ambient->SetAmbientColor(NiColor(0.5f, 0.0f, 0.0f));
    Draw();
    EXPECT_EQ(Calls("SetLight").size(), 8u);
    EXPECT_EQ(Calls("LightEnable").size(), 8u);
    EXPECT_EQ(m_pkLights->GetEnabledCount(), 8u);
    // Effect states order lights by their index: the ambient light, added last, is walked last
    // but is not one of the eight.
    uint32_t withRecords = 0;
    for (size_t i = 0; i < 10; ++i)
    {
        withRecords += m_kLights[i]->GetRendererData() != nullptr ? 1 : 0;
    }
    EXPECT_EQ(withRecords, 8u);
    EXPECT_EQ(m_kLights[8]->GetRendererData(), nullptr);
    EXPECT_EQ(m_kLights[9]->GetRendererData(), nullptr);
}

TEST_F(NiDX9LightManagerTest, TheSameEffectStateTwiceMakesNoLightCalls)
{
    AddLight<NiPointLight>();
    AddLight<NiDirectionalLight>();
    Draw();
    EXPECT_EQ(LightCalls(), 4u);
    Log().Clear();
    Draw();
    EXPECT_EQ(Log().GetCalls().size(), 0u);

    // A new frame switches the lights off; the next draw places them again without new records.
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    EXPECT_EQ(Calls("LightEnable").size(), 2u);
    Log().Clear();
    Draw();
    EXPECT_EQ(Calls("SetLight").size(), 0u);
    EXPECT_EQ(Calls("LightEnable").size(), 2u);
    ASSERT_TRUE(m_spRenderer->EndFrame());
}

TEST_F(NiDX9LightManagerTest, AChangedLightIsSentAgainAndUnplacedLightsAreDisabled)
{
    NiPointLight* first = AddLight<NiPointLight>();
    NiPointLight* second = AddLight<NiPointLight>();
    Draw();
    const uint32_t secondIndex = static_cast<Manager::LightRecord*>(second->GetRendererData())->m_uiIndex;

    NiDynamicEffectStatePtr onlyFirst = new NiDynamicEffectState;
    onlyFirst->AddEffect(first);
    first->SetDiffuseColor(NiColor(0.0f, 1.0f, 0.0f));
    Log().Clear();
    m_pkLights->SetState(nullptr, onlyFirst, m_spVertexColors);
    EXPECT_EQ(Calls("SetLight").size(), 1u);
    EXPECT_EQ(Calls("LightEnable"),
              std::vector<std::string>{"LightEnable(" + std::to_string(secondIndex) + ", false)"});
    EXPECT_EQ(m_pkLights->GetEnabledCount(), 1u);
}

TEST_F(NiDX9LightManagerTest, ConvertLightByType)
{
    NiPointer<NiSpotLight> spot = new NiSpotLight;
    spot->SetOuterSpotAngle(45.0f);
    spot->SetSpotExponent(2.0f);
    spot->SetConstantAttenuation(1.0f);
    spot->SetQuadraticAttenuation(0.25f);
    spot->SetDimmer(0.5f);
    spot->SetDiffuseColor(NiColor(1.0f, 0.5f, 0.0f));
    Manager::LightRecord record;
    ASSERT_TRUE(Manager::ConvertLight(record, *spot));
    EXPECT_EQ(record.m_kLight.type, d3d::LIGHT_SPOT);
    EXPECT_NEAR(record.m_kLight.phi, 1.5708f, 1e-4f);
    EXPECT_EQ(record.m_kLight.theta, 0.0f);
    EXPECT_EQ(record.m_kLight.falloff, 2.0f);
    EXPECT_EQ(record.m_kLight.attenuation2, 0.25f);
    EXPECT_EQ(record.m_kLight.range, std::sqrt(FLT_MAX));
    EXPECT_FLOAT_EQ(record.m_kLight.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(record.m_kLight.diffuse.g, 0.25f);
    EXPECT_EQ(record.m_kLight.diffuse.a, 1.0f);
    // Same revision: nothing changes.
    EXPECT_FALSE(Manager::ConvertLight(record, *spot));

    NiPointer<NiDirectionalLight> directional = new NiDirectionalLight;
    Manager::LightRecord directionalRecord;
    ASSERT_TRUE(Manager::ConvertLight(directionalRecord, *directional));
    EXPECT_EQ(directionalRecord.m_kLight.type, d3d::LIGHT_DIRECTIONAL);
    EXPECT_EQ(directionalRecord.m_kLight.direction.x, directional->GetWorldDirection().x);
    EXPECT_EQ(directionalRecord.m_kLight.range, 0.0f);

    NiPointer<NiAmbientLight> ambient = new NiAmbientLight;
    Manager::LightRecord ambientRecord;
    ASSERT_TRUE(Manager::ConvertLight(ambientRecord, *ambient));
    EXPECT_EQ(static_cast<uint32_t>(ambientRecord.m_kLight.type), 0u);
}

TEST_F(NiDX9LightManagerTest, IndexExhaustionSkipsNewLightsQuietly)
{
    for (uint32_t i = 0; i < Manager::kLightIndices; ++i)
    {
        ASSERT_GE(m_pkLights->AllocateLightIndex(), 0);
    }
    EXPECT_EQ(m_pkLights->AllocateLightIndex(), -1);
    NiPointLight* light = AddLight<NiPointLight>();
    Draw();
    EXPECT_EQ(light->GetRendererData(), nullptr);
    EXPECT_EQ(LightCalls(), 0u);
}

TEST_F(NiDX9LightManagerTest, RemovedLightsFreeTheirIndices)
{
    NiPointLight* light = AddLight<NiPointLight>();
    Draw();
    const uint32_t index = static_cast<Manager::LightRecord*>(light->GetRendererData())->m_uiIndex;
    EXPECT_TRUE(m_pkLights->IsIndexInUse(index));
    Log().Clear();
    m_pkLights->RemoveAllLights();
    EXPECT_EQ(Calls("LightEnable"),
              std::vector<std::string>{"LightEnable(" + std::to_string(index) + ", false)"});
    EXPECT_EQ(light->GetRendererData(), nullptr);
    EXPECT_FALSE(m_pkLights->IsIndexInUse(index));
    EXPECT_EQ(m_pkLights->GetLightCount(), 0u);

    // Every index can be taken again.
    for (uint32_t i = 0; i < Manager::kLightIndices; ++i)
    {
        ASSERT_GE(m_pkLights->AllocateLightIndex(), 0);
    }
}

TEST_F(NiDX9LightManagerTest, ALightGoingAwayIsForgotten)
{
    NiPointer<NiPointLight> light = new NiPointLight;
    NiDynamicEffectStatePtr effects = new NiDynamicEffectState;
    effects->AddEffect(light);
    m_pkLights->SetState(nullptr, effects, m_spVertexColors);
    ASSERT_EQ(m_pkLights->GetLightCount(), 1u);
    effects = nullptr;
    light = nullptr;
    EXPECT_EQ(m_pkLights->GetLightCount(), 0u);
    EXPECT_EQ(m_pkLights->GetEnabledCount(), 0u);
    // The reset finds nothing dangling.
    EXPECT_TRUE(NiDX9Renderer::Recreate(m_spRenderer));
}

TEST_F(NiDX9LightManagerTest, ResetDisablesLightsBeforeAndTurnsLightingOffAfter)
{
    NiPointLight* light = AddLight<NiPointLight>();
    Draw();
    const uint32_t index = static_cast<Manager::LightRecord*>(light->GetRendererData())->m_uiIndex;
    Log().Clear();
    ASSERT_TRUE(NiDX9Renderer::Recreate(m_spRenderer));
    const std::vector<std::string> names = Log().GetNames();
    const auto disable = std::find(names.begin(), names.end(), "LightEnable");
    const auto reset = std::find(names.begin(), names.end(), "Reset");
    ASSERT_NE(disable, names.end());
    EXPECT_LT(disable - names.begin(), reset - names.begin());
    EXPECT_EQ(Calls("LightEnable")[0], "LightEnable(" + std::to_string(index) + ", false)");
    EXPECT_EQ(light->GetRendererData(), nullptr);
    EXPECT_EQ(Device().GetShadowRenderState(d3d::RS_LIGHTING), 0u);
    EXPECT_EQ(Device().GetShadowRenderState(d3d::RS_DIFFUSEMATERIALSOURCE), 0u);

    // The next draw makes a record again.
    Log().Clear();
    Draw();
    EXPECT_EQ(Calls("SetLight").size(), 1u);
}

TEST_F(NiDX9LightManagerTest, MaterialSourcesFollowTheVertexColorProperty)
{
    struct Case
    {
        uint32_t lightingMode;
        uint32_t source;
        uint32_t lighting;
        uint32_t emissive;
        uint32_t ambient;
        uint32_t diffuse;
    };
    // Each row starts from the state the previous one left. Source 3 keeps the sources; an unlit
    // draw resets them only after source 1; unlit sources 1 and 3 switch lighting off.
    const Case cases[] = {
        {1, 2, 1, 0, 1, 1}, {1, 1, 1, 1, 0, 0}, {0, 2, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 0}, {1, 3, 1, 1, 0, 0},
        {0, 0, 1, 1, 0, 0}, {0, 1, 0, 1, 0, 0}, {0, 3, 0, 1, 0, 0}, {1, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        m_spVertexColors->SetLightingMode(c.lightingMode);
        m_spVertexColors->SetSourceMode(c.source);
        Draw();
        EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_LIGHTING), c.lighting)
            << c.lightingMode << " " << c.source;
        EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_EMISSIVEMATERIALSOURCE), c.emissive) << c.source;
        EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_AMBIENTMATERIALSOURCE), c.ambient) << c.source;
        EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_DIFFUSEMATERIALSOURCE), c.diffuse) << c.source;
    }
}

TEST_F(NiDX9LightManagerTest, UnlitDrawsPlaceNoLightsAndGiveBlackAmbient)
{
    AddLight<NiPointLight>();
    NiAmbientLight* ambient = AddLight<NiAmbientLight>();
    ambient->SetAmbientColor(NiColor(1.0f, 1.0f, 1.0f));
    m_spVertexColors->SetLightingMode(0);
    Draw();
    EXPECT_EQ(Calls("SetLight").size(), 0u);
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_AMBIENT), 0xFF000000u);
}

TEST_F(NiDX9LightManagerTest, AReplacingBaseTextureTurnsLightingOff)
{
    AddLight<NiPointLight>();
    Draw();
    ASSERT_EQ(m_pkState->GetRenderState(d3d::RS_LIGHTING), 1u);
    NiPixelDataPtr pixels = new NiPixelData(2, 2, NiPixelFormat::RGBA32);
    NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty(pixels);
    texturing->SetApplyMode(0);
    ASSERT_NE(texturing->GetBaseMap(), nullptr);
    ASSERT_NE(texturing->GetBaseMap()->GetTexture(), nullptr);
    Log().Clear();
    m_pkLights->SetState(texturing, m_spEffects, m_spVertexColors);
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_LIGHTING), 0u);
    EXPECT_EQ(LightCalls(), 0u);

    // Modulate keeps lighting.
    texturing->SetApplyMode(2);
    m_pkLights->SetState(texturing, m_spEffects, m_spVertexColors);
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_LIGHTING), 1u);
}

TEST_F(NiDX9LightManagerTest, SwitchedOffLightsArePassedOver)
{
    NiPointLight* off = AddLight<NiPointLight>();
    off->SetSwitch(false);
    Draw();
    EXPECT_EQ(LightCalls(), 0u);
    EXPECT_EQ(off->GetRendererData(), nullptr);
}
} // namespace

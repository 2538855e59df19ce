// The lighting shader on the recording device: pass counting, the additive later passes, the
// render states and fog of the pre-processing, the fog-depth constants, the output colour space,
// shadow-mapped lights, light maps and the cached-state index.
#include "render/shaderlib/LightingShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiWireframeProperty.h"
#include "render/lighting_states/CachedLightingShaderState.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/CorvelLights.h"
#include "render/shaderlib/CorvelShadowGenerator.h"
#include "render/shaderlib/LightingShaderStates.h"
#include "tests/render/shaderlib/StudioLibraryTestScope.h"
#include "tests/render/shaderlib/TestLitShader.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

namespace litshadertest
{
namespace
{
namespace d3d = plat::d3d9;

class LightingShaderTest : public shaderlibtest::StudioLibraryTest
{
protected:
    void SetUp() override
    {
        StudioLibraryTest::SetUp();
        PutLitSources(m_kFiles);
        ASSERT_NE(StartLibrary(), nullptr);
        m_spShader = new TestLitShader(LightingShader::kPerPixel, 4);
        ASSERT_TRUE(m_spShader->Initialize());
        m_spEffects = new NiDynamicEffectState;
        const NiPoint3 corners[4] = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                     NiPoint3(1, 1, 0)};
        auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        std::copy(corners, corners + 4, positions);
        auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
        const uint16_t list[6] = {0, 2, 1, 1, 2, 3};
        std::copy(list, list + 6, triangles);
        m_spShape =
            new NiTriShape(new NiTriShapeData(4, positions, nullptr, nullptr, nullptr, 0, 0, 2, triangles));
    }
    void TearDown() override
    {
        SetOutputColorSpace(GetSRGBColorSpace());
        CorvelShaderLibrary::SetShadowsEnabled(true);
        m_spShape = nullptr;
        m_spEffects = nullptr;
        m_kLights.clear();
        m_spShader = nullptr;
        StudioLibraryTest::TearDown();
    }

    template <class Light> Light* Add(Light* light)
    {
        m_kLights.emplace_back(light);
        m_spEffects->AddEffect(light);
        return light;
    }
    NiDirectionalLight* Directional(float level)
    {
        auto* light = Add(new NiDirectionalLight);
        light->SetDiffuseColor(NiColor(level, level, level));
        return light;
    }
    void Attach(std::initializer_list<NiProperty*> properties)
    {
        for (NiProperty* property : properties)
        {
            m_spShape->AttachProperty(property);
        }
        m_spShape->UpdateProperties();
    }
    const NiPropertyState* Properties() const { return m_spShape->GetPropertyState(); }
    uint32_t PreProcess()
    {
        return m_spShader->PreProcessPipeline(m_spShape, nullptr, &m_kBuffer, Properties(), m_spEffects,
                                              m_kWorld, m_kBound);
    }
    void SetupPass()
    {
        m_spShader->SetupRenderingPass(m_spShape, nullptr, &m_kBuffer, Properties(), m_spEffects, m_kWorld,
                                       m_kBound);
    }
    // The lighting shader's own pass set-up, without the test shader's gathering.
    void SetupPassWithoutGathering()
    {
        m_spShader->LightingShader::SetupRenderingPass(m_spShape, nullptr, &m_kBuffer, Properties(),
                                                       m_spEffects, m_kWorld, m_kBound);
    }
    bool Gather(int32_t maxPasses)
    {
        m_spShader->SetMaxPassesPerDraw(maxPasses);
        return m_spShader->GatherLights(m_spShader->GetBindings(), m_spEffects, m_kBound, 0.0f, nullptr,
                                        nullptr, NiColor(1, 1, 1), nullptr, false, maxPasses);
    }
    uint32_t State(uint32_t state) const { return m_spRenderer->GetRenderState()->GetRenderState(state); }
    static void ExpectFloats(const ShaderConstantBinding& binding, float x, float y, float z, float w)
    {
        const float* v = binding.GetFloats();
        ASSERT_NE(v, nullptr) << binding.GetName();
        EXPECT_FLOAT_EQ(v[0], x) << binding.GetName();
        EXPECT_FLOAT_EQ(v[1], y) << binding.GetName();
        EXPECT_FLOAT_EQ(v[2], z) << binding.GetName();
        EXPECT_FLOAT_EQ(v[3], w) << binding.GetName();
    }

    NiPointer<TestLitShader> m_spShader;
    NiPointer<NiDynamicEffectState> m_spEffects;
    std::vector<NiPointer<NiLight>> m_kLights;
    NiPointer<NiTriShape> m_spShape;
    NiGeometryBufferData m_kBuffer;
    NiTransform m_kWorld;
    NiBound m_kBound;
};

TEST_F(LightingShaderTest, OneShaderPassOverThreeLightPassesCountsDown)
{
    for (int i = 0; i < 7; ++i)
    {
        Directional(0.1f * static_cast<float>(i + 1));
    }
    ASSERT_TRUE(Gather(3));
    ASSERT_EQ(m_spShader->GetLightState().GetPassCount(), 3);
    EXPECT_EQ(m_spShader->FirstPass(), 3u);
    EXPECT_EQ(m_spShader->NextPass(), 2u);
    EXPECT_EQ(m_spShader->GetLightPassIndex(), 1u);
    EXPECT_EQ(m_spShader->NextPass(), 1u);
    EXPECT_EQ(m_spShader->NextPass(), 0u);
    EXPECT_EQ(m_spShader->GetCurrentBindings(), nullptr);
    EXPECT_EQ(m_spShader->GetLightPassIndex(), 0u);

    // Without shader passes nothing is drawn and the light passes are dropped.
    m_spShader->SetPassCount(0);
    EXPECT_EQ(m_spShader->FirstPass(), 0u);
    EXPECT_EQ(m_spShader->GetLightState().GetPassCount(), 0);
}

TEST_F(LightingShaderTest, LaterPassesAddTheirLightsWithoutAmbientUnderBlackFog)
{
    auto* ambient = Add(new CorvelAmbientLight);
    ambient->SetAmbientColor(NiColor(0.25f, 0.5f, 0.75f));
    ambient->SetRimLightColour(0.5f, 0.5f, 0.5f);
    for (int i = 0; i < 4; ++i)
    {
        Directional(0.2f);
    }
    auto* fog = new NiFogProperty;
    fog->SetFog(true);
    fog->SetFogColor(NiColor(1, 1, 1));
    auto* material = new NiMaterialProperty;
    material->SetAmbientColor(NiColor(1, 1, 1));
    material->SetDiffuseColor(NiColor(1, 1, 1));
    Attach({fog, material});
    ASSERT_EQ(PreProcess(), 0u);
    ASSERT_EQ(State(d3d::RS_ALPHABLENDENABLE), 0u);
    m_spShader->UpdatePipeline(m_spShape, nullptr, &m_kBuffer, Properties(), m_spEffects, m_kWorld, m_kBound);
    m_spShader->SetMaxPassesPerDraw(2);
    ASSERT_EQ(m_spShader->FirstPass(), 1u) << "the passes are known once the first pass gathers";
    SetupPass();
    ASSERT_EQ(m_spShader->GetLightState().GetPassCount(), 2);
    LightingShaderBindings& b = m_spShader->GetBindings();
    ExpectFloats(b.baseAmbientColor, 0.25f, 0.5f, 0.75f, 0.0f);
    EXPECT_EQ(b.useRimLight.GetInt(), 1);
    EXPECT_EQ(b.lights[2].pixelKind.GetInt(), LightKind::Directional);
    EXPECT_FALSE(m_spShader->IsTranslucent());
    EXPECT_EQ(State(d3d::RS_ALPHABLENDENABLE), 0u);

    ASSERT_EQ(m_spShader->NextPass(), 1u);
    SetupPass();
    ExpectFloats(b.baseAmbientColor, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(b.useRimLight.GetInt(), 0);
    EXPECT_EQ(b.ambientType.GetInt(), 0);
    EXPECT_EQ(b.ambientFromVertexShader.GetInt(), 0);
    EXPECT_EQ(b.diffuseLightmapCount.GetInt(), 0);
    EXPECT_EQ(b.lights[0].pixelKind.GetInt(), LightKind::Directional);
    EXPECT_EQ(b.lights[1].pixelKind.GetInt(), LightKind::None);
    EXPECT_EQ(State(d3d::RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(State(d3d::RS_SRCBLEND), d3d::BLEND_ONE);
    EXPECT_EQ(State(d3d::RS_DESTBLEND), d3d::BLEND_ONE);
    EXPECT_EQ(State(d3d::RS_FOGCOLOR), 0u);
    EXPECT_EQ(m_spShader->NextPass(), 0u);
}

TEST_F(LightingShaderTest, ATranslucentGeometryKeepsItsSourceBlendInLaterPasses)
{
    for (int i = 0; i < 4; ++i)
    {
        Directional(0.2f);
    }
    auto* alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    Attach({alpha});
    ASSERT_EQ(PreProcess(), 0u);
    m_spShader->SetMaxPassesPerDraw(2);
    m_spShader->FirstPass();
    SetupPass();
    EXPECT_TRUE(m_spShader->IsTranslucent());
    ASSERT_EQ(m_spShader->NextPass(), 1u);
    SetupPass();
    EXPECT_EQ(State(d3d::RS_SRCBLEND), d3d::BLEND_SRCALPHA);
    EXPECT_EQ(State(d3d::RS_DESTBLEND), d3d::BLEND_ONE);
}

TEST_F(LightingShaderTest, PreProcessingSetsTheGeometrysRenderStates)
{
    auto* wireframe = new NiWireframeProperty;
    wireframe->SetWireframe(true);
    Attach({wireframe});
    ASSERT_EQ(PreProcess(), 0u);
    EXPECT_TRUE(m_spShader->GetPreProcessFlag());
    EXPECT_EQ(State(d3d::RS_FILLMODE), d3d::FILL_WIREFRAME);
    EXPECT_EQ(State(d3d::RS_FOGENABLE), 0u);
    EXPECT_FALSE(m_spShader->GetFogOn());

    NiPointer<TestLitShader> uninitialised = new TestLitShader;
    EXPECT_NE(uninitialised->PreProcessPipeline(m_spShape, nullptr, &m_kBuffer, Properties(), m_spEffects,
                                                m_kWorld, m_kBound),
              0u);
}

// Fog from the fog property in a linear output space: density, start and end from the camera's
// near and far planes, the maximum fog factor and the fog depth; the mode picks table or vertex
// fog, and either way the shader makes no cached state. In another output space the programs fog
// (the fixed-function fog is off) and a fog without depth is no fog.
TEST_F(LightingShaderTest, FogFollowsTheFogPropertyAndTheOutputSpace)
{
    NiDX9RenderState* rs = m_spRenderer->GetRenderState();
    rs->SetCameraNearAndFar(1.0f, 11.0f);
    rs->SetMaxFogValue(0.5f);
    struct Case
    {
        bool linear;
        uint16_t function;
        float depth;
        uint32_t enable, table, vertex, range;
        bool fogOn, preProcessed;
    } cases[] = {
        {true, 0, 0.5f, 1, d3d::FOG_LINEAR, d3d::FOG_NONE, 0, true, false},
        {true, 1, 0.5f, 1, d3d::FOG_NONE, d3d::FOG_LINEAR, 1, true, false},
        {true, 2, 0.5f, 0, 0, 0, 0, true, true},
        {false, 0, 0.5f, 0, 0, 0, 0, true, true},
        {true, 0, 0.0f, 0, 0, 0, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.linear << " " << c.function << " " << c.depth);
        SetOutputColorSpace(c.linear ? GetLinearColorSpace() : GetSRGBColorSpace());
        m_spShape->DetachAllProperties();
        auto* fog = new NiFogProperty;
        fog->SetFog(true);
        fog->SetFogFunction(c.function);
        fog->SetDepth(c.depth);
        fog->SetFogColor(NiColor(1.0f, 0.5f, 0.0f));
        Attach({fog});
        rs->SetRenderState(d3d::RS_FOGTABLEMODE, 0);
        rs->SetRenderState(d3d::RS_FOGVERTEXMODE, 0);
        rs->SetRenderState(d3d::RS_RANGEFOGENABLE, 0);
        ASSERT_EQ(PreProcess(), 0u);
        EXPECT_EQ(State(d3d::RS_FOGENABLE), c.enable);
        EXPECT_EQ(m_spShader->GetFogOn(), c.fogOn);
        EXPECT_EQ(m_spShader->GetPreProcessFlag(), c.preProcessed);
        if (c.enable != 0)
        {
            EXPECT_EQ(State(d3d::RS_FOGTABLEMODE), c.table);
            EXPECT_EQ(State(d3d::RS_FOGVERTEXMODE), c.vertex);
            EXPECT_EQ(State(d3d::RS_RANGEFOGENABLE), c.range);
            // Linear 0.5 is sRGB 0.214: 55 of 255.
            EXPECT_EQ(State(d3d::RS_FOGCOLOR), 0x00FF3700u);
            EXPECT_EQ(m_spShader->GetPackedFogColor(), 0x00FF3700u);
            // d = 10 x 0.5 = 5: density 1 / 5, start 11 - 5, end 1 x 5 + 11.
            EXPECT_FLOAT_EQ(std::bit_cast<float>(State(d3d::RS_FOGDENSITY)), 0.2f);
            EXPECT_FLOAT_EQ(std::bit_cast<float>(State(d3d::RS_FOGSTART)), 6.0f);
            EXPECT_FLOAT_EQ(std::bit_cast<float>(State(d3d::RS_FOGEND)), 16.0f);
        }
        ShaderConstantBinding constants(kShaderConstantFloatVector);
        ShaderConstantBlock block;
        constants.Attach("fogConstants", block);
        block.Relayout();
        m_spShader->SetFogDepthConstants(Properties(), &constants);
        if (!c.fogOn)
        {
            ExpectFloats(constants, 1.0f, 0.0f, 1.0f, 0.0f);
        }
    }
}

// Under a camera from 1 to 11 with fog depth 0.5 and maximum fog value 0.5, the visibility
// s + o x depth is 1 at 11 - 10 x 0.5 = 6 and 0 at 11 + (1 / 0.5 - 1) x 5 = 16.
TEST_F(LightingShaderTest, FogDepthConstantsSpanTheFogRange)
{
    NiPointer<NiCamera> camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 11.0f, false));
    camera->Update(0.0f);
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                          NiRenderer::CLEAR_ALL));
    m_spRenderer->SetCameraData(camera);
    m_spRenderer->GetRenderState()->SetMaxFogValue(0.5f);
    auto* fog = new NiFogProperty;
    fog->SetFog(true);
    fog->SetDepth(0.5f);
    Attach({fog});
    ASSERT_EQ(PreProcess(), 0u);
    ShaderConstantBinding constants(kShaderConstantFloatVector);
    ShaderConstantBlock block;
    constants.Attach("fogConstants", block);
    block.Relayout();
    m_spShader->SetFogDepthConstants(Properties(), &constants);
    const float* v = constants.GetFloats();
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v[0] + v[1] * 6.0f, 1.0f, 1e-4f);
    EXPECT_NEAR(v[0] + v[1] * 16.0f, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(v[2], v[0]);
    EXPECT_FLOAT_EQ(v[3], v[1]);
    m_spRenderer->EndUsingRenderTargetGroup();
    m_spRenderer->EndFrame();

    // The fog switched off: no fog term.
    fog->SetFog(false);
    ASSERT_EQ(PreProcess(), 0u);
    m_spShader->SetFogDepthConstants(Properties(), &constants);
    ExpectFloats(constants, 1.0f, 0.0f, 1.0f, 0.0f);
}

TEST_F(LightingShaderTest, TheOutputSpaceDecidesTheSrgbWrite)
{
    Directional(0.5f);
    SetOutputColorSpace(GetSRGBColorSpace());
    Gather(1);
    EXPECT_EQ(State(d3d::RS_SRGBWRITEENABLE), 1u);
    SetOutputColorSpace(GetLinearColorSpace());
    Gather(1);
    EXPECT_EQ(State(d3d::RS_SRGBWRITEENABLE), 0u);
    EXPECT_EQ(m_spShader->GetBindings().outputColorspace.GetInt(), 0);
}

// A shadow-casting Corvel directional light with a usable shadow map becomes the shadowed kind
// and brings its map, matrix and coefficients; otherwise it is a plain directional light.
TEST_F(LightingShaderTest, AShadowMapTurnsACastingLightIntoTheShadowedKind)
{
    NiPointer<CorvelDirectionalLight> light = new CorvelDirectionalLight;
    light->SetDiffuseColor(NiColor(1, 1, 1));
    light->SetCastShadows(true);
    light->SetShadowParameters(0.25f, 0.5f, 0.75f);
    Add(static_cast<CorvelDirectionalLight*>(light));
    NiPointer<CorvelShadowGenerator> generator = new CorvelShadowGenerator;
    generator->SetKind(CorvelShadowGenerator::kKindShadowMap);
    NiTexture* map = Texture(4, 4);
    generator->SetShadowMap(map);
    float matrix[16];
    for (int i = 0; i < 16; ++i)
    {
        matrix[i] = static_cast<float>(i);
    }
    generator->SetWorldToLightMatrix(matrix);
    CorvelShadowGenerator::AttachToLight(generator, light);
    ASSERT_EQ(CorvelShadowGenerator::FindOnLight(light), generator);
    EXPECT_EQ(generator->GetLight(), light);

    ASSERT_TRUE(Gather(1));
    const LightRecord& record = m_spShader->GetLightState().GetSortedRecord(0);
    EXPECT_EQ(record.kind, LightKind::DirectionalShadowed);
    EXPECT_EQ(record.shadowMap, map);
    EXPECT_FLOAT_EQ(record.shadowMatrix[7], 7.0f);
    EXPECT_FLOAT_EQ(record.lightMapShadowCoefficients[2], 0.75f);

    struct Case
    {
        const char* what;
        bool shadows, cast, switchedOff;
        int32_t kind;
    } cases[] = {{"shadows off", false, true, false, 0},
                 {"not casting", true, false, false, 0},
                 {"switched off", true, true, true, 0},
                 {"not a shadow map", true, true, false, 1}};
    for (const Case& c : cases)
    {
        CorvelShaderLibrary::SetShadowsEnabled(c.shadows);
        light->SetCastShadows(c.cast);
        generator->SetSwitchedOff(c.switchedOff);
        generator->SetKind(c.kind);
        ASSERT_TRUE(Gather(1));
        EXPECT_EQ(m_spShader->GetLightState().GetSortedRecord(0).kind, LightKind::Directional) << c.what;
        CorvelShaderLibrary::SetShadowsEnabled(true);
        light->SetCastShadows(true);
        generator->SetSwitchedOff(false);
        generator->SetKind(CorvelShadowGenerator::kKindShadowMap);
    }

    // A second generator replaces the first on the light.
    NiPointer<CorvelShadowGenerator> other = new CorvelShadowGenerator;
    CorvelShadowGenerator::AttachToLight(other, light);
    EXPECT_EQ(CorvelShadowGenerator::FindOnLight(light), other);
    EXPECT_EQ(light->GetExtraDataSize(), 1u);
}

class TestLightMaps final : public ILightMapProvider
{
public:
    NiTexture* ambient = nullptr;
    std::vector<LightMap> maps;
    NiTexture* GetAmbientTexture() const override { return ambient; }
    uint8_t GetClampMode() const override { return 1; }
    uint32_t GetLightMapCount() const override { return static_cast<uint32_t>(maps.size()); }
    LightMap GetLightMap(uint32_t index) const override { return maps[index]; }
};

// The programs take two light maps: the first two bright maps are kept, a brighter third replaces
// the first dimmer one, a black one and one without a texture are skipped; the ambient texture
// turns the first pass to the textured ambient.
TEST_F(LightingShaderTest, LightMapsFillTheSlotsAndTheBrighterReplaceTheDimmer)
{
    Directional(0.5f);
    TestLightMaps provider;
    provider.ambient = Texture(2, 2);
    NiTexture* dim = Texture(2, 2);
    NiTexture* medium = Texture(2, 2);
    NiTexture* bright = Texture(2, 2);
    const NiColor half(0.5f, 0.5f, 0.5f);
    provider.maps = {{dim, NiColor(0.2f, 0.2f, 0.2f), nullptr},
                     {Texture(2, 2), NiColor(0, 0, 0), nullptr},
                     {medium, NiColor(1.0f, 0.8f, 0.6f), &half},
                     {nullptr, NiColor(1, 1, 1), nullptr},
                     {bright, NiColor(0.9f, 0.9f, 0.9f), nullptr}};
    LightingShaderBindings& b = m_spShader->GetBindings();
    ASSERT_EQ(b.lightMapSlotCount, 2);
    ASSERT_TRUE(m_spShader->GatherLights(b, m_spEffects, m_kBound, 0.0f, nullptr, nullptr, NiColor(1, 1, 1),
                                         &provider, true, 1));
    const LightingShaderLightState& state = m_spShader->GetLightState();
    ASSERT_EQ(state.GetLightMapCount(), 2);
    EXPECT_EQ(state.GetLightMapTexture(0), bright);
    EXPECT_EQ(state.GetLightMapTexture(1), medium);
    EXPECT_FLOAT_EQ(state.GetLightMapColour(1).g, 0.4f);
    EXPECT_EQ(state.GetAmbientTexture(), provider.ambient);

    m_spShader->FirstPass();
    SetupPassWithoutGathering();
    EXPECT_EQ(b.useAmbientTexture.GetInt(), 1);
    EXPECT_EQ(b.ambientSampler.GetSampler()->texture, provider.ambient);
    EXPECT_EQ(b.ambientSampler.GetSampler()->clampMode, 1);
    EXPECT_EQ(b.ambientSampler.GetSampler()->filterMode, 2);
    EXPECT_EQ(b.diffuseLightmapCount.GetInt(), 2);
    EXPECT_EQ(b.diffuseLightmapSampler[0].GetSampler()->texture, bright);
    ExpectFloats(b.diffuseLightmapMultiplier[1], 0.5f, 0.4f, 0.3f, 1.0f);

    // Without the use flag nothing is taken.
    ASSERT_TRUE(m_spShader->GatherLights(b, m_spEffects, m_kBound, 0.0f, nullptr, nullptr, NiColor(1, 1, 1),
                                         &provider, false, 1));
    EXPECT_EQ(state.GetLightMapCount(), 0);
    EXPECT_EQ(state.GetAmbientTexture(), nullptr);
}

// Rim (375) + sky handled by the pixel program (2 x 125) + a point light and a directional light
// in the first pass (kinds 2 and 1, the point light placed first as the heavier kind).
TEST_F(LightingShaderTest, TheCachedStateComesFromTheIndexedFactory)
{
    auto* ambient = Add(new CorvelAmbientLight);
    ambient->SetAmbientColor(NiColor(0.1f, 0.1f, 0.1f));
    ambient->SetRimLightColour(0.5f, 0.5f, 0.5f);
    Directional(0.5f);
    auto* point = Add(new NiPointLight);
    point->SetDiffuseColor(NiColor(1, 1, 1));
    point->SetTranslate(NiPoint3(0.5f, 0, 0));
    point->Update(0.0f);
    ASSERT_TRUE(Gather(1));
    LightingShaderBindings& b = m_spShader->GetBindings();
    b.currentAmbientType = 0;
    const int32_t index = GetLightingShaderStateIndex(*m_spShader, b);
    EXPECT_EQ(index, 375 + 250 + 25 * 2 + 5 * 1);
    EXPECT_EQ(GetLightingShaderStateFactory(index), LightingStateFactoryTable[static_cast<size_t>(index)]);
    EXPECT_EQ(GetFirstPassSlotRecord(*m_spShader, 0)->source, point);
    EXPECT_EQ(GetFirstPassSlotRecord(*m_spShader, 1)->source, m_kLights[1]);
    EXPECT_EQ(GetFirstPassSlotRecord(*m_spShader, 2), nullptr);
    // A situation with a class makes a state even for a geometry without a lighting shader.
    std::unique_ptr<CachedLightingShaderState> state(
        SelectLightingShaderState(*m_spShader, nullptr, b, nullptr, nullptr));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->Update(nullptr, nullptr));
}

// The sky term is read per draw from the bindings: a current ambient type above 0 means the vertex
// program handles the sky (1 x 125), any other the pixel program (2 x 125); without an ambient
// light there is no sky term whatever the type. A directional light fills slot 0 (kind 1).
TEST_F(LightingShaderTest, TheSkyTermFollowsTheCurrentAmbientType)
{
    auto* ambient = Add(new CorvelAmbientLight);
    ambient->SetAmbientColor(NiColor(0.1f, 0.1f, 0.1f));
    Directional(0.5f);
    LightingShaderBindings& b = m_spShader->GetBindings();
    struct Case
    {
        int32_t ambientType;
        int32_t withAmbient;
        int32_t withoutAmbient;
    };
    const Case cases[] = {{-1, 250 + 25, 25}, {0, 250 + 25, 25}, {1, 125 + 25, 25}, {2, 125 + 25, 25}};
    ASSERT_TRUE(Gather(1));
    for (const Case& c : cases)
    {
        b.currentAmbientType = c.ambientType;
        EXPECT_EQ(GetLightingShaderStateIndex(*m_spShader, b), c.withAmbient) << c.ambientType;
    }
    m_spEffects = new NiDynamicEffectState;
    m_spEffects->AddEffect(m_kLights[1]);
    ASSERT_TRUE(Gather(1));
    for (const Case& c : cases)
    {
        b.currentAmbientType = c.ambientType;
        EXPECT_EQ(GetLightingShaderStateIndex(*m_spShader, b), c.withoutAmbient) << c.ambientType;
    }
}

// Three lights split over passes of one light each: the first pass's own count decides the kinds,
// so slots 1 and 2 are empty whatever indices they still hold.
TEST_F(LightingShaderTest, OnlyTheFirstPassesOwnLightsChooseTheState)
{
    Directional(0.9f);
    Directional(0.5f);
    Directional(0.2f);
    m_spShader->GetBindings().lightSlotCount = 1;
    ASSERT_TRUE(Gather(3));
    ASSERT_EQ(m_spShader->GetLightState().GetPassCount(), 3);
    ASSERT_EQ(m_spShader->GetLightState().GetPass(0).lightCount, 1);
    EXPECT_EQ(GetLightingShaderStateIndex(*m_spShader, m_spShader->GetBindings()), 25);
    EXPECT_NE(GetFirstPassSlotRecord(*m_spShader, 0), nullptr);
    EXPECT_EQ(GetFirstPassSlotRecord(*m_spShader, 1), nullptr);
    EXPECT_EQ(GetFirstPassSlotRecord(*m_spShader, -1), nullptr);
    EXPECT_EQ(GetFirstPassSlotRecord(*m_spShader, 3), nullptr);
}

// The selection is worked out when the lights change, so every change must reach it: a reset
// leaves no light in the first pass, and a later gathering with fewer lights drops the old ones.
TEST_F(LightingShaderTest, TheSelectionFollowsEveryChangeOfTheLights)
{
    Directional(0.9f);
    Directional(0.5f);
    ASSERT_TRUE(Gather(1));
    const LightingShaderBindings& b = m_spShader->GetBindings();
    EXPECT_EQ(GetLightingShaderStateIndex(*m_spShader, b), 25 + 5);
    ASSERT_NE(GetFirstPassSlotRecord(*m_spShader, 1), nullptr);

    m_spShader->ResetLightPasses();
    EXPECT_EQ(GetLightingShaderStateIndex(*m_spShader, b), 0);
    EXPECT_EQ(GetFirstPassSlotRecord(*m_spShader, 0), nullptr);

    ASSERT_TRUE(Gather(1));
    EXPECT_EQ(GetLightingShaderStateIndex(*m_spShader, b), 25 + 5);
    m_spEffects = new NiDynamicEffectState;
    m_spEffects->AddEffect(m_kLights[0]);
    ASSERT_TRUE(Gather(1));
    EXPECT_EQ(GetLightingShaderStateIndex(*m_spShader, b), 25);
    EXPECT_EQ(GetFirstPassSlotRecord(*m_spShader, 1), nullptr);
}

TEST_F(LightingShaderTest, IndicesOutsideTheTableHaveNoFactory)
{
    EXPECT_EQ(GetLightingShaderStateFactory(-1), nullptr);
    EXPECT_EQ(GetLightingShaderStateFactory(750), nullptr);
    EXPECT_NE(GetLightingShaderStateFactory(749), nullptr);
}

// A draw reads its factory straight from the kept table entry: it is the factory at the index for
// every current ambient type, with and without ambient lights, and the entry kept for a situation
// outside the table makes nothing.
TEST_F(LightingShaderTest, TheDrawReadsTheFactoryAtTheIndex)
{
    EXPECT_EQ(GetLightingShaderStateFactory(kNoLightingStateEntry), &CreateNullLightingState);
    auto* ambient = Add(new CorvelAmbientLight);
    ambient->SetAmbientColor(NiColor(0.1f, 0.1f, 0.1f));
    ambient->SetRimLightColour(0.5f, 0.5f, 0.5f);
    Directional(0.5f);
    LightingShaderBindings& b = m_spShader->GetBindings();
    for (const bool withAmbient : {true, false})
    {
        if (!withAmbient)
        {
            m_spEffects = new NiDynamicEffectState;
            m_spEffects->AddEffect(m_kLights[1]);
        }
        ASSERT_TRUE(Gather(1));
        for (const int32_t type : {-1, 0, 1, 2})
        {
            b.currentAmbientType = type;
            const int32_t index = GetLightingShaderStateIndex(*m_spShader, b);
            ASSERT_GE(index, 0) << type;
            EXPECT_EQ(GetLightingShaderStateFactory(*m_spShader, b),
                      LightingStateFactoryTable[static_cast<size_t>(index)])
                << withAmbient << " " << type;
        }
    }
}

TEST_F(LightingShaderTest, UnskinnedGeometryGetsItsWorldTransform)
{
    ShaderConstantBlock block;
    ShaderConstantBinding world(kShaderConstantFloatVector);
    ShaderConstantBinding bones(kShaderConstantParameter);
    world.Attach("worldTransform", block, 3);
    bones.Attach("BONES_PER_VERTEX", block);
    block.Relayout();
    bones.SetInt(3);
    NiTransform transform;
    transform.m_Translate = NiPoint3(1, 2, 3);
    EXPECT_EQ(
        m_spShader->SetSkinningConstants(m_spShape, nullptr, nullptr, transform, nullptr, &bones, &world),
        0u);
    EXPECT_EQ(bones.GetInt(), 0);
    const float* rows = world.GetFloats();
    ASSERT_NE(rows, nullptr);
    EXPECT_FLOAT_EQ(rows[3], 1.0f);
    EXPECT_FLOAT_EQ(rows[7], 2.0f);
    EXPECT_FLOAT_EQ(rows[11], 3.0f);
}

} // namespace
} // namespace litshadertest

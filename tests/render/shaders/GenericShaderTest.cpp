// The general material shader on the recording device: program mode and sources, the
// declaration table, the depth pre-pass decision, pass counts with overlays, the blend set-up
// with its bloom table, the material set-up's parameters and samplers, and the registry.
#include "effects/postprocess/GlowPassServices.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/CorvelShaderDescriptions.h"
#include "render/shaderlib/SimpleFFP.h"
#include "render/shaders/CorvelShaderRegistry.h"
#include "render/shaders/IronhelmShaders.h"
#include "tests/render/shaders/GenericShaderTestScope.h"

#include <gtest/gtest.h>

namespace genericshadertest
{
namespace
{
using NTP = NiTexturingProperty;
using Property = GenericShaderTexturingProperty;

class GenericShaderTest : public programshadertest::ProgramShaderTest
{
protected:
    void SetUp() override
    {
        ProgramShaderTest::SetUp();
        for (const char* name : kGenericSources)
        {
            m_kFiles.Put(name, ReadSource(name));
        }
    }
    void TearDown() override
    {
        CorvelShaderLibrary::SetBloomPass(false);
        CorvelShaderLibrary::SetLumaScale(1.0f);
        CorvelShaderLibrary::SetGlowPassEnabled(false);
        CorvelShaderLibrary::SetGlowIntensity(1.0f);
        m_spShader = nullptr;
        ProgramShaderTest::TearDown();
    }

    GenericShader* Shader(int32_t mode = LightingShader::kHybrid)
    {
        m_spShader = new GenericShader;
        m_spShader->SetLightingMode(mode);
        EXPECT_TRUE(m_spShader->Initialize());
        return m_spShader;
    }
    // The geometry with the properties, its bound centred at `centre`.
    NiTriShape* Shape(std::initializer_list<NiProperty*> properties, uint16_t sets = 1)
    {
        return Keep(LitQuad(0, 1, 1, 0, 0, sets), properties);
    }
    // Runs the pipeline's first slots and counts the passes drawn.
    uint32_t Passes(NiTriShape* shape, const NiPoint3& centre = NiPoint3(0, 0, -100))
    {
        NiGeometryBufferData buffer;
        NiBound bound;
        bound.SetCenterAndRadius(centre, 1.0f);
        if (m_spShader->PreProcessPipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr,
                                           programshadertest::kIdentity, bound) != 0)
        {
            return 0;
        }
        m_spShader->UpdatePipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr,
                                   programshadertest::kIdentity, bound);
        uint32_t passes = 0;
        for (uint32_t left = m_spShader->FirstPass(); left != 0 && passes < 50; left = m_spShader->NextPass())
        {
            ++passes;
        }
        return passes;
    }
    int32_t Pixel(const char* name) const { return m_spShader->GetPixelProgram()->Find(name)->GetInt(); }
    int32_t Vertex(const char* name) const { return m_spShader->GetVertexProgram()->Find(name)->GetInt(); }
    const ShaderSamplerValue* Sampler(const char* name) const
    {
        return m_spShader->GetPixelProgram()->Find(name)->GetSampler();
    }
    uint32_t State(uint32_t state) const { return m_spRenderer->GetRenderState()->GetRenderState(state); }
    static Property* Overridden(uint32_t mode, float threshold = -1.0f)
    {
        auto* property = new Property;
        property->SetDepthPrePassDistance(threshold);
        auto* info = new Property::BlendOverrideInfo;
        info->m_uiBlendMode = mode;
        property->AddBlendOverride(info);
        return property;
    }
    static NTP::Map* MapOf(NiTexture* texture, uint32_t set)
    {
        return new NTP::Map(texture, set, NTP::WRAP_S_WRAP_T, NTP::FILTER_BILERP);
    }

    NiPointer<GenericShader> m_spShader;
};

TEST_F(GenericShaderTest, ProgramModesChooseTheSources)
{
    struct Case
    {
        int32_t mode;
        int32_t expected;
        const char* pixel;
        const char* vertex;
    };
    const Case cases[] = {{0, 1, "GenericShader_HybridLight.psh", "GenericShader_HybridLight.vsh"},
                          {3, 1, "GenericShader_HybridLight.psh", "GenericShader_HybridLight.vsh"},
                          {1, 1, "GenericShader_HybridLight.psh", "GenericShader_HybridLight.vsh"},
                          {2, 2, "GenericShader_VertexLight.psh", "GenericShader_VertexLight.vsh"}};
    for (const Case& c : cases)
    {
        GenericShader* shader = Shader(c.mode);
        EXPECT_EQ(shader->GetLightingMode(), c.expected) << c.mode;
        EXPECT_EQ(shader->GetPixelProgram()->GetSourceName(), c.pixel);
        EXPECT_EQ(shader->GetVertexProgram()->GetSourceName(), c.vertex);
        EXPECT_EQ(shader->GetDepthPixelProgram()->GetSourceName(), "DepthOnlyShader.psh");
        // Three light slots in each mode.
        EXPECT_EQ(shader->GetLightBindings().lightSlotCount, 3);
    }
    EXPECT_TRUE(GenericShader::IsGenericShader(m_spShader));
    EXPECT_EQ(std::string(static_cast<NiShader*>(m_spShader)->GetName()), "CorvelGeneric");
}

TEST_F(GenericShaderTest, ASourceThatDoesNotLoadLeavesTheShaderUninitialised)
{
    m_kFiles.Put("GenericShader_HybridLight.psh", "this is not a program {");
    NiPointer<GenericShader> shader = new GenericShader;
    EXPECT_FALSE(shader->Initialize());
    EXPECT_FALSE(shader->IsInitialized());
}

TEST_F(GenericShaderTest, DeclarationsByColoursNormalsBonesAndSets)
{
    GenericShader* shader = Shader();
    const NiColorA white(1, 1, 1, 1);
    NiTriShape* full = Keep(LitQuad(0, 1, 1, 0, 0, 6, &white));
    NiSkinPartition::Partition seven;
    seven.m_usBonesPerVertex = 7;
    EXPECT_EQ(shader->SelectDeclarationIndex(full, &seven), 149u);
    const NiPoint3 corners[4] = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0), NiPoint3(1, 1, 0)};
    NiTriShape* bare = Keep(programshadertest::MakeQuad(corners, nullptr, 0));
    EXPECT_EQ(shader->SelectDeclarationIndex(bare, nullptr), 0u);
    NiSkinPartition::Partition zero;
    zero.m_usBonesPerVertex = 0;
    EXPECT_EQ(shader->SelectDeclarationIndex(bare, &zero), 6u) << "a partition has at least one bone";
    EXPECT_EQ(GenericShader::DeclarationIndex(true, 2, 4, 5), 179u);
    for (uint32_t i = 0; i < GenericShader::kDeclarationCount; ++i)
    {
        ASSERT_NE(shader->GetDeclaration(i), nullptr) << i;
    }
    EXPECT_EQ(shader->GetShaderDeclaration(full, &seven), shader->GetDeclaration(149));
    EXPECT_EQ(GenericShader::GetDeclarationForGeometry(shader, bare), shader->GetDeclaration(0));
    NiPointer<NiShader> other = new SimpleFFP;
    EXPECT_EQ(GenericShader::GetDeclarationForGeometry(other, bare), nullptr);
    EXPECT_EQ(GenericShader::GetDeclarationForGeometry(shader, nullptr), nullptr);
}

TEST_F(GenericShaderTest, DepthPrePassNearTheCameraWithDepthWriting)
{
    Shader();
    ASSERT_FLOAT_EQ(m_spRenderer->GetInverseViewMatrix().m[3][2], 0.0f) << "the camera at the origin";
    struct Case
    {
        const char* what;
        float threshold;
        uint32_t mode;
        float distance;
        bool depthWrite;
        uint32_t passes;
    };
    const Case cases[] = {{"9 units, threshold 10", 10.0f, 0, 9.0f, true, 2},
                          {"11 units, threshold 10", 10.0f, 0, 11.0f, true, 1},
                          {"no depth writing", 10.0f, 0, 9.0f, false, 1},
                          {"threshold 0, override mode 1", 0.0f, 1, 500.0f, true, 2},
                          {"threshold -1, override mode 0", -1.0f, 0, 5.0f, true, 1}};
    for (const Case& c : cases)
    {
        auto* depth = new NiZBufferProperty;
        depth->SetZBufferTest(true);
        depth->SetZBufferWrite(c.depthWrite);
        NiTriShape* shape = Shape({Overridden(c.mode, c.threshold), depth});
        EXPECT_EQ(Passes(shape, NiPoint3(0, 0, -c.distance)), c.passes) << c.what;
        EXPECT_EQ(m_spShader->IsCacheableDraw(), c.passes == 1) << c.what;
    }
}

TEST_F(GenericShaderTest, ThePrePassWritesDepthOnlyThenTheOrdinaryPassesFollow)
{
    Shader();
    Property* property = Overridden(1, 10.0f);
    property->SetMap(NTP::BASE_INDEX, MapOf(Texture(2, 2), 0));
    NiTriShape* shape = Shape({property});
    NiGeometryBufferData buffer;
    NiBound bound;
    bound.SetCenterAndRadius(NiPoint3(0, 0, -5), 1.0f);
    ASSERT_EQ(m_spShader->PreProcessPipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr,
                                             programshadertest::kIdentity, bound),
              0u);
    m_spShader->UpdatePipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr,
                               programshadertest::kIdentity, bound);
    EXPECT_TRUE(m_spShader->InDepthPrePass());
    EXPECT_EQ(m_spShader->FirstPass(), 1u);
    EXPECT_EQ(State(plat::d3d9::RS_COLORWRITEENABLE), 0u);
    EXPECT_EQ(State(plat::d3d9::RS_ALPHAREF), 255u);
    EXPECT_EQ(m_spShader->GetDepthPixelProgram()->Find("NEED_ALPHA")->GetInt(), 1);
    EXPECT_EQ(m_spShader->GetDepthPixelProgram()->Find("alphaSampler")->GetSampler()->texture,
              property->GetBaseMap()->GetTexture());
    EXPECT_EQ(m_spShader->NextPass(), 1u) << "the ordinary pass";
    EXPECT_FALSE(m_spShader->InDepthPrePass());
    EXPECT_EQ(State(plat::d3d9::RS_COLORWRITEENABLE), 15u);
    EXPECT_EQ(State(plat::d3d9::RS_ZWRITEENABLE), 0u);
    EXPECT_EQ(State(plat::d3d9::RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(m_spShader->NextPass(), 0u);
}

TEST_F(GenericShaderTest, EachOverlayAddsAPassAndRunsTheLightPassesAgain)
{
    Shader();
    auto* property = new Property;
    for (uint32_t key : {2u, 1u})
    {
        Property::TextureOverlayInfoPtr overlay = new Property::TextureOverlayInfo;
        overlay->m_uiOrderKey = key;
        overlay->m_spPropertyState = new NiPropertyState;
        auto* overlayProperty = new Property;
        overlayProperty->SetOwningOverlay(overlay);
        overlay->m_spPropertyState->SetProperty(overlayProperty);
        property->AddTextureOverlay(overlay);
    }
    // An overlay without a property state (as scene files give them) has nothing to draw.
    property->AddTextureOverlay(new Property::TextureOverlayInfo);
    NiTriShape* shape = Shape({property});
    EXPECT_EQ(Passes(shape), 3u) << "one light pass, then one per overlay with a material";
    EXPECT_FALSE(m_spShader->IsCacheableDraw());
    EXPECT_EQ(m_spShader->CreateCachedState(m_spRenderer, shape, nullptr), nullptr);
    EXPECT_EQ(GenericShader::GetDrawContext().overlayCursor, 3u);
    // The overlay passes ran the set-up with the overlay's material: alpha scale from its window.
    EXPECT_EQ(Pixel("USE_ALPHA_SCALE"), 2);

    NiTriShape* plain = Shape({new Property});
    EXPECT_EQ(Passes(plain), 1u);
    EXPECT_TRUE(m_spShader->IsCacheableDraw());
    EXPECT_EQ(Pixel("USE_ALPHA_SCALE"), 0);
}

// The bloom's glow pass reaches the library through the service it installs: while on, the pixel
// program keeps only the glow, scaled by the glow intensity, whatever the bloom pass says.
TEST_F(GenericShaderTest, TheGlowPassKeepsOnlyTheGlowAtTheGlowIntensity)
{
    ASSERT_NE(ServiceSlot<GlowPassServices>::GetInstalled(), nullptr);
    Shader();
    struct Case
    {
        bool glow;
        float intensity;
        bool bloom;
        int32_t expectedPass;
        float expectedScale;
    };
    const Case cases[] = {{false, 0.25f, false, 0, 1.0f},
                          {true, 0.25f, false, 2, 0.25f},
                          {true, 2.0f, true, 2, 2.0f},
                          {false, 2.0f, true, 2, 3.0f}};
    CorvelShaderLibrary::SetLumaScale(3.0f);
    for (const Case& c : cases)
    {
        GetService<GlowPassServices>().SetGlowPassEnabled(c.glow);
        GetService<GlowPassServices>().SetGlowIntensity(c.intensity);
        CorvelShaderLibrary::SetBloomPass(c.bloom);
        EXPECT_EQ(CorvelShaderLibrary::GetGlowPassEnabled(), c.glow);
        Passes(Shape({new Property}));
        EXPECT_EQ(Pixel("IS_BLOOM_PASS"), c.expectedPass) << c.glow << " " << c.bloom;
        EXPECT_FLOAT_EQ(m_spShader->GetPixelProgram()->Find("lumaScale")->GetFloats()[0], c.expectedScale)
            << c.glow << " " << c.bloom;
    }
}

TEST_F(GenericShaderTest, BlendSetUpByOverrideModeAndBloomPass)
{
    Shader();
    struct Case
    {
        uint32_t mode;
        bool bloom;
        uint32_t source;
        uint32_t destination;
    };
    const Case cases[] = {{1, false, 5, 6}, {1, true, 1, 6}, {2, false, 5, 2}, {2, true, 5, 2},
                          {3, false, 2, 5}, {3, true, 5, 5}, {7, false, 5, 6}};
    for (const Case& c : cases)
    {
        CorvelShaderLibrary::SetBloomPass(c.bloom);
        Property* property = Overridden(c.mode, 1.0f);
        auto* info = new Property::BlendOverrideInfo;
        info->m_fAlphaFactor = 0.5f;
        property->AddBlendOverride(info);
        auto* alpha = new NiAlphaProperty;
        alpha->SetAlphaTesting(true);
        alpha->SetTestRef(200);
        NiTriShape* shape = Shape({property, alpha});
        Passes(shape);
        EXPECT_EQ(State(plat::d3d9::RS_ALPHABLENDENABLE), 1u) << c.mode;
        EXPECT_EQ(State(plat::d3d9::RS_SRCBLEND), c.source) << c.mode << " " << c.bloom;
        EXPECT_EQ(State(plat::d3d9::RS_DESTBLEND), c.destination) << c.mode << " " << c.bloom;
        EXPECT_EQ(State(plat::d3d9::RS_ALPHATESTENABLE), 1u);
        EXPECT_EQ(State(plat::d3d9::RS_ALPHAREF), 100u) << "the test reference times the factor";
        EXPECT_EQ(Pixel("IS_BLOOM_PASS"), c.bloom ? 1 : 0);
    }
    // Without an alpha test or a distance fade, no alpha test.
    CorvelShaderLibrary::SetBloomPass(false);
    Passes(Shape({new Property}));
    EXPECT_EQ(State(plat::d3d9::RS_ALPHATESTENABLE), 0u);
    auto* faded = new Property;
    faded->SetDistanceFade(1.0f, 2.0f);
    Passes(Shape({faded}));
    EXPECT_EQ(State(plat::d3d9::RS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(Pixel("USE_DISTANCE_FADE"), 1);
    EXPECT_EQ(Vertex("USE_DISTANCE_FADE"), 1);
    EXPECT_FLOAT_EQ(m_spShader->GetVertexProgram()->Find("distanceFadeSpan")->GetFloats()[0], 1.0f);
}

TEST_F(GenericShaderTest, WithoutABaseMapBothDiffuseSamplersTakeTheDefaultTexture)
{
    Shader();
    Passes(Shape({new Property}));
    for (const char* name : {"diffuseSampler", "diffuseSampler_Blend"})
    {
        const ShaderSamplerValue* sampler = Sampler(name);
        EXPECT_EQ(sampler->texture, CorvelShaderLibrary::GetWhiteTexture()) << name;
        EXPECT_EQ(sampler->clampMode, 3);
        EXPECT_EQ(sampler->filterMode, 0);
        EXPECT_EQ(sampler->srgb, 1);
    }
    EXPECT_EQ(Vertex("TEXCOORD_0_SOURCE"), 0);
}

TEST_F(GenericShaderTest, TextureCoordinateOutputsInTheirOrder)
{
    Shader();
    auto* property = new Property;
    NiTexture* texture = Texture(2, 2);
    property->SetMap(NTP::BASE_INDEX, MapOf(texture, 1));
    property->SetMap(NTP::DARK_INDEX, MapOf(texture, 4));
    property->SetMap(NTP::DETAIL_INDEX, MapOf(texture, 3));
    property->SetBaseBlendMap(ShaderMapOf(texture, 0));
    property->SetHasBlendMaps(true);
    property->SetAdditionalShaderMap(ShaderMapOf(texture, 2));
    property->SetLightmapSettings(0, 0);
    property->SetLightmapTexture(texture);
    Passes(Shape({property}, 5));
    EXPECT_EQ(Vertex("TEXCOORD_0_SOURCE"), 2) << "primary: base map set 1";
    EXPECT_EQ(Vertex("TEXCOORD_1_SOURCE"), 1) << "blend";
    EXPECT_EQ(Vertex("TEXCOORD_2_SOURCE"), 3) << "falloff";
    EXPECT_EQ(Vertex("TEXCOORD_3_SOURCE"), 4) << "detail";
    EXPECT_EQ(Pixel("DETAIL_NORMAL_PARALLAX_TYPE"), 1);
    EXPECT_EQ(Pixel("USE_DARK_MAP"), 0) << "no output left for the dark map";
    EXPECT_FALSE(m_spShader->GetLightMapAssigned());
    EXPECT_EQ(Pixel("USE_BLENDING"), 1);
    EXPECT_EQ(Vertex("USE_COLORS"), 1) << "blend maps need the vertex colours";
    EXPECT_EQ(Pixel("USE_FALLOFF_MAP"), 1);

    // Alone with the light map, the light map takes output 1 with the identity transform.
    auto* lit = new Property;
    lit->SetMap(NTP::BASE_INDEX, MapOf(texture, 0));
    lit->SetLightmapSettings(1, 0);
    lit->SetLightmapTexture(texture);
    Passes(Shape({lit}, 2));
    EXPECT_EQ(Vertex("TEXCOORD_1_SOURCE"), 2);
    EXPECT_TRUE(m_spShader->GetLightMapAssigned());
    EXPECT_EQ(Vertex("TEXCOORD_2_SOURCE"), 0);
}

TEST_F(GenericShaderTest, VertexLightingIgnoresTheNormalMapAndTakesTheDetailMap)
{
    NiTexture* texture = Texture(2, 2);
    auto make = [&]
    {
        auto* property = new Property;
        property->SetMap(NTP::DETAIL_INDEX, MapOf(texture, 0));
        property->SetGenericNormalMap(ShaderMapOf(texture));
        property->SetSpecularEnabled(true);
        property->SetShininess(16.0f);
        property->SetSpecularMaskMap(ShaderMapOf(texture));
        property->SetShininessSource(1);
        return property;
    };
    Shader(LightingShader::kPerVertex);
    NiTriShape* vertexLit = Shape({make()});
    vertexLit->GetModelData()->SetConsistency(NiGeometryData::STATIC);
    Passes(vertexLit);
    EXPECT_EQ(Vertex("USE_NORMAL_MAP"), 0);
    EXPECT_EQ(Pixel("DETAIL_NORMAL_PARALLAX_TYPE"), 1);
    EXPECT_EQ(Sampler("detailSampler")->texture, texture);
    EXPECT_EQ(Pixel("SPECULAR_TYPE"), 2);
    EXPECT_EQ(Vertex("USE_SPECULAR"), 1);
    EXPECT_FLOAT_EQ(m_spShader->GetPixelProgram()->Find("specularConstants")->GetFloats()[1], 15.0f);

    Shader(LightingShader::kHybrid);
    NiTriShape* hybrid = Shape({make()});
    hybrid->GetModelData()->SetConsistency(NiGeometryData::STATIC);
    Passes(hybrid);
    EXPECT_EQ(Vertex("USE_NORMAL_MAP"), 1);
    EXPECT_EQ(Pixel("DETAIL_NORMAL_PARALLAX_TYPE"), 2);
    EXPECT_EQ(Pixel("SPECULAR_TYPE"), 3) << "the shininess source + 2";

    // Data of zero consistency loses the normal map at its first preparation.
    Property* property = make();
    NiTriShape* mutableData = Shape({property});
    NiGeometryBufferData buffer;
    m_spShader->PrepareGeometryForRendering(mutableData, nullptr, &buffer, mutableData->GetPropertyState());
    EXPECT_EQ(property->GetGenericNormalMap(), nullptr);
}

TEST_F(GenericShaderTest, ReflectionFresnelAndTintSwitches)
{
    Shader();
    NiTexture* mask = Texture(2, 2);
    NiTexture* other = Texture(2, 2);
    auto* shared = new Property;
    shared->SetEnvironmentSource(1);
    shared->SetEnvironmentMap(ShaderMapOf(other));
    shared->SetSpecularEnabled(true);
    shared->SetSpecularMaskMap(ShaderMapOf(mask));
    shared->SetReflectMap(ShaderMapOf(mask));
    shared->SetFresnelEnabled(true);
    Passes(Shape({shared}));
    EXPECT_EQ(Pixel("USE_ENV_MAP"), 1);
    EXPECT_EQ(Sampler("sphereMapSampler")->texture, other);
    EXPECT_EQ(Pixel("REFLECTMASK_TYPE"), 2);
    EXPECT_EQ(Sampler("reflectMaskSampler")->texture, nullptr);
    EXPECT_EQ(Pixel("USE_FRESNEL"), 0) << "both colours white";

    auto* own = new Property;
    own->SetEnvironmentSource(1);
    own->SetEnvironmentMap(ShaderMapOf(other));
    own->SetReflectMap(ShaderMapOf(mask));
    own->SetFresnelEnabled(true);
    own->SetFresnelFacing(NiColor(0.5f, 0.5f, 0.5f));
    own->SetTintSource(1);
    own->GetTintChannel(0).m_afValue[3] = 0.01f;
    Passes(Shape({own}));
    EXPECT_EQ(Pixel("REFLECTMASK_TYPE"), 1);
    EXPECT_EQ(Sampler("reflectMaskSampler")->texture, mask);
    EXPECT_EQ(Pixel("USE_FRESNEL"), 1);
    EXPECT_FLOAT_EQ(m_spShader->GetPixelProgram()->Find("fresnelEdgeBrightening")->GetFloats()[0], 0.5f);
    EXPECT_FLOAT_EQ(m_spShader->GetVertexProgram()->Find("specularTint")->GetFloats()[0], 0.5f);
    EXPECT_EQ(Pixel("TINTCOLOR_TYPE"), 0) << "a strength of 0.01 is off";

    own->GetTintChannel(0).m_afValue[3] = 0.02f;
    own->GetTintChannel(0).m_akColors[2] = NiColor(0.25f, 0.5f, 0.75f);
    Passes(Shape({own}));
    EXPECT_EQ(Pixel("TINTCOLOR_TYPE"), 1);
    EXPECT_FLOAT_EQ(m_spShader->GetPixelProgram()->Find("tintColor1C")->GetFloats()[2], 0.75f);

    auto* none = new Property;
    Passes(Shape({none}));
    EXPECT_EQ(Pixel("USE_ENV_MAP"), 0);
    EXPECT_EQ(Pixel("REFLECTMASK_TYPE"), 0);
    EXPECT_EQ(Pixel("SPECULAR_TYPE"), 0);
}

TEST_F(GenericShaderTest, TheRegistryMakesTheGenericAndIronhelmShaders)
{
    const std::vector<CorvelShaderRegistryEntry> registry = MakeCorvelShaderRegistry();
    ASSERT_GE(registry.size(), 4u);
    const char* names[] = {"CorvelGeneric", "IHM_Character", "IHM_Fixture", "IHM_Fixture_Blend"};
    const NiRTTI* types[] = {&GenericShader::ms_RTTI, &IronhelmCharacterShader::ms_RTTI,
                             &IronhelmFixtureShader::ms_RTTI, &IronhelmFixtureBlendShader::ms_RTTI};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(registry[i].name, names[i]);
        EXPECT_EQ(registry[i].minPixelVersion, 0xFFFF0200u);
        EXPECT_EQ(registry[i].minVertexVersion, 0xFFFE0200u);
        NiPointer<NiShader> shader = registry[i].create();
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->GetRTTI(), types[i]);
        EXPECT_TRUE(GenericShader::IsGenericShader(shader));
        EXPECT_EQ(std::string(shader->GetName()), names[i]);
        if (i == 0)
        {
            EXPECT_EQ(registry[i].createDescription, nullptr);
            continue;
        }
        NiPointer<CorvelShaderDesc> description = registry[i].createDescription();
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->GetImplementationCount(), 1u);
        EXPECT_EQ(description->GetMinVersion(kShaderRangePixel), 0xFFFF0200u);
        EXPECT_EQ(description->GetMinVersion(kShaderRangeVertex), 0xFFFE0200u);
        EXPECT_EQ(description->GetFlags() & 0xAu, 0xAu);
        EXPECT_EQ(description->GetFirstValue(), 50u);
    }
    EXPECT_STREQ(NiPointer<CorvelShaderDesc>(IronhelmFixtureShader::CreateDescription())->GetDescription(),
                 "Ironhelm fixture shader. Used in game.");
}
TEST_F(GenericShaderTest, TheLibraryGivesTheShadersByNameOnAShaderModelTwoDevice)
{
    for (const char* name : {"CorvelGeneric", "IHM_Character", "IHM_Fixture", "IHM_Fixture_Blend"})
    {
        NiPointer<NiShader> shader = m_spLibrary->GetShader(m_spRenderer, name, 0);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_TRUE(shader->IsInitialized()) << name;
        EXPECT_TRUE(GenericShader::IsGenericShader(shader));
    }
}

} // namespace
} // namespace genericshadertest

// The Corvel water shader: its declarations by texture sets, the samplers with the library's
// default textures, the reflection's colour space, the bloom pass's luma scale, the camera values
// and transforms, the type test of its texturing property, and frames on the OpenGL device.
#include "render/shaderlib/NewWaterShader.h"

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/CorvelProgramShader.h"
#include "render/shaderlib/WaterTexturingProperty.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"

#include <gtest/gtest.h>

namespace programshadertest
{
namespace
{

class NewWaterShaderTest : public ProgramShaderTest
{
protected:
    void SetUp() override
    {
        ProgramShaderTest::SetUp();
        m_spShader = new NewWaterShader;
        ASSERT_TRUE(m_spShader->Initialize());
    }
    void TearDown() override
    {
        CorvelShaderLibrary::SetBloomPass(false);
        CorvelShaderLibrary::SetLumaScale(1.0f);
        m_spShader = nullptr;
        ProgramShaderTest::TearDown();
    }

    NiTriShape* Water(NiProperty* texturing, uint16_t sets = 1)
    {
        const NiPoint3 corners[4] = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                     NiPoint3(1, 1, 0)};
        NiTriShape* shape = MakeQuad(corners, nullptr, sets);
        return texturing != nullptr ? Keep(shape, {texturing}) : Keep(shape);
    }
    void Update(NiTriShape* shape)
    {
        NiGeometryBufferData buffer;
        ASSERT_EQ(m_spShader->PreProcessPipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr,
                                                 kIdentity, kBound),
                  0u);
        ASSERT_EQ(m_spShader->UpdatePipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr,
                                             kIdentity, kBound),
                  0u);
    }
    ShaderConstantBinding* Pixel(const char* name) { return m_spShader->GetPixelProgram()->Find(name); }
    ShaderConstantBinding* Vertex(const char* name) { return m_spShader->GetVertexProgram()->Find(name); }
    static void ExpectFloats(const ShaderConstantBinding* binding, float x, float y, float z, float w)
    {
        ASSERT_NE(binding, nullptr);
        const float* v = binding->GetFloats();
        EXPECT_FLOAT_EQ(v[0], x) << binding->GetName();
        EXPECT_FLOAT_EQ(v[1], y) << binding->GetName();
        EXPECT_FLOAT_EQ(v[2], z) << binding->GetName();
        EXPECT_FLOAT_EQ(v[3], w) << binding->GetName();
    }
    static void ExpectSampler(const ShaderConstantBinding* binding, NiTexture* texture, uint8_t clamp,
                              uint8_t filter, uint8_t srgb)
    {
        ASSERT_NE(binding, nullptr);
        const ShaderSamplerValue* value = binding->GetSampler();
        EXPECT_EQ(value->texture, texture) << binding->GetName();
        EXPECT_EQ(value->clampMode, clamp) << binding->GetName();
        EXPECT_EQ(value->filterMode, filter) << binding->GetName();
        EXPECT_EQ(value->srgb, srgb) << binding->GetName();
    }

    NiPointer<NewWaterShader> m_spShader;
};

TEST_F(NewWaterShaderTest, ItIsAStudioBaseShaderWithTheWaterBindings)
{
    EXPECT_STREQ(m_spShader->GetName(), "CorvelNewWaterShader");
    EXPECT_EQ(m_spShader->GetRTTI()->GetBaseRTTI(), &CorvelBaseShader::ms_RTTI);
    EXPECT_EQ(m_spShader->GetPassCount(), 1u);
    EXPECT_EQ(m_spShader->GetPixelProgram()->GetSourceName(), "WaterShader.psh");
    EXPECT_EQ(m_spShader->GetVertexProgram()->GetSourceName(), "WaterShader.vsh");
    EXPECT_NE(Pixel("REFLECTION_COLORSPACE"), nullptr);
    ShaderCompiler* compiler = m_spShader->GetPixelProgram()->GetBlock().GetCompiler();
    ASSERT_NE(compiler, nullptr);
    for (const char* name : {"BODY_MODE", "IS_BLOOM_PASS", "USE_WORLD_REFLECTION", "REFLECTION_COLORSPACE"})
    {
        EXPECT_NE(compiler->FindParameter(name), nullptr) << name;
    }
    // Lit in the hybrid mode: colours in the pixel program, falloff and ambient type in the vertex
    // program, two light slots (the water programs' LIGHT_TYPE_0 and LIGHT_TYPE_1).
    EXPECT_EQ(m_spShader->GetLightingMode(), LightingShader::kHybrid);
    LightingShaderBindings& lights = m_spShader->GetLightBindings();
    EXPECT_EQ(lights.lightSlotCount, 2);
    EXPECT_EQ(lights.colourBlock, &m_spShader->GetPixelProgram()->GetBlock());
    EXPECT_EQ(lights.lights[0].falloff.GetOwner(), &m_spShader->GetVertexProgram()->GetBlock());
    EXPECT_EQ(lights.ambientType.GetOwner(), &m_spShader->GetVertexProgram()->GetBlock());
    EXPECT_TRUE(lights.sevenCoefficients);
    NiPointer<NiShader> made = m_spLibrary->GetShader(m_spRenderer, "CorvelNewWaterShader", 0);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsInitialized());
}

TEST_F(NewWaterShaderTest, DeclarationsFollowTheTextureSetsAndStopAtTwo)
{
    const int32_t position = NiShaderDeclaration::SHADERPARAM_POSITION;
    const int32_t uv0 = NiShaderDeclaration::SHADERPARAM_TEXCOORD0;
    for (uint32_t index = 0; index < 3; ++index)
    {
        NiShaderDeclaration* declaration = m_spShader->GetDeclaration(index);
        ASSERT_NE(declaration, nullptr);
        ASSERT_EQ(declaration->GetEntriesInUse(0), index + 1);
        EXPECT_EQ(declaration->GetEntry(0, 0)->m_eInput, position);
        EXPECT_EQ(declaration->GetEntry(0, 0)->m_eType, CorvelProgramShader::kFloat3);
        for (uint32_t set = 0; set < index; ++set)
        {
            EXPECT_EQ(declaration->GetEntry(set + 1, 0)->m_eInput, uv0 + static_cast<int32_t>(set));
            EXPECT_EQ(declaration->GetEntry(set + 1, 0)->m_eType, CorvelProgramShader::kFloat2);
        }
    }
    struct Case
    {
        uint16_t sets;
        uint32_t index;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{5, 2}})
    {
        EXPECT_EQ(m_spShader->SelectDeclaration(Water(nullptr, c.sets)), c.index) << c.sets;
    }
}

TEST_F(NewWaterShaderTest, WithoutMapsTheLibrarysDefaultTexturesAndNoWorldReflection)
{
    for (NiProperty* texturing : {static_cast<NiProperty*>(new WaterTexturingProperty),
                                  static_cast<NiProperty*>(BaseTexturing(Texture(4, 4)))})
    {
        Update(Water(texturing));
        ExpectSampler(Pixel("diffuseSampler"), CorvelShaderLibrary::GetWhiteTexture(), 3, 0, 1);
        ExpectSampler(Pixel("normalSampler"), CorvelShaderLibrary::GetFlatNormalTexture(), 3, 0, 0);
        ExpectSampler(Pixel("detailSampler"), CorvelShaderLibrary::GetFlatNormalTexture(), 3, 0, 0);
        ExpectSampler(Pixel("reflectionSampler"), CorvelShaderLibrary::GetOpaqueBlackTexture(), 3, 0, 1);
        EXPECT_EQ(Pixel("USE_WORLD_REFLECTION")->GetInt(), 0);
        EXPECT_EQ(Pixel("BODY_MODE")->GetInt(), 0);
        ExpectFloats(Vertex("baseTransform"), 1, 0, 0, 0);
        ExpectFloats(Vertex("fogConstants"), 1, 0, 1, 0);
    }
    EXPECT_NE(CorvelShaderLibrary::GetWhiteTexture(), nullptr);
}

TEST_F(NewWaterShaderTest, TheReflectionsColourSpaceChoosesTheParameterAndTheSampler)
{
    NiTexture* diffuse = Texture(4, 4);
    NiTexture* normal = Texture(4, 4);
    NiTexture* reflection = Texture(4, 4);
    auto* water = new WaterTexturingProperty;
    water->SetDiffuseMap(new NiTexturingProperty::Map(diffuse, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                      NiTexturingProperty::FILTER_BILERP));
    water->SetWaterNormalMap(new NiTexturingProperty::Map(normal, 0));
    water->SetReflectionMap(new NiTexturingProperty::Map(reflection, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                         NiTexturingProperty::FILTER_NEAREST));
    water->SetBodyMode(1);
    NiTriShape* shape = Water(water);
    Update(shape);
    ExpectSampler(Pixel("diffuseSampler"), diffuse, 0, 1, 1);
    EXPECT_EQ(Pixel("normalSampler")->GetSampler()->texture, normal);
    EXPECT_EQ(Pixel("normalSampler")->GetSampler()->srgb, 0);
    ExpectSampler(Pixel("reflectionSampler"), reflection, 0, 0, 1);
    EXPECT_EQ(Pixel("REFLECTION_COLORSPACE")->GetInt(), 0);
    EXPECT_EQ(Pixel("USE_WORLD_REFLECTION")->GetInt(), 1);
    EXPECT_EQ(Pixel("BODY_MODE")->GetInt(), 1);

    water->SetReflectionColorSpace(new ColorSpaceSRGBToSqrt);
    Update(shape);
    ExpectSampler(Pixel("reflectionSampler"), reflection, 0, 0, 0);
    EXPECT_EQ(Pixel("REFLECTION_COLORSPACE")->GetInt(), 1);
}

TEST_F(NewWaterShaderTest, LumaScaleIsOneOutsideTheBloomPass)
{
    NiTriShape* shape = Water(new WaterTexturingProperty);
    CorvelShaderLibrary::SetLumaScale(3.0f);
    Update(shape);
    ExpectFloats(Pixel("lumaScale"), 1, 1, 1, 1);
    EXPECT_EQ(Pixel("IS_BLOOM_PASS")->GetInt(), 0);
    CorvelShaderLibrary::SetBloomPass(true);
    Update(shape);
    ExpectFloats(Pixel("lumaScale"), 3, 3, 3, 3);
    EXPECT_EQ(Pixel("IS_BLOOM_PASS")->GetInt(), 1);
}

TEST_F(NewWaterShaderTest, TransformsCameraValuesTimeAndFogColour)
{
    auto* water = new WaterTexturingProperty;
    water->SetBaseTransform(
        new NiTextureTransform(NiPoint2(0.25f, 0.5f), 0.0f, NiPoint2(2, 2), NiPoint2(0, 0), 0));
    auto* fog = new NiFogProperty;
    fog->SetFog(true);
    fog->SetFogColor(NiColor(1, 0, 0.5f));
    NiTriShape* shape = Water(water);
    shape->AttachProperty(fog);
    shape->UpdateProperties();
    CorvelShaderLibrary::AddWorldTime(0.5f);
    const float time = CorvelShaderLibrary::GetWorldTime();
    Update(shape);

    const float* rows = Vertex("baseTransform")->GetFloats();
    const float* matrix = water->GetBaseTransform()->GetMatrix();
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            EXPECT_FLOAT_EQ(rows[row * 4 + column], matrix[row * 3 + column]);
        }
    }
    ExpectFloats(Vertex("detailTransform"), 1, 0, 0, 0);
    ExpectFloats(Pixel("worldTime"), time, time, time, time);
    // Fog on: the lighting shader's fog-depth constants.
    ShaderConstantBlock block;
    ShaderConstantBinding expected(kShaderConstantFloatVector);
    expected.Attach("fogConstants", block);
    block.Relayout();
    m_spShader->SetFogDepthConstants(shape->GetPropertyState(), &expected);
    const float* e = expected.GetFloats();
    ExpectFloats(Vertex("fogConstants"), e[0], e[1], e[2], e[3]);
    EXPECT_NE(e[1], 0.0f);
    const float* fogColor = Pixel("fogColor")->GetFloats();
    EXPECT_FLOAT_EQ(fogColor[0], 1.0f);
    EXPECT_FLOAT_EQ(fogColor[1], 0.0f);
    EXPECT_NEAR(fogColor[2], 0.214f, 0.001f) << "linear of sRGB 0.5";
    EXPECT_FLOAT_EQ(fogColor[3], 1.0f);

    const plat::d3d9::Matrix& inverse = m_spRenderer->GetInverseViewMatrix();
    const plat::d3d9::Matrix& view = m_spRenderer->GetViewMatrix();
    ExpectFloats(Pixel("eyePosition"), inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1);
    ExpectFloats(Vertex("eyePosition"), inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1);
    ExpectFloats(Pixel("cameraUpDirection"), view.m[0][0], view.m[0][1], view.m[0][2], 1);
    ExpectFloats(Pixel("cameraRightDirection"), view.m[1][0], view.m[1][1], view.m[1][2], 1);
}

class WaterGlTest : public LitSceneGlTest
{
protected:
    void SetUp() override
    {
        LitSceneGlTest::SetUp();
        UseTopDownCamera();
    }
    void ConnectLights()
    {
        for (NiTriShape* shape : m_kShapes)
        {
            m_spRoot->AttachChild(shape);
        }
        m_spRoot->Update(0.0f);
        m_spRoot->UpdateEffects();
    }
    static NiTriShape* Square(float left, float top, float right, float bottom)
    {
        const NiPoint3 corners[4] = {NiPoint3(left, top, 0), NiPoint3(right, top, 0),
                                     NiPoint3(left, bottom, 0), NiPoint3(right, bottom, 0)};
        return MakeQuad(corners, nullptr);
    }
};

// Seen from above, under a white ambient light, so the lit diffuse is the texel itself. Left: water without
// maps, the library's white diffuse texture. Right: a diffuse map (red and blue halves) with a normal map
// facing up in its upper half and lying sideways in its lower half, and a green reflection map mixed in by
// the Fresnel term: a quarter where the normal faces the eye, all of it where it lies across the view.
TEST_F(WaterGlTest, WaterWithoutMapsAndWithDiffuseNormalAndReflectionMaps)
{
    NewWaterShader* shader = MakeShader<NewWaterShader>();
    ASSERT_NE(shader, nullptr);
    Add(Square(-1.5f, 1.5f, -0.5f, -1.5f), shader, {new WaterTexturingProperty});
    auto* water = new WaterTexturingProperty;
    water->SetDiffuseMap(new NiTexturingProperty::Map(
        Texture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; }), 0,
        NiTexturingProperty::CLAMP_S_CLAMP_T, NiTexturingProperty::FILTER_NEAREST));
    water->SetWaterNormalMap(new NiTexturingProperty::Map(
        Texture(1, 2, [](uint32_t, uint32_t y) { return y == 0 ? 0xFF8080FFu : 0xFFFF8080u; }), 0,
        NiTexturingProperty::CLAMP_S_CLAMP_T, NiTexturingProperty::FILTER_NEAREST));
    water->SetReflectionMap(
        new NiTexturingProperty::Map(Texture(1, 1, [](uint32_t, uint32_t) { return 0xFF00FF00u; }), 0));
    water->SetReflectionColorSpace(GetLinearColorSpace());
    Add(Square(0.5f, 1.5f, 1.5f, -1.5f), shader, {water});
    auto* ambient = new NiAmbientLight;
    ambient->SetAmbientColor(NiColor(1, 1, 1));
    Light(ambient);
    ConnectLights();

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"), "studio_water", frame));
    EXPECT_TRUE(Near(frame, 16, 32, 255, 255, 255)) << "white without maps";
    EXPECT_TRUE(Near(frame, 32, 32, 31, 31, 31)) << "between the squares";
    // Upper half: three quarters of the diffuse texel, a quarter of the green (no sRGB write).
    EXPECT_TRUE(Near(frame, 44, 12, 191, 64, 0));
    EXPECT_TRUE(Near(frame, 52, 12, 0, 64, 191));
    // Lower half: the reflection alone.
    EXPECT_TRUE(Near(frame, 44, 52, 0, 255, 0));
    EXPECT_TRUE(Near(frame, 52, 52, 0, 255, 0));
}

// Seen from above, under one directional light shining down and to +x (towards the light:
// (0.6, 0, 0.8)) and no ambient light. Flat detail maps on both squares (texels 0x80: each adds a
// tilt of 1/255 that moves N.L by less than a level). Left: white, flat normal map: 0.8. Right: a
// diffuse map (red and blue halves) and a normal map facing up in its upper half (0.8 of the
// texel) and lying along +x in its lower half (0.6 of the texel). No reflection map.
TEST_F(WaterGlTest, WaterUnderOneDirectionalLight)
{
    NewWaterShader* shader = MakeShader<NewWaterShader>();
    ASSERT_NE(shader, nullptr);
    NiTexture* flat = Texture(1, 1, [](uint32_t, uint32_t) { return 0xFF8080FFu; });
    auto* plain = new WaterTexturingProperty;
    plain->SetWaterNormalMap(new NiTexturingProperty::Map(flat, 0));
    plain->SetWaterDetailMap(new NiTexturingProperty::Map(flat, 0));
    Add(Square(-1.5f, 1.5f, -0.5f, -1.5f), shader, {plain});
    auto* water = new WaterTexturingProperty;
    water->SetDiffuseMap(new NiTexturingProperty::Map(
        Texture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; }), 0,
        NiTexturingProperty::CLAMP_S_CLAMP_T, NiTexturingProperty::FILTER_NEAREST));
    water->SetWaterNormalMap(new NiTexturingProperty::Map(
        Texture(1, 2, [](uint32_t, uint32_t y) { return y == 0 ? 0xFF8080FFu : 0xFFFF8080u; }), 0,
        NiTexturingProperty::CLAMP_S_CLAMP_T, NiTexturingProperty::FILTER_NEAREST));
    water->SetWaterDetailMap(new NiTexturingProperty::Map(flat, 0));
    Add(Square(0.5f, 1.5f, 1.5f, -1.5f), shader, {water});
    auto* sun = new NiDirectionalLight;
    sun->SetDiffuseColor(NiColor(1, 1, 1));
    // Shining along (-0.6, 0, -0.8).
    sun->SetRotate(NiMatrix3(NiPoint3(-0.6f, 0, -0.8f), NiPoint3(0, 1, 0), NiPoint3(0.8f, 0, -0.6f)));
    Light(sun);
    ConnectLights();

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"), "studio_water_lit", frame));
    EXPECT_TRUE(Near(frame, 16, 32, 204, 204, 204)) << "white at 0.8";
    EXPECT_TRUE(Near(frame, 4, 4, 31, 31, 31)) << "outside the squares";
    EXPECT_TRUE(Near(frame, 32, 32, 31, 31, 31)) << "between the squares";
    EXPECT_TRUE(Near(frame, 44, 12, 204, 0, 0));
    EXPECT_TRUE(Near(frame, 52, 12, 0, 0, 204));
    EXPECT_TRUE(Near(frame, 44, 52, 153, 0, 0));
    EXPECT_TRUE(Near(frame, 52, 52, 0, 0, 153));
}

} // namespace
} // namespace programshadertest

// Binding the lighting constants per lighting mode, and splitting lights over passes by asking
// which permutations of a lit test program compile.
#include "render/shaderlib/LightingShaderBindings.h"

#include "render/shaderlib/CorvelLights.h"
#include "tests/render/shaderlib/StudioLibraryTestScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace lightingbindingstest
{

// No program lights three point lights (kinds 2 and 3) in one pass.
const char* const kLitPixel = R"(//# target ps_2_0
//# param LIGHT_TYPE_0 5
//# param LIGHT_TYPE_1 5
//# param LIGHT_TYPE_2 5
//# param AMBIENT_TYPE 3
//# param DIFFUSE_LIGHTMAP_COUNT 3
#if (LIGHT_TYPE_0 == 2 || LIGHT_TYPE_0 == 3) && (LIGHT_TYPE_1 == 2 || LIGHT_TYPE_1 == 3) && (LIGHT_TYPE_2 == 2 || LIGHT_TYPE_2 == 3)
#error three point lights in one pass
#endif
float4 light0_color;
float4 baseAmbientColor;
float4 main(float4 normal : TEXCOORD0) : COLOR
{
    return baseAmbientColor + light0_color * LIGHT_TYPE_0;
}
)";

const char* const kLitVertex = R"(//# target vs_2_0
//# param LIGHT_TYPE_0 5
//# param LIGHT_TYPE_1 5
float4x4 viewProj;
float4 main(float4 position : POSITION) : POSITION
{
    return mul(position, viewProj);
}
)";

class LightingShaderBindingsTest : public shaderlibtest::StudioLibraryTest
{
protected:
    void SetUp() override
    {
        StudioLibraryTest::SetUp();
        m_kFiles.Put("Lit.psh", kLitPixel);
        m_kFiles.Put("Lit.vsh", kLitVertex);
        StartLibrary();
        ASSERT_TRUE(m_kVertex.AttachVertexProgram("Lit.vsh"));
        ASSERT_TRUE(m_kPixel.AttachPixelProgram("Lit.psh"));
    }

    ShaderConstantBlock m_kVertex;
    ShaderConstantBlock m_kPixel;
};

TEST_F(LightingShaderBindingsTest, BlocksAndSlotCountsFollowTheLightingMode)
{
    EXPECT_EQ(CountLightTypeParameters(m_kPixel), 3);
    EXPECT_EQ(CountLightTypeParameters(m_kVertex), 2);
    EXPECT_EQ(CountLightTypeParameters(ShaderConstantBlock{}), 0);

    struct Case
    {
        int32_t mode, slots;
        bool colourInPixel, falloffInPixel;
    } cases[] = {{0, 3, true, true}, {1, 2, true, false}, {2, 2, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        auto bindings = std::make_unique<LightingShaderBindings>();
        BindLightConstants(c.mode, *bindings, m_kVertex, m_kPixel);
        EXPECT_EQ(bindings->lightSlotCount, c.slots);
        EXPECT_EQ(bindings->lightMapSlotCount, 2);
        EXPECT_EQ(bindings->colourBlock, c.colourInPixel ? &m_kPixel : &m_kVertex);
        EXPECT_EQ(bindings->baseAmbientColor.GetOwner(), bindings->colourBlock);
        EXPECT_EQ(bindings->ambientType.GetOwner(), c.falloffInPixel ? &m_kPixel : &m_kVertex);
        EXPECT_EQ(bindings->lights[0].falloff.GetOwner(), c.falloffInPixel ? &m_kPixel : &m_kVertex);
        EXPECT_EQ(bindings->lights[0].pixelKind.GetOwner(), &m_kPixel);
        EXPECT_EQ(bindings->lights[0].vertexKind.GetOwner(), &m_kVertex);
        EXPECT_EQ(bindings->lights[1].shadowMatrix.GetCount(), 4);
        // Slots and light maps beyond the counts stay detached.
        EXPECT_EQ(bindings->lights[2].colour.GetOwner(), c.slots > 2 ? bindings->colourBlock : nullptr);
        EXPECT_EQ(bindings->lights[2].shadowMatrix.GetOwner(), nullptr);
        EXPECT_NE(bindings->diffuseLightmapSampler[1].GetOwner(), nullptr);
        EXPECT_EQ(bindings->diffuseLightmapSampler[2].GetOwner(), nullptr);
        // Only the per-pixel falloff block declares AMBIENT_TYPE up to 2.
        EXPECT_EQ(bindings->sevenCoefficients, c.falloffInPixel);
        EXPECT_EQ(bindings->ambientCoefficients.GetCount(), c.falloffInPixel ? 7 : 2);
    }
}

TEST_F(LightingShaderBindingsTest, PointLightsSplitWhereTheProgramRefusesThree)
{
    NiPointer<NiPointLight> lights[3] = {new NiPointLight, new NiPointLight, new NiPointLight};
    const NiLight* list[3];
    for (int i = 0; i < 3; ++i)
    {
        lights[i]->SetTranslate(NiPoint3(0.2f * (i + 1), 0, 0));
        lights[i]->Update(0.0f);
        list[i] = lights[i];
    }
    auto bindings = std::make_unique<LightingShaderBindings>();
    BindLightConstants(0, *bindings, m_kVertex, m_kPixel);
    LightingBindingsProgramTest programs(*bindings);
    LightGatherInput input;
    input.lights = list;
    input.lightCount = 3;
    input.boundRadius = 1.0f;

    auto state = std::make_unique<LightingShaderLightState>();
    input.maxPasses = 2;
    EXPECT_TRUE(state->GatherLights(input, programs));
    ASSERT_EQ(state->GetPassCount(), 2);
    EXPECT_EQ(state->GetPass(0).lightCount, 2);
    EXPECT_EQ(state->GetPass(1).lightCount, 1);
    EXPECT_EQ(state->GetRecordCount(), 3);

    // One pass only: the lightest point light becomes directional so all three fit.
    input.maxPasses = 1;
    EXPECT_TRUE(state->GatherLights(input, programs));
    ASSERT_EQ(state->GetPassCount(), 1);
    EXPECT_EQ(state->GetPass(0).lightCount, 3);
    EXPECT_EQ(state->GetSortedRecord(2).kind, LightKind::Directional);
}

} // namespace lightingbindingstest

namespace lightingbindingstest
{

TEST_F(LightingShaderBindingsTest, PassConstantsCarryTheFirstPassAmbientAndEachPassLights)
{
    NiPointer<NiDirectionalLight> sun = new NiDirectionalLight;
    sun->SetDiffuseColor(NiColor(0.5f, 0.25f, 1.0f));
    NiPointer<CorvelAmbientLight> ambient = new CorvelAmbientLight;
    ambient->SetAmbientColor(NiColor(0.1f, 0.2f, 0.3f));
    ambient->SetRimLightColour(0.4f, 0.4f, 0.4f);
    const NiLight* list[] = {sun, ambient};
    auto bindings = std::make_unique<LightingShaderBindings>();
    BindLightConstants(0, *bindings, m_kVertex, m_kPixel);
    LightingBindingsProgramTest programs(*bindings);
    LightGatherInput input;
    input.lights = list;
    input.lightCount = 2;
    auto state = std::make_unique<LightingShaderLightState>();
    ASSERT_TRUE(state->GatherLights(input, programs));

    WriteLightPassConstants(*state, *bindings, 0);
    EXPECT_EQ(bindings->ambientType.GetInt(), 0);
    const float* base = bindings->baseAmbientColor.GetFloats();
    ASSERT_NE(base, nullptr);
    EXPECT_FLOAT_EQ(base[0], 0.1f);
    EXPECT_FLOAT_EQ(base[2], 0.3f);
    EXPECT_EQ(bindings->useRimLight.GetInt(), 1);
    EXPECT_FLOAT_EQ(bindings->rimlightColorFalloff.GetFloats()[3], 1.0f / 0.15f);
    EXPECT_EQ(bindings->lights[0].pixelKind.GetInt(), LightKind::Directional);
    EXPECT_EQ(bindings->lights[0].vertexKind.GetInt(), LightKind::Directional);
    EXPECT_EQ(bindings->lights[1].pixelKind.GetInt(), LightKind::None);
    EXPECT_EQ(bindings->lights[2].pixelKind.GetInt(), LightKind::None);
    const float* colour = bindings->lights[0].colour.GetFloats();
    EXPECT_FLOAT_EQ(colour[0], 0.5f);
    EXPECT_FLOAT_EQ(colour[1], 0.25f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
    const float* falloff = bindings->lights[0].falloff.GetFloats();
    EXPECT_FLOAT_EQ(falloff[0], 1.0f);
    EXPECT_FLOAT_EQ(falloff[1], 0.0f);
    EXPECT_FLOAT_EQ(falloff[2], 1.0f);

    ClearAmbientForLaterPasses(*bindings);
    EXPECT_EQ(bindings->useRimLight.GetInt(), 0);
    EXPECT_EQ(bindings->ambientType.GetInt(), 0);
    EXPECT_EQ(bindings->diffuseLightmapCount.GetInt(), 0);
    EXPECT_FLOAT_EQ(base[0], 0.0f);
    EXPECT_FLOAT_EQ(base[3], 1.0f);
}

TEST_F(LightingShaderBindingsTest, SkyLightGoesIntoTwoAmbientCoefficients)
{
    NiPointer<CorvelAmbientLight> ambient = new CorvelAmbientLight;
    ambient->SetAmbientColor(NiColor(0.2f, 0.2f, 0.2f));
    ambient->SetSkyLightColour(0.2f, 0.4f, 0.6f);
    const NiLight* list[] = {ambient};
    auto bindings = std::make_unique<LightingShaderBindings>();
    BindLightConstants(1, *bindings, m_kVertex, m_kPixel);
    LightingBindingsProgramTest programs(*bindings);
    LightGatherInput input;
    input.lights = list;
    input.lightCount = 1;
    auto state = std::make_unique<LightingShaderLightState>();
    ASSERT_TRUE(state->GatherLights(input, programs));
    WriteLightPassConstants(*state, *bindings, 0);
    EXPECT_EQ(bindings->ambientType.GetInt(), 1);
    EXPECT_EQ(bindings->ambientFromVertexShader.GetInt(), 1);
    EXPECT_EQ(bindings->currentAmbientType, 1);
    EXPECT_EQ(LightingSkyMode(state->GetAmbientLightCount(), bindings->currentAmbientType), 1);
    const float* coefficients = bindings->ambientCoefficients.GetFloats();
    ASSERT_NE(coefficients, nullptr);
    EXPECT_FLOAT_EQ(coefficients[0], 0.2f + 0.1f);
    EXPECT_FLOAT_EQ(coefficients[2], 0.2f + 0.3f);
    EXPECT_FLOAT_EQ(coefficients[4], -0.1f);
    EXPECT_FLOAT_EQ(coefficients[6], -0.3f);
}

} // namespace lightingbindingstest

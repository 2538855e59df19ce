// The Corvel lights' setters, clones and copies.
#include "render/shaderlib/CorvelLights.h"

#include "render/shaderlib/LightingShaderLights.h"

#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

#include <memory>

class CorvelLights : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

TEST_F(CorvelLights, RimFalloffStoresItsMagnitudeAndReciprocal)
{
    CorvelAmbientLightPtr light = new CorvelAmbientLight;
    EXPECT_FLOAT_EQ(light->GetRimLightFalloff(), 0.15f);
    EXPECT_FLOAT_EQ(light->GetRimLightFalloffReciprocal(), 6.666667f);
    light->SetRimLightColour(0.5f, 0.0f, 0.0f);
    EXPECT_TRUE(light->HasRimLight());
    light->SetRimLightFalloff(-2.0f);
    EXPECT_FLOAT_EQ(light->GetRimLightFalloff(), 2.0f);
    EXPECT_FLOAT_EQ(light->GetRimLightFalloffReciprocal(), 0.5f);
    EXPECT_TRUE(light->HasRimLight());

    light->SetRimLightFalloff(0.0f);
    EXPECT_FALSE(light->HasRimLight());
    EXPECT_FLOAT_EQ(light->GetRimLightFalloffReciprocal(), 0.5f);
}

TEST_F(CorvelLights, RimAndSkyFlagsFollowTheirColours)
{
    struct Case
    {
        float r, g, b;
        bool lit;
    } cases[] = {{0, 0, 0, false}, {-1, 0, 0, false}, {0, 0, 0.1f, true}, {-1, 0.2f, 0, true}};
    for (const Case& c : cases)
    {
        CorvelAmbientLightPtr light = new CorvelAmbientLight;
        light->SetRimLightColour(c.r, c.g, c.b);
        light->SetSkyLightColour(c.r, c.g, c.b);
        EXPECT_EQ(light->HasRimLight(), c.lit) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(light->HasSkyLight(), c.lit) << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(CorvelLights, ClonedPointLightKeepsRangeFalloffAndModeButNoColourScale)
{
    CorvelPointLightPtr light = new CorvelPointLight;
    EXPECT_FLOAT_EQ(light->GetConstantAttenuation(), 0.0f);
    EXPECT_FLOAT_EQ(light->GetLinearAttenuation(), 1.0f);
    light->SetRange(12.0f);
    light->SetFalloff(0.5f, 0.25f);
    light->SetFalloffMode(1);
    light->SetColourScale(new CorvelLightColourFilter);
    light->SetDiffuseColor(NiColor(0.1f, 0.2f, 0.3f));

    NiObjectPtr cloneObject = light->Clone();
    auto* clone = NiDynamicCast(CorvelPointLight, static_cast<NiObject*>(cloneObject));
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->GetRange(), 12.0f);
    EXPECT_FLOAT_EQ(clone->GetFalloffA(), 0.5f);
    EXPECT_FLOAT_EQ(clone->GetFalloffB(), 0.25f);
    EXPECT_EQ(clone->GetFalloffMode(), 1);
    EXPECT_EQ(clone->GetColourScale(), nullptr);
    EXPECT_EQ(clone->GetDiffuseColor(), NiColor(0.1f, 0.2f, 0.3f));
}

TEST_F(CorvelLights, CopyFromAPlainLightResetsTheStudioAdditions)
{
    CorvelAmbientLightPtr studio = new CorvelAmbientLight;
    studio->SetSkyLightColour(1, 1, 1);
    NiAmbientLightPtr plain = new NiAmbientLight;
    plain->SetDimmer(0.25f);
    CorvelAmbientLight::CopyFrom(studio, plain);
    EXPECT_FALSE(studio->HasSkyLight());
    EXPECT_FLOAT_EQ(studio->GetDimmer(), 0.25f);

    CorvelAmbientLightPtr source = new CorvelAmbientLight;
    source->SetRimLightColour(0.2f, 0.2f, 0.2f);
    source->SetRimLightFalloff(4.0f);
    CorvelAmbientLight::CopyFrom(studio, source);
    EXPECT_TRUE(studio->HasRimLight());
    EXPECT_FLOAT_EQ(studio->GetRimLightFalloffReciprocal(), 0.25f);

    CorvelDirectionalLightPtr directional = new CorvelDirectionalLight;
    directional->SetCastShadows(true);
    directional->SetShadowParameters(0.5f, 0.5f, 0.5f);
    NiDirectionalLightPtr plainDirectional = new NiDirectionalLight;
    CorvelDirectionalLight::CopyFrom(directional, plainDirectional);
    EXPECT_FALSE(directional->GetCastShadows());
    EXPECT_FLOAT_EQ(directional->GetShadowParameters()[1], 1.0f);
    EXPECT_FLOAT_EQ(directional->GetShadowParameters()[2], 0.0f);
}

TEST_F(CorvelLights, ShadowCasterIsAPlainDirectionalLightWithoutTheFlag)
{
    CorvelDirectionalLightPtr light = new CorvelDirectionalLight;
    const NiLight* lights[] = {light};
    LightGatherInput input;
    input.lights = lights;
    input.lightCount = 1;
    input.shadowsEnabled = true;
    struct AllPrograms final : ILightPassProgramTest
    {
        int32_t GetLightSlotCount() const override { return 3; }
        bool HasSevenCoefficients() const override { return false; }
        bool IsUsable(const LightPassQuery&) override { return true; }
    } programs;
    auto state = std::make_unique<LightingShaderLightState>();
    EXPECT_TRUE(state->GatherLights(input, programs));
    ASSERT_EQ(state->GetRecordCount(), 1);
    EXPECT_EQ(state->GetSortedRecord(0).kind, LightKind::Directional);
}

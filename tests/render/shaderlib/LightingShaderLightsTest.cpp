// Light gathering: records, weights, eviction, folding into ambient, pass splitting.
#include "render/shaderlib/LightingShaderLights.h"

#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "render/shaderlib/CorvelLights.h"

#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A program set with three light slots; optionally no program lights three point lights at once
// (the fixture programs refuse that combination).
class TestPrograms final : public ILightPassProgramTest
{
public:
    int32_t slots = 3;
    bool sevenCoefficients = false;
    bool refuseThreePoints = false;
    int32_t queries = 0;

    int32_t GetLightSlotCount() const override { return slots; }
    bool HasSevenCoefficients() const override { return sevenCoefficients; }
    bool IsUsable(const LightPassQuery& query) override
    {
        ++queries;
        if (!refuseThreePoints)
            return true;
        int points = 0;
        for (int32_t kind : query.lightKinds)
            points += (kind == LightKind::PointFast || kind == LightKind::PointSlow) ? 1 : 0;
        return points < 3;
    }
};

class LightScene
{
public:
    NiDirectionalLight* AddDirectional(float r, float g, float b)
    {
        NiDirectionalLightPtr light = new NiDirectionalLight;
        light->SetDiffuseColor(NiColor(r, g, b));
        Keep(light);
        return light;
    }
    template <class Light> Light* AddPoint(Light* light, const NiPoint3& at, float intensity)
    {
        light->SetDiffuseColor(NiColor(intensity, intensity, intensity));
        light->SetTranslate(at);
        light->Update(0.0f);
        Keep(light);
        return light;
    }
    CorvelAmbientLight* AddAmbient(float level)
    {
        auto* light = new CorvelAmbientLight;
        light->SetAmbientColor(NiColor(level, level, level));
        Keep(light);
        return light;
    }

    LightGatherInput Input(int32_t maxPasses)
    {
        LightGatherInput input;
        list.assign(lights.begin(), lights.end());
        for (size_t i = 0; i < lights.size(); ++i)
            list[i] = lights[i];
        input.lights = list.data();
        input.lightCount = static_cast<uint32_t>(list.size());
        input.boundRadius = 1.0f;
        input.cameraPosition = NiPoint3(0.0f, 0.0f, 10.0f);
        input.maxPasses = maxPasses;
        return input;
    }

private:
    void Keep(NiLight* light)
    {
        owned.emplace_back(light);
        lights.push_back(light);
    }

    std::vector<NiPointer<NiLight>> owned;
    std::vector<NiLight*> lights;
    std::vector<const NiLight*> list;
};

float Luminance(float r, float g, float b)
{
    return LightLuminance(LightRgb{r, g, b});
}
} // namespace

class LightingShaderLights : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

TEST_F(LightingShaderLights, LuminanceWeightsChannels)
{
    struct Case
    {
        float r, g, b, expected;
    } cases[] = {{1, 0, 0, 0.3f}, {0, 1, 0, 0.55f}, {0, 0, 1, 0.15f}, {0, 0, 0, 0.0f}, {1, 1, 1, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Luminance(c.r, c.g, c.b), c.expected) << c.r << " " << c.g << " " << c.b;
}

TEST_F(LightingShaderLights, BlackAndSwitchedOffLightsAreIgnored)
{
    LightScene scene;
    scene.AddDirectional(0, 0, 0);
    scene.AddDirectional(1, 1, 1)->SetSwitch(false);
    scene.AddDirectional(0, 0, 1);
    TestPrograms programs;
    auto state = std::make_unique<LightingShaderLightState>();
    EXPECT_TRUE(state->GatherLights(scene.Input(1), programs));
    ASSERT_EQ(state->GetRecordCount(), 1);
    EXPECT_FLOAT_EQ(state->GetSortedRecord(0).luminance, 0.15f);
    EXPECT_EQ(state->GetSortedRecord(0).kind, LightKind::Directional);
    // Towards the light: the negated world direction.
    EXPECT_FLOAT_EQ(state->GetSortedRecord(0).direction.x, -1.0f);
}

TEST_F(LightingShaderLights, FiveDirectionalLightsInOnePassKeepTheThreeHeaviest)
{
    for (bool seven : {false, true})
    {
        SCOPED_TRACE(seven ? "seven coefficients" : "plain ambient");
        LightScene scene;
        // Lit from the side (x), viewed along z: every view factor is 0.5.
        float levels[] = {0.2f, 0.9f, 0.1f, 0.7f, 0.5f};
        for (float level : levels)
            scene.AddDirectional(level, level, level);
        TestPrograms programs;
        programs.sevenCoefficients = seven;
        auto state = std::make_unique<LightingShaderLightState>();
        EXPECT_TRUE(state->GatherLights(scene.Input(1), programs));
        ASSERT_EQ(state->GetRecordCount(), 3);
        EXPECT_FLOAT_EQ(state->GetSortedRecord(0).luminance, 0.9f);
        EXPECT_FLOAT_EQ(state->GetSortedRecord(1).luminance, 0.7f);
        EXPECT_FLOAT_EQ(state->GetSortedRecord(2).luminance, 0.5f);
        ASSERT_EQ(state->GetPassCount(), 1);
        EXPECT_EQ(state->GetPass(0).lightCount, 3);
        // 0.1 and 0.2, each seen at half strength.
        EXPECT_FLOAT_EQ(state->GetAmbient()[0], 0.15f);
        EXPECT_EQ(state->HasCoefficientAmbient(), seven);
        if (seven)
        {
            EXPECT_FLOAT_EQ(state->GetCoefficient(0)[0], 0.15f);
            EXPECT_FLOAT_EQ(state->GetCoefficient(1)[0], 0.0f);
            EXPECT_EQ(state->GetFirstPassAmbientType(), 2);
        }
    }
}

TEST_F(LightingShaderLights, StudioPointLightBeyondRangeAndRadiusIsIgnored)
{
    LightScene scene;
    auto* far = scene.AddPoint(new CorvelPointLight, NiPoint3(6.5f, 0, 0), 1.0f);
    far->SetRange(5.0f); // 5 + radius 1 < 6.5
    auto* near = scene.AddPoint(new CorvelPointLight, NiPoint3(5.5f, 0, 0), 0.5f);
    near->SetRange(5.0f);
    near->SetFalloffMode(1);
    near->SetFalloff(0.25f, 0.0f);
    TestPrograms programs;
    auto state = std::make_unique<LightingShaderLightState>();
    EXPECT_TRUE(state->GatherLights(scene.Input(1), programs));
    ASSERT_EQ(state->GetRecordCount(), 1);
    const LightRecord& record = state->GetSortedRecord(0);
    EXPECT_EQ(record.source, near);
    EXPECT_EQ(record.kind, LightKind::PointSlow);
    EXPECT_FLOAT_EQ(record.attenuation, 0.25f * 5.5f * 5.5f + 1.0f);
    EXPECT_FLOAT_EQ(record.direction.x, 1.0f);
    EXPECT_FLOAT_EQ(record.weight, 0.5f * record.attenuation * (1.0f / 5.5f) * 2.0f);
}

TEST_F(LightingShaderLights, ColourFilterScalesAStudioPointLight)
{
    LightScene scene;
    auto* light = scene.AddPoint(new CorvelPointLight, NiPoint3(0.5f, 0, 0), 1.0f);
    light->SetRange(10.0f);
    CorvelLightColourFilterPtr filter = new CorvelLightColourFilter;
    filter->m_kDiffuse = NiColor(1, 0, 0);
    light->SetColourScale(filter);
    TestPrograms programs;
    auto state = std::make_unique<LightingShaderLightState>();
    state->GatherLights(scene.Input(1), programs);
    ASSERT_EQ(state->GetRecordCount(), 1);
    EXPECT_FLOAT_EQ(state->GetSortedRecord(0).luminance, 0.3f);

    filter->m_kDiffuse = NiColor(0, 0, 0);
    state->GatherLights(scene.Input(1), programs);
    EXPECT_EQ(state->GetRecordCount(), 0);
}

TEST_F(LightingShaderLights, MaxPassesAreClamped)
{
    struct Case
    {
        int32_t asked, kept;
    } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {7, 7}, {10, 10}, {25, 10}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(LightingShaderLightState::ClampMaxPasses(c.asked), c.kept) << c.asked;
        auto state = std::make_unique<LightingShaderLightState>();
        TestPrograms programs;
        state->SetMaxPasses(c.asked, programs);
        EXPECT_EQ(state->GetMaxPasses(), c.kept) << c.asked;
    }
}

TEST_F(LightingShaderLights, ThreePointLightsThatNoProgramLightsTogetherSplitOverPasses)
{
    LightScene scene;
    for (float x : {0.2f, 0.4f, 0.6f})
        scene.AddPoint(new NiPointLight, NiPoint3(x, 0, 0), 1.0f);
    TestPrograms programs;
    programs.refuseThreePoints = true;
    auto state = std::make_unique<LightingShaderLightState>();
    EXPECT_TRUE(state->GatherLights(scene.Input(2), programs));
    EXPECT_EQ(state->GetRecordCount(), 3);
    ASSERT_EQ(state->GetPassCount(), 2);
    EXPECT_EQ(state->GetPass(0).lightCount, 2);
    EXPECT_EQ(state->GetPass(1).lightCount, 1);
}

TEST_F(LightingShaderLights, EvictionTurnsTheLightestPointLightDirectional)
{
    LightScene scene;
    scene.AddPoint(new NiPointLight, NiPoint3(0.5f, 0, 0), 1.0f);
    scene.AddPoint(new NiPointLight, NiPoint3(0, 0.5f, 0), 0.8f);
    auto* distant = scene.AddPoint(new NiPointLight, NiPoint3(0, 4.0f, 0), 0.6f);
    TestPrograms programs;
    programs.refuseThreePoints = true;
    auto state = std::make_unique<LightingShaderLightState>();
    EXPECT_TRUE(state->GatherLights(scene.Input(1), programs));
    ASSERT_EQ(state->GetRecordCount(), 3);
    ASSERT_EQ(state->GetPassCount(), 1);
    EXPECT_EQ(state->GetPass(0).lightCount, 3);
    const LightRecord& folded = state->GetSortedRecord(2);
    EXPECT_EQ(folded.source, distant);
    EXPECT_EQ(folded.kind, LightKind::Directional);
    // Fast falloff 1/d at d = 4.
    EXPECT_FLOAT_EQ(folded.diffuse.r, 0.6f * 0.25f);
    EXPECT_FLOAT_EQ(folded.luminance, 0.6f * 0.25f);
    EXPECT_FLOAT_EQ(folded.weight, 0.5f * folded.luminance);
    EXPECT_FLOAT_EQ(state->GetAmbient()[0], 0.0f);
}

TEST_F(LightingShaderLights, TheHundredAndThirtyFirstLightEvictsTheLightestRecord)
{
    LightScene scene;
    // Rising strength: the last light is the heaviest; the first folds into the ambient.
    for (int i = 1; i <= 131; ++i)
        scene.AddDirectional(0.001f * i, 0, 0);
    TestPrograms programs;
    auto state = std::make_unique<LightingShaderLightState>();
    EXPECT_TRUE(state->GatherLights(scene.Input(10), programs));
    ASSERT_EQ(state->GetRecordCount(), 30);
    EXPECT_FLOAT_EQ(state->GetSortedRecord(0).diffuse.r, 0.131f);
    EXPECT_FLOAT_EQ(state->GetSortedRecord(29).diffuse.r, 0.102f);
    // Lights 1..101 at half strength.
    EXPECT_NEAR(state->GetAmbient()[0], 0.5f * 0.001f * (101 * 102 / 2), 1e-4f);
    EXPECT_EQ(state->GetPassCount(), 10);
}

TEST_F(LightingShaderLights, AmbientSkyAndRimFromAmbientLights)
{
    LightScene scene;
    auto* first = scene.AddAmbient(0.25f);
    first->SetSkyLightColour(0.2f, 0.2f, 0.4f);
    first->SetRimLightColour(0.3f, 0.3f, 0.3f); // falloff 0.15
    auto* second = scene.AddAmbient(0.25f);
    second->SetDimmer(0.5f);
    second->SetRimLightColour(1.0f, 1.0f, 1.0f);
    second->SetRimLightFalloff(0.5f);
    TestPrograms programs;
    auto state = std::make_unique<LightingShaderLightState>();
    state->GatherLights(scene.Input(1), programs);
    EXPECT_EQ(state->GetAmbientLightCount(), 2);
    EXPECT_EQ(state->GetLastAmbientLight(), second);
    EXPECT_FLOAT_EQ(state->GetAmbient()[0], 0.25f + 0.125f);
    EXPECT_TRUE(state->HasSky());
    EXPECT_FLOAT_EQ(state->GetSkyColour().b, 0.4f);
    // Colour sum x reciprocal x dimmer: 3 x 2 x 0.5 = 3 does not beat 0.9 x 6.67 = 6.
    EXPECT_TRUE(state->HasRim());
    EXPECT_FLOAT_EQ(state->GetRimColour().r, 0.3f);
    EXPECT_EQ(state->GetFirstPassAmbientType(), 1);

    second->SetRimLightFalloff(0.1f); // 3 x 10 x 0.5 = 15 beats 6
    state->GatherLights(scene.Input(1), programs);
    EXPECT_FLOAT_EQ(state->GetRimColour().r, 0.5f);
    EXPECT_FLOAT_EQ(state->GetRimFalloff(), 10.0f);
}

TEST_F(LightingShaderLights, EmissiveOnlyVertexColoursLightNothing)
{
    LightScene scene;
    scene.AddDirectional(1, 1, 1);
    NiMaterialPropertyPtr material = new NiMaterialProperty;
    material->SetEmittance(NiColor(0.1f, 0.2f, 0.3f));
    NiVertexColorPropertyPtr vertexColours = new NiVertexColorProperty;
    vertexColours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    vertexColours->SetSourceMode(NiVertexColorProperty::SOURCE_IGNORE);
    LightGatherInput input = scene.Input(4);
    input.material = material;
    input.vertexColours = vertexColours;
    TestPrograms programs;
    auto state = std::make_unique<LightingShaderLightState>();
    EXPECT_TRUE(state->GatherLights(input, programs));
    EXPECT_EQ(state->GetRecordCount(), 0);
    EXPECT_EQ(state->GetPassCount(), 1);
    EXPECT_EQ(state->GetMaxPasses(), 1);
    EXPECT_EQ(state->GetVertexColourMode(), 0);
    EXPECT_FLOAT_EQ(state->GetAmbient()[2], 0.3f);
}

// The same light state serves object after object: an emissive-only object after one lit by
// ambient lights counts none of them, so its state carries no sky.
TEST_F(LightingShaderLights, AnUnlitObjectKeepsNoAmbientLightsOfTheObjectBefore)
{
    LightScene scene;
    scene.AddAmbient(0.25f);
    scene.AddAmbient(0.5f);
    TestPrograms programs;
    auto state = std::make_unique<LightingShaderLightState>();
    ASSERT_TRUE(state->GatherLights(scene.Input(1), programs));
    ASSERT_EQ(state->GetAmbientLightCount(), 2);
    ASSERT_NE(state->GetFirstPassStateIndex(false), state->GetFirstPassStateBase());

    NiVertexColorPropertyPtr vertexColours = new NiVertexColorProperty;
    vertexColours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    vertexColours->SetSourceMode(NiVertexColorProperty::SOURCE_IGNORE);
    LightGatherInput input = scene.Input(1);
    input.vertexColours = vertexColours;
    EXPECT_TRUE(state->GatherLights(input, programs));
    EXPECT_EQ(state->GetAmbientLightCount(), 0);
    EXPECT_EQ(LightingSkyMode(state->GetAmbientLightCount(), 2), 0);
    EXPECT_EQ(state->GetFirstPassStateIndex(false), state->GetFirstPassStateBase());
    EXPECT_EQ(state->GetFirstPassStateIndex(true), state->GetFirstPassStateBase());
}

TEST_F(LightingShaderLights, LightingStateIndexAndSkyMode)
{
    struct Case
    {
        int32_t ambientLights, ambientType, skyMode;
    } skyCases[] = {{0, 2, 0}, {1, 1, 1}, {1, 2, 1}, {2, 0, 2}};
    for (const Case& c : skyCases)
        EXPECT_EQ(LightingSkyMode(c.ambientLights, c.ambientType), c.skyMode);
    EXPECT_EQ(LightingStateIndex(false, 0, 0, 0, 0), 0);
    EXPECT_EQ(LightingStateIndex(false, 0, 1, 2, 3), 25 + 10 + 3);
    EXPECT_EQ(LightingStateIndex(true, 2, 4, 4, 4), 375 + 250 + 100 + 20 + 4);
    EXPECT_EQ(LightingStateIndex(true, 2, 4, 4, 4), 749);
}

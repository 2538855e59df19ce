// Colour by normalised age, grow and fade sizes, and spin: new-particle draws and the angle's
// wrap.
#include "engine/particles/NiPSysAppearanceModifiers.h"
#include "ForceTestSupport.h"
#include "core/threads/Rand15.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using forcetest::Scene;

struct GrowFadeCase
{
    const char* what;
    float growTime;
    float fadeTime;
    uint16_t generation;
    float age;
    float lifeSpan;
    float size;
};

class GrowFadeTest : public ::testing::TestWithParam<GrowFadeCase>
{
};

// Grow and fade both apply to generation 0.
TEST_P(GrowFadeTest, SizeIsTheSmallerOfGrowAndFade)
{
    const GrowFadeCase c = GetParam();
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 0.0f));
    NiParticleInfo& info = scene.Data()->GetParticleInfo()[a];
    info.m_fAge = c.age;
    info.m_fLifeSpan = c.lifeSpan;
    info.m_usGeneration = c.generation;
    NiPSysGrowFadeModifier modifier("grow", c.growTime, 0, c.fadeTime, 0);
    modifier.Update(0.0f, scene.Data());
    EXPECT_FLOAT_EQ(scene.Data()->GetSizes()[a], c.size) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowFadeTest,
    ::testing::Values(GrowFadeCase{"both times zero", 0.0f, 0.0f, 0, 0.0f, 1.0f, 1.0f},
                      GrowFadeCase{"growing", 2.0f, 0.0f, 0, 0.5f, 10.0f, 0.25f},
                      GrowFadeCase{"just born", 2.0f, 0.0f, 0, 0.0f, 10.0f, 0.0001f},
                      GrowFadeCase{"another generation", 2.0f, 1.0f, 1, 0.1f, 0.2f, 1.0f},
                      GrowFadeCase{"fading", 0.0f, 1.0f, 0, 9.75f, 10.0f, 0.25f},
                      GrowFadeCase{"growing and fading, fade smaller", 2.0f, 1.0f, 0, 1.0f, 1.2f, 0.2f},
                      GrowFadeCase{"growing and fading, grow smaller", 2.0f, 1.0f, 0, 0.3f, 1.0f, 0.15f},
                      GrowFadeCase{"past its life", 0.0f, 1.0f, 0, 11.0f, 10.0f, 0.0001f}));

NiColorDataPtr ThreeColours()
{
    NiColorDataPtr colors = new NiColorData;
    colors->ReplaceKeys(
        animtest::MakeKeys<ColorKey>(
            KEY_COLOR, INTERP_LIN,
            {{0.2f, NiColorA(1, 0, 0, 1)}, {0.6f, NiColorA(0, 1, 0, 1)}, {0.8f, NiColorA(0, 0, 1, 0)}}),
        3, INTERP_LIN);
    return colors;
}

struct ColorCase
{
    const char* what;
    float age;
    float lifeSpan;
    NiColorA color;
};

class ColorTest : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(ColorTest, ColourFollowsTheKeysByNormalisedAgeClampedToTheKeyTimes)
{
    const ColorCase c = GetParam();
    Scene scene(4, true, false);
    const uint16_t a = scene.Add(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 0.0f));
    scene.Data()->GetParticleInfo()[a].m_fAge = c.age;
    scene.Data()->GetParticleInfo()[a].m_fLifeSpan = c.lifeSpan;
    NiColorDataPtr colors = ThreeColours();
    NiPSysColorModifier modifier("colour", colors);
    EXPECT_FLOAT_EQ(modifier.GetFirstKeyTime(), 0.2f);
    EXPECT_FLOAT_EQ(modifier.GetLastKeyTime(), 0.8f);
    modifier.Update(0.0f, scene.Data());
    const NiColorA& got = scene.Data()->GetColors()[a];
    EXPECT_NEAR(got.r, c.color.r, 1e-5f) << c.what;
    EXPECT_NEAR(got.g, c.color.g, 1e-5f) << c.what;
    EXPECT_NEAR(got.b, c.color.b, 1e-5f) << c.what;
    EXPECT_NEAR(got.a, c.color.a, 1e-5f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorTest,
    ::testing::Values(ColorCase{"young, clamped to the first key", 0.0f, 10.0f, NiColorA(1, 0, 0, 1)},
                      ColorCase{"between keys", 4.0f, 10.0f, NiColorA(0.5f, 0.5f, 0, 1)},
                      ColorCase{"at the second key", 6.0f, 10.0f, NiColorA(0, 1, 0, 1)},
                      ColorCase{"past its life, the last key", 12.0f, 10.0f, NiColorA(0, 0, 1, 0)},
                      ColorCase{"no life span and no age, the first key", 0.0f, 0.0f, NiColorA(1, 0, 0, 1)}));

TEST(NiPSysColorModifierTest, SingleKeyColoursEveryParticleAndDataIsShared)
{
    Scene scene(4, true, false);
    scene.Add(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 0.0f));
    scene.Data()->GetParticleInfo()[0].m_fAge = 3.0f;
    scene.Data()->GetParticleInfo()[0].m_fLifeSpan = 4.0f;
    NiColorDataPtr colors = new NiColorData;
    colors->ReplaceKeys(
        animtest::MakeKeys<ColorKey>(KEY_COLOR, INTERP_LIN, {{0.5f, NiColorA(0.25f, 0.5f, 0.75f, 1)}}), 1,
        INTERP_LIN);
    NiPSysColorModifier modifier("colour", colors);
    modifier.Update(0.0f, scene.Data());
    EXPECT_EQ(scene.Data()->GetColors()[0], NiColorA(0.25f, 0.5f, 0.75f, 1));

    NiCloningProcess cloning;
    NiPointer<NiPSysColorModifier> clone = static_cast<NiPSysColorModifier*>(modifier.CreateClone(cloning));
    EXPECT_EQ(clone->GetColorData(), colors);
    EXPECT_TRUE(clone->IsEqual(&modifier));
}

TEST(NiPSysRotationModifierTest, AnglesAdvanceAndWrap)
{
    Scene scene(8, false, true);
    struct Case
    {
        float angle;
        float speed;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 2.0f, 2.0f},                                // plain advance over half a second
        {6.0f, 2.0f, 7.0f - 6.2831854820251465f},          // past a full turn
        {31.0f, 2.0f, 0.0f},                               // past ten half-turns: reset, not wrapped
        {-20.0f, -2.0f, -21.0f},                           // negative angles are left
        {19.0f, 0.0f, 19.0f - 3.0f * 6.2831854820251465f}, // wrapped until within a turn
    };
    for (const Case& c : cases)
    {
        const uint16_t slot = scene.Add(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 0.0f), 0.5f);
        scene.Data()->GetRotationAngles()[slot] = c.angle;
        scene.Data()->GetRotationSpeeds()[slot] = c.speed;
    }
    NiPSysRotationModifier modifier("spin", 0.0f, 0.0f, false, 0.0f, 0.0f, false, NiPoint3(1.0f, 0.0f, 0.0f));
    modifier.Update(1.0f, scene.Data());
    for (uint16_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(scene.Data()->GetRotationAngles()[i], cases[i].expected, 1e-5f) << "case " << i;
    }
}

TEST(NiPSysRotationModifierTest, NewParticleDrawsAngleThenSpeedThenSign)
{
    Scene scene(4, false, true);
    const uint16_t slot = scene.Add(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 0.0f));
    NiPSysRotationModifier modifier("spin", 3.0f, 1.0f, true, 0.5f, 0.25f, false, NiPoint3(0.0f, 2.0f, 0.0f));
    Rand15Seed(21);
    const float angleDraw = static_cast<float>(Rand15()) * 6.103701889514923e-05f - 1.0f;
    const float speedDraw = static_cast<float>(Rand15()) * 6.103701889514923e-05f - 1.0f;
    const bool keepSign = static_cast<float>(Rand15()) * (1.0f / 32767.0f) > 0.5f;
    Rand15Seed(21);
    modifier.InitializeNewParticle(scene.Data(), slot);
    EXPECT_FLOAT_EQ(scene.Data()->GetRotationAngles()[slot], 0.5f + 0.25f * angleDraw);
    const float speed = 3.0f + 1.0f * speedDraw;
    EXPECT_FLOAT_EQ(scene.Data()->GetRotationSpeeds()[slot], keepSign ? speed : -speed);
}

TEST(NiPSysRotationModifierTest, AxesAreRandomUnitsOrTheInitialAxisAsIs)
{
    Scene scene(64, false, true);
    auto* axes = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 64));
    scene.Data()->SetRotationAxes(axes);
    NiPSysRotationModifier random("spin", 1.0f, 0.0f, true, 0.0f, 0.0f, true, NiPoint3(1.0f, 0.0f, 0.0f));
    Rand15Seed(5);
    int negative = 0;
    float lowestZ = 1.0f;
    for (uint16_t i = 0; i < 48; ++i)
    {
        const uint16_t slot = scene.Add(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 0.0f));
        random.InitializeNewParticle(scene.Data(), slot);
        EXPECT_NEAR(scene.Data()->GetRotationAxes()[slot].Length(), 1.0f, 1e-5f);
        lowestZ = std::min(lowestZ, scene.Data()->GetRotationAxes()[slot].z);
        negative += scene.Data()->GetRotationSpeeds()[slot] < 0.0f ? 1 : 0;
    }
    // The axes spread over the sphere and the signs split.
    EXPECT_LT(lowestZ, 0.0f);
    EXPECT_GT(negative, 8);
    EXPECT_LT(negative, 40);

    NiPSysRotationModifier fixed("spin", 1.0f, 0.0f, false, 0.0f, 0.0f, false, NiPoint3(0.0f, 3.0f, 4.0f));
    const uint16_t slot = scene.Add(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 0.0f));
    fixed.InitializeNewParticle(scene.Data(), slot);
    EXPECT_EQ(scene.Data()->GetRotationAxes()[slot], NiPoint3(0.0f, 3.0f, 4.0f));
}
} // namespace

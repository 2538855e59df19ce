// Gravity, drag and bomb: the vectors of each force, the loops kept per case against the general
// formula, and the cases a file can bring that push nothing.
#include "engine/particles/NiPSysForceModifiers.h"
#include "ForceTestSupport.h"
#include "core/threads/Rand15.h"
#include "engine/core/math/NiMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using forcetest::HasLine;
using forcetest::Scene;
using forcetest::ViewerLines;

const NiPoint3 kZero(0.0f, 0.0f, 0.0f);

TEST(NiPSysGravityModifierTest, DefaultPlanarGravityAddsOnePointSixPerSecondAlongX)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(3.0f, -2.0f, 5.0f), NiPoint3(1.0f, 2.0f, 3.0f), 0.0f);
    const uint16_t b = scene.Add(NiPoint3(-7.0f, 1.0f, 0.0f), kZero, 0.25f);
    NiPSysGravityModifier gravity("gravity", scene.m_object, NiPoint3(1.0f, 0.0f, 0.0f), 0.0f, 1.0f,
                                  NiPSysGravityModifier::FORCE_PLANAR, 0.0f, 1.0f);
    gravity.SetSystemPointer(scene.m_system);
    gravity.Update(0.5f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(1.0f + 1.6f * 0.5f, 2.0f, 3.0f), 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(b), NiPoint3(1.6f * 0.25f, 0.0f, 0.0f), 1e-6f);
}

TEST(NiPSysGravityModifierTest, NoObjectOrSameTimeLeavesVelocities)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.5f, 0.0f, 0.0f), 1.0f);
    NiPSysGravityModifier gravity("gravity", nullptr, NiPoint3(0.0f, 0.0f, -1.0f), 0.0f, 3.0f,
                                  NiPSysGravityModifier::FORCE_PLANAR, 0.0f, 1.0f);
    gravity.SetSystemPointer(scene.m_system);
    gravity.Update(2.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.5f, 0.0f, 0.0f), 0.0f);
    gravity.SetGravityObj(scene.m_object);
    gravity.Update(1.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.5f, 0.0f, 0.0f), 0.0f);
}

TEST(NiPSysGravityModifierTest, SphericalGravityPullsTowardTheObjectAndLeavesOneOnIt)
{
    Scene scene;
    scene.m_object->SetTranslate(NiPoint3(0.0f, 4.0f, 0.0f));
    scene.m_root->Update(0.0f);
    const uint16_t below = scene.Add(kZero, kZero);
    const uint16_t on = scene.Add(NiPoint3(0.0f, 4.0f, 0.0f), kZero);
    NiPSysGravityModifier gravity("gravity", scene.m_object, NiPoint3(1.0f, 0.0f, 0.0f), 0.0f, 2.0f,
                                  NiPSysGravityModifier::FORCE_SPHERICAL, 0.0f, 1.0f);
    gravity.SetSystemPointer(scene.m_system);
    gravity.Update(1.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(below), NiPoint3(0.0f, 3.2f, 0.0f), 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(on), kZero, 0.0f);
}

TEST(NiPSysGravityModifierTest, PlanarDecayFallsOffAlikeOnBothSides)
{
    Scene scene;
    scene.m_object->SetTranslate(NiPoint3(0.0f, 0.0f, 1.0f));
    scene.m_root->Update(0.0f);
    const uint16_t above = scene.Add(NiPoint3(5.0f, 0.0f, 3.0f), kZero);
    const uint16_t below = scene.Add(NiPoint3(-5.0f, 2.0f, -1.0f), kZero);
    NiPSysGravityModifier gravity("gravity", scene.m_object, NiPoint3(0.0f, 0.0f, -2.0f), 0.5f, 1.0f,
                                  NiPSysGravityModifier::FORCE_PLANAR, 0.0f, 1.0f);
    gravity.SetSystemPointer(scene.m_system);
    gravity.Update(1.0f, scene.Data());
    const float expected = -1.6f * std::exp(-0.5f * 2.0f);
    EXPECT_POINT_NEAR(scene.Velocity(above), NiPoint3(0.0f, 0.0f, expected), 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(below), NiPoint3(0.0f, 0.0f, expected), 1e-6f);
}

TEST(NiPSysGravityModifierTest, UnknownForceTypeAppliesNothingAndIsListedUnknown)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(1.0f, 1.0f, 1.0f), NiPoint3(0.0f, 1.0f, 0.0f));
    NiPSysGravityModifier gravity("gravity", scene.m_object, NiPoint3(1.0f, 0.0f, 0.0f), 0.0f, 1.0f,
                                  static_cast<NiPSysGravityModifier::ForceType>(2), 0.0f, 1.0f);
    gravity.SetSystemPointer(scene.m_system);
    gravity.Update(1.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_TRUE(HasLine(ViewerLines(&gravity), "Force Type = Unknown"));
    gravity.SetForceType(NiPSysGravityModifier::FORCE_SPHERICAL);
    EXPECT_TRUE(HasLine(ViewerLines(&gravity), "Force Type = FORCE_SPHERICAL"));
}

// The general formula, written once, against which each specialised loop is checked.
NiPoint3 GeneralGravity(const NiPoint3& p, const NiPoint3& v, float dt, const NiPoint3& centre,
                        const NiPoint3& axis, bool spherical, float decay, float strength, float turbulence,
                        float scale)
{
    NiPoint3 r(0.0f, 0.0f, 0.0f);
    if (turbulence != 0.0f)
    {
        const float k = turbulence * scale * 500.0f;
        r.x = (static_cast<float>(Rand15()) * 6.103701889514923e-05f - 1.0f) * k;
        r.y = (static_cast<float>(Rand15()) * 6.103701889514923e-05f - 1.0f) * k;
        r.z = (static_cast<float>(Rand15()) * 6.103701889514923e-05f - 1.0f) * k;
    }
    NiPoint3 g;
    float f = 1.0f;
    if (spherical)
    {
        g = centre - p;
        const float length = g.Length();
        g = length > 1e-6f ? g / length : NiPoint3(0.0f, 0.0f, 0.0f);
        if (decay != 0.0f)
        {
            f = std::exp(-decay * length);
        }
    }
    else
    {
        g = axis;
        if (decay != 0.0f)
        {
            f = std::exp(-decay * std::fabs((centre - p) * axis));
        }
    }
    return v + (g * (strength * 1.6f) * f + r) * dt;
}

struct GravityCase
{
    bool spherical;
    float decay;
    float turbulence;
};

class GravityLoopTest : public ::testing::TestWithParam<GravityCase>
{
};

TEST_P(GravityLoopTest, SpecialisedLoopMatchesTheGeneralFormula)
{
    const GravityCase c = GetParam();
    Scene scene;
    NiMatrix3 turn;
    turn.MakeZRotation(0.7f);
    scene.m_object->SetRotate(turn);
    scene.m_object->SetTranslate(NiPoint3(1.0f, -2.0f, 0.5f));
    scene.m_root->Update(0.0f);
    std::vector<NiPoint3> positions;
    std::vector<NiPoint3> velocities;
    std::vector<float> lastUpdates;
    for (int i = 0; i < 9; ++i)
    {
        positions.emplace_back(static_cast<float>(i) - 4.0f, 0.5f * static_cast<float>(i), -1.0f);
        velocities.emplace_back(0.1f * static_cast<float>(i), -0.2f, 0.3f);
        lastUpdates.push_back(0.1f * static_cast<float>(i % 3));
        scene.Add(positions.back(), velocities.back(), lastUpdates.back());
    }
    const NiPoint3 storedAxis(0.0f, 2.0f, 1.0f);
    NiPSysGravityModifier gravity("gravity", scene.m_object, storedAxis, c.decay, 1.25f,
                                  c.spherical ? NiPSysGravityModifier::FORCE_SPHERICAL
                                              : NiPSysGravityModifier::FORCE_PLANAR,
                                  c.turbulence, 0.5f);
    gravity.SetSystemPointer(scene.m_system);
    Rand15Seed(11);
    gravity.Update(0.75f, scene.Data());

    NiPoint3 axis = turn * storedAxis;
    axis.Unitize();
    Rand15Seed(11);
    for (uint16_t i = 0; i < positions.size(); ++i)
    {
        const NiPoint3 expected =
            GeneralGravity(positions[i], velocities[i], 0.75f - lastUpdates[i], NiPoint3(1.0f, -2.0f, 0.5f),
                           axis, c.spherical, c.decay, 1.25f, c.turbulence, 0.5f);
        EXPECT_POINT_NEAR(scene.Velocity(i), expected, 1e-4f) << "particle " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCombination, GravityLoopTest,
                         ::testing::Values(GravityCase{false, 0.0f, 0.0f}, GravityCase{false, 0.3f, 0.0f},
                                           GravityCase{false, 0.0f, 0.002f}, GravityCase{false, 0.3f, 0.002f},
                                           GravityCase{true, 0.0f, 0.0f}, GravityCase{true, 0.3f, 0.0f},
                                           GravityCase{true, 0.0f, 0.002f}, GravityCase{true, 0.3f, 0.002f}));

struct DragCase
{
    const char* what;
    NiPoint3 position;
    float dt;
    float percentage;
    NiPoint3 expected;
};

class DragTest : public ::testing::TestWithParam<DragCase>
{
};

// Axis +x, range 2, falloff 6; velocity (4, 1, 0).
TEST_P(DragTest, RemovesAShareOfTheAxialVelocity)
{
    const DragCase c = GetParam();
    Scene scene;
    const uint16_t a = scene.Add(c.position, NiPoint3(4.0f, 1.0f, 0.0f), 0.0f);
    NiPSysDragModifier drag("drag", scene.m_object, NiPoint3(3.0f, 0.0f, 0.0f), c.percentage, 2.0f, 6.0f);
    drag.SetSystemPointer(scene.m_system);
    drag.Update(c.dt, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), c.expected, 1e-5f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragTest,
    ::testing::Values(
        DragCase{"in range", NiPoint3(1.0f, 0.0f, 0.0f), 0.01f, 0.5f,
                 NiPoint3(4.0f - 4.0f * 0.01f * 30.000028610229492f * 0.5f, 1.0f, 0.0f)},
        DragCase{"halfway to the falloff takes half", NiPoint3(0.0f, 4.0f, 0.0f), 0.01f, 0.5f,
                 NiPoint3(4.0f - 4.0f * 0.01f * 30.000028610229492f * 0.25f, 1.0f, 0.0f)},
        DragCase{"beyond the falloff", NiPoint3(0.0f, 0.0f, 6.0f), 0.01f, 0.5f, NiPoint3(4.0f, 1.0f, 0.0f)},
        DragCase{"more than all removes the axial part only", NiPoint3(1.0f, 0.0f, 0.0f), 0.1f, 0.5f,
                 NiPoint3(0.0f, 1.0f, 0.0f)},
        DragCase{"zero percentage", NiPoint3(1.0f, 0.0f, 0.0f), 0.1f, 0.0f, NiPoint3(4.0f, 1.0f, 0.0f)},
        DragCase{"negative percentage", NiPoint3(1.0f, 0.0f, 0.0f), 0.1f, -1.0f,
                 NiPoint3(4.0f, 1.0f, 0.0f)}));

TEST(NiPSysDragModifierTest, DefaultRangeReachesEveryParticle)
{
    Scene scene;
    const uint16_t far = scene.Add(NiPoint3(1e18f, 0.0f, 0.0f), NiPoint3(2.0f, 0.0f, 0.0f));
    NiPSysDragModifier drag;
    drag.SetDragObj(scene.m_object);
    drag.SetSystemPointer(scene.m_system);
    drag.Update(0.1f, scene.Data());
    EXPECT_NEAR(scene.Velocity(far).x, 2.0f - 2.0f * 0.1f * 30.000028610229492f * 0.05f, 1e-5f);
}

struct BombCase
{
    const char* what;
    uint32_t decayType;
    uint32_t symmetry;
    float decay;
    NiPoint3 position;
    NiPoint3 expected;
};

class BombTest : public ::testing::TestWithParam<BombCase>
{
};

// Bomb at (0, 0, 1), axis +z, deltaV 2, dt 0.5.
TEST_P(BombTest, PushesAwayByItsSymmetry)
{
    const BombCase c = GetParam();
    Scene scene;
    scene.m_object->SetTranslate(NiPoint3(0.0f, 0.0f, 1.0f));
    scene.m_root->Update(0.0f);
    const uint16_t a = scene.Add(c.position, kZero, 0.5f);
    NiPSysBombModifier bomb("bomb", scene.m_object, NiPoint3(0.0f, 0.0f, 1.0f), c.decay, 2.0f,
                            static_cast<NiPSysBombModifier::DecayType>(c.decayType),
                            static_cast<NiPSysBombModifier::SymmType>(c.symmetry));
    bomb.SetSystemPointer(scene.m_system);
    bomb.Update(1.0f, scene.Data());
    const NiPoint3 v = scene.Velocity(a);
    EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) << c.what;
    EXPECT_POINT_NEAR(v, c.expected, 1e-5f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BombTest,
    ::testing::Values(
        BombCase{"spherical, no decay, far away", 0, 0, 1.0f, NiPoint3(30.0f, 0.0f, 1.0f),
                 NiPoint3(1.0f, 0.0f, 0.0f)},
        BombCase{"linear decay cuts off beyond the decay", 1, 0, 4.0f, NiPoint3(5.0f, 0.0f, 1.0f), kZero},
        BombCase{"linear decay inside", 1, 0, 4.0f, NiPoint3(0.0f, 3.0f, 1.0f),
                 NiPoint3(0.0f, 1.0f * 0.25f, 0.0f)},
        BombCase{"exponential decay", 2, 0, 4.0f, NiPoint3(0.0f, -2.0f, 1.0f),
                 NiPoint3(0.0f, -std::exp(-0.5f), 0.0f)},
        BombCase{"planar above", 0, 2, 0.0f, NiPoint3(3.0f, 3.0f, 2.0f), NiPoint3(0.0f, 0.0f, 1.0f)},
        BombCase{"planar below", 0, 2, 0.0f, NiPoint3(3.0f, 3.0f, -2.0f), NiPoint3(0.0f, 0.0f, -1.0f)},
        BombCase{"cylindrical pushes across the axis", 0, 1, 0.0f, NiPoint3(0.0f, 2.0f, 7.0f),
                 NiPoint3(0.0f, 1.0f, 0.0f)},
        BombCase{"cylindrical cut-off uses the distance to the centre", 1, 1, 3.0f,
                 NiPoint3(0.0f, 1.0f, 5.0f), kZero},
        BombCase{"a particle at the centre is not pushed", 0, 0, 0.0f, NiPoint3(0.0f, 0.0f, 1.0f), kZero},
        BombCase{"linear decay of zero pushes nothing", 1, 0, 0.0f, NiPoint3(0.0f, 0.0f, 1.0f), kZero},
        BombCase{"exponential decay below zero pushes nothing", 2, 0, -1.0f, NiPoint3(0.0f, 0.0f, 2.0f),
                 kZero},
        BombCase{"unknown symmetry pushes nothing", 0, 3, 0.0f, NiPoint3(1.0f, 0.0f, 1.0f), kZero},
        BombCase{"unknown decay type has no falloff", 5, 0, 10.0f, NiPoint3(4.0f, 0.0f, 1.0f),
                 NiPoint3(1.0f, 0.0f, 0.0f)}));

TEST(NiPSysBombModifierTest, WithoutObjectActsAboutTheSystemOrigin)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(0.0f, 0.0f, 3.0f), kZero, 0.0f);
    const uint16_t same = scene.Add(NiPoint3(0.0f, 0.0f, 3.0f), kZero, 1.0f);
    NiPSysBombModifier bomb("bomb", nullptr, NiPoint3(0.0f, 0.0f, 2.0f), 0.0f, 1.0f, NiPSysBombModifier::NONE,
                            NiPSysBombModifier::PLANAR);
    bomb.SetSystemPointer(scene.m_system);
    bomb.Update(1.0f, scene.Data());
    // The stored axis is used as is, so its length scales the push.
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 0.0f, 2.0f), 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(same), kZero, 0.0f);
}

TEST(NiPSysBombModifierTest, ViewerNamesTheEnumerations)
{
    NiPSysBombModifier bomb("bomb", nullptr, NiPoint3(1.0f, 0.0f, 0.0f), 1.0f, 1.0f,
                            NiPSysBombModifier::EXPONENTIAL, NiPSysBombModifier::CYLINDRICAL);
    std::vector<std::string> lines = ViewerLines(&bomb);
    EXPECT_TRUE(HasLine(lines, "Bomb Object = None"));
    EXPECT_TRUE(HasLine(lines, "Decay Type = EXPONENTIAL"));
    EXPECT_TRUE(HasLine(lines, "Symmetry Type = CYLINDRICAL"));
    bomb.SetDecayType(static_cast<NiPSysBombModifier::DecayType>(7));
    bomb.SetSymmType(static_cast<NiPSysBombModifier::SymmType>(9));
    lines = ViewerLines(&bomb);
    EXPECT_TRUE(HasLine(lines, "Decay Type = Unknown"));
    EXPECT_TRUE(HasLine(lines, "Symmetry Type = Unknown"));
}
} // namespace

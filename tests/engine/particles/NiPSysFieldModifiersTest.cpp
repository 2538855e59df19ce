// Fields and moving air: each field's vectors, attenuation and reach, the specialised loops
// against the general formulas, and the air field's pull toward the air's velocity.
#include "engine/particles/NiPSysFieldModifiers.h"
#include "ForceTestSupport.h"
#include "core/threads/Rand15.h"
#include "engine/core/math/NiMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using forcetest::Scene;

const NiPoint3 kOrigin(0.0f, 0.0f, 0.0f);

TEST(NiPSysGravityFieldTest, PullsAlongItsDirection)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(3.0f, 1.0f, 0.0f), kOrigin, 0.0f);
    NiPSysGravityFieldModifier field("gravity", scene.m_object, 9.8f, 0.0f, false, 0.0f,
                                     NiPoint3(0.0f, -1.0f, 0.0f));
    field.SetSystemPointer(scene.m_system);
    field.Update(0.5f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, -4.9f, 0.0f), 1e-5f);
}

struct AttenuationCase
{
    float distance;
    float share;
};

class GravityFieldAttenuationTest : public ::testing::TestWithParam<AttenuationCase>
{
};

TEST_P(GravityFieldAttenuationTest, DividesByDistanceToTheAttenuationNeverBelowOne)
{
    const AttenuationCase c = GetParam();
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(c.distance, 0.0f, 0.0f), kOrigin, 0.0f);
    NiPSysGravityFieldModifier field("gravity", scene.m_object, 1.0f, 2.0f, false, 0.0f,
                                     NiPoint3(0.0f, 0.0f, 2.0f));
    field.SetSystemPointer(scene.m_system);
    field.Update(1.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 0.0f, c.share), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Distances, GravityFieldAttenuationTest,
                         ::testing::Values(AttenuationCase{4.0f, 1.0f / 16.0f}, AttenuationCase{0.5f, 1.0f},
                                           AttenuationCase{0.0f, 1.0f}, AttenuationCase{2.0f, 0.25f}));

TEST(NiPSysGravityFieldTest, ZeroDirectionAndZeroMagnitudeDoNothing)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(1.0f, 2.0f, 3.0f), 0.0f);
    NiPSysGravityFieldModifier field("gravity", scene.m_object, 5.0f, 0.0f, false, 0.0f, kOrigin);
    field.SetSystemPointer(scene.m_system);
    field.Update(1.0f, scene.Data());
    field.SetDirection(NiPoint3(1.0f, 0.0f, 0.0f));
    field.SetMagnitude(0.0f);
    field.Update(2.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(1.0f, 2.0f, 3.0f), 0.0f);
}

struct DragFieldCase
{
    const char* what;
    bool useDirection;
    NiPoint3 direction;
    float dt;
    NiPoint3 expected;
};

class DragFieldTest : public ::testing::TestWithParam<DragFieldCase>
{
};

// Magnitude 1, no attenuation; velocity (4, 0, 0).
TEST_P(DragFieldTest, SlowsByTheTimeStep)
{
    const DragFieldCase c = GetParam();
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(2.0f, 0.0f, 0.0f), NiPoint3(4.0f, 0.0f, 0.0f), 0.0f);
    NiPSysDragFieldModifier field("drag", scene.m_object, 1.0f, 0.0f, false, 0.0f, c.useDirection,
                                  c.direction);
    field.SetSystemPointer(scene.m_system);
    field.Update(c.dt, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), c.expected, 1e-6f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragFieldTest,
    ::testing::Values(
        DragFieldCase{"a quarter second keeps 75 %", false, kOrigin, 0.25f, NiPoint3(3.0f, 0.0f, 0.0f)},
        DragFieldCase{"a second or more stops", false, kOrigin, 1.0f, kOrigin},
        DragFieldCase{"across the direction has no drag", true, NiPoint3(0.0f, 1.0f, 0.0f), 0.25f,
                      NiPoint3(4.0f, 0.0f, 0.0f)},
        DragFieldCase{"against the direction speeds up", true, NiPoint3(-1.0f, 0.0f, 0.0f), 0.25f,
                      NiPoint3(5.0f, 0.0f, 0.0f)},
        DragFieldCase{"a zero direction drags fully", true, kOrigin, 0.25f, NiPoint3(3.0f, 0.0f, 0.0f)}));

TEST(NiPSysDragFieldTest, AttenuationDividesByDistance)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(0.0f, 3.0f, 0.0f), NiPoint3(0.0f, 8.0f, 0.0f), 0.0f);
    NiPSysDragFieldModifier field("drag", scene.m_object, 1.0f, 1.0f, false, 0.0f, false, kOrigin);
    field.SetSystemPointer(scene.m_system);
    field.Update(1.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 8.0f - 8.0f * 0.25f, 0.0f), 1e-6f);
}

TEST(NiPSysRadialFieldTest, PushGrowsWithOffsetAndTypeZeroIgnoresAttenuation)
{
    Scene scene;
    const uint16_t near = scene.Add(NiPoint3(1.0f, 0.0f, 0.0f), kOrigin, 0.0f);
    const uint16_t far = scene.Add(NiPoint3(0.0f, 2.0f, 0.0f), kOrigin, 0.0f);
    NiPSysRadialFieldModifier field("radial", scene.m_object, 1.0f, 1.0f, false, 0.0f, 0.0f);
    field.SetSystemPointer(scene.m_system);
    field.Update(1.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(near), NiPoint3(1.0f, 0.0f, 0.0f), 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(far), NiPoint3(0.0f, 2.0f, 0.0f), 1e-6f);

    scene.Velocity(near) = kOrigin;
    scene.Velocity(far) = kOrigin;
    field.SetRadialType(1.0f);
    field.Update(2.0f, scene.Data());
    // Per unit of offset the far particle gets half the push.
    EXPECT_POINT_NEAR(scene.Velocity(near), NiPoint3(2.0f, 0.0f, 0.0f), 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(far), NiPoint3(0.0f, 2.0f, 0.0f), 1e-6f);
}

TEST(NiPSysRadialFieldTest, TypeIsClampedBySetterButNotByTheStream)
{
    NiPSysRadialFieldModifier field("radial", nullptr, 1.0f, 1.0f, false, 0.0f, 3.0f);
    EXPECT_EQ(field.GetRadialType(), 1.0f);
    field.SetRadialType(-0.5f);
    EXPECT_EQ(field.GetRadialType(), 0.0f);
}

TEST(NiPSysTurbulenceFieldTest, KicksAtMostOncePerPeriod)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(1.0f, 0.0f, 0.0f), kOrigin, 0.0f);
    NiPSysTurbulenceFieldModifier field("turbulence", scene.m_object, 2.0f, 0.0f, false, 0.0f, 10.0f);
    field.SetSystemPointer(scene.m_system);
    EXPECT_FLOAT_EQ(field.GetPeriod(), 0.1f);

    Rand15Seed(3);
    field.Update(1.0f, scene.Data());
    Rand15Seed(3);
    NiPoint3 expected;
    expected.x = (static_cast<float>(Rand15()) * 6.103701889514923e-05f - 1.0f) * 2.0f;
    expected.y = (static_cast<float>(Rand15()) * 6.103701889514923e-05f - 1.0f) * 2.0f;
    expected.z = (static_cast<float>(Rand15()) * 6.103701889514923e-05f - 1.0f) * 2.0f;
    EXPECT_POINT_NEAR(scene.Velocity(a), expected, 1e-6f);
    EXPECT_GT(scene.Velocity(a).Length(), 0.0f);

    const NiPoint3 afterFirst = scene.Velocity(a);
    field.Update(1.05f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), afterFirst, 0.0f);
    field.Update(1.1f, scene.Data());
    EXPECT_GT((scene.Velocity(a) - afterFirst).Length(), 0.0f);
    EXPECT_FLOAT_EQ(field.GetLastKickTime(), 1.1f);
}

TEST(NiPSysTurbulenceFieldTest, FrequencyZeroKicksOnceAndMagnitudeZeroStillAdvances)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(1.0f, 0.0f, 0.0f), kOrigin, 0.0f);
    NiPSysTurbulenceFieldModifier field("turbulence", scene.m_object, 1.0f, 0.0f, false, 0.0f, 0.0f);
    field.SetSystemPointer(scene.m_system);
    EXPECT_EQ(field.GetPeriod(), 10000.0f);
    field.Update(0.0f, scene.Data());
    const NiPoint3 kicked = scene.Velocity(a);
    EXPECT_GT(kicked.Length(), 0.0f);
    field.Update(500.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), kicked, 0.0f);

    NiPSysTurbulenceFieldModifier still("still", scene.m_object, 0.0f, 0.0f, false, 0.0f, 1.0f);
    still.Update(4.0f, scene.Data());
    EXPECT_EQ(still.GetLastKickTime(), 4.0f);
}

TEST(NiPSysVortexFieldTest, SwirlsCounterClockwiseAboutItsAxis)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(1.0f, 0.0f, 0.0f), kOrigin, 0.0f);
    const uint16_t onAxis = scene.Add(NiPoint3(0.0f, 0.0f, 5.0f), kOrigin, 0.0f);
    NiPSysVortexFieldModifier field("vortex", scene.m_object, 2.0f, 0.0f, false, 0.0f,
                                    NiPoint3(0.0f, 0.0f, 1.0f));
    field.SetSystemPointer(scene.m_system);
    field.Update(0.5f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 1.0f, 0.0f), 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(onAxis), kOrigin, 0.0f);
}

TEST(NiPSysVortexFieldTest, ZeroDirectionDisables)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(1.0f, 0.0f, 0.0f), kOrigin, 0.0f);
    NiPSysVortexFieldModifier field("vortex", scene.m_object, 2.0f, 0.0f, false, 0.0f, kOrigin);
    field.SetSystemPointer(scene.m_system);
    field.Update(0.5f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), kOrigin, 0.0f);
}

TEST(NiPSysFieldModifierTest, MaxDistanceZeroReachesOnlyTheObjectsPositionAndNegativeReachesNone)
{
    Scene scene;
    const uint16_t at = scene.Add(kOrigin, kOrigin, 0.0f);
    const uint16_t off = scene.Add(NiPoint3(0.001f, 0.0f, 0.0f), kOrigin, 0.0f);
    NiPSysGravityFieldModifier field("gravity", scene.m_object, 1.0f, 0.0f, true, 0.0f,
                                     NiPoint3(1.0f, 0.0f, 0.0f));
    field.SetSystemPointer(scene.m_system);
    field.Update(1.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(at), NiPoint3(1.0f, 0.0f, 0.0f), 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(off), kOrigin, 0.0f);

    field.SetMaxDistance(-5.0f);
    field.Update(2.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(at), NiPoint3(1.0f, 0.0f, 0.0f), 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(off), kOrigin, 0.0f);
}

// The general formula of each field, against which every specialised loop is checked.
enum class FieldKind
{
    Gravity,
    Drag,
    Radial,
    Vortex
};

struct LoopCase
{
    FieldKind kind;
    float attenuation;
    bool useMax;
};

NiPoint3 GeneralField(const LoopCase& c, const NiPoint3& p, const NiPoint3& v, float dt,
                      const NiPoint3& centre, const NiPoint3& unitAxis, float magnitude, float maxDistance)
{
    const NiPoint3 r = p - centre;
    const float d2 = r.SqrLength();
    const float dist = std::sqrt(d2);
    if (dt == 0.0f || (c.useMax && !(dist <= maxDistance)))
    {
        return v;
    }
    switch (c.kind)
    {
    case FieldKind::Gravity:
    {
        const float q =
            (c.attenuation == 0.0f || d2 == 0.0f) ? 1.0f : std::max(1.0f, std::pow(dist, c.attenuation));
        return v + unitAxis * (dt / q * magnitude);
    }
    case FieldKind::Drag:
    {
        const float k = dt * magnitude / (c.attenuation * dist + 1.0f);
        return k < 1.0f ? v - v * k : NiPoint3(0.0f, 0.0f, 0.0f);
    }
    case FieldKind::Radial:
    {
        const float q = (c.attenuation == 0.0f || d2 == 0.0f)
                            ? 1.0f
                            : std::max(1.0f, std::pow(dist, c.attenuation) * 0.5f);
        return v + r * (dt / q * magnitude);
    }
    case FieldKind::Vortex:
    {
        if ((c.attenuation != 0.0f || c.useMax) && dist == 0.0f)
        {
            return v;
        }
        const NiPoint3 across = r - unitAxis * (unitAxis * r);
        NiPoint3 w = unitAxis.Cross(across);
        const float length = w.Length();
        w = length > 1e-6f ? w / length : NiPoint3(0.0f, 0.0f, 0.0f);
        const float scale =
            c.attenuation != 0.0f ? dt / std::pow(dist, c.attenuation) * magnitude : dt * magnitude;
        return v + w * scale;
    }
    }
    return v;
}

class FieldLoopTest : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P(FieldLoopTest, SpecialisedLoopMatchesTheGeneralFormula)
{
    const LoopCase c = GetParam();
    Scene scene;
    NiMatrix3 turn;
    turn.MakeXRotation(0.4f);
    scene.m_object->SetRotate(turn);
    const NiPoint3 centre(0.5f, -1.0f, 2.0f);
    scene.m_object->SetTranslate(centre);
    scene.m_root->Update(0.0f);
    std::vector<NiPoint3> positions;
    std::vector<NiPoint3> velocities;
    std::vector<float> lastUpdates;
    for (int i = 0; i < 12; ++i)
    {
        const float f = static_cast<float>(i);
        positions.push_back(i == 0 ? centre : NiPoint3(0.6f * f - 3.0f, 0.25f * f, 2.0f - 0.3f * f));
        velocities.emplace_back(0.2f * f, -0.1f, 0.05f * f);
        lastUpdates.push_back(i % 4 == 3 ? 0.5f : 0.1f * static_cast<float>(i % 4));
        scene.Add(positions.back(), velocities.back(), lastUpdates.back());
    }
    const NiPoint3 storedAxis(0.0f, 1.0f, 1.0f);
    const float magnitude = 0.8f;
    const float maxDistance = 3.0f;
    NiPSysFieldModifier* field = nullptr;
    switch (c.kind)
    {
    case FieldKind::Gravity:
        field = new NiPSysGravityFieldModifier("f", scene.m_object, magnitude, c.attenuation, c.useMax,
                                               maxDistance, storedAxis);
        break;
    case FieldKind::Drag:
        field = new NiPSysDragFieldModifier("f", scene.m_object, magnitude, c.attenuation, c.useMax,
                                            maxDistance, false, storedAxis);
        break;
    case FieldKind::Radial:
        field = new NiPSysRadialFieldModifier("f", scene.m_object, magnitude, c.attenuation, c.useMax,
                                              maxDistance, 0.5f);
        break;
    case FieldKind::Vortex:
        field = new NiPSysVortexFieldModifier("f", scene.m_object, magnitude, c.attenuation, c.useMax,
                                              maxDistance, storedAxis);
        break;
    }
    NiPSysModifierPtr owner = field;
    field->SetSystemPointer(scene.m_system);
    field->Update(0.5f, scene.Data());
    NiPoint3 axis = turn * storedAxis;
    axis.Unitize();
    for (uint16_t i = 0; i < positions.size(); ++i)
    {
        const NiPoint3 expected = GeneralField(c, positions[i], velocities[i], 0.5f - lastUpdates[i], centre,
                                               axis, magnitude, maxDistance);
        EXPECT_POINT_NEAR(scene.Velocity(i), expected, 1e-5f) << "particle " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCase, FieldLoopTest,
    ::testing::Values(LoopCase{FieldKind::Gravity, 0.0f, false}, LoopCase{FieldKind::Gravity, 0.0f, true},
                      LoopCase{FieldKind::Gravity, 1.5f, false}, LoopCase{FieldKind::Gravity, 1.5f, true},
                      LoopCase{FieldKind::Drag, 0.0f, false}, LoopCase{FieldKind::Drag, 0.0f, true},
                      LoopCase{FieldKind::Drag, 1.5f, false}, LoopCase{FieldKind::Drag, 1.5f, true},
                      LoopCase{FieldKind::Radial, 0.0f, false}, LoopCase{FieldKind::Radial, 0.0f, true},
                      LoopCase{FieldKind::Radial, 1.5f, false}, LoopCase{FieldKind::Radial, 1.5f, true},
                      LoopCase{FieldKind::Vortex, 0.0f, false}, LoopCase{FieldKind::Vortex, 0.0f, true},
                      LoopCase{FieldKind::Vortex, 1.5f, false}, LoopCase{FieldKind::Vortex, 1.5f, true}));

// ---------------------------------------------------------------------------------------------
// Air

NiPSysAirFieldModifier* MakeAir(NiAVObject* object, float magnitude, float friction, float inherit,
                                bool spread, float spreadShare)
{
    return new NiPSysAirFieldModifier("air", object, magnitude, 0.0f, false, 0.0f, NiPoint3(1.0f, 0.0f, 0.0f),
                                      friction, inherit, false, false, spread, spreadShare);
}

TEST(NiPSysAirFieldTest, AcceleratesUntilTheAirSpeedAndLeavesFasterParticles)
{
    Scene scene;
    const uint16_t rest = scene.Add(NiPoint3(3.0f, 1.0f, 0.0f), kOrigin, 0.0f);
    const uint16_t fast = scene.Add(NiPoint3(-3.0f, 1.0f, 0.0f), NiPoint3(3.0f, 0.0f, 0.0f), 0.0f);
    NiPointer<NiPSysAirFieldModifier> air = MakeAir(scene.m_object, 2.0f, 0.5f, 0.0f, false, 0.0f);
    air->SetSystemPointer(scene.m_system);
    float expected = 0.0f;
    for (int step = 1; step <= 6; ++step)
    {
        const float time = 0.5f * static_cast<float>(step);
        air->Update(time, scene.Data());
        if (expected < 2.0f)
        {
            expected += 1.0f * 0.5f;
        }
        EXPECT_NEAR(scene.Velocity(rest).x, expected, 1e-6f) << "step " << step;
        scene.Data()->GetParticleInfo()[rest].m_fLastUpdate = time;
        scene.Data()->GetParticleInfo()[fast].m_fLastUpdate = time;
    }
    EXPECT_NEAR(scene.Velocity(rest).x, 2.0f, 1e-6f);
    EXPECT_POINT_NEAR(scene.Velocity(fast), NiPoint3(3.0f, 0.0f, 0.0f), 0.0f);
}

TEST(NiPSysAirFieldTest, InheritRotationTurnsTheAir)
{
    Scene scene;
    NiMatrix3 turn;
    turn.MakeZRotation(NI_HALF_PI);
    scene.m_object->SetRotate(turn);
    scene.m_root->Update(0.0f);
    const uint16_t a = scene.Add(NiPoint3(1.0f, 0.0f, 0.0f), kOrigin, 0.0f);
    NiPointer<NiPSysAirFieldModifier> air = MakeAir(scene.m_object, 2.0f, 1.0f, 0.0f, false, 0.0f);
    air->SetInheritRotation(true);
    air->SetSystemPointer(scene.m_system);
    air->Update(0.25f, scene.Data());
    const NiPoint3 turned = turn * NiPoint3(0.5f, 0.0f, 0.0f);
    EXPECT_POINT_NEAR(scene.Velocity(a), turned, 1e-6f);
    EXPECT_NEAR(std::fabs(scene.Velocity(a).y), 0.5f, 1e-6f);
}

TEST(NiPSysAirFieldTest, MovingObjectGivesInheritedAirFromTheSecondUpdate)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(0.0f, 1.0f, 0.0f), kOrigin, 0.0f);
    NiPointer<NiPSysAirFieldModifier> air = MakeAir(scene.m_object, 0.0f, 1.0f, 0.5f, false, 0.0f);
    air->SetSystemPointer(scene.m_system);
    air->Update(1.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), kOrigin, 0.0f);
    EXPECT_EQ(air->GetLastFieldTime(), 1.0f);

    scene.m_object->SetTranslate(NiPoint3(4.0f, 0.0f, 0.0f));
    scene.m_root->Update(0.0f);
    scene.Data()->GetParticleInfo()[a].m_fLastUpdate = 1.0f;
    air->Update(2.0f, scene.Data());
    // Air (2, 0, 0) at friction 1 for one second.
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(2.0f, 0.0f, 0.0f), 1e-6f);

    // Same time again: no division, no inherited air.
    scene.Velocity(a) = kOrigin;
    scene.Data()->GetParticleInfo()[a].m_fLastUpdate = 1.0f;
    air->Update(2.0f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), kOrigin, 0.0f);
}

TEST(NiPSysAirFieldTest, SpreadBlowsOutwardWithinTheCone)
{
    Scene scene;
    const uint16_t ahead = scene.Add(NiPoint3(3.0f, 3.0f, 0.0f), kOrigin, 0.0f);
    const uint16_t behind = scene.Add(NiPoint3(-2.0f, 0.5f, 0.0f), kOrigin, 0.0f);
    const uint16_t wide = scene.Add(NiPoint3(1.0f, 3.0f, 0.0f), kOrigin, 0.0f);
    // Spread 0.5: a 45 degree cone about +x.
    NiPointer<NiPSysAirFieldModifier> air = MakeAir(scene.m_object, 2.0f, 1.0f, 0.0f, true, 0.5f);
    air->SetSystemPointer(scene.m_system);
    air->Update(0.5f, scene.Data());
    const float s = std::sqrt(0.5f);
    EXPECT_POINT_NEAR(scene.Velocity(ahead), NiPoint3(s, s, 0.0f), 1e-5f);
    EXPECT_POINT_NEAR(scene.Velocity(behind), kOrigin, 0.0f);
    EXPECT_POINT_NEAR(scene.Velocity(wide), kOrigin, 0.0f);
}

TEST(NiPSysAirFieldTest, AttenuationActsOnlyWithMaxDistance)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(0.0f, 5.0f, 0.0f), kOrigin, 0.0f);
    NiPointer<NiPSysAirFieldModifier> air =
        new NiPSysAirFieldModifier("air", scene.m_object, 2.0f, 1.0f, true, 10.0f, NiPoint3(1.0f, 0.0f, 0.0f),
                                   1.0f, 0.0f, false, false, false, 0.0f);
    air->SetSystemPointer(scene.m_system);
    air->Update(0.5f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.5f, 0.0f, 0.0f), 1e-6f);

    scene.Velocity(a) = kOrigin;
    air->SetUseMaxDistance(false);
    air->Update(0.5f, scene.Data());
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(1.0f, 0.0f, 0.0f), 1e-6f);
}

TEST(NiPSysAirFieldTest, SettersClampAndDefaultsAreOff)
{
    NiPSysAirFieldModifier air;
    EXPECT_EQ(air.GetAirFriction(), 0.0f);
    EXPECT_EQ(air.GetInheritVelocity(), 0.0f);
    EXPECT_FALSE(air.GetInheritRotation());
    EXPECT_FALSE(air.GetComponentOnly());
    EXPECT_FALSE(air.GetEnableSpread());
    EXPECT_EQ(air.GetSpread(), 0.0f);
    EXPECT_POINT_NEAR(air.GetUnitDirection(), NiPoint3(-1.0f, 0.0f, 0.0f), 0.0f);
    air.SetAirFriction(1.5f);
    EXPECT_EQ(air.GetAirFriction(), 1.0f);
    air.SetInheritVelocity(-2.0f);
    EXPECT_EQ(air.GetInheritVelocity(), 0.0f);
    air.SetSpread(0.25f);
    EXPECT_EQ(air.GetSpread(), 0.25f);
    air.SetDirection(kOrigin);
    EXPECT_POINT_NEAR(air.GetUnitDirection(), NiPoint3(1.0f, 0.0f, 0.0f), 0.0f);
    air.SetDirection(NiPoint3(0.0f, 0.0f, -3.0f));
    EXPECT_POINT_NEAR(air.GetUnitDirection(), NiPoint3(0.0f, 0.0f, -1.0f), 1e-6f);
}
} // namespace

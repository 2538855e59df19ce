// Quaternion conversions, the fast normalisation and interpolation, and transforms built on them.
#include "MathTestSupport.h"

#include "engine/core/math/NiMath.h"
#include "engine/core/math/NiQuaternion.h"
#include "engine/core/math/NiTransform.h"

#include <cmath>

namespace
{
void ExpectQuaternionNear(const NiQuaternion& actual, const NiQuaternion& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.GetW(), expected.GetW(), tolerance);
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tolerance);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tolerance);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tolerance);
}
} // namespace

TEST(NiQuaternion, FromRotation)
{
    NiQuaternion q(0, 0, 0, 0);
    q.FromRotation(NiMatrix3::IDENTITY);
    EXPECT_EQ(q, NiQuaternion(1, 0, 0, 0));

    NiMatrix3 halfTurnX;
    halfTurnX.MakeDiagonal(1, -1, -1);
    q.FromRotation(halfTurnX);
    EXPECT_EQ(q, NiQuaternion(0, 1, 0, 0));
}

TEST(NiQuaternion, RotationRoundTrips)
{
    for (const float angle : {0.2f, 1.9f, 3.0f})
    {
        NiMatrix3 m;
        m.FromEulerAnglesXYZ(angle, -0.5f * angle, 0.3f);
        NiQuaternion q;
        q.FromRotation(m);
        NiMatrix3 back;
        q.ToRotation(back);
        ::ExpectNear(back, m);
    }
}

TEST(NiQuaternion, AngleAxis)
{
    float angle = -1;
    NiPoint3 axis(9, 9, 9);
    NiQuaternion(1, 0, 0, 0).ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, NiPoint3::ZERO);

    NiQuaternion q;
    q.FromAngleAxis(1.2f, NiPoint3(0, 0, 1));
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 1.2f, 1e-5f);
    ::ExpectNear(axis, {0, 0, 1});
}

TEST(NiQuaternion, LogThenExpOfIdentity)
{
    ExpectQuaternionNear(NiQuaternion::Exp(NiQuaternion::Log(NiQuaternion(1, 0, 0, 0))),
                         NiQuaternion(1, 0, 0, 0));
    NiQuaternion q;
    q.FromAngleAxis(0.9f, NiPoint3(0, 1, 0));
    ExpectQuaternionNear(NiQuaternion::Exp(NiQuaternion::Log(q)), q);
}

TEST(NiQuaternion, FastNormalizeRefinesBySquaredLength)
{
    // Squared length 0.5: two refinements, scaled by about 1/sqrt(0.5).
    NiQuaternion half(std::sqrt(0.5f), 0, 0, 0);
    half.FastNormalize();
    EXPECT_NEAR(half.GetW() / std::sqrt(0.5f), 1.4144f, 1e-3f);
    // Squared length 0.95: the first estimate alone.
    NiQuaternion near(std::sqrt(0.95f), 0, 0, 0);
    near.FastNormalize();
    EXPECT_NEAR(near.GetW() / std::sqrt(0.95f), NiQuaternion::FastNormalizeEstimate(0.95f), 1e-6f);
    EXPECT_NEAR(NiQuaternion::FastNormalizeEstimate(0.95f), 1.0263f, 1e-3f);
}

TEST(NiQuaternion, NormalizingZeroLeavesZero)
{
    NiQuaternion zero(0, 0, 0, 0);
    zero.Normalize();
    EXPECT_EQ(zero, NiQuaternion(0, 0, 0, 0));
    zero.FastNormalize();
    EXPECT_EQ(zero, NiQuaternion(0, 0, 0, 0));
}

TEST(NiQuaternion, SlerpEndsAndMiddle)
{
    NiQuaternion p, q;
    p.FromAngleAxis(0.2f, NiPoint3(1, 0, 0));
    q.FromAngleAxis(1.4f, NiPoint3(0, 1, 0));
    ExpectQuaternionNear(NiQuaternion::Slerp(0.0f, p, q), p, 1e-3f);
    ExpectQuaternionNear(NiQuaternion::Slerp(1.0f, p, q), q, 1e-3f);
    ExpectQuaternionNear(NiQuaternion::Slerp(0.5f, p, p), p, 1e-3f);
    // Close to the true spherical midpoint.
    NiQuaternion a, b;
    a.FromAngleAxis(0.0f, NiPoint3(0, 0, 1));
    b.FromAngleAxis(1.0f, NiPoint3(0, 0, 1));
    NiQuaternion mid;
    mid.FromAngleAxis(0.5f, NiPoint3(0, 0, 1));
    ExpectQuaternionNear(NiQuaternion::Slerp(0.5f, a, b), mid, 2e-3f);
}

TEST(NiQuaternion, SnapZeroesOnlyTinyComponents)
{
    NiQuaternion q(1e-9f, 2e-8f, -1e-9f, 1);
    q.Snap();
    EXPECT_EQ(q, NiQuaternion(0, 2e-8f, 0, 1));
}

TEST(NiTransform, ComposedWithItsInverseIsTheIdentity)
{
    NiTransform t;
    t.m_Rotate.FromEulerAnglesXYZ(0.3f, 0.1f, -0.8f);
    t.m_Translate = NiPoint3(4, -3, 2);
    t.m_fScale = 2.5f;
    const NiTransform identity = t * t.Invert();
    ::ExpectNear(identity.m_Rotate, NiMatrix3::IDENTITY);
    ::ExpectNear(identity.m_Translate, NiPoint3::ZERO);
    EXPECT_NEAR(identity.m_fScale, 1.0f, 1e-6f);
    const NiPoint3 p(1, 2, 3);
    ::ExpectNear(t.Invert() * (t * p), p, 1e-4f);
}

TEST(NiTransform, InterpolateBetweenEqualTransformsReturnsThem)
{
    NiTransform t;
    t.m_Rotate.MakeYRotation(0.7f);
    t.m_Translate = NiPoint3(1, 2, 3);
    t.m_fScale = 3;
    NiTransform out;
    NiTransform::Interpolate(0.5f, t, t, out);
    ::ExpectNear(out.m_Rotate, t.m_Rotate, 1e-3f);
    ::ExpectNear(out.m_Translate, t.m_Translate);
    EXPECT_FLOAT_EQ(out.m_fScale, 3.0f);

    NiTransform other;
    other.m_fScale = 5;
    NiTransform::Interpolate(-1.0f, t, other, out);
    EXPECT_EQ(out, t);
    NiTransform::Interpolate(2.0f, t, other, out);
    EXPECT_EQ(out, other);
}

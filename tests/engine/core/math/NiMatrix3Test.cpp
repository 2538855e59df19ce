// Rotation conventions, inversion, Euler conversions, angle-axis extraction and the
// symmetric eigen-solver.
#include "MathTestSupport.h"

#include "engine/core/math/NiMath.h"

#include <cmath>

TEST(NiMatrix3, XRotationOfAQuarterTurnMapsYToMinusZ)
{
    NiMatrix3 m;
    m.MakeXRotation(NI_HALF_PI);
    ExpectNear(m * NiPoint3(0, 1, 0), {0, 0, -1});
}

TEST(NiMatrix3, AxisRotationMatchesTheElementaryRotations)
{
    for (const float angle : {0.3f, -1.2f, 2.5f})
    {
        NiMatrix3 about, elementary;
        about.MakeRotation(angle, NiPoint3::UNIT_X);
        elementary.MakeXRotation(angle);
        ExpectNear(about, elementary);
        about.MakeRotation(angle, NiPoint3::UNIT_Y);
        elementary.MakeYRotation(angle);
        ExpectNear(about, elementary);
        about.MakeRotation(angle, NiPoint3::UNIT_Z);
        elementary.MakeZRotation(angle);
        ExpectNear(about, elementary);
    }
}

TEST(NiMatrix3, InverseRefusesANearlySingularMatrix)
{
    NiMatrix3 m;
    m.MakeDiagonal(1e-7f, 1.0f, 1.0f);
    NiMatrix3 out;
    EXPECT_FALSE(m.Inverse(out));
    EXPECT_EQ(m.Inverse(), NiMatrix3::ZERO);

    NiMatrix3 r;
    r.FromEulerAnglesXYZ(0.3f, -0.7f, 1.1f);
    const NiMatrix3 scaled = r * 2.0f;
    ASSERT_TRUE(scaled.Inverse(out));
    ExpectNear(out * scaled, NiMatrix3::IDENTITY);
}

TEST(NiMatrix3, TransposedProducts)
{
    NiMatrix3 a, b;
    a.FromEulerAnglesZYX(0.2f, 0.4f, -0.3f);
    b.MakeDiagonal(1, 2, 3);
    ExpectNear(a.TransposeTimes(b), a.Transpose() * b);
    ExpectNear(a.SimilarityProduct(b), a * b * a.Transpose());
    const NiPoint3 v(1, -2, 0.5f);
    ExpectNear(v * a, a.Transpose() * v);
}

TEST(NiMatrix3, SnapZeroesOnlyTinyElements)
{
    NiMatrix3 m = NiMatrix3::IDENTITY;
    m.SetEntry(0, 1, 1e-9f);
    m.SetEntry(0, 2, 2e-8f);
    m.SetEntry(1, 0, -1e-8f);
    m.Snap();
    EXPECT_EQ(m.GetEntry(0, 1), 0.0f);
    EXPECT_EQ(m.GetEntry(0, 2), 2e-8f);
    EXPECT_EQ(m.GetEntry(1, 0), 0.0f);
}

TEST(NiMatrix3, ReorthogonalizeMakesTheColumnsOrthonormal)
{
    NiMatrix3 m({1, 0.01f, 0}, {0.02f, 1, 0.01f}, {0, 0.03f, 0.98f});
    ASSERT_TRUE(m.Reorthogonalize());
    ExpectNear(m.TransposeTimes(m), NiMatrix3::IDENTITY);
    NiMatrix3 degenerate({1, 0, 0}, {2, 0, 0}, {0, 0, 1});
    EXPECT_FALSE(degenerate.Reorthogonalize());
}

TEST(NiMatrix3, ExtractAngleAndAxis)
{
    float angle = -1;
    NiPoint3 axis;
    NiMatrix3::IDENTITY.ExtractAngleAndAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, NiPoint3(1, 0, 0));

    NiMatrix3 halfTurn;
    halfTurn.MakeYRotation(NI_PI);
    halfTurn.ExtractAngleAndAxis(angle, axis);
    EXPECT_FLOAT_EQ(angle, NI_PI);
    ExpectNear(axis, {0, 1, 0}, 1e-3f);

    const NiPoint3 unit = []
    {
        NiPoint3 p(1, 2, 2);
        p.Unitize();
        return p;
    }();
    NiMatrix3 general;
    general.MakeRotation(0.8f, unit);
    general.ExtractAngleAndAxis(angle, axis);
    EXPECT_NEAR(angle, 0.8f, 1e-5f);
    NiMatrix3 rebuilt;
    rebuilt.MakeRotation(angle, axis);
    ExpectNear(rebuilt, general);
}

struct EulerOrder
{
    const char* name;
    void (NiMatrix3::*from)(float, float, float);
    bool (NiMatrix3::*to)(float&, float&, float&) const;
};

class NiMatrix3EulerTest : public testing::TestWithParam<EulerOrder>
{
};

TEST_P(NiMatrix3EulerTest, AnglesRoundTripAwayFromGimbalLock)
{
    const EulerOrder& order = GetParam();
    NiMatrix3 m;
    (m.*order.from)(0.4f, -0.9f, 1.3f);
    float a, b, c;
    ASSERT_TRUE((m.*order.to)(a, b, c));
    EXPECT_NEAR(a, 0.4f, 1e-5f);
    EXPECT_NEAR(b, -0.9f, 1e-5f);
    EXPECT_NEAR(c, 1.3f, 1e-5f);
}

TEST_P(NiMatrix3EulerTest, GimbalLockPutsTheWholeRotationInTheFirstAngle)
{
    const EulerOrder& order = GetParam();
    for (const float middle : {NI_HALF_PI, -NI_HALF_PI})
    {
        NiMatrix3 m;
        (m.*order.from)(0.3f, middle, 0.2f);
        float a, b, c;
        EXPECT_FALSE((m.*order.to)(a, b, c));
        EXPECT_EQ(c, 0.0f);
        NiMatrix3 rebuilt;
        (rebuilt.*order.from)(a, b, c);
        ExpectNear(rebuilt, m, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, NiMatrix3EulerTest,
    testing::Values(EulerOrder{"XYZ", &NiMatrix3::FromEulerAnglesXYZ, &NiMatrix3::ToEulerAnglesXYZ},
                    EulerOrder{"XZY", &NiMatrix3::FromEulerAnglesXZY, &NiMatrix3::ToEulerAnglesXZY},
                    EulerOrder{"YXZ", &NiMatrix3::FromEulerAnglesYXZ, &NiMatrix3::ToEulerAnglesYXZ},
                    EulerOrder{"YZX", &NiMatrix3::FromEulerAnglesYZX, &NiMatrix3::ToEulerAnglesYZX},
                    EulerOrder{"ZXY", &NiMatrix3::FromEulerAnglesZXY, &NiMatrix3::ToEulerAnglesZXY},
                    EulerOrder{"ZYX", &NiMatrix3::FromEulerAnglesZYX, &NiMatrix3::ToEulerAnglesZYX}),
    [](const testing::TestParamInfo<EulerOrder>& info) { return std::string(info.param.name); });

TEST(NiMatrix3, EigenSolveSymmetricGivesEigenpairsAsAProperRotation)
{
    const NiMatrix3 cases[] = {
        NiMatrix3({4, 1, 2}, {1, 3, 0.5f}, {2, 0.5f, 5}), // needs the reflection
        NiMatrix3({2, 1, 0}, {1, 2, 0}, {0, 0, 7}),       // already tridiagonal
    };
    for (const NiMatrix3& symmetric : cases)
    {
        float values[3];
        NiMatrix3 vectors;
        symmetric.EigenSolveSymmetric(values, vectors);
        for (int i = 0; i < 3; ++i)
        {
            const NiPoint3 v = vectors.GetRow(i);
            ExpectNear(symmetric * v, v * values[i], 1e-4f);
        }
        ExpectNear(vectors * vectors.Transpose(), NiMatrix3::IDENTITY, 1e-5f);
        const float determinant = vectors.GetRow(0) * vectors.GetRow(1).Cross(vectors.GetRow(2));
        EXPECT_NEAR(determinant, 1.0f, 1e-5f);
    }
}

TEST(NiMatrix3, TransformVerticesAndNormals)
{
    NiMatrix3 m;
    m.MakeZRotation(0.5f);
    const NiPoint3 positions[5] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {-2, 3, 4}};
    NiPoint3 rotated[5], moved[5], normals[5];
    m.TransformVertices(5, positions, rotated);
    m.TransformVerticesAndNormals({1, 2, 3}, 5, positions, moved, positions, normals);
    for (int i = 0; i < 5; ++i)
    {
        ExpectNear(rotated[i], m * positions[i]);
        ExpectNear(moved[i], m * positions[i] + NiPoint3(1, 2, 3));
        ExpectNear(normals[i], positions[i] * m);
    }
}

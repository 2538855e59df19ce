// The D3DX matrix helpers: products in the row-vector convention, transposes, vector transforms,
// and inverses within a few units in the last place of a double-precision reference.
#include "platform/d3dx/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace d3d = plat::d3d9;
namespace dx = plat::d3dx;

namespace
{

d3d::Matrix MakeMatrix(const float (&values)[16])
{
    d3d::Matrix m;
    std::memcpy(m.m, values, sizeof(values));
    return m;
}

// The distance in representable floats between two values of the same sign.
int64_t Ulps(float a, float b)
{
    int32_t ia = 0;
    int32_t ib = 0;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if (ia < 0)
    {
        ia = INT32_MIN - ia;
    }
    if (ib < 0)
    {
        ib = INT32_MIN - ib;
    }
    return std::llabs(static_cast<int64_t>(ia) - ib);
}

// Gauss-Jordan with partial pivoting in double precision.
bool ReferenceInverse(const d3d::Matrix& m, double (&out)[4][4])
{
    double work[4][8];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            work[r][c] = m.m[r][c];
            work[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
        {
            if (std::fabs(work[r][col]) > std::fabs(work[pivot][col]))
            {
                pivot = r;
            }
        }
        if (work[pivot][col] == 0.0)
        {
            return false;
        }
        std::swap(work[col], work[pivot]);
        const double scale = work[col][col];
        for (double& value : work[col])
        {
            value /= scale;
        }
        for (int r = 0; r < 4; ++r)
        {
            if (r != col)
            {
                const double factor = work[r][col];
                for (int c = 0; c < 8; ++c)
                {
                    work[r][c] -= factor * work[col][c];
                }
            }
        }
    }
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            out[r][c] = work[r][c + 4];
        }
    }
    return true;
}

TEST(D3DXMath, MultiplyAppliesTheLeftMatrixFirstAndMayWriteOverItsInput)
{
    // Scale by 2, then move by (1, 2, 3): the point (1, 1, 1) lands on (3, 4, 5).
    d3d::Matrix scale = MakeMatrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    const d3d::Matrix move = MakeMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    d3d::Matrix both;
    ASSERT_EQ(dx::D3DXMatrixMultiply(&both, &scale, &move), &both);
    dx::Vector4 point{1, 1, 1, 1};
    dx::Vector4 moved;
    ASSERT_EQ(dx::D3DXVec4Transform(&moved, &point, &both), &moved);
    EXPECT_FLOAT_EQ(moved.x, 3);
    EXPECT_FLOAT_EQ(moved.y, 4);
    EXPECT_FLOAT_EQ(moved.z, 5);
    EXPECT_FLOAT_EQ(moved.w, 1);

    dx::D3DXMatrixMultiply(&scale, &scale, &move);
    EXPECT_EQ(std::memcmp(&scale, &both, sizeof(both)), 0);
    dx::D3DXVec4Transform(&point, &point, &both);
    EXPECT_FLOAT_EQ(point.z, 5);
}

TEST(D3DXMath, TransposeSwapsRowsAndColumnsInPlaceToo)
{
    d3d::Matrix m = MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    dx::D3DXMatrixTranspose(&m, &m);
    EXPECT_EQ(m.m[0][1], 5);
    EXPECT_EQ(m.m[1][0], 2);
    EXPECT_EQ(m.m[3][0], 4);
    EXPECT_EQ(m.m[2][3], 15);
}

TEST(D3DXMath, InversesAreWithinAFewUlpsOfTheReference)
{
    uint32_t seed = 0x1234567u;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(seed >> 8) % 2000) / 250.0f - 4.0f;
    };
    const d3d::Matrix fixed[] = {
        // A view-like rotation with translation, a perspective projection, a scaled shear.
        MakeMatrix({0.8f, 0.0f, -0.6f, 0, 0, 1, 0, 0, 0.6f, 0.0f, 0.8f, 0, -3.0f, 2.5f, 10.0f, 1}),
        MakeMatrix({1.8f, 0, 0, 0, 0, 2.4f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0}),
        MakeMatrix({3, 0.5f, 0, 0, 0, 2, 0.25f, 0, 0, 0, 0.5f, 0, 7, -1, 2, 1}),
    };
    int64_t worst = 0;
    for (int i = 0; i < 203; ++i)
    {
        d3d::Matrix m;
        if (i < 3)
        {
            m = fixed[i];
        }
        else
        {
            for (auto& row : m.m)
            {
                for (float& value : row)
                {
                    value = next();
                }
            }
            // Keep the random matrices well conditioned: a strong diagonal.
            for (int d = 0; d < 4; ++d)
            {
                m.m[d][d] += m.m[d][d] >= 0 ? 12.0f : -12.0f;
            }
        }
        double reference[4][4];
        ASSERT_TRUE(ReferenceInverse(m, reference));
        d3d::Matrix inverse;
        float determinant = 0;
        ASSERT_EQ(dx::D3DXMatrixInverse(&inverse, &determinant, &m), &inverse) << i;
        EXPECT_NE(determinant, 0.0f);
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
            {
                const float want = static_cast<float>(reference[r][c]);
                // Entries that cancel to near zero are compared against the matrix's scale.
                if (std::fabs(want) < 1e-4f)
                {
                    EXPECT_NEAR(inverse.m[r][c], want, 1e-6f) << i;
                    continue;
                }
                worst = std::max(worst, Ulps(inverse.m[r][c], want));
            }
        }
    }
    EXPECT_LE(worst, 64) << "worst entry " << worst << " ulps";
}

TEST(D3DXMath, ASingularMatrixHasNoInverse)
{
    const d3d::Matrix flat = MakeMatrix({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1});
    d3d::Matrix out = MakeMatrix({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    float determinant = 1;
    EXPECT_EQ(dx::D3DXMatrixInverse(&out, &determinant, &flat), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(out.m[2][2], 9.0f);
    EXPECT_EQ(dx::D3DXMatrixInverse(&out, nullptr, nullptr), nullptr);
}

} // namespace

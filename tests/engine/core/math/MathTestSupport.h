// Float comparisons for the engine math tests.
#pragma once

#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"

#include <gtest/gtest.h>

inline void ExpectNear(const NiPoint3& actual, const NiPoint3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const NiMatrix3& actual, const NiMatrix3& expected, float tolerance = 1e-5f)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.m_pEntry[r][c], expected.m_pEntry[r][c], tolerance) << r << "," << c;
}

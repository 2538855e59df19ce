// Quantized float arrays: the range, the ends of the scale, the round trip and equal values.
#include "engine/core/NiQuantizedFloatArray.h"
#include "engine/core/NiMemory.h"

#include "tests/engine/core/EngineTestScope.h"

#include <cmath>

namespace
{
using QuantizedFloatArrayTest = EngineTest;

TEST_F(QuantizedFloatArrayTest, EndsMapToTheFullScaleAndComeBack)
{
    const float values[] = {-1.0f, 3.0f, 1.0f, 2.0f};
    NiQuantizedFloatArray q = NiQuantizedFloatArray::Quantize(values, 4);
    EXPECT_EQ(q.m_fOffset, 1.0f);
    EXPECT_EQ(q.m_fHalfRange, 2.0f);
    EXPECT_EQ(q.m_psValues[0], -32767);
    EXPECT_EQ(q.m_psValues[1], 32767);
    EXPECT_EQ(q.m_psValues[2], 0);
    float back[4];
    NiQuantizedFloatArray::Dequantize(4, q.m_fHalfRange, q.m_fOffset, q.m_psValues, back);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(back[i], values[i], 1e-4f) << i;
    }
    NiFree(q.m_psValues);
}

TEST_F(QuantizedFloatArrayTest, EqualValuesGiveZerosAndTheOffset)
{
    const float values[] = {2.5f, 2.5f, 2.5f};
    NiQuantizedFloatArray q = NiQuantizedFloatArray::Quantize(values, 3);
    EXPECT_EQ(q.m_fHalfRange, 0.0f);
    EXPECT_EQ(q.m_fOffset, 2.5f);
    float back[3];
    NiQuantizedFloatArray::Dequantize(3, q.m_fHalfRange, q.m_fOffset, q.m_psValues, back);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(q.m_psValues[i], 0);
        EXPECT_EQ(back[i], 2.5f);
    }
    NiFree(q.m_psValues);
    NiQuantizedFloatArray empty = NiQuantizedFloatArray::Quantize(nullptr, 0);
    ASSERT_NE(empty.m_psValues, nullptr);
    EXPECT_EQ(empty.m_uiCount, 0u);
    NiFree(empty.m_psValues);
}
} // namespace

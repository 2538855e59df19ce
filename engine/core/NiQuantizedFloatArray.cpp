// Quantizing float arrays to 16 bits and back.
#include "engine/core/NiQuantizedFloatArray.h"

#include "engine/core/NiMemory.h"

#include <cfloat>

void NiQuantizedFloatArray::ComputeRange(const float* values, uint32_t count, float& min, float& max)
{
    min = FLT_MAX;
    max = -FLT_MAX;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (values[i] < min)
            min = values[i];
        if (values[i] > max)
            max = values[i];
    }
}

NiQuantizedFloatArray NiQuantizedFloatArray::Quantize(const float* values, uint32_t count)
{
    NiQuantizedFloatArray result;
    float min = 0.0f;
    float max = 0.0f;
    ComputeRange(values, count, min, max);
    result.m_uiCount = count;
    result.m_psValues = static_cast<int16_t*>(NiMalloc(sizeof(int16_t) * (count != 0 ? count : 1)));
    if (count == 0)
    {
        result.m_psValues[0] = 0;
        return result;
    }
    result.m_fOffset = (min + max) * 0.5f;
    result.m_fHalfRange = (max - min) * 0.5f;
    const float scale = result.m_fHalfRange > 0.0f ? 1.0f / result.m_fHalfRange : 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        float q = (values[i] - result.m_fOffset) * scale * 32767.0f;
        q = q < -32767.0f ? -32767.0f : (q > 32767.0f ? 32767.0f : q);
        result.m_psValues[i] = static_cast<int16_t>(q);
    }
    return result;
}

void NiQuantizedFloatArray::Dequantize(uint32_t count, float halfRange, float offset, const int16_t* shorts,
                                       float* out)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<float>(shorts[i]) * 3.0518509e-5f * halfRange + offset;
    }
}

// Float arrays stored as signed 16-bit values around an offset, scaled by a half range.
#pragma once

#include <cstdint>

struct NiQuantizedFloatArray
{
    int16_t* m_psValues = nullptr; // from NiMalloc, owned by the record's holder
    float m_fOffset = 0.0f;
    float m_fHalfRange = 0.0f;
    uint32_t m_uiCount = 0;

    // Equal values (half range 0) quantize to all zeros, which dequantize to the offset.
    static NiQuantizedFloatArray Quantize(const float* values, uint32_t count);
    static void Dequantize(uint32_t count, float halfRange, float offset, const int16_t* shorts, float* out);
    static void ComputeRange(const float* values, uint32_t count, float& min, float& max);
};

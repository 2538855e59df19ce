// Vector operations: length, normalisation and the bulk helpers over arrays of vectors.
#include "engine/core/math/NiPoint3.h"

#include "engine/core/math/NiMath.h"

#include <cmath>

const NiPoint3 NiPoint3::ZERO(0.0f, 0.0f, 0.0f);
const NiPoint3 NiPoint3::UNIT_X(1.0f, 0.0f, 0.0f);
const NiPoint3 NiPoint3::UNIT_Y(0.0f, 1.0f, 0.0f);
const NiPoint3 NiPoint3::UNIT_Z(0.0f, 0.0f, 1.0f);

float NiPoint3::Length() const
{
    return std::sqrt(SqrLength());
}

float NiPoint3::Unitize()
{
    const float length = Length();
    if (length > NI_EPSILON)
    {
        const float inverse = 1.0f / length;
        x *= inverse;
        y *= inverse;
        z *= inverse;
        return length;
    }
    // Too short to have a direction: callers test the result for 0.
    *this = ZERO;
    return 0.0f;
}

NiPoint3 NiPoint3::UnitCross(const NiPoint3& a, const NiPoint3& b)
{
    NiPoint3 cross = a.Cross(b);
    const float length = cross.Length();
    if (length > NI_EPSILON)
        return cross / length;
    return ZERO;
}

void NiPoint3::UnitizeVectors(NiPoint3* vectors, unsigned int count, size_t stride)
{
    char* bytes = reinterpret_cast<char*>(vectors);
    for (unsigned int i = 0; i < count; ++i, bytes += stride)
    {
        NiPoint3& v = *reinterpret_cast<NiPoint3*>(bytes);
        const float squared = v.SqrLength();
        if (squared == 0.0f)
        {
            v = ZERO;
            continue;
        }
        v *= 1.0f / NiFastSqrt(squared);
    }
}

void NiPoint3::WeightedAdd(NiPoint3* out, const NiPoint3* in, unsigned int count, float s)
{
    for (unsigned int i = 0; i < count; ++i)
        out[i] += in[i] * s;
}

void NiPoint3::Blend(NiPoint3* out, const NiPoint3* in, unsigned int count, float s)
{
    for (unsigned int i = 0; i < count; ++i)
        out[i] = out[i] * s + in[i] * (1.0f - s);
}

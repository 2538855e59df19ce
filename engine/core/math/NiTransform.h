// Rotation, translation and uniform scale, with composition, inversion and interpolation.
#pragma once

class NiStream;

#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"

class NiTransform
{
public:
    // Scene-file form: each float one 4-byte element.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream);
    NiTransform() { m_Rotate.MakeIdentity(); }

    void MakeIdentity();
    // The transform that applies `b` first and then this one.
    NiTransform operator*(const NiTransform& b) const;
    NiPoint3 operator*(const NiPoint3& p) const { return m_Rotate * p * m_fScale + m_Translate; }
    bool operator==(const NiTransform& t) const;
    bool operator!=(const NiTransform& t) const { return !(*this == t); }

    void Invert(NiTransform& out) const;
    NiTransform Invert() const;

    // t <= 0 gives a, t >= 1 gives b; rotations are blended through quaternions.
    static void Interpolate(float t, const NiTransform& a, const NiTransform& b, NiTransform& out);

    NiMatrix3 m_Rotate;
    NiPoint3 m_Translate;
    float m_fScale = 1.0f;
};

// The engine's rotation value: w, x, y, z, with the products, conversions and the fast
// interpolation the animation code uses.
#pragma once

class NiStream;

#include "engine/core/math/NiPoint3.h"

class NiMatrix3;

class NiQuaternion
{
public:
    // Scene-file form: each float one 4-byte element.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream);
    NiQuaternion() = default;
    constexpr NiQuaternion(float w, float x, float y, float z) : m_fW(w), m_fX(x), m_fY(y), m_fZ(z) {}

    float GetW() const { return m_fW; }
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }
    float GetZ() const { return m_fZ; }
    void SetValues(float w, float x, float y, float z)
    {
        m_fW = w;
        m_fX = x;
        m_fY = y;
        m_fZ = z;
    }

    NiQuaternion operator+(const NiQuaternion& q) const
    {
        return {m_fW + q.m_fW, m_fX + q.m_fX, m_fY + q.m_fY, m_fZ + q.m_fZ};
    }
    NiQuaternion operator-(const NiQuaternion& q) const
    {
        return {m_fW - q.m_fW, m_fX - q.m_fX, m_fY - q.m_fY, m_fZ - q.m_fZ};
    }
    NiQuaternion operator*(float s) const { return {m_fW * s, m_fX * s, m_fY * s, m_fZ * s}; }
    NiQuaternion operator-() const { return {-m_fW, -m_fX, -m_fY, -m_fZ}; }
    NiQuaternion operator*(const NiQuaternion& q) const; // the Hamilton product
    bool operator==(const NiQuaternion& q) const
    {
        return m_fW == q.m_fW && m_fX == q.m_fX && m_fY == q.m_fY && m_fZ == q.m_fZ;
    }

    NiQuaternion Conjugate() const { return {m_fW, -m_fX, -m_fY, -m_fZ}; }
    static float Dot(const NiQuaternion& p, const NiQuaternion& q);

    void FromAngleAxis(float angle, const NiPoint3& axis);
    void ToAngleAxis(float& angle, NiPoint3& axis) const;
    void FromRotation(const NiMatrix3& rotation);
    void ToRotation(NiMatrix3& rotation) const;

    static NiQuaternion Log(const NiQuaternion& q);
    static NiQuaternion Exp(const NiQuaternion& q);

    void Normalize();
    void FastNormalize();
    // The first estimate of 1/sqrt(n) that FastNormalize starts from.
    static float FastNormalizeEstimate(float squaredLength);

    // Spherical interpolation approximated without trigonometry; no shorter-arc flip.
    static NiQuaternion Slerp(float t, const NiQuaternion& p, const NiQuaternion& q);
    // The blend weight of Slerp for t <= 0.5 alone.
    static float SlerpWeight(float t, float k);
    static NiQuaternion Intermediate(const NiQuaternion& q0, const NiQuaternion& q1, const NiQuaternion& q2);
    static NiQuaternion Squad(float t, const NiQuaternion& p, const NiQuaternion& a, const NiQuaternion& b,
                              const NiQuaternion& q);
    static float Lerp(float t, float from, float to) { return from + (to - from) * t; }

    // Components of magnitude at most 1e-8 (and not zero) become exactly 0.
    void Snap();

    static const NiQuaternion IDENTITY;

    float m_fW = 1.0f;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
};

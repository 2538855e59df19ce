// Quaternion products, conversions, logarithm and exponential, and the fast interpolation.
#include "engine/core/math/NiQuaternion.h"

#include "engine/core/math/NiMath.h"
#include "engine/core/math/NiMatrix3.h"

#include <cmath>
#include <initializer_list>

const NiQuaternion NiQuaternion::IDENTITY(1.0f, 0.0f, 0.0f, 0.0f);

NiQuaternion NiQuaternion::operator*(const NiQuaternion& q) const
{
    return {m_fW * q.m_fW - m_fX * q.m_fX - m_fY * q.m_fY - m_fZ * q.m_fZ,
            m_fW * q.m_fX + m_fX * q.m_fW + m_fY * q.m_fZ - m_fZ * q.m_fY,
            m_fW * q.m_fY - m_fX * q.m_fZ + m_fY * q.m_fW + m_fZ * q.m_fX,
            m_fW * q.m_fZ + m_fX * q.m_fY - m_fY * q.m_fX + m_fZ * q.m_fW};
}

float NiQuaternion::Dot(const NiQuaternion& p, const NiQuaternion& q)
{
    return p.m_fW * q.m_fW + p.m_fX * q.m_fX + p.m_fY * q.m_fY + p.m_fZ * q.m_fZ;
}

void NiQuaternion::FromAngleAxis(float angle, const NiPoint3& axis)
{
    float s, c;
    NiSinCos(0.5f * angle, s, c);
    SetValues(c, axis.x * s, axis.y * s, axis.z * s);
}

void NiQuaternion::ToAngleAxis(float& angle, NiPoint3& axis) const
{
    const float length = std::sqrt(m_fX * m_fX + m_fY * m_fY + m_fZ * m_fZ);
    if (length < 0.001f)
    {
        angle = 0.0f;
        axis = NiPoint3::ZERO;
        return;
    }
    angle = 2.0f * NiACos(m_fW);
    const float inverse = 1.0f / length;
    axis = NiPoint3(m_fX * inverse, m_fY * inverse, m_fZ * inverse);
}

void NiQuaternion::FromRotation(const NiMatrix3& rotation)
{
    const float(&m)[3][3] = rotation.m_pEntry;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        SetValues(0.5f * s, (m[2][1] - m[1][2]) * f, (m[0][2] - m[2][0]) * f, (m[1][0] - m[0][1]) * f);
        return;
    }

    static constexpr int kNext[3] = {1, 2, 0};
    int i = m[0][0] < m[1][1] ? 1 : 0;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = kNext[i];
    const int k = kNext[j];

    const float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    const float f = 0.5f / s;
    float xyz[3];
    xyz[i] = 0.5f * s;
    xyz[j] = (m[j][i] + m[i][j]) * f;
    xyz[k] = (m[k][i] + m[i][k]) * f;
    SetValues((m[k][j] - m[j][k]) * f, xyz[0], xyz[1], xyz[2]);
}

void NiQuaternion::ToRotation(NiMatrix3& rotation) const
{
    const float w = m_fW, x = m_fX, y = m_fY, z = m_fZ;
    float(&m)[3][3] = rotation.m_pEntry;
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y - w * z);
    m[0][2] = 2.0f * (x * z + w * y);
    m[1][0] = 2.0f * (x * y + w * z);
    m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m[1][2] = 2.0f * (y * z - w * x);
    m[2][0] = 2.0f * (x * z - w * y);
    m[2][1] = 2.0f * (y * z + w * x);
    m[2][2] = 1.0f - 2.0f * (x * x + y * y);
}

NiQuaternion NiQuaternion::Log(const NiQuaternion& q)
{
    const float angle = NiACos(q.m_fW);
    const float s = std::sin(angle);
    const float factor = std::fabs(s) < 0.001f ? 1.0f : angle / s;
    return {0.0f, q.m_fX * factor, q.m_fY * factor, q.m_fZ * factor};
}

NiQuaternion NiQuaternion::Exp(const NiQuaternion& q)
{
    const float angle = std::sqrt(q.m_fX * q.m_fX + q.m_fY * q.m_fY + q.m_fZ * q.m_fZ);
    float s, c;
    NiSinCos(angle, s, c);
    const float factor = std::fabs(s) < 0.001f ? 1.0f : s / angle;
    return {c, q.m_fX * factor, q.m_fY * factor, q.m_fZ * factor};
}

void NiQuaternion::Normalize()
{
    const float length = std::sqrt(Dot(*this, *this));
    // A zero quaternion has no direction to keep: it stays as it is rather than turn to NaN.
    if (length == 0.0f)
        return;
    const float inverse = 1.0f / length;
    *this = *this * inverse;
}

namespace
{
constexpr float kNormalizeCentre = 0.959066f;
const float kNormalizeF = 1.000311f / std::sqrt(kNormalizeCentre);
const float kNormalizeE = -0.5f / (std::sqrt(kNormalizeCentre) * kNormalizeCentre) * 1.000311f;
} // namespace

float NiQuaternion::FastNormalizeEstimate(float squaredLength)
{
    return (squaredLength - kNormalizeCentre) * kNormalizeE + kNormalizeF;
}

void NiQuaternion::FastNormalize()
{
    const float n = Dot(*this, *this);
    float r = FastNormalizeEstimate(n);
    if (n <= 0.915212f)
    {
        r = ((r * r * n - kNormalizeCentre) * kNormalizeE + kNormalizeF) * r;
        if (n <= 0.6521197f)
            r = ((r * r * n - kNormalizeCentre) * kNormalizeE + kNormalizeF) * r;
    }
    *this = *this * r;
}

float NiQuaternion::SlerpWeight(float t, float k)
{
    return (((2.0f * t - 3.0f) * t + 1.0f) * k + 1.0f) * t;
}

NiQuaternion NiQuaternion::Slerp(float t, const NiQuaternion& p, const NiQuaternion& q)
{
    const float d = Dot(p, q) * 0.8227969f;
    const float k = (1.0f - d) * (1.0f - d) * 0.5854922f;
    const float u = t <= 0.5f ? SlerpWeight(t, k) : 1.0f - SlerpWeight(1.0f - t, k);
    NiQuaternion result = p + (q - p) * u;
    result.FastNormalize();
    return result;
}

NiQuaternion NiQuaternion::Intermediate(const NiQuaternion& q0, const NiQuaternion& q1,
                                        const NiQuaternion& q2)
{
    const NiQuaternion inverse = q1.Conjugate();
    const NiQuaternion a = Log(inverse * q0);
    const NiQuaternion b = Log(inverse * q2);
    return q1 * Exp((a + b) * -0.25f);
}

NiQuaternion NiQuaternion::Squad(float t, const NiQuaternion& p, const NiQuaternion& a, const NiQuaternion& b,
                                 const NiQuaternion& q)
{
    return Slerp(2.0f * t * (1.0f - t), Slerp(t, p, q), Slerp(t, a, b));
}

void NiQuaternion::Snap()
{
    for (float* c : {&m_fW, &m_fX, &m_fY, &m_fZ})
        if (*c != 0.0f && std::fabs(*c) <= 1e-8f)
            *c = 0.0f;
}

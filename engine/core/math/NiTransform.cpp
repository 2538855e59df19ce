// Transform composition, inversion and interpolation.
#include "engine/core/math/NiTransform.h"

#include "engine/core/math/NiQuaternion.h"

void NiTransform::MakeIdentity()
{
    m_Rotate.MakeIdentity();
    m_Translate = NiPoint3::ZERO;
    m_fScale = 1.0f;
}

NiTransform NiTransform::operator*(const NiTransform& b) const
{
    NiTransform result;
    result.m_Rotate = m_Rotate * b.m_Rotate;
    result.m_Translate = m_Rotate * (b.m_Translate * m_fScale) + m_Translate;
    result.m_fScale = m_fScale * b.m_fScale;
    return result;
}

bool NiTransform::operator==(const NiTransform& t) const
{
    return m_Rotate == t.m_Rotate && m_Translate == t.m_Translate && m_fScale == t.m_fScale;
}

void NiTransform::Invert(NiTransform& out) const
{
    out.m_Rotate = m_Rotate.Transpose();
    out.m_fScale = 1.0f / m_fScale;
    out.m_Translate = -(out.m_Rotate * m_Translate) * out.m_fScale;
}

NiTransform NiTransform::Invert() const
{
    NiTransform out;
    Invert(out);
    return out;
}

void NiTransform::Interpolate(float t, const NiTransform& a, const NiTransform& b, NiTransform& out)
{
    if (t <= 0.0f)
    {
        out = a;
        return;
    }
    if (t >= 1.0f)
    {
        out = b;
        return;
    }
    out.m_fScale = a.m_fScale + (b.m_fScale - a.m_fScale) * t;
    out.m_Translate = a.m_Translate + (b.m_Translate - a.m_Translate) * t;

    NiQuaternion qa, qb;
    qa.FromRotation(a.m_Rotate);
    qb.FromRotation(b.m_Rotate);
    NiQuaternion::Slerp(t, qa, qb).ToRotation(out.m_Rotate);
}

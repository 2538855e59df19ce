// Texture-coordinate transform matrices for the three conventions.
#include "engine/core/NiTextureTransform.h"

#include <cmath>

NiTextureTransform::NiTextureTransform() = default;

NiTextureTransform::NiTextureTransform(const NiPoint2& translate, float rotate, const NiPoint2& scale,
                                       const NiPoint2& center, uint32_t method)
    : m_kTranslate(translate), m_fRotate(rotate), m_kScale(scale), m_kCenter(center), m_eMethod(method)
{
}

void NiTextureTransform::SetTranslate(const NiPoint2& value)
{
    m_kTranslate = value;
    m_bMatrixDirty = true;
}

void NiTextureTransform::SetRotate(float value)
{
    m_fRotate = value;
    m_bMatrixDirty = true;
}

void NiTextureTransform::SetScale(const NiPoint2& value)
{
    m_kScale = value;
    m_bMatrixDirty = true;
}

void NiTextureTransform::SetCenter(const NiPoint2& value)
{
    m_kCenter = value;
    m_bMatrixDirty = true;
}

void NiTextureTransform::SetTransformMethod(uint32_t method)
{
    m_eMethod = method;
    m_bMatrixDirty = true;
}

const float* NiTextureTransform::GetMatrix()
{
    if (m_bMatrixDirty)
    {
        UpdateMatrix();
    }
    return m_afMatrix;
}

void NiTextureTransform::UpdateMatrix()
{
    const float s = std::sin(m_fRotate);
    const float c = std::cos(m_fRotate);
    const float tu = m_kTranslate.x;
    const float tv = m_kTranslate.y;
    const float su = m_kScale.x;
    const float sv = m_kScale.y;
    const float cu = m_kCenter.x;
    const float cv = m_kCenter.y;
    float* m = m_afMatrix;
    switch (m_eMethod)
    {
    case MAYA_DEPRECATED_TRANSFORM:
        m[0] = su * c;
        m[1] = -sv * s;
        m[2] = (tu - cu) * c - (tv - cv) * s + cu;
        m[3] = su * s;
        m[4] = sv * c;
        m[5] = (tu - cu) * s + (tv - cv) * c + cv;
        break;
    case MAX_TRANSFORM:
        m[0] = su * c;
        m[1] = su * s;
        m[2] = ((-cu - tu) * c + (tv - cv) * s) * su + cu;
        m[3] = -sv * s;
        m[4] = sv * c;
        m[5] = ((tv - cv) * c - (-cu - tu) * s) * sv + cv;
        break;
    case MAYA_TRANSFORM:
        m[0] = su * c;
        m[1] = -sv * s;
        m[2] = (tu - cu) * c + (1.0f - (tv + cv)) * s + cu;
        m[3] = -su * s;
        m[4] = -sv * c;
        m[5] = (cu - tu) * s + (1.0f - (tv + cv)) * c + cv;
        break;
    default:
        m_bMatrixDirty = false;
        return;
    }
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 1.0f;
    m_bMatrixDirty = false;
}

bool NiTextureTransform::operator==(const NiTextureTransform& other) const
{
    return m_kTranslate == other.m_kTranslate && m_fRotate == other.m_fRotate && m_kScale == other.m_kScale &&
           m_kCenter == other.m_kCenter && m_eMethod == other.m_eMethod;
}

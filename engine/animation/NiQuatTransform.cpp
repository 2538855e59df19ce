// Transform values of animation channels: validity, inversion, composition and the file block.
#include "engine/animation/NiQuatTransform.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiMatrix3.h"

void NiQuatTransform::SetTranslateValid(bool valid)
{
    if (!valid)
    {
        m_kTranslate = NiPoint3(kInvalid, kInvalid, kInvalid);
    }
    else if (!IsTranslateValid())
    {
        m_kTranslate = NiPoint3(0, 0, 0);
    }
}

void NiQuatTransform::SetRotateValid(bool valid)
{
    if (!valid)
    {
        m_kRotate = NiQuaternion(kInvalid, kInvalid, kInvalid, kInvalid);
    }
    else if (!IsRotateValid())
    {
        m_kRotate = NiQuaternion::IDENTITY;
    }
}

void NiQuatTransform::SetScaleValid(bool valid)
{
    if (!valid)
    {
        m_fScale = kInvalid;
    }
    else if (!IsScaleValid())
    {
        m_fScale = 1.0f;
    }
}

void NiQuatTransform::MakeInvalid()
{
    *this = NiQuatTransform();
}

bool NiQuatTransform::operator==(const NiQuatTransform& other) const
{
    return m_kTranslate == other.m_kTranslate && m_kRotate == other.m_kRotate && m_fScale == other.m_fScale;
}

NiQuatTransform NiQuatTransform::Invert() const
{
    NiQuatTransform result;
    if (IsScaleValid())
    {
        result.m_fScale = 1.0f / m_fScale;
    }
    NiMatrix3 rotation = NiMatrix3::IDENTITY;
    if (IsRotateValid())
    {
        result.m_kRotate = m_kRotate.Conjugate();
        result.m_kRotate.ToRotation(rotation);
    }
    if (IsTranslateValid())
    {
        NiPoint3 translate = -(rotation * m_kTranslate);
        if (IsScaleValid())
        {
            translate = translate * (1.0f / m_fScale);
        }
        result.m_kTranslate = translate;
    }
    return result;
}

NiQuatTransform NiQuatTransform::InvertComponents() const
{
    NiQuatTransform result;
    if (IsScaleValid())
    {
        result.m_fScale = 1.0f / m_fScale;
    }
    if (IsRotateValid())
    {
        result.m_kRotate = m_kRotate.Conjugate();
    }
    if (IsTranslateValid())
    {
        result.m_kTranslate = -m_kTranslate;
    }
    return result;
}

NiQuatTransform NiQuatTransform::Compose(const NiQuatTransform& a, const NiQuatTransform& b)
{
    NiQuatTransform result;
    const bool scales = a.IsScaleValid() && b.IsScaleValid();
    if (scales)
    {
        result.m_fScale = a.m_fScale * b.m_fScale;
    }
    if (a.IsRotateValid() && b.IsRotateValid())
    {
        result.m_kRotate = a.m_kRotate * b.m_kRotate;
        result.m_kRotate.Normalize();
    }
    if (a.IsTranslateValid() && b.IsTranslateValid())
    {
        NiMatrix3 rotation = NiMatrix3::IDENTITY;
        if (a.IsRotateValid())
        {
            a.m_kRotate.ToRotation(rotation);
        }
        result.m_kTranslate =
            a.m_kTranslate + (rotation * b.m_kTranslate) * (scales ? a.m_fScale * b.m_fScale : 1.0f);
    }
    return result;
}

NiQuatTransform NiQuatTransform::ComposeUnrotated(const NiQuatTransform& a, const NiQuatTransform& b)
{
    NiQuatTransform result;
    if (a.IsScaleValid() && b.IsScaleValid())
    {
        result.m_fScale = a.m_fScale * b.m_fScale;
    }
    if (a.IsRotateValid() && b.IsRotateValid())
    {
        result.m_kRotate = a.m_kRotate * b.m_kRotate;
        result.m_kRotate.Normalize();
    }
    if (a.IsTranslateValid() && b.IsTranslateValid())
    {
        result.m_kTranslate = a.m_kTranslate + b.m_kTranslate;
    }
    return result;
}

void NiQuatTransform::LoadBinary(NiStream& stream)
{
    m_kTranslate.LoadBinary(stream);
    m_kRotate.LoadBinary(stream);
    stream.Read(m_fScale);
    if (stream.GetFileVersion() <= kLastVersionWithValidity)
    {
        uint8_t valid[3] = {1, 1, 1};
        stream.ReadArray(valid, 3);
        if (valid[0] == 0)
        {
            SetTranslateValid(false);
        }
        if (valid[1] == 0)
        {
            SetRotateValid(false);
        }
        if (valid[2] == 0)
        {
            SetScaleValid(false);
        }
    }
}

void NiQuatTransform::SaveBinary(NiStream& stream)
{
    m_kTranslate.SaveBinary(stream);
    m_kRotate.SaveBinary(stream);
    stream.Write(m_fScale);
}

void NiQuatTransform::GetViewerStrings(NiViewerStringsArray* strings) const
{
    NiAddViewerString(strings, NiGetViewerHeaderString("NiQuatTransform"));
    NiAddViewerString(strings, NiGetViewerString("m_kTranslate", m_kTranslate));
    NiAddViewerString(strings, NiGetViewerString("m_kRotate", m_kRotate));
    NiAddViewerString(strings, NiGetViewerString("m_fScale", m_fScale));
}

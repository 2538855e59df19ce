// Scene-file forms of the math records: every float is one 4-byte element so that byte swapping
// applies per float. Matrices and quaternions are snapped before they are written.
#include "engine/core/NiStream.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPlane.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/core/math/NiQuaternion.h"
#include "engine/core/math/NiTransform.h"

void NiPoint3::LoadBinary(NiStream& stream)
{
    float values[3];
    stream.ReadArray(values, 3);
    x = values[0];
    y = values[1];
    z = values[2];
}

void NiPoint3::SaveBinary(NiStream& stream) const
{
    const float values[3] = {x, y, z};
    stream.WriteArray(values, 3);
}

void NiPoint2::LoadBinary(NiStream& stream)
{
    float values[2];
    stream.ReadArray(values, 2);
    x = values[0];
    y = values[1];
}

void NiPoint2::SaveBinary(NiStream& stream) const
{
    const float values[2] = {x, y};
    stream.WriteArray(values, 2);
}

void NiColor::LoadBinary(NiStream& stream)
{
    float values[3];
    stream.ReadArray(values, 3);
    r = values[0];
    g = values[1];
    b = values[2];
}

void NiColor::SaveBinary(NiStream& stream) const
{
    const float values[3] = {r, g, b};
    stream.WriteArray(values, 3);
}

void NiColorA::LoadBinary(NiStream& stream)
{
    float values[4];
    stream.ReadArray(values, 4);
    r = values[0];
    g = values[1];
    b = values[2];
    a = values[3];
}

void NiColorA::SaveBinary(NiStream& stream) const
{
    const float values[4] = {r, g, b, a};
    stream.WriteArray(values, 4);
}

void NiPlane::LoadBinary(NiStream& stream)
{
    m_kNormal.LoadBinary(stream);
    stream.Read(m_fConstant);
}

void NiPlane::SaveBinary(NiStream& stream) const
{
    m_kNormal.SaveBinary(stream);
    stream.Write(m_fConstant);
}

void NiBound::LoadBinary(NiStream& stream)
{
    m_kCenter.LoadBinary(stream);
    stream.Read(m_fRadius);
}

void NiBound::SaveBinary(NiStream& stream) const
{
    m_kCenter.SaveBinary(stream);
    stream.Write(m_fRadius);
}

void NiMatrix3::LoadBinary(NiStream& stream)
{
    stream.ReadArray(&m_pEntry[0][0], 9);
}

void NiMatrix3::SaveBinary(NiStream& stream)
{
    Snap();
    stream.WriteArray(&m_pEntry[0][0], 9);
}

void NiTransform::LoadBinary(NiStream& stream)
{
    m_Rotate.LoadBinary(stream);
    m_Translate.LoadBinary(stream);
    stream.Read(m_fScale);
}

void NiTransform::SaveBinary(NiStream& stream)
{
    m_Rotate.SaveBinary(stream);
    m_Translate.SaveBinary(stream);
    stream.Write(m_fScale);
}

void NiQuaternion::LoadBinary(NiStream& stream)
{
    float values[4];
    stream.ReadArray(values, 4);
    m_fW = values[0];
    m_fX = values[1];
    m_fY = values[2];
    m_fZ = values[3];
}

void NiQuaternion::SaveBinary(NiStream& stream)
{
    Snap();
    const float values[4] = {m_fW, m_fX, m_fY, m_fZ};
    stream.WriteArray(values, 4);
}

// The half-space volume; construction, cloning and copying keep its plane normalised.
#include "engine/collision/NiHalfSpaceBV.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiTransform.h"

NiHalfSpaceBV::NiHalfSpaceBV() : m_kNormal(0.0f, 1.0f, 0.0f), m_kCenter(0.0f, 0.0f, 0.0f) {}

NiHalfSpaceBV::NiHalfSpaceBV(const NiPoint3& normal, float constant) : m_kCenter(0.0f, 0.0f, 0.0f)
{
    SetPlane(normal, constant);
}

void NiHalfSpaceBV::SetPlane(const NiPoint3& normal, float constant)
{
    m_kNormal = normal;
    const float length = m_kNormal.Unitize();
    // A normal without length leaves no plane; the constant stays as given rather than infinite.
    m_fConstant = length > 0.0f ? constant / length : constant;
}

void NiHalfSpaceBV::LoadBinary(NiStream& stream)
{
    m_kNormal.LoadBinary(stream);
    stream.Read(m_fConstant);
    m_kCenter.LoadBinary(stream);
}

void NiHalfSpaceBV::SaveBinary(NiStream& stream) const
{
    NiBoundingVolume::SaveBinary(stream);
    m_kNormal.SaveBinary(stream);
    stream.Write(m_fConstant);
    m_kCenter.SaveBinary(stream);
}

void NiHalfSpaceBV::UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world)
{
    if (model.Type() != HALFSPACE_BV)
    {
        return;
    }
    const NiHalfSpaceBV& plane = static_cast<const NiHalfSpaceBV&>(model);
    m_kNormal = world.m_Rotate * plane.m_kNormal;
    m_fConstant = world.m_fScale * plane.m_fConstant + m_kNormal * world.m_Translate;
}

NiBoundingVolume* NiHalfSpaceBV::Create() const
{
    return new NiHalfSpaceBV;
}

NiBoundingVolume* NiHalfSpaceBV::Clone() const
{
    NiHalfSpaceBV* clone = new NiHalfSpaceBV(m_kNormal, m_fConstant);
    clone->m_kCenter = m_kCenter;
    return clone;
}

void NiHalfSpaceBV::Copy(const NiBoundingVolume& other)
{
    if (other.Type() == HALFSPACE_BV)
    {
        const NiHalfSpaceBV& plane = static_cast<const NiHalfSpaceBV&>(other);
        SetPlane(plane.m_kNormal, plane.m_fConstant);
    }
}

bool NiHalfSpaceBV::IsEqual(const NiBoundingVolume& other) const
{
    if (other.Type() != HALFSPACE_BV)
    {
        return false;
    }
    const NiHalfSpaceBV& plane = static_cast<const NiHalfSpaceBV&>(other);
    return m_kNormal == plane.m_kNormal && m_fConstant == plane.m_fConstant;
}

void NiHalfSpaceBV::AddViewerStrings(const char* name, NiViewerStringsArray* strings) const
{
    NiAddViewerString(strings, NiGetViewerString(name, "HALFSPACE_BV"));
}

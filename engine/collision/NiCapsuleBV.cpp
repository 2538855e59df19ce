// The capsule volume; its axis segment follows every change of centre, axis, extent or radius.
#include "engine/collision/NiCapsuleBV.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiTransform.h"

NiCapsuleBV::NiCapsuleBV() : NiCapsuleBV(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(1.0f, 0.0f, 0.0f), 1.0f, 1.0f)
{
}

NiCapsuleBV::NiCapsuleBV(const NiPoint3& center, const NiPoint3& axis, float extent, float radius)
{
    Set(center, axis, extent, radius);
}

void NiCapsuleBV::Set(const NiPoint3& center, const NiPoint3& axis, float extent, float radius)
{
    m_kCenter = center;
    m_kAxis = axis;
    m_fExtent = extent;
    m_kCapsule.m_fRadius = radius;
    UpdateSegment();
}

void NiCapsuleBV::UpdateSegment()
{
    const float half = m_fExtent - m_kCapsule.m_fRadius;
    m_kCapsule.m_kSegment.m_kOrigin = m_kCenter - m_kAxis * half;
    m_kCapsule.m_kSegment.m_kDirection = m_kAxis * (2.0f * half);
}

void NiCapsuleBV::LoadBinary(NiStream& stream)
{
    m_kCenter.LoadBinary(stream);
    m_kAxis.LoadBinary(stream);
    stream.Read(m_fExtent);
    stream.Read(m_kCapsule.m_fRadius);
    UpdateSegment();
}

void NiCapsuleBV::SaveBinary(NiStream& stream) const
{
    NiBoundingVolume::SaveBinary(stream);
    m_kCenter.SaveBinary(stream);
    m_kAxis.SaveBinary(stream);
    stream.Write(m_fExtent);
    stream.Write(m_kCapsule.m_fRadius);
}

void NiCapsuleBV::UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world)
{
    if (model.Type() != CAPSULE_BV)
    {
        return;
    }
    const NiCapsuleBV& capsule = static_cast<const NiCapsuleBV&>(model);
    Set((world.m_Rotate * capsule.m_kCenter) * world.m_fScale + world.m_Translate,
        world.m_Rotate * capsule.m_kAxis, world.m_fScale * capsule.m_fExtent,
        world.m_fScale * capsule.m_kCapsule.m_fRadius);
}

NiBoundingVolume* NiCapsuleBV::Create() const
{
    return new NiCapsuleBV;
}

NiBoundingVolume* NiCapsuleBV::Clone() const
{
    return new NiCapsuleBV(m_kCenter, m_kAxis, m_fExtent, m_kCapsule.m_fRadius);
}

void NiCapsuleBV::Copy(const NiBoundingVolume& other)
{
    if (other.Type() == CAPSULE_BV)
    {
        const NiCapsuleBV& capsule = static_cast<const NiCapsuleBV&>(other);
        Set(capsule.m_kCenter, capsule.m_kAxis, capsule.m_fExtent, capsule.m_kCapsule.m_fRadius);
    }
}

bool NiCapsuleBV::IsEqual(const NiBoundingVolume& other) const
{
    return other.Type() == CAPSULE_BV && m_kCapsule == static_cast<const NiCapsuleBV&>(other).m_kCapsule;
}

void NiCapsuleBV::AddViewerStrings(const char* name, NiViewerStringsArray* strings) const
{
    NiAddViewerString(strings, NiGetViewerString(name, "CAPSULE_BV"));
}

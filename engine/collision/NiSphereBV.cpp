// The sphere volume.
#include "engine/collision/NiSphereBV.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiTransform.h"

NiSphereBV::NiSphereBV() : NiSphereBV(NiPoint3(0.0f, 0.0f, 0.0f), 1.0f) {}

NiSphereBV::NiSphereBV(const NiPoint3& center, float radius)
{
    m_kSphere.m_kCenter = center;
    m_kSphere.m_fRadius = radius;
}

void NiSphereBV::LoadBinary(NiStream& stream)
{
    m_kSphere.LoadBinary(stream);
}

void NiSphereBV::SaveBinary(NiStream& stream) const
{
    NiBoundingVolume::SaveBinary(stream);
    m_kSphere.SaveBinary(stream);
}

void NiSphereBV::UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world)
{
    if (model.Type() != SPHERE_BV)
    {
        return;
    }
    const NiSphere& sphere = static_cast<const NiSphereBV&>(model).m_kSphere;
    m_kSphere.m_kCenter = (world.m_Rotate * sphere.m_kCenter) * world.m_fScale + world.m_Translate;
    m_kSphere.m_fRadius = world.m_fScale * sphere.m_fRadius;
}

NiBoundingVolume* NiSphereBV::Create() const
{
    return new NiSphereBV;
}

NiBoundingVolume* NiSphereBV::Clone() const
{
    return new NiSphereBV(m_kSphere.m_kCenter, m_kSphere.m_fRadius);
}

void NiSphereBV::Copy(const NiBoundingVolume& other)
{
    if (other.Type() == SPHERE_BV)
    {
        m_kSphere = static_cast<const NiSphereBV&>(other).m_kSphere;
    }
}

bool NiSphereBV::IsEqual(const NiBoundingVolume& other) const
{
    return other.Type() == SPHERE_BV && m_kSphere == static_cast<const NiSphereBV&>(other).m_kSphere;
}

void NiSphereBV::AddViewerStrings(const char* name, NiViewerStringsArray* strings) const
{
    NiAddViewerString(strings, NiGetViewerString(name, "SPHERE_BV"));
    NiAddViewerString(strings, NiGetViewerString("     center", m_kSphere.m_kCenter));
    // Cut toward zero to hundredths.
    const float radius = static_cast<float>(static_cast<int32_t>(m_kSphere.m_fRadius * 100.0f)) * 0.01f;
    NiAddViewerString(strings, NiGetViewerString("     radius", radius));
}

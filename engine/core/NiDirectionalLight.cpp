// Directional light: world direction from the world rotation, cloning and viewer header.
#include "engine/core/NiDirectionalLight.h"

#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiDirectionalLight, NiLight);

NiDirectionalLight::NiDirectionalLight()
{
    m_ucEffectType = DIR_LIGHT;
}

void NiDirectionalLight::UpdateWorldData()
{
    NiLight::UpdateWorldData();
    m_kWorldDir = m_kWorld.m_Rotate.GetCol(0);
    IncrementRevisionID();
}

NiObject* NiDirectionalLight::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiDirectionalLight;
    CopyMembers(clone, cloning);
    return clone;
}

void NiDirectionalLight::CopyMembers(NiDirectionalLight* dest, NiCloningProcess& cloning)
{
    NiLight::CopyMembers(dest, cloning);
    dest->m_kWorldDir = m_kWorldDir;
}

void NiDirectionalLight::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiLight::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiDirectionalLight"));
}

// Ambient light: its type code, cloning and viewer header.
#include "engine/core/NiAmbientLight.h"

#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiAmbientLight, NiLight);

NiAmbientLight::NiAmbientLight()
{
    m_ucEffectType = AMBIENT_LIGHT;
}

NiObject* NiAmbientLight::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiAmbientLight;
    CopyMembers(clone, cloning);
    return clone;
}

void NiAmbientLight::CopyMembers(NiAmbientLight* dest, NiCloningProcess& cloning)
{
    NiLight::CopyMembers(dest, cloning);
}

void NiAmbientLight::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiLight::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiAmbientLight"));
}

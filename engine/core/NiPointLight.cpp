// Point light: attenuation, the revision step of each world update, cloning and comparison.
#include "engine/core/NiPointLight.h"

#include "engine/core/NiStream.h"

#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiPointLight, NiLight);

NiPointLight::NiPointLight()
{
    m_ucEffectType = POINT_LIGHT;
}

void NiPointLight::UpdateWorldData()
{
    NiLight::UpdateWorldData();
    IncrementRevisionID();
}

NiObject* NiPointLight::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPointLight;
    CopyMembers(clone, cloning);
    return clone;
}

void NiPointLight::CopyMembers(NiPointLight* dest, NiCloningProcess& cloning)
{
    NiLight::CopyMembers(dest, cloning);
    dest->m_fAtten0 = m_fAtten0;
    dest->m_fAtten1 = m_fAtten1;
    dest->m_fAtten2 = m_fAtten2;
}

bool NiPointLight::IsEqual(NiObject* object)
{
    if (!NiLight::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPointLight*>(object);
    return m_fAtten0 == other->m_fAtten0 && m_fAtten1 == other->m_fAtten1 && m_fAtten2 == other->m_fAtten2;
}

void NiPointLight::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiLight::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPointLight"));
    NiAddViewerString(strings, NiGetViewerString("m_fAtten0", m_fAtten0));
    NiAddViewerString(strings, NiGetViewerString("m_fAtten1", m_fAtten1));
    NiAddViewerString(strings, NiGetViewerString("m_fAtten2", m_fAtten2));
}

void NiPointLight::LoadBinary(NiStream& stream)
{
    NiLight::LoadBinary(stream);
    stream.Read(m_fAtten0);
    stream.Read(m_fAtten1);
    stream.Read(m_fAtten2);
}

void NiPointLight::SaveBinary(NiStream& stream)
{
    NiLight::SaveBinary(stream);
    stream.Write(m_fAtten0);
    stream.Write(m_fAtten1);
    stream.Write(m_fAtten2);
}

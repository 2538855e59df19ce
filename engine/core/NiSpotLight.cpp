// Spot light: cone angles with their cosines, world direction, cloning and comparison.
#include "engine/core/NiSpotLight.h"

#include "engine/core/NiStream.h"

#include "engine/core/NiViewerStrings.h"

#include <cmath>

NiImplementRTTI(NiSpotLight, NiPointLight);

NiSpotLight::NiSpotLight()
{
    m_ucEffectType = SPOT_LIGHT;
}

float NiSpotLight::AngleCosine(float degrees)
{
    constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;
    return std::cos(degrees * kDegreesToRadians);
}

void NiSpotLight::SetOuterSpotAngle(float degrees)
{
    m_fOuterSpotAngle = degrees;
    m_fOuterSpotAngleCos = AngleCosine(degrees);
    IncrementRevisionID();
}

void NiSpotLight::SetInnerSpotAngle(float degrees)
{
    m_fInnerSpotAngle = degrees;
    m_fInnerSpotAngleCos = AngleCosine(degrees);
    IncrementRevisionID();
}

void NiSpotLight::UpdateWorldData()
{
    NiPointLight::UpdateWorldData();
    m_kWorldDir = m_kWorld.m_Rotate.GetCol(0);
    IncrementRevisionID();
}

NiObject* NiSpotLight::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiSpotLight;
    CopyMembers(clone, cloning);
    return clone;
}

void NiSpotLight::CopyMembers(NiSpotLight* dest, NiCloningProcess& cloning)
{
    NiPointLight::CopyMembers(dest, cloning);
    dest->m_kWorldDir = m_kWorldDir;
    dest->m_fOuterSpotAngle = m_fOuterSpotAngle;
    dest->m_fInnerSpotAngle = m_fInnerSpotAngle;
    dest->m_fSpotExponent = m_fSpotExponent;
    dest->m_fOuterSpotAngleCos = m_fOuterSpotAngleCos;
    dest->m_fInnerSpotAngleCos = m_fInnerSpotAngleCos;
}

bool NiSpotLight::IsEqual(NiObject* object)
{
    if (!NiPointLight::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiSpotLight*>(object);
    return m_fOuterSpotAngle == other->m_fOuterSpotAngle && m_fSpotExponent == other->m_fSpotExponent &&
           m_fInnerSpotAngle == other->m_fInnerSpotAngle;
}

void NiSpotLight::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPointLight::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiSpotLight"));
    NiAddViewerString(strings, NiGetViewerString("m_kWorldDir", m_kWorldDir));
    NiAddViewerString(strings, NiGetViewerString("m_fOuterSpotAngle", m_fOuterSpotAngle));
    NiAddViewerString(strings, NiGetViewerString("m_fInnerSpotAngle", m_fInnerSpotAngle));
    NiAddViewerString(strings, NiGetViewerString("m_fSpotExponent", m_fSpotExponent));
}

void NiSpotLight::LoadBinary(NiStream& stream)
{
    NiPointLight::LoadBinary(stream);
    stream.Read(m_fOuterSpotAngle);
    if (stream.GetFileVersion() >= 0x14020005) // 20.2.0.5
    {
        stream.Read(m_fInnerSpotAngle);
    }
    stream.Read(m_fSpotExponent);
    m_fOuterSpotAngleCos = AngleCosine(m_fOuterSpotAngle);
    m_fInnerSpotAngleCos = AngleCosine(m_fInnerSpotAngle);
    IncrementRevisionID();
    IncrementRevisionID();
}

void NiSpotLight::SaveBinary(NiStream& stream)
{
    NiPointLight::SaveBinary(stream);
    stream.Write(m_fOuterSpotAngle);
    stream.Write(m_fInnerSpotAngle);
    stream.Write(m_fSpotExponent);
}

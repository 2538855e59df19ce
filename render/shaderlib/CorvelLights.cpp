// The Corvel lights: defaults, setters that keep the rim and sky flags true to their values,
// cloning and copying between lights.
#include "render/shaderlib/CorvelLights.h"

#include <cmath>

NiImplementRTTI(CorvelDirectionalLight, NiDirectionalLight);
NiImplementRTTI(CorvelPointLight, NiPointLight);
NiImplementRTTI(CorvelAmbientLight, NiAmbientLight);

namespace
{
// The light data a copy between different light classes keeps.
void CopyLightData(NiLight* dest, const NiLight* source)
{
    dest->SetDimmer(source->GetDimmer());
    dest->SetAmbientColor(source->GetAmbientColor());
    dest->SetDiffuseColor(source->GetDiffuseColor());
    dest->SetSpecularColor(source->GetSpecularColor());
    dest->SetSwitch(source->GetSwitch());
}

bool AnyAboveZero(const NiColor& colour)
{
    return colour.r > 0.0f || colour.g > 0.0f || colour.b > 0.0f;
}
} // namespace

CorvelDirectionalLight::CorvelDirectionalLight() = default;

void CorvelDirectionalLight::SetShadowParameters(float a, float b, float c)
{
    m_afShadowParams[0] = a;
    m_afShadowParams[1] = b;
    m_afShadowParams[2] = c;
}

void CorvelDirectionalLight::ResetMembers()
{
    m_bCastShadows = false;
    SetShadowParameters(0.0f, 1.0f, 0.0f);
}

NiObject* CorvelDirectionalLight::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new CorvelDirectionalLight;
    CopyMembers(clone, cloning);
    return clone;
}

void CorvelDirectionalLight::CopyMembers(CorvelDirectionalLight* dest, NiCloningProcess& cloning)
{
    NiDirectionalLight::CopyMembers(dest, cloning);
    dest->m_bCastShadows = m_bCastShadows;
    for (int i = 0; i < 3; ++i)
        dest->m_afShadowParams[i] = m_afShadowParams[i];
}

void CorvelDirectionalLight::CopyFrom(CorvelDirectionalLight* dest, NiDirectionalLight* source)
{
    if (!dest || !source || dest == source)
        return;
    CopyLightData(dest, source);
    dest->m_kWorldDir = source->GetWorldDirection();
    if (auto* studio = NiDynamicCast(CorvelDirectionalLight, source))
    {
        dest->m_bCastShadows = studio->m_bCastShadows;
        for (int i = 0; i < 3; ++i)
            dest->m_afShadowParams[i] = studio->m_afShadowParams[i];
    }
    else
    {
        dest->ResetMembers();
    }
}

CorvelPointLight::CorvelPointLight()
{
    SetConstantAttenuation(0.0f);
    SetLinearAttenuation(1.0f);
    SetQuadraticAttenuation(0.0f);
    ResetMembers();
}

CorvelPointLight::~CorvelPointLight()
{
    m_spColourScale = nullptr;
}

void CorvelPointLight::ResetMembers()
{
    m_fRange = 0.0f;
    m_fFalloffA = 1.0f;
    m_fFalloffB = 0.0f;
    m_usFlags = 0;
    m_iFalloffMode = 0;
    m_kOffset = NiPoint3(0.0f, 0.0f, 0.0f);
    m_spColourScale = nullptr;
}

void CorvelPointLight::CopyEngineAttenuation(const NiPointLight* source)
{
    SetConstantAttenuation(source->GetConstantAttenuation());
    SetLinearAttenuation(source->GetLinearAttenuation());
    SetQuadraticAttenuation(source->GetQuadraticAttenuation());
}

NiObject* CorvelPointLight::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new CorvelPointLight;
    CopyMembers(clone, cloning);
    return clone;
}

void CorvelPointLight::CopyMembers(CorvelPointLight* dest, NiCloningProcess& cloning)
{
    // The word, offset and colour scale are not carried over.
    dest->m_fRange = m_fRange;
    dest->m_fFalloffA = m_fFalloffA;
    dest->m_fFalloffB = m_fFalloffB;
    dest->m_iFalloffMode = m_iFalloffMode;
    NiPointLight::CopyMembers(dest, cloning);
}

void CorvelPointLight::CopyFrom(CorvelPointLight* dest, NiPointLight* source)
{
    if (!dest || !source || dest == source)
        return;
    CopyLightData(dest, source);
    dest->CopyEngineAttenuation(source);
    if (auto* studio = NiDynamicCast(CorvelPointLight, source))
    {
        dest->m_fRange = studio->m_fRange;
        dest->m_fFalloffA = studio->m_fFalloffA;
        dest->m_fFalloffB = studio->m_fFalloffB;
        dest->m_iFalloffMode = studio->m_iFalloffMode;
    }
    else
    {
        dest->ResetMembers();
    }
}

CorvelAmbientLight::CorvelAmbientLight()
{
    ResetMembers();
}

void CorvelAmbientLight::ResetMembers()
{
    m_bRimLight = false;
    m_kRimColour = NiColor(0.0f, 0.0f, 0.0f);
    m_fRimFalloff = 0.15f;
    m_fRimFalloffReciprocal = 1.0f / 0.15f;
    m_bSkyLight = false;
    m_kSkyColour = NiColor(0.0f, 0.0f, 0.0f);
}

void CorvelAmbientLight::SetRimLightColour(float r, float g, float b)
{
    m_kRimColour = NiColor(r, g, b);
    m_bRimLight = AnyAboveZero(m_kRimColour) && m_fRimFalloff > 0.0f;
}

void CorvelAmbientLight::SetRimLightFalloff(float distance)
{
    m_fRimFalloff = std::fabs(distance);
    if (m_fRimFalloff > 0.0f)
    {
        m_fRimFalloffReciprocal = 1.0f / m_fRimFalloff;
        m_bRimLight = AnyAboveZero(m_kRimColour);
    }
    else
    {
        m_bRimLight = false;
    }
}

void CorvelAmbientLight::SetSkyLightColour(float r, float g, float b)
{
    m_kSkyColour = NiColor(r, g, b);
    m_bSkyLight = AnyAboveZero(m_kSkyColour);
}

void CorvelAmbientLight::CopyStudioMembers(CorvelAmbientLight* dest) const
{
    dest->m_bRimLight = m_bRimLight;
    dest->m_kRimColour = m_kRimColour;
    dest->m_fRimFalloff = m_fRimFalloff;
    dest->m_fRimFalloffReciprocal = m_fRimFalloffReciprocal;
    dest->m_bSkyLight = m_bSkyLight;
    dest->m_kSkyColour = m_kSkyColour;
}

NiObject* CorvelAmbientLight::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new CorvelAmbientLight;
    CopyMembers(clone, cloning);
    return clone;
}

void CorvelAmbientLight::CopyMembers(CorvelAmbientLight* dest, NiCloningProcess& cloning)
{
    CopyStudioMembers(dest);
    NiAmbientLight::CopyMembers(dest, cloning);
}

void CorvelAmbientLight::CopyFrom(CorvelAmbientLight* dest, NiAmbientLight* source)
{
    if (!dest || !source || dest == source)
        return;
    CopyLightData(dest, source);
    if (auto* studio = NiDynamicCast(CorvelAmbientLight, source))
        studio->CopyStudioMembers(dest);
    else
        dest->ResetMembers();
}

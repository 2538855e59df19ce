// The light base: colours and dimmer with their revision steps, cloning and comparison.
#include "engine/core/NiLight.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiLight, NiDynamicEffect);

NiLight::NiLight() = default;

NiLight::~NiLight()
{
    if (m_pvRendererData != nullptr)
    {
        NiRenderer::RemoveEffect(this);
    }
}

void NiLight::SetDimmer(float dimmer)
{
    m_fDimmer = dimmer;
    IncrementRevisionID();
}

void NiLight::SetAmbientColor(const NiColor& color)
{
    m_kAmb = color;
    IncrementRevisionID();
}

void NiLight::SetDiffuseColor(const NiColor& color)
{
    m_kDiff = color;
    IncrementRevisionID();
}

void NiLight::SetSpecularColor(const NiColor& color)
{
    m_kSpec = color;
    IncrementRevisionID();
}

void NiLight::CopyMembers(NiLight* dest, NiCloningProcess& cloning)
{
    NiDynamicEffect::CopyMembers(dest, cloning);
    dest->m_fDimmer = m_fDimmer;
    dest->m_kAmb = m_kAmb;
    dest->m_kDiff = m_kDiff;
    dest->m_kSpec = m_kSpec;
}

bool NiLight::IsEqual(NiObject* object)
{
    if (!NiDynamicEffect::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiLight*>(object);
    return m_fDimmer == other->m_fDimmer && m_kAmb == other->m_kAmb && m_kDiff == other->m_kDiff &&
           m_kSpec == other->m_kSpec;
}

void NiLight::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiDynamicEffect::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiLight"));
    NiAddViewerString(strings, NiGetViewerString("m_fDimmer", m_fDimmer));
    NiAddViewerString(strings, NiGetViewerString("m_kAmb", m_kAmb));
    NiAddViewerString(strings, NiGetViewerString("m_kDiff", m_kDiff));
    NiAddViewerString(strings, NiGetViewerString("m_kSpec", m_kSpec));
}

void NiLight::LoadBinary(NiStream& stream)
{
    NiDynamicEffect::LoadBinary(stream);
    stream.Read(m_fDimmer);
    m_kAmb.LoadBinary(stream);
    m_kDiff.LoadBinary(stream);
    m_kSpec.LoadBinary(stream);
}

void NiLight::SaveBinary(NiStream& stream)
{
    NiDynamicEffect::SaveBinary(stream);
    stream.Write(m_fDimmer);
    m_kAmb.SaveBinary(stream);
    m_kDiff.SaveBinary(stream);
    m_kSpec.SaveBinary(stream);
}

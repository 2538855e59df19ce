// The shade property: its default, stream form, cloning and comparison of its one switch.
#include "engine/scene/NiShadeProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiShadeProperty, NiProperty);

void NiShadeProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiShadeProperty);
}

NiObject* NiShadeProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiShadeProperty;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    return clone;
}

void NiShadeProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    stream.Read(m_usFlags);
}

void NiShadeProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
}

bool NiShadeProperty::IsEqual(NiObject* object)
{
    // Only bit 0 means anything; the other bits are carried but not compared.
    return NiProperty::IsEqual(object) &&
           (m_usFlags & 0x1) == (static_cast<NiShadeProperty*>(object)->m_usFlags & 0x1);
}

void NiShadeProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("m_bSmooth", GetSmooth()));
}

// The specular property: its default, stream form, cloning and comparison of its one switch.
#include "engine/scene/NiSpecularProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiSpecularProperty, NiProperty);

void NiSpecularProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiSpecularProperty);
}

NiObject* NiSpecularProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiSpecularProperty;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    return clone;
}

void NiSpecularProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    stream.Read(m_usFlags);
}

void NiSpecularProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
}

bool NiSpecularProperty::IsEqual(NiObject* object)
{
    // Only bit 0 means anything; the other bits are carried but not compared.
    return NiProperty::IsEqual(object) &&
           (m_usFlags & 0x1) == (static_cast<NiSpecularProperty*>(object)->m_usFlags & 0x1);
}

void NiSpecularProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("m_bSpec", GetSpecular()));
}

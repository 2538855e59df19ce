// The wireframe property: its default, stream form, cloning and comparison of its one switch.
#include "engine/scene/NiWireframeProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiWireframeProperty, NiProperty);

void NiWireframeProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiWireframeProperty);
}

NiObject* NiWireframeProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiWireframeProperty;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    return clone;
}

void NiWireframeProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    stream.Read(m_usFlags);
}

void NiWireframeProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
}

bool NiWireframeProperty::IsEqual(NiObject* object)
{
    // Only bit 0 means anything; the other bits are carried but not compared.
    return NiProperty::IsEqual(object) &&
           (m_usFlags & 0x1) == (static_cast<NiWireframeProperty*>(object)->m_usFlags & 0x1);
}

void NiWireframeProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("m_bWireframe", GetWireframe()));
}

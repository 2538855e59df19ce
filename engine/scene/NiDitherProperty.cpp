// The dither property: its default, stream form, cloning and comparison of its one switch.
#include "engine/scene/NiDitherProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiDitherProperty, NiProperty);

void NiDitherProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiDitherProperty);
}

NiObject* NiDitherProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiDitherProperty;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    return clone;
}

void NiDitherProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    stream.Read(m_usFlags);
}

void NiDitherProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
}

bool NiDitherProperty::IsEqual(NiObject* object)
{
    // Only bit 0 means anything; the other bits are carried but not compared.
    return NiProperty::IsEqual(object) &&
           (m_usFlags & 0x1) == (static_cast<NiDitherProperty*>(object)->m_usFlags & 0x1);
}

void NiDitherProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("m_bDither", GetDithering()));
}

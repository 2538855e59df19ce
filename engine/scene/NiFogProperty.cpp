// The fog property: defaults, stream form, cloning, comparison and viewer lines.
#include "engine/scene/NiFogProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiFogProperty, NiProperty);

namespace
{
constexpr const char* kFunctionNames[] = {"FOG_Z_LINEAR", "FOG_RANGE_SQ", "FOG_VERTEX_ALPHA"};
} // namespace

void NiFogProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiFogProperty);
}

NiObject* NiFogProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiFogProperty;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    clone->m_fDepth = m_fDepth;
    clone->m_kColor = m_kColor;
    return clone;
}

void NiFogProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    stream.Read(m_usFlags);
    stream.Read(m_fDepth);
    m_kColor.LoadBinary(stream);
}

void NiFogProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
    stream.Write(m_fDepth);
    m_kColor.SaveBinary(stream);
}

bool NiFogProperty::IsEqual(NiObject* object)
{
    if (!NiProperty::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiFogProperty*>(object);
    return (m_usFlags & 0x7) == (other->m_usFlags & 0x7) && m_fDepth == other->m_fDepth &&
           m_kColor == other->m_kColor;
}

void NiFogProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("Enable", GetFog()));
    NiAddViewerString(strings, NiGetViewerString("Depth", m_fDepth));
    // Function value 3 fits the two bits but has no name.
    const uint32_t function = GetFogFunction();
    NiAddViewerString(strings,
                      NiGetViewerString("Function", function < 3 ? kFunctionNames[function] : "UNKNOWN!!!"));
    NiAddViewerString(strings, NiGetViewerString("Color", m_kColor));
}

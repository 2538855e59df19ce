// The vertex-colour property: defaults, old and current stream forms, cloning and comparison.
#include "engine/core/NiVertexColorProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiVertexColorProperty, NiProperty);

namespace
{
constexpr uint32_t kVertexColorPackedFlagsVersion = 0x14010002;
constexpr const char* kSourceNames[] = {"SOURCE_IGNORE", "SOURCE_EMISSIVE", "SOURCE_AMB_DIFF"};
constexpr const char* kLightingNames[] = {"LIGHTING_E", "LIGHTING_E_A_D"};
} // namespace

void NiVertexColorProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiVertexColorProperty);
}

NiObject* NiVertexColorProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiVertexColorProperty;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    return clone;
}

void NiVertexColorProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    stream.Read(m_usFlags);
    if (stream.GetFileVersion() < kVertexColorPackedFlagsVersion)
    {
        uint32_t source = 0;
        uint32_t lighting = 0;
        stream.Read(source);
        stream.Read(lighting);
        SetSourceMode(source);
        SetLightingMode(lighting);
    }
}

void NiVertexColorProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
}

bool NiVertexColorProperty::IsEqual(NiObject* object)
{
    if (!NiProperty::IsEqual(object))
    {
        return false;
    }
    return (m_usFlags & 0x38) == (static_cast<NiVertexColorProperty*>(object)->m_usFlags & 0x38);
}

void NiVertexColorProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    const uint32_t source = GetSourceMode();
    NiAddViewerString(strings,
                      NiGetViewerString("Source Mode", source < 3 ? kSourceNames[source] : "UNKNOWN!!!"));
    NiAddViewerString(strings, NiGetViewerString("Lighting Mode", kLightingNames[GetLightingMode()]));
}

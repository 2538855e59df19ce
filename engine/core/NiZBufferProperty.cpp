// The depth-buffer property: defaults, old and current stream forms, cloning and comparison.
#include "engine/core/NiZBufferProperty.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiZBufferProperty, NiProperty);

namespace
{
// Files before this version carry the test function in a separate 32-bit field.
constexpr uint32_t kZBufferPackedFlagsVersion = 0x14010002;
} // namespace

void NiZBufferProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiZBufferProperty);
}

NiObject* NiZBufferProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiZBufferProperty;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    return clone;
}

void NiZBufferProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    stream.Read(m_usFlags);
    if (stream.GetFileVersion() < kZBufferPackedFlagsVersion)
    {
        uint32_t function = 0;
        stream.Read(function);
        SetTestFunction(function);
    }
}

void NiZBufferProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
}

bool NiZBufferProperty::IsEqual(NiObject* object)
{
    if (!NiProperty::IsEqual(object))
    {
        return false;
    }
    return (m_usFlags & 0x3F) == (static_cast<NiZBufferProperty*>(object)->m_usFlags & 0x3F);
}

void NiZBufferProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("m_bZTest", GetZBufferTest()));
    NiAddViewerString(strings, NiGetViewerString("m_bZWrite", GetZBufferWrite()));
    // Values 8-15 fit the four-bit field but have no name.
    const char* name = NiAlphaProperty::GetTestName(GetTestFunction());
    NiAddViewerString(strings, NiGetViewerString("Test Function", name != nullptr ? name : "UNKNOWN!!!"));
}

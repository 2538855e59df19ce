// The alpha property: defaults, stream form, cloning, comparison and viewer lines.
#include "engine/core/NiAlphaProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <iterator>

NiImplementRTTI(NiAlphaProperty, NiProperty);

namespace
{
constexpr const char* kBlendNames[] = {"ALPHA_ONE",          "ALPHA_ZERO",        "ALPHA_SRCCOLOR",
                                       "ALPHA_INVSRCCOLOR",  "ALPHA_DESTCOLOR",   "ALPHA_INVDESTCOLOR",
                                       "ALPHA_SRCALPHA",     "ALPHA_INVSRCALPHA", "ALPHA_DESTALPHA",
                                       "ALPHA_INVDESTALPHA", "ALPHA_SRCALPHASAT"};
constexpr const char* kTestNames[] = {"TEST_ALWAYS",  "TEST_LESS",     "TEST_EQUAL",        "TEST_LESSEQUAL",
                                      "TEST_GREATER", "TEST_NOTEQUAL", "TEST_GREATEREQUAL", "TEST_NEVER"};

char* EnumLine(const char* label, const char* name)
{
    return NiGetViewerString(label, name != nullptr ? name : "UNKNOWN!!!");
}
} // namespace

const char* NiAlphaProperty::GetBlendName(uint32_t mode)
{
    return mode < std::size(kBlendNames) ? kBlendNames[mode] : nullptr;
}

const char* NiAlphaProperty::GetTestName(uint32_t mode)
{
    return mode < std::size(kTestNames) ? kTestNames[mode] : nullptr;
}

void NiAlphaProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiAlphaProperty);
}

NiObject* NiAlphaProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiAlphaProperty;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    clone->m_ucTestRef = m_ucTestRef;
    return clone;
}

void NiAlphaProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    stream.Read(m_usFlags);
    stream.Read(m_ucTestRef);
}

void NiAlphaProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
    stream.Write(m_ucTestRef);
}

bool NiAlphaProperty::IsEqual(NiObject* object)
{
    if (!NiProperty::IsEqual(object))
    {
        return false;
    }
    // Bits 14-15 carry nothing and do not count.
    const auto* other = static_cast<NiAlphaProperty*>(object);
    return (m_usFlags & 0x3FFF) == (other->m_usFlags & 0x3FFF) && m_ucTestRef == other->m_ucTestRef;
}

void NiAlphaProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("m_bAlpha", GetAlphaBlending()));
    NiAddViewerString(strings, EnumLine("m_eSrcBlend", GetBlendName(GetSrcBlendMode())));
    NiAddViewerString(strings, EnumLine("m_eDestBlend", GetBlendName(GetDestBlendMode())));
    NiAddViewerString(strings, NiGetViewerString("m_bAlphaTest", GetAlphaTesting()));
    NiAddViewerString(strings, EnumLine("m_eTestMode", GetTestName(GetTestMode())));
    NiAddViewerString(strings, NiGetViewerString("m_ucTestRef", static_cast<uint32_t>(m_ucTestRef)));
    NiAddViewerString(strings, NiGetViewerString("m_bNoSorter", GetNoSorter()));
}

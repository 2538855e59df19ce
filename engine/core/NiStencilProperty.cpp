// The stencil property: defaults, the old eight-field and current stream forms, cloning,
// comparison and viewer lines.
#include "engine/core/NiStencilProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <iterator>

NiImplementRTTI(NiStencilProperty, NiProperty);

namespace
{
constexpr uint32_t kStencilPackedFlagsVersion = 0x14010002;

constexpr const char* kStencilTestNames[] = {"TEST_NEVER",        "TEST_LESS",    "TEST_EQUAL",
                                             "TEST_LESSEQUAL",    "TEST_GREATER", "TEST_NOTEQUAL",
                                             "TEST_GREATEREQUAL", "TEST_ALWAYS"};
constexpr const char* kActionNames[] = {"ACTION_KEEP",      "ACTION_ZERO",      "ACTION_REPLACE",
                                        "ACTION_INCREMENT", "ACTION_DECREMENT", "ACTION_INVERT"};
constexpr const char* kDrawNames[] = {"DRAW_CCW_OR_BOTH", "DRAW_CCW", "DRAW_CW", "DRAW_BOTH"};

template <size_t N> char* StencilEnumLine(const char* label, const char* const (&names)[N], uint32_t value)
{
    return NiGetViewerString(label, value < N ? names[value] : "UNKNOWN!!!");
}
} // namespace

void NiStencilProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiStencilProperty);
}

NiObject* NiStencilProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiStencilProperty;
    CopyMembers(clone, cloning);
    clone->m_usFlags = m_usFlags;
    clone->m_uiRef = m_uiRef;
    clone->m_uiMask = m_uiMask;
    return clone;
}

void NiStencilProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    if (stream.GetFileVersion() >= kStencilPackedFlagsVersion)
    {
        stream.Read(m_usFlags);
        stream.Read(m_uiRef);
        stream.Read(m_uiMask);
        return;
    }
    // Each old field replaces its bit field; the others keep the constructor's values.
    uint8_t enable = 0;
    uint32_t function = 0;
    uint32_t fail = 0;
    uint32_t depthFail = 0;
    uint32_t pass = 0;
    uint32_t draw = 0;
    stream.Read(enable);
    stream.Read(function);
    stream.Read(m_uiRef);
    stream.Read(m_uiMask);
    stream.Read(fail);
    stream.Read(depthFail);
    stream.Read(pass);
    stream.Read(draw);
    SetStencilOn(enable != 0);
    SetStencilFunction(function);
    SetStencilFailAction(fail);
    SetStencilPassZFailAction(depthFail);
    SetStencilPassAction(pass);
    SetDrawMode(draw);
}

void NiStencilProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
    stream.Write(m_uiRef);
    stream.Write(m_uiMask);
}

bool NiStencilProperty::IsEqual(NiObject* object)
{
    if (!NiProperty::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiStencilProperty*>(object);
    return m_usFlags == other->m_usFlags && m_uiRef == other->m_uiRef && m_uiMask == other->m_uiMask;
}

void NiStencilProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("Enabled", GetStencilOn()));
    NiAddViewerString(strings, NiGetViewerString("m_uiRef", m_uiRef));
    NiAddViewerString(strings, NiGetViewerString("m_uiMask", m_uiMask));
    NiAddViewerString(strings, StencilEnumLine("Test Funtion", kStencilTestNames, GetStencilFunction()));
    NiAddViewerString(strings, StencilEnumLine("Test Fail Action", kActionNames, GetStencilFailAction()));
    NiAddViewerString(strings,
                      StencilEnumLine("Depth Fail Action", kActionNames, GetStencilPassZFailAction()));
    NiAddViewerString(strings, StencilEnumLine("Test Pass Action", kActionNames, GetStencilPassAction()));
    NiAddViewerString(strings, StencilEnumLine("Draw Mode", kDrawNames, GetDrawMode()));
}

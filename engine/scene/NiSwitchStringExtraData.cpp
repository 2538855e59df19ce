// The switch-string extra data: strings with a selection, stream form, clones and comparison.
#include "engine/scene/NiSwitchStringExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/scene/NiExtraDataArrays.h"

NiImplementRTTI(NiSwitchStringExtraData, NiExtraData);

NiSwitchStringExtraData::~NiSwitchStringExtraData()
{
    NiExtraDataArrays::FreeStrings(m_ppcValue, m_uiSize);
}

void NiSwitchStringExtraData::SetValue(uint32_t count, const char* const* strings, int32_t index)
{
    NiExtraDataArrays::FreeStrings(m_ppcValue, m_uiSize);
    m_ppcValue = NiExtraDataArrays::CopyStrings(strings, count);
    m_uiSize = m_ppcValue != nullptr ? count : 0;
    m_iIndex = index >= 0 && static_cast<uint32_t>(index) < m_uiSize ? index : -1;
}

NiObject* NiSwitchStringExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiSwitchStringExtraData(m_uiSize, m_ppcValue, m_iIndex);
    CopyMembers(clone, cloning);
    return clone;
}

void NiSwitchStringExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    SetValue(0, nullptr, -1);
    const uint32_t count = NiExtraDataArrays::ReadCount(stream, 4);
    m_ppcValue = NiExtraDataArrays::LoadStrings(stream, count);
    m_uiSize = count;
    // Kept as read, without a range check: the game may interpret it itself.
    stream.Read(m_iIndex);
}

void NiSwitchStringExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(m_uiSize);
    NiExtraDataArrays::SaveStrings(stream, m_ppcValue, m_uiSize);
    stream.Write(m_iIndex);
}

bool NiSwitchStringExtraData::IsEqual(NiObject* object)
{
    if (object == nullptr || object->GetRTTI() != GetRTTI())
    {
        return false;
    }
    const auto* other = static_cast<NiSwitchStringExtraData*>(object);
    return m_uiSize == other->m_uiSize && m_iIndex == other->m_iIndex &&
           NiExtraDataArrays::EqualStrings(m_ppcValue, other->m_ppcValue, m_uiSize);
}

void NiSwitchStringExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiSwitchStringExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiSize", m_uiSize));
    for (uint32_t i = 0; i < m_uiSize; ++i)
    {
        char label[32];
        NiSprintf(label, sizeof(label), kNiTruncate, "m_ppcValue[%u]", i);
        NiAddViewerString(strings, NiGetViewerString(label, static_cast<const char*>(m_ppcValue[i])));
    }
    NiAddViewerString(strings, NiGetViewerString("m_iIndex", m_iIndex));
}

// The strings extra data: owned strings, stream form, deep clones and comparison.
#include "engine/scene/NiStringsExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/scene/NiExtraDataArrays.h"

NiImplementRTTI(NiStringsExtraData, NiExtraData);

NiStringsExtraData::~NiStringsExtraData()
{
    NiExtraDataArrays::FreeStrings(m_ppcValue, m_uiSize);
}

void NiStringsExtraData::SetArray(uint32_t count, const char* const* values)
{
    NiExtraDataArrays::FreeStrings(m_ppcValue, m_uiSize);
    m_ppcValue = NiExtraDataArrays::CopyStrings(values, count);
    m_uiSize = m_ppcValue != nullptr ? count : 0;
}

bool NiStringsExtraData::SetValue(uint32_t index, const char* text)
{
    if (index >= m_uiSize)
    {
        return false;
    }
    NiFree(m_ppcValue[index]);
    m_ppcValue[index] = NiExtraDataArrays::CopyString(text);
    return true;
}

NiObject* NiStringsExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiStringsExtraData(m_uiSize, m_ppcValue);
    CopyMembers(clone, cloning);
    return clone;
}

void NiStringsExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    SetArray(0, nullptr);
    // Each string takes at least its 4-byte length.
    const uint32_t count = NiExtraDataArrays::ReadCount(stream, 4);
    m_ppcValue = NiExtraDataArrays::LoadStrings(stream, count);
    m_uiSize = count;
}

void NiStringsExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(m_uiSize);
    NiExtraDataArrays::SaveStrings(stream, m_ppcValue, m_uiSize);
}

bool NiStringsExtraData::IsEqual(NiObject* object)
{
    if (object == nullptr || object->GetRTTI() != GetRTTI())
    {
        return false;
    }
    const auto* other = static_cast<NiStringsExtraData*>(object);
    return m_uiSize == other->m_uiSize &&
           NiExtraDataArrays::EqualStrings(m_ppcValue, other->m_ppcValue, m_uiSize);
}

void NiStringsExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiStringsExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiSize", m_uiSize));
    for (uint32_t i = 0; i < m_uiSize; ++i)
    {
        char label[32];
        NiSprintf(label, sizeof(label), kNiTruncate, "m_ppcValue[%u]", i);
        NiAddViewerString(strings, NiGetViewerString(label, static_cast<const char*>(m_ppcValue[i])));
    }
}

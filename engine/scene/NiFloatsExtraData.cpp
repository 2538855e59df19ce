// The floats extra data: owned array, stream form, deep clones and comparison.
#include "engine/scene/NiFloatsExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/scene/NiExtraDataArrays.h"

#include <cstring>

NiImplementRTTI(NiFloatsExtraData, NiExtraData);

NiFloatsExtraData::~NiFloatsExtraData()
{
    NiFree(m_pfValue);
}

void NiFloatsExtraData::SetArray(uint32_t count, const float* values)
{
    NiFree(m_pfValue);
    m_pfValue = nullptr;
    m_uiSize = 0;
    if (count == 0 || values == nullptr)
    {
        return;
    }
    m_pfValue = static_cast<float*>(
        NiExtraDataArrays::CopyBytes(values, count * static_cast<uint32_t>(sizeof(float))));
    m_uiSize = count;
}

bool NiFloatsExtraData::SetValue(uint32_t index, float value)
{
    if (index >= m_uiSize)
    {
        return false;
    }
    m_pfValue[index] = value;
    return true;
}

NiObject* NiFloatsExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiFloatsExtraData(m_uiSize, m_pfValue);
    CopyMembers(clone, cloning);
    return clone;
}

void NiFloatsExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    SetArray(0, nullptr);
    const uint32_t count = NiExtraDataArrays::ReadCount(stream, sizeof(float));
    if (count == 0)
    {
        return;
    }
    m_pfValue = static_cast<float*>(NiMalloc(sizeof(float) * count));
    m_uiSize = count;
    if (!stream.ReadArray(m_pfValue, count))
    {
        std::memset(m_pfValue, 0, sizeof(float) * count);
    }
}

void NiFloatsExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(m_uiSize);
    if (m_uiSize != 0)
    {
        stream.WriteArray(m_pfValue, m_uiSize);
    }
}

bool NiFloatsExtraData::IsEqual(NiObject* object)
{
    if (object == nullptr || object->GetRTTI() != GetRTTI())
    {
        return false;
    }
    const auto* other = static_cast<NiFloatsExtraData*>(object);
    if (m_uiSize != other->m_uiSize || (m_pfValue == nullptr) != (other->m_pfValue == nullptr))
    {
        return false;
    }
    for (uint32_t i = 0; i < m_uiSize; ++i)
    {
        if (m_pfValue[i] != other->m_pfValue[i])
        {
            return false;
        }
    }
    return true;
}

void NiFloatsExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiFloatsExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiSize", m_uiSize));
    for (uint32_t i = 0; i < m_uiSize; ++i)
    {
        char label[32];
        NiSprintf(label, sizeof(label), kNiTruncate, "m_pfValue[%u]", i);
        NiAddViewerString(strings, NiGetViewerString(label, m_pfValue[i]));
    }
}

// The integers extra data: owned array, stream form, deep clones and comparison.
#include "engine/scene/NiIntegersExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/scene/NiExtraDataArrays.h"

#include <cstring>

NiImplementRTTI(NiIntegersExtraData, NiExtraData);

NiIntegersExtraData::~NiIntegersExtraData()
{
    NiFree(m_piValue);
}

void NiIntegersExtraData::SetArray(uint32_t count, const int32_t* values)
{
    NiFree(m_piValue);
    m_piValue = nullptr;
    m_uiSize = 0;
    if (count == 0 || values == nullptr)
    {
        return;
    }
    m_piValue = static_cast<int32_t*>(
        NiExtraDataArrays::CopyBytes(values, count * static_cast<uint32_t>(sizeof(int32_t))));
    m_uiSize = count;
}

bool NiIntegersExtraData::SetValue(uint32_t index, int32_t value)
{
    if (index >= m_uiSize)
    {
        return false;
    }
    m_piValue[index] = value;
    return true;
}

NiObject* NiIntegersExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiIntegersExtraData(m_uiSize, m_piValue);
    CopyMembers(clone, cloning);
    return clone;
}

void NiIntegersExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    SetArray(0, nullptr);
    const uint32_t count = NiExtraDataArrays::ReadCount(stream, sizeof(int32_t));
    if (count == 0)
    {
        return;
    }
    m_piValue = static_cast<int32_t*>(NiMalloc(sizeof(int32_t) * count));
    m_uiSize = count;
    if (!stream.ReadArray(m_piValue, count))
    {
        std::memset(m_piValue, 0, sizeof(int32_t) * count);
    }
}

void NiIntegersExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(m_uiSize);
    if (m_uiSize != 0)
    {
        stream.WriteArray(m_piValue, m_uiSize);
    }
}

bool NiIntegersExtraData::IsEqual(NiObject* object)
{
    if (object == nullptr || object->GetRTTI() != GetRTTI())
    {
        return false;
    }
    const auto* other = static_cast<NiIntegersExtraData*>(object);
    if (m_uiSize != other->m_uiSize || (m_piValue == nullptr) != (other->m_piValue == nullptr))
    {
        return false;
    }
    for (uint32_t i = 0; i < m_uiSize; ++i)
    {
        if (m_piValue[i] != other->m_piValue[i])
        {
            return false;
        }
    }
    return true;
}

void NiIntegersExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiIntegersExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiSize", m_uiSize));
    for (uint32_t i = 0; i < m_uiSize; ++i)
    {
        char label[32];
        NiSprintf(label, sizeof(label), kNiTruncate, "m_piValue[%u]", i);
        NiAddViewerString(strings, NiGetViewerString(label, m_piValue[i]));
    }
}

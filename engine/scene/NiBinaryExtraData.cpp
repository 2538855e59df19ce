// The binary extra data: owned bytes, stream form, byte copies and comparison.
#include "engine/scene/NiBinaryExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/scene/NiExtraDataArrays.h"

#include <cstring>

NiImplementRTTI(NiBinaryExtraData, NiExtraData);

NiBinaryExtraData::~NiBinaryExtraData()
{
    NiFree(m_pcBinaryData);
}

void NiBinaryExtraData::SetValue(uint32_t size, const void* bytes)
{
    NiFree(m_pcBinaryData);
    m_pcBinaryData = static_cast<uint8_t*>(NiExtraDataArrays::CopyBytes(bytes, size));
    m_uiSize = m_pcBinaryData != nullptr ? size : 0;
}

NiObject* NiBinaryExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBinaryExtraData;
    clone->SetValue(m_uiSize, m_pcBinaryData);
    CopyMembers(clone, cloning);
    return clone;
}

void NiBinaryExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    SetValue(0, nullptr);
    const uint32_t size = NiExtraDataArrays::ReadCount(stream, 1);
    if (size == 0)
    {
        return;
    }
    m_pcBinaryData = static_cast<uint8_t*>(NiMalloc(size));
    m_uiSize = size;
    if (!stream.ReadArray(m_pcBinaryData, size))
    {
        std::memset(m_pcBinaryData, 0, size);
    }
}

void NiBinaryExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(m_uiSize);
    if (m_uiSize != 0)
    {
        stream.WriteArray(m_pcBinaryData, m_uiSize);
    }
}

bool NiBinaryExtraData::IsEqual(NiObject* object)
{
    if (object == nullptr || object->GetRTTI() != GetRTTI())
    {
        return false;
    }
    const auto* other = static_cast<NiBinaryExtraData*>(object);
    return m_uiSize == other->m_uiSize &&
           (m_uiSize == 0 || std::memcmp(m_pcBinaryData, other->m_pcBinaryData, m_uiSize) == 0);
}

void NiBinaryExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBinaryExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiSize", m_uiSize));
}

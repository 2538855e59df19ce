// The boolean extra data: stream form, cloning, comparison by value and viewer lines.
#include "engine/scene/NiBooleanExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiBooleanExtraData, NiExtraData);

NiObject* NiBooleanExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBooleanExtraData(m_bValue);
    CopyMembers(clone, cloning);
    return clone;
}

void NiBooleanExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    // Any non-zero byte is true.
    uint8_t value = 0;
    stream.Read(value);
    m_bValue = value != 0;
}

void NiBooleanExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(static_cast<uint8_t>(m_bValue ? 1 : 0));
}

bool NiBooleanExtraData::IsEqual(NiObject* object)
{
    // Compared by value only: the name does not count.
    return object != nullptr && object->GetRTTI() == GetRTTI() &&
           static_cast<NiBooleanExtraData*>(object)->m_bValue == m_bValue;
}

void NiBooleanExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBooleanExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_bValue", m_bValue));
}

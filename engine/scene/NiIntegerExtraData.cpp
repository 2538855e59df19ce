// The integer extra data: stream form, cloning, comparison by value and viewer lines.
#include "engine/scene/NiIntegerExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiIntegerExtraData, NiExtraData);

NiObject* NiIntegerExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiIntegerExtraData(m_iValue);
    CopyMembers(clone, cloning);
    return clone;
}

void NiIntegerExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    stream.Read(m_iValue);
}

void NiIntegerExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(m_iValue);
}

bool NiIntegerExtraData::IsEqual(NiObject* object)
{
    // Compared by value only: the name does not count.
    return object != nullptr && object->GetRTTI() == GetRTTI() &&
           static_cast<NiIntegerExtraData*>(object)->m_iValue == m_iValue;
}

void NiIntegerExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiIntegerExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_iValue", m_iValue));
}

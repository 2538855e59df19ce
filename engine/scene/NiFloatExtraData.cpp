// The float extra data: stream form, cloning, comparison by value and viewer lines.
#include "engine/scene/NiFloatExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiFloatExtraData, NiExtraData);

NiObject* NiFloatExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiFloatExtraData(m_fValue);
    CopyMembers(clone, cloning);
    return clone;
}

void NiFloatExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    stream.Read(m_fValue);
}

void NiFloatExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(m_fValue);
}

bool NiFloatExtraData::IsEqual(NiObject* object)
{
    // Compared by value only: the name does not count.
    return object != nullptr && object->GetRTTI() == GetRTTI() &&
           static_cast<NiFloatExtraData*>(object)->m_fValue == m_fValue;
}

void NiFloatExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiFloatExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_fValue", m_fValue));
}

// The string extra data: its value streams like the name and compares by handle.
#include "engine/scene/NiStringExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiStringExtraData, NiExtraData);

NiObject* NiStringExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiStringExtraData(m_kString);
    CopyMembers(clone, cloning);
    return clone;
}

void NiStringExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    stream.LoadName(m_kString);
}

bool NiStringExtraData::RegisterStreamables(NiStream& stream)
{
    if (!NiExtraData::RegisterStreamables(stream))
    {
        return false;
    }
    stream.RegisterFixedString(m_kString);
    return true;
}

void NiStringExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.SaveFixedString(m_kString);
}

bool NiStringExtraData::IsEqual(NiObject* object)
{
    return object != nullptr && object->GetRTTI() == GetRTTI() &&
           static_cast<NiStringExtraData*>(object)->m_kString == m_kString;
}

void NiStringExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiStringExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_kString", static_cast<const char*>(m_kString)));
}

// The extra-data base: its name, cloning and comparison.
#include "engine/core/NiExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiExtraData, NiObject);

NiObject* NiExtraData::CreateClone(NiCloningProcess& cloning)
{
    NiExtraData* clone = new NiExtraData;
    CopyMembers(clone, cloning);
    return clone;
}

void NiExtraData::CopyMembers(NiExtraData* dest, NiCloningProcess& cloning)
{
    cloning.GetCloneMap().SetAt(this, dest);
    // Extra data keep their name whatever the copy type: look-ups by name must still find them.
    dest->m_kName = m_kName;
}

bool NiExtraData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    return static_cast<NiExtraData*>(object)->m_kName == m_kName;
}

void NiExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiAddViewerString(strings, NiGetViewerHeaderString("NiExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_pcName", static_cast<const char*>(m_kName)));
}

void NiExtraData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.LoadName(m_kName);
}

void NiExtraData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveFixedString(m_kName);
}

bool NiExtraData::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    stream.RegisterFixedString(m_kName);
    return true;
}

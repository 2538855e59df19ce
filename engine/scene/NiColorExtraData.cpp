// The colour extra data: stream form, cloning, comparison by value and viewer lines.
#include "engine/scene/NiColorExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiColorExtraData, NiExtraData);

NiObject* NiColorExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiColorExtraData(m_kColor);
    CopyMembers(clone, cloning);
    return clone;
}

void NiColorExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    m_kColor.LoadBinary(stream);
}

void NiColorExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    m_kColor.SaveBinary(stream);
}

bool NiColorExtraData::IsEqual(NiObject* object)
{
    return object != nullptr && object->GetRTTI() == GetRTTI() &&
           static_cast<NiColorExtraData*>(object)->m_kColor == m_kColor;
}

void NiColorExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiColorExtraData"));
    NiAddViewerString(strings, NiGetViewerString("Color = ", m_kColor));
}

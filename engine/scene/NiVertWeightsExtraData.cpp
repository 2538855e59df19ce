// The obsolete vertex-weights extra data: neither its name nor any value is streamed.
#include "engine/scene/NiVertWeightsExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiVertWeightsExtraData, NiExtraData);

NiObject* NiVertWeightsExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiVertWeightsExtraData;
    CopyMembers(clone, cloning);
    return clone;
}

void NiVertWeightsExtraData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
}

void NiVertWeightsExtraData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
}

bool NiVertWeightsExtraData::IsEqual(NiObject* object)
{
    return NiExtraData::IsEqual(object);
}

void NiVertWeightsExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiVertWeightsExtraData"));
}

// The level-of-detail measure base: it streams no fields of its own and compares equal by itself.
#include "engine/scene/NiLODData.h"

NiImplementRTTI(NiLODData, NiObject);

void NiLODData::LinkObject(NiStream&) {}

bool NiLODData::RegisterStreamables(NiStream& stream)
{
    return NiObject::RegisterStreamables(stream);
}

void NiLODData::SaveBinary(NiStream&) {}

bool NiLODData::IsEqual(NiObject*)
{
    return true;
}

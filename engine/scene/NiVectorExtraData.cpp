// The vector extra data: stream form, cloning, comparison by value and viewer lines.
#include "engine/scene/NiVectorExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>

NiImplementRTTI(NiVectorExtraData, NiExtraData);

NiObject* NiVectorExtraData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiVectorExtraData(m_afVector);
    CopyMembers(clone, cloning);
    return clone;
}

void NiVectorExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    stream.ReadArray(m_afVector, 4);
}

void NiVectorExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.WriteArray(m_afVector, 4);
}

bool NiVectorExtraData::IsEqual(NiObject* object)
{
    if (object == nullptr || object->GetRTTI() != GetRTTI())
    {
        return false;
    }
    const float* other = static_cast<NiVectorExtraData*>(object)->m_afVector;
    return m_afVector[0] == other[0] && m_afVector[1] == other[1] && m_afVector[2] == other[2] &&
           m_afVector[3] == other[3];
}

void NiVectorExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiVectorExtraData"));
    char line[160];
    NiSprintf(line, sizeof(line), kNiTruncate, "Vector = (%5.3f,%5.3f,%5.3f,%5.3f)", m_afVector[0],
              m_afVector[1], m_afVector[2], m_afVector[3]);
    const size_t length = std::strlen(line) + 1;
    char* copy = static_cast<char*>(NiMalloc(length));
    std::memcpy(copy, line, length);
    NiAddViewerString(strings, copy);
}

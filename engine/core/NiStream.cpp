// Object registration and group look-up of the scene-file stream.
#include "engine/core/NiStream.h"

bool NiStream::RegisterSaveObject(NiObject* object)
{
    uint32_t index;
    if (object == nullptr || m_registered.GetAt(object, index))
    {
        return false;
    }
    return m_registered.SetAt(object, m_registered.GetCount());
}

NiObjectGroup* NiStream::GetGroupFromID(uint32_t) const
{
    return nullptr;
}

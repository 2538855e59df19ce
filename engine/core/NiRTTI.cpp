// Kind tests over the engine's type records.
#include "engine/core/NiRTTI.h"

#include "engine/core/NiObject.h"

bool NiIsExactKindOf(const NiRTTI* rtti, const NiObject* object)
{
    return object != nullptr && object->GetRTTI() == rtti;
}

bool NiIsKindOf(const NiRTTI* rtti, const NiObject* object)
{
    if (object == nullptr)
    {
        return false;
    }
    for (const NiRTTI* record = object->GetRTTI(); record != nullptr; record = record->GetBaseRTTI())
    {
        if (record == rtti)
        {
            return true;
        }
    }
    return false;
}

NiObject* NiObjectDynamicCast(const NiRTTI* rtti, NiObject* object)
{
    return NiIsKindOf(rtti, object) ? object : nullptr;
}

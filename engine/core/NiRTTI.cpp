// Kind tests over the engine's type records.
#include "engine/core/NiRTTI.h"

#include "engine/core/NiObject.h"

bool NiIsExactKindOf(const NiRTTI* rtti, const NiObject* object)
{
    return object != nullptr && object->GetRTTI() == rtti;
}

bool NiIsKindOf(const NiRTTI* rtti, const NiObject* object)
{
    return object != nullptr && NiRTTI::Derives(object->GetRTTI(), rtti);
}

NiObject* NiObjectDynamicCast(const NiRTTI* rtti, NiObject* object)
{
    return NiIsKindOf(rtti, object) ? object : nullptr;
}

// Copying one object of a cloning run, with the registered overrides tried first.
#include "engine/core/NiCloningProcess.h"

#include "engine/core/NiObject.h"

NiCloningProcess::NiCloningProcess()
    : m_eCopyType(NiObject::GetDefaultCopyType()), m_cAppendChar(NiObject::GetDefaultAppendCharacter())
{
}

void NiCloningProcess::AddCloneOverride(const NiRTTI* rtti, bool includeDerived, CloneFunction function)
{
    if (rtti == nullptr || function == nullptr)
    {
        return;
    }
    m_overrides.Add(CloneOverrideInfo{rtti, includeDerived, function});
}

NiObject* NiCloningProcess::CloneObject(NiObject* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    // An object reached twice in one run (shared data, a controller listed by two owners) keeps
    // one clone.
    if (NiObject* clone = FindClone(object))
    {
        return clone;
    }
    const NiRTTI* rtti = object->GetRTTI();
    for (uint32_t i = 0; i < m_overrides.GetSize(); ++i)
    {
        const CloneOverrideInfo info = m_overrides.GetAt(i);
        for (const NiRTTI* record = rtti; record != nullptr; record = record->GetBaseRTTI())
        {
            if (record == info.m_pkRTTI)
            {
                NiObject* result = info.m_pfnClone(object, *this);
                if (result != nullptr)
                {
                    if (result == object)
                    {
                        // The override chose to share the object.
                        m_cloneMap.SetAt(object, object);
                    }
                    return result;
                }
                break;
            }
            if (!info.m_bIncludeDerived)
            {
                break;
            }
        }
    }
    return object->CreateClone(*this);
}

NiObject* NiCloningProcess::FindClone(NiObject* source) const
{
    NiObject* clone = nullptr;
    return source != nullptr && m_cloneMap.GetAt(source, clone) ? clone : nullptr;
}

bool NiCloningProcess::IsProcessed(NiObject* object) const
{
    bool processed = false;
    return object != nullptr && m_processMap.GetAt(object, processed) && processed;
}

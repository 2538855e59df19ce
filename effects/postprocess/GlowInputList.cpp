// The glow inputs of the bloom effects.
#include "effects/postprocess/GlowInputList.h"

void GlowInputList::Add(NiAVObject* object, float intensity, bool nearPlane)
{
    for (uint32_t i = 0; i < m_inputs.GetSize(); ++i)
    {
        const BloomObjectInfo* const info = m_inputs.GetAt(i);
        if (info != nullptr && info->GetObject() == object)
        {
            return;
        }
    }
    m_inputs.AddFirstEmpty(new BloomObjectInfo(object, nearPlane, intensity));
}

void GlowInputList::Remove(NiAVObject* object)
{
    for (uint32_t i = 0; i < m_inputs.GetSize(); ++i)
    {
        const BloomObjectInfo* const info = m_inputs.GetAt(i);
        if (info != nullptr && info->GetObject() == object)
        {
            m_inputs.RemoveAt(i);
        }
    }
}

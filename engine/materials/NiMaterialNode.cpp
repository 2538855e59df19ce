// Material fragment nodes: resource lists holding one reference per entry.
#include "engine/materials/NiMaterialNode.h"

NiMaterialNode::~NiMaterialNode()
{
    for (uint32_t i = 0; i < m_inputs.GetSize(); ++i)
    {
        m_inputs.GetAt(i)->DecRefCount();
    }
    for (uint32_t i = 0; i < m_outputs.GetSize(); ++i)
    {
        m_outputs.GetAt(i)->DecRefCount();
    }
}

void NiMaterialNode::AddInputResource(NiMaterialResource* resource)
{
    if (resource)
    {
        resource->IncRefCount();
        m_inputs.Add(resource);
    }
}

void NiMaterialNode::AddOutputResource(NiMaterialResource* resource)
{
    if (resource)
    {
        resource->IncRefCount();
        m_outputs.Add(resource);
    }
}

bool NiMaterialNode::ContainsResource(const NiMaterialResource* resource) const
{
    for (uint32_t i = 0; i < m_inputs.GetSize(); ++i)
    {
        if (m_inputs.GetAt(i) == resource)
        {
            return true;
        }
    }
    for (uint32_t i = 0; i < m_outputs.GetSize(); ++i)
    {
        if (m_outputs.GetAt(i) == resource)
        {
            return true;
        }
    }
    return false;
}

// Material resource links: four counted references taken in field order, released in reverse.
#include "engine/materials/NiMaterialResourceLink.h"

#include "engine/core/NiMaterialResource.h"
#include "engine/materials/NiMaterialNode.h"

namespace
{
template <class T> T* Hold(T* object)
{
    if (object)
    {
        object->IncRefCount();
    }
    return object;
}

template <class T> void Drop(T*& object)
{
    if (object)
    {
        T* held = object;
        object = nullptr;
        held->DecRefCount();
    }
}
} // namespace

NiMaterialResourceLink::NiMaterialResourceLink(NiMaterialResource* sourceResource, NiMaterialNode* sourceNode,
                                               NiMaterialResource* targetResource, NiMaterialNode* targetNode)
    : m_pkSourceResource(Hold(sourceResource)), m_pkTargetResource(Hold(targetResource)),
      m_pkSourceNode(Hold(sourceNode)), m_pkTargetNode(Hold(targetNode))
{
}

NiMaterialResourceLink::~NiMaterialResourceLink()
{
    m_kVariableName = NiFixedString();
    Drop(m_pkTargetNode);
    Drop(m_pkSourceNode);
    Drop(m_pkTargetResource);
    Drop(m_pkSourceResource);
}

// Producer nodes of program graphs.
#include "engine/materials/NiMaterialResourceProducerNode.h"

const NiRTTI NiMaterialResourceProducerNode::ms_RTTI("NiMaterialResourceProducerNode",
                                                     &NiMaterialNode::ms_RTTI);

NiMaterialResourceProducerNode::NiMaterialResourceProducerNode(const NiFixedString& name,
                                                               const NiFixedString& kind)
    : m_kKind(kind)
{
    SetName(name);
}

NiMaterialResourceProducerNode::~NiMaterialResourceProducerNode()
{
    // The kind goes first, then the node's own texts and lists.
    m_kKind = NiFixedString();
}

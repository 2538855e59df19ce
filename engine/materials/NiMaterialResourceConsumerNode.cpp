// Consumer nodes of program graphs.
#include "engine/materials/NiMaterialResourceConsumerNode.h"

const NiRTTI NiMaterialResourceConsumerNode::ms_RTTI("NiMaterialResourceConsumerNode",
                                                     &NiMaterialNode::ms_RTTI);

NiMaterialResourceConsumerNode::NiMaterialResourceConsumerNode(const NiFixedString& name,
                                                               const NiFixedString& kind)
    : m_kKind(kind)
{
    SetName(name);
}

NiMaterialResourceConsumerNode::~NiMaterialResourceConsumerNode()
{
    // The kind goes first, then the node's own texts and lists.
    m_kKind = NiFixedString();
}

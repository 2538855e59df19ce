// Program graphs: linear lookups over nodes and links by object identity, and the type rule that
// lets a wider float vector feed a narrower input.
#include "engine/materials/NiMaterialProgramGraph.h"

#include "engine/core/NiGPUProgramCache.h"

NiMaterialProgramGraph::NiMaterialProgramGraph(NiGPUProgramCache* cache)
    : m_kNodes(kInitialCapacity, kGrowBy), m_kLinks(kInitialCapacity, kGrowBy), m_kDescription(256),
      m_spProgramCache(cache)
{
    if (cache != nullptr)
    {
        m_kPlatform = cache->GetPlatformSpecificCodeID();
    }
}

NiMaterialProgramGraph::~NiMaterialProgramGraph() = default;

NiGPUProgramCache* NiMaterialProgramGraph::GetProgramCache() const
{
    return m_spProgramCache;
}

void NiMaterialProgramGraph::Clear()
{
    m_kNodes.RemoveAll();
    m_kLinks.RemoveAll();
}

bool NiMaterialProgramGraph::CanConvertType(const NiFixedString& outputType,
                                            const NiFixedString& inputType) const
{
    if (outputType == inputType)
    {
        return true;
    }
    if (outputType.Equals("float4"))
    {
        return inputType.Equals("float3") || inputType.Equals("float2") || inputType.Equals("float");
    }
    if (outputType.Equals("float3"))
    {
        return inputType.Equals("float2") || inputType.Equals("float");
    }
    if (outputType.Equals("float2"))
    {
        return inputType.Equals("float");
    }
    return false;
}

bool NiMaterialProgramGraph::ValidateLink(const NiMaterialResourceLink* link) const
{
    if (link == nullptr || link->GetSourceResource() == nullptr || link->GetTargetResource() == nullptr)
    {
        return false;
    }
    return CanConvertType(link->GetSourceResource()->GetType(), link->GetTargetResource()->GetType());
}

void NiMaterialProgramGraph::AddNode(NiMaterialNode* node)
{
    NiMaterialNodePtr held = node;
    if (m_kNodes.Add(held) == NiTObjectArray<NiMaterialNodePtr>::kInvalidIndex)
    {
        throw NiBadAlloc();
    }
}

bool NiMaterialProgramGraph::AddLink(NiMaterialResourceLink* link)
{
    // A refused link is released here when nothing else holds it.
    NiMaterialResourceLinkPtr held = link;
    if (!ValidateLink(link))
    {
        return false;
    }
    if (m_kLinks.Add(held) == NiTObjectArray<NiMaterialResourceLinkPtr>::kInvalidIndex)
    {
        throw NiBadAlloc();
    }
    return true;
}

bool NiMaterialProgramGraph::MakeLink(NiMaterialResource* output, NiMaterialNode* sourceNode,
                                      NiMaterialResource* input, NiMaterialNode* destinationNode)
{
    return AddLink(new NiMaterialResourceLink(output, sourceNode, input, destinationNode));
}

bool NiMaterialProgramGraph::Connect(NiMaterialResource* input, NiMaterialResource* output)
{
    if (input == nullptr || output == nullptr)
    {
        return false;
    }
    NiMaterialNode* sourceNode = FindNodeContaining(output);
    NiMaterialNode* destinationNode = FindNodeContaining(input);
    if (sourceNode == nullptr || destinationNode == nullptr)
    {
        return false;
    }
    return MakeLink(output, sourceNode, input, destinationNode);
}

bool NiMaterialProgramGraph::ConnectByNames(NiMaterialNode* sourceNode, const NiFixedString& outputVariable,
                                            NiMaterialNode* destinationNode,
                                            const NiFixedString& inputVariable)
{
    if (sourceNode == nullptr || destinationNode == nullptr)
    {
        return false;
    }
    NiMaterialResource* output = sourceNode->GetOutputResource(outputVariable);
    NiMaterialResource* input = destinationNode->GetInputResource(inputVariable);
    if (output == nullptr || input == nullptr)
    {
        return false;
    }
    return MakeLink(output, sourceNode, input, destinationNode);
}

bool NiMaterialProgramGraph::ConnectToInputByName(NiMaterialNode* destinationNode,
                                                  const NiFixedString& inputVariable,
                                                  NiMaterialResource* output)
{
    if (destinationNode == nullptr || output == nullptr)
    {
        return false;
    }
    NiMaterialResource* input = destinationNode->GetInputResource(inputVariable);
    NiMaterialNode* sourceNode = FindNodeContaining(output);
    if (input == nullptr || sourceNode == nullptr)
    {
        return false;
    }
    return MakeLink(output, sourceNode, input, destinationNode);
}

bool NiMaterialProgramGraph::ConnectOutputByName(NiMaterialNode* sourceNode,
                                                 const NiFixedString& outputVariable,
                                                 NiMaterialResource* input)
{
    if (sourceNode == nullptr || input == nullptr)
    {
        return false;
    }
    NiMaterialResource* output = sourceNode->GetOutputResource(outputVariable);
    if (output == nullptr)
    {
        return false;
    }
    return MakeLink(output, sourceNode, input, FindNodeContaining(input));
}

NiMaterialNode* NiMaterialProgramGraph::FindNodeContaining(const NiMaterialResource* resource) const
{
    for (uint32_t i = 0; i < m_kNodes.GetSize(); ++i)
    {
        NiMaterialNode* node = m_kNodes.GetAt(i);
        if (node != nullptr && node->ContainsResource(resource))
        {
            return node;
        }
    }
    return nullptr;
}

NiMaterialNode* NiMaterialProgramGraph::GetNodeByName(const NiFixedString& name) const
{
    for (uint32_t i = 0; i < m_kNodes.GetSize(); ++i)
    {
        NiMaterialNode* node = m_kNodes.GetAt(i);
        if (node != nullptr && node->GetName() == name)
        {
            return node;
        }
    }
    return nullptr;
}

NiMaterialResourceLink* NiMaterialProgramGraph::FindLinkToResource(const NiMaterialResource* resource,
                                                                   uint32_t occurrence) const
{
    for (uint32_t i = 0; i < m_kLinks.GetSize(); ++i)
    {
        NiMaterialResourceLink* link = m_kLinks.GetAt(i);
        if (link != nullptr && link->GetTargetResource() == resource && occurrence-- == 0)
        {
            return link;
        }
    }
    return nullptr;
}

NiMaterialResourceLink* NiMaterialProgramGraph::FindLinkFromResource(const NiMaterialResource* resource,
                                                                     uint32_t occurrence) const
{
    for (uint32_t i = 0; i < m_kLinks.GetSize(); ++i)
    {
        NiMaterialResourceLink* link = m_kLinks.GetAt(i);
        if (link != nullptr && link->GetSourceResource() == resource && occurrence-- == 0)
        {
            return link;
        }
    }
    return nullptr;
}

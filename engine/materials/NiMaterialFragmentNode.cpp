// Fragment nodes: copies share their code blocks; the body for a program is chosen by target
// first, block order second.
#include "engine/materials/NiMaterialFragmentNode.h"

const NiRTTI NiMaterialFragmentNode::ms_RTTI("NiMaterialFragmentNode", &NiMaterialNode::ms_RTTI);

NiMaterialFragmentNode::NiMaterialFragmentNode() : m_kCodeBlocks(0, 1), m_kDescription(256) {}

NiMaterialFragmentNode::~NiMaterialFragmentNode() = default;

NiMaterialNodePtr NiMaterialFragmentNode::Clone() const
{
    NiMaterialNodePtr clone = new NiMaterialFragmentNode;
    clone->CopyMembers(*this);
    return clone;
}

void NiMaterialFragmentNode::CopyMembers(const NiMaterialNode& source)
{
    NiMaterialNode::CopyMembers(source);
    if (!source.IsKindOf(&ms_RTTI))
    {
        return;
    }
    const auto& fragment = static_cast<const NiMaterialFragmentNode&>(source);
    for (uint32_t i = 0; i < fragment.m_kCodeBlocks.GetSize(); ++i)
    {
        if (NiFragmentCodeBlock* block = fragment.m_kCodeBlocks.GetAt(i))
        {
            AddCodeBlock(block);
        }
    }
    m_kDescription = fragment.m_kDescription;
}

void NiMaterialFragmentNode::AddCodeBlock(NiFragmentCodeBlock* block)
{
    NiFragmentCodeBlockPtr held = block;
    if (m_kCodeBlocks.Add(held) == NiTObjectArray<NiFragmentCodeBlockPtr>::kInvalidIndex)
    {
        throw NiBadAlloc();
    }
}

NiFragmentCodeBlock* NiMaterialFragmentNode::FindCodeBlock(const char* language, const char* platform,
                                                           const char* const* targets,
                                                           uint32_t targetCount) const
{
    if (targets == nullptr)
    {
        return nullptr;
    }
    for (uint32_t t = 0; t < targetCount; ++t)
    {
        for (uint32_t i = 0; i < m_kCodeBlocks.GetSize(); ++i)
        {
            NiFragmentCodeBlock* block = m_kCodeBlocks.GetAt(i);
            if (block != nullptr && block->GetPlatforms().ContainsNoCase(platform) &&
                block->GetLanguage().ContainsNoCase(language) &&
                block->GetTargets().ContainsNoCase(targets[t]))
            {
                return block;
            }
        }
    }
    return nullptr;
}

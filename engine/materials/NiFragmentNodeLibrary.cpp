// Fragment node libraries: lookups walk the nodes in added order comparing name handles.
#include "engine/materials/NiFragmentNodeLibrary.h"

NiFragmentNodeLibrary::NiFragmentNodeLibrary() : m_kNodes(kInitialCapacity, 1) {}

NiFragmentNodeLibrary::~NiFragmentNodeLibrary() = default;

void NiFragmentNodeLibrary::AddNode(NiMaterialNode* node)
{
    NiMaterialNodePtr held = node;
    if (m_kNodes.Add(held) == NiTObjectArray<NiMaterialNodePtr>::kInvalidIndex)
    {
        throw NiBadAlloc();
    }
}

NiMaterialNodePtr NiFragmentNodeLibrary::GetFragmentNode(const NiFixedString& name) const
{
    for (uint32_t i = 0; i < m_kNodes.GetSize(); ++i)
    {
        NiMaterialNode* node = m_kNodes.GetAt(i);
        if (node != nullptr && node->GetName() == name)
        {
            return node->Clone();
        }
    }
    return nullptr;
}

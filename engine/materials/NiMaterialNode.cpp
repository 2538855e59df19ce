// Material nodes: resource lists of one counted reference per entry, lookups by variable handle,
// and copies with new resources.
#include "engine/materials/NiMaterialNode.h"

const NiRTTI NiMaterialNode::ms_RTTI("NiMaterialNode", nullptr);

namespace
{
NiMaterialResource* FindResourceByVariable(const NiMaterialResourceArray& list, const NiFixedString& variable)
{
    for (uint32_t i = 0; i < list.GetSize(); ++i)
    {
        NiMaterialResource* resource = list.GetAt(i);
        if (resource != nullptr && resource->GetVariable() == variable)
        {
            return resource;
        }
    }
    return nullptr;
}

bool ListHoldsResource(const NiMaterialResourceArray& list, const NiMaterialResource* resource)
{
    for (uint32_t i = 0; i < list.GetSize(); ++i)
    {
        if (list.GetAt(i) == resource)
        {
            return true;
        }
    }
    return false;
}
} // namespace

NiMaterialNode::NiMaterialNode() : m_kInputs(0, 1), m_kOutputs(0, 1) {}

NiMaterialNode::~NiMaterialNode() = default;

bool NiMaterialNode::ContainsResource(const NiMaterialResource* resource) const
{
    return ContainsInputResource(resource) || ContainsOutputResource(resource);
}

bool NiMaterialNode::ContainsOutputResource(const NiMaterialResource* resource) const
{
    return resource != nullptr && ListHoldsResource(m_kOutputs, resource);
}

bool NiMaterialNode::ContainsInputResource(const NiMaterialResource* resource) const
{
    return resource != nullptr && ListHoldsResource(m_kInputs, resource);
}

NiMaterialNodePtr NiMaterialNode::Clone() const
{
    NiMaterialNodePtr clone = new NiMaterialNode;
    clone->CopyMembers(*this);
    return clone;
}

void NiMaterialNode::CopyMembers(const NiMaterialNode& source)
{
    m_kType = source.m_kType;
    m_kName = source.m_kName;
    for (uint32_t i = 0; i < source.m_kInputs.GetSize(); ++i)
    {
        if (const NiMaterialResource* input = source.m_kInputs.GetAt(i))
        {
            AddInput(input->Clone());
        }
    }
    for (uint32_t i = 0; i < source.m_kOutputs.GetSize(); ++i)
    {
        if (const NiMaterialResource* output = source.m_kOutputs.GetAt(i))
        {
            AddOutput(output->Clone());
        }
    }
}

bool NiMaterialNode::IsKindOf(const NiRTTI* rtti) const
{
    return NiRTTI::Derives(GetRTTI(), rtti);
}

void NiMaterialNode::AddInput(NiMaterialResource* resource)
{
    NiMaterialResourcePtr held = resource;
    if (m_kInputs.Add(held) == NiMaterialResourceArray::kInvalidIndex)
    {
        throw NiBadAlloc();
    }
}

void NiMaterialNode::AddOutput(NiMaterialResource* resource)
{
    NiMaterialResourcePtr held = resource;
    if (m_kOutputs.Add(held) == NiMaterialResourceArray::kInvalidIndex)
    {
        throw NiBadAlloc();
    }
}

NiMaterialResource* NiMaterialNode::AddInputResource(const NiFixedString& type, const NiFixedString& semantic,
                                                     const NiFixedString& label,
                                                     const NiFixedString& variable)
{
    NiMaterialResourcePtr resource = new NiMaterialResource;
    resource->SetType(type);
    resource->SetSemantic(semantic);
    resource->SetLabel(label);
    resource->SetVariable(variable);
    AddInput(resource);
    return resource;
}

NiMaterialResource*
NiMaterialNode::AddOutputResource(const NiFixedString& type, const NiFixedString& semantic,
                                  const NiFixedString& label, const NiFixedString& variable, uint32_t count,
                                  uint32_t source, uint32_t objectType, uint32_t objectIndex)
{
    if (NiMaterialResource* existing = GetOutputResource(variable))
    {
        return existing;
    }
    NiMaterialResourcePtr resource = new NiMaterialResource;
    resource->SetType(type);
    resource->SetSemantic(semantic);
    resource->SetLabel(label);
    resource->SetVariable(variable);
    resource->SetCount(count);
    resource->SetSource(source);
    resource->SetObjectType(objectType);
    resource->SetObjectIndex(objectIndex);
    AddOutput(resource);
    return resource;
}

NiMaterialResource* NiMaterialNode::AddOutputConstant(const NiFixedString& type, const NiFixedString& value)
{
    NiMaterialResourcePtr resource = new NiMaterialResource;
    resource->SetType(type);
    resource->SetDefaultValue(value);
    resource->SetSource(NiMaterialResource::SOURCE_CONSTANT);
    AddOutput(resource);
    return resource;
}

NiMaterialResource* NiMaterialNode::GetInputResource(const NiFixedString& variable) const
{
    return FindResourceByVariable(m_kInputs, variable);
}

NiMaterialResource* NiMaterialNode::GetOutputResource(const NiFixedString& variable) const
{
    return FindResourceByVariable(m_kOutputs, variable);
}

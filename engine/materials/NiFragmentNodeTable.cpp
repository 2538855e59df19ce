// Fragment nodes from the rows of the built-in fragment tables.
#include "engine/materials/NiFragmentNodeTable.h"

#include "engine/core/NiMaterialResource.h"

namespace
{
NiMaterialResource* MakeTableResource(const NiFragmentResourceEntry& entry)
{
    auto* resource = new NiMaterialResource;
    resource->SetType(entry.type);
    if (entry.semantic != nullptr)
    {
        resource->SetSemantic(entry.semantic);
    }
    if (entry.label != nullptr)
    {
        resource->SetLabel(entry.label);
    }
    resource->SetVariable(entry.variable);
    if (entry.defaultValue != nullptr)
    {
        resource->SetDefaultValue(entry.defaultValue);
    }
    if (entry.count != 1)
    {
        resource->SetCount(entry.count);
    }
    return resource;
}
} // namespace

NiMaterialFragmentNodePtr NiMakeTableFragmentNode(const char* kind, const std::string& name,
                                                  const std::string& description,
                                                  const std::vector<NiFragmentResourceEntry>& inputs,
                                                  const std::vector<NiFragmentResourceEntry>& outputs)
{
    NiMaterialFragmentNodePtr node = new NiMaterialFragmentNode;
    node->SetType(kind);
    node->SetName(name.c_str());
    node->SetDescription(description.c_str());
    for (const NiFragmentResourceEntry& input : inputs)
    {
        node->AddInput(MakeTableResource(input));
    }
    for (const NiFragmentResourceEntry& output : outputs)
    {
        node->AddOutput(MakeTableResource(output));
    }
    return node;
}

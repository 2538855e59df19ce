// A fragment node of the material graph with its counted input and output resources. Only what
// the node graph's links need is here so far.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTArray.h"
#include "engine/materials/NiMaterialResource.h"

class NiMaterialNode : public NiRefObject
{
public:
    NiMaterialNode() = default;
    ~NiMaterialNode() override;

    void AddInputResource(NiMaterialResource* resource);
    void AddOutputResource(NiMaterialResource* resource);
    // True when the resource is one of this node's inputs or outputs.
    bool ContainsResource(const NiMaterialResource* resource) const;

private:
    NiTPrimitiveArray<NiMaterialResource*> m_inputs;
    NiTPrimitiveArray<NiMaterialResource*> m_outputs;
};

NiSmartPointer(NiMaterialNode);

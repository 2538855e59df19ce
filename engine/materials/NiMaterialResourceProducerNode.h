// A material node that stands for values that enter a program (vertex inputs, uniforms, literal constants):
// only its outputs are used. Kinds: "Vertex", "Uniform", "Static". A copy (Clone) is a plain node without the
// kind.
#pragma once

#include "engine/materials/NiMaterialNode.h"

class NiMaterialResourceProducerNode : public NiMaterialNode
{
public:
    static const NiRTTI ms_RTTI;

    NiMaterialResourceProducerNode(const NiFixedString& name, const NiFixedString& kind);
    ~NiMaterialResourceProducerNode() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    const NiFixedString& GetKind() const { return m_kKind; }

private:
    NiFixedString m_kKind;
};

NiSmartPointer(NiMaterialResourceProducerNode);

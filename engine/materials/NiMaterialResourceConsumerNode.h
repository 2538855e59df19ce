// A material node that stands for the values a program hands on (vertex outputs, the pixel colour): only its
// inputs are used. Kinds: "Vertex", "Pixel". A copy (Clone) is a plain node without the kind.
#pragma once

#include "engine/materials/NiMaterialNode.h"

class NiMaterialResourceConsumerNode : public NiMaterialNode
{
public:
    static const NiRTTI ms_RTTI;

    NiMaterialResourceConsumerNode(const NiFixedString& name, const NiFixedString& kind);
    ~NiMaterialResourceConsumerNode() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    const NiFixedString& GetKind() const { return m_kKind; }

private:
    NiFixedString m_kKind;
};

NiSmartPointer(NiMaterialResourceConsumerNode);

// Records that one material node's output resource feeds an input resource of another node,
// and the program variable that carries the value along. It keeps both nodes and resources alive.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

class NiMaterialNode;
class NiMaterialResource;

class NiMaterialResourceLink : public NiRefObject
{
public:
    NiMaterialResourceLink(NiMaterialResource* sourceResource, NiMaterialNode* sourceNode,
                           NiMaterialResource* targetResource, NiMaterialNode* targetNode);
    ~NiMaterialResourceLink() override;

    NiMaterialResource* GetSourceResource() const { return m_pkSourceResource; }
    NiMaterialResource* GetTargetResource() const { return m_pkTargetResource; }
    NiMaterialNode* GetSourceNode() const { return m_pkSourceNode; }
    NiMaterialNode* GetTargetNode() const { return m_pkTargetNode; }
    const NiFixedString& GetVariableName() const { return m_kVariableName; }
    void SetVariableName(const NiFixedString& name) { m_kVariableName = name; }

private:
    // Counted by hand so that the header needs no complete resource or node type.
    NiMaterialResource* m_pkSourceResource;
    NiMaterialResource* m_pkTargetResource;
    NiMaterialNode* m_pkSourceNode;
    NiMaterialNode* m_pkTargetNode;
    NiFixedString m_kVariableName;
};

NiSmartPointer(NiMaterialResourceLink);

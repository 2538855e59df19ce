// Everything one shader program is made of while it is configured: its nodes and the links that
// carry each value from an output resource of one node to an input resource of another. Links
// are type-checked as they are added; the program writer orders the nodes and writes the text.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTArray.h"
#include "engine/materials/NiMaterialNode.h"
#include "engine/materials/NiMaterialResourceLink.h"
#include "engine/materials/NiString.h"

#include <cstdint>

class NiGPUProgram;
class NiGPUProgramCache;

class NiMaterialProgramGraph : public NiRefObject
{
public:
    static constexpr uint32_t kInitialCapacity = 10;
    static constexpr uint32_t kGrowBy = 10;

    explicit NiMaterialProgramGraph(NiGPUProgramCache* cache);
    ~NiMaterialProgramGraph() override;

    // Releases every node and link; the lists keep their room.
    virtual void Clear();
    // Equal types, or a narrowing among "float4", "float3", "float2" and "float".
    virtual bool CanConvertType(const NiFixedString& outputType, const NiFixedString& inputType) const;
    // A link with both resources whose types convert.
    virtual bool ValidateLink(const NiMaterialResourceLink* link) const;

    // Orders the nodes, names every value, writes the HLSL text of the program and has the cache
    // compile it under the name. The uniform set is emptied, then receives the outputs of the
    // "Uniform" producers in order. Null for a graph without links, one that cannot be ordered, a
    // fragment without a body for the cache, or when the cache compiles nothing. The program kind
    // is not read: the text is the same for both kinds.
    virtual NiGPUProgram* WriteProgram(const char* programName, uint32_t programKind,
                                       NiMaterialResourceArray& uniforms);

    // The text becomes the variable of every link into (or out of) the resource; without
    // overwrite only links whose variable is still empty take it.
    void SetLinkVariablesInto(const NiMaterialResource* resource, const NiFixedString& text);
    void SetLinkVariablesFrom(const NiMaterialResource* resource, const NiFixedString& text, bool overwrite);

    // Appends a node; nothing is checked.
    void AddNode(NiMaterialNode* node);
    // Keeps the link when ValidateLink accepts it.
    bool AddLink(NiMaterialResourceLink* link);

    // Each connection runs from an output (the link's source) to an input (its destination).
    // Both resources must belong to nodes of the graph.
    bool Connect(NiMaterialResource* input, NiMaterialResource* output);
    // Resources found by variable on the given nodes, which need not be in the graph.
    bool ConnectByNames(NiMaterialNode* sourceNode, const NiFixedString& outputVariable,
                        NiMaterialNode* destinationNode, const NiFixedString& inputVariable);
    // The input by variable on the destination node; the output's node must be in the graph.
    bool ConnectToInputByName(NiMaterialNode* destinationNode, const NiFixedString& inputVariable,
                              NiMaterialResource* output);
    // The output by variable on the source node; an input whose node is not in the graph makes a
    // link without a destination node.
    bool ConnectOutputByName(NiMaterialNode* sourceNode, const NiFixedString& outputVariable,
                             NiMaterialResource* input);

    // The first node holding the resource object as an input or output, or null.
    NiMaterialNode* FindNodeContaining(const NiMaterialResource* resource) const;
    NiMaterialNode* GetNodeByName(const NiFixedString& name) const;
    // The occurrence-th link (from 0, in list order) into, or out of, the resource; or null.
    NiMaterialResourceLink* FindLinkToResource(const NiMaterialResource* resource, uint32_t occurrence) const;
    NiMaterialResourceLink* FindLinkFromResource(const NiMaterialResource* resource,
                                                 uint32_t occurrence) const;

    uint16_t GetNodeCount() const { return static_cast<uint16_t>(m_kNodes.GetSize()); }
    NiMaterialNode* GetNodeAt(uint32_t index) const { return m_kNodes.GetAt(index); }
    uint16_t GetLinkCount() const { return static_cast<uint16_t>(m_kLinks.GetSize()); }
    NiMaterialResourceLink* GetLinkAt(uint32_t index) const { return m_kLinks.GetAt(index); }

    const NiString& GetDescription() const { return m_kDescription; }
    void SetDescription(const char* description) { m_kDescription = description; }
    const NiFixedString& GetPlatform() const { return m_kPlatform; }
    NiGPUProgramCache* GetProgramCache() const;

private:
    bool MakeLink(NiMaterialResource* output, NiMaterialNode* sourceNode, NiMaterialResource* input,
                  NiMaterialNode* destinationNode);

    NiTObjectArray<NiMaterialNodePtr> m_kNodes;
    NiTObjectArray<NiMaterialResourceLinkPtr> m_kLinks;
    NiString m_kDescription;
    NiFixedString m_kPlatform;
    NiPointer<NiGPUProgramCache> m_spProgramCache;
};

NiSmartPointer(NiMaterialProgramGraph);

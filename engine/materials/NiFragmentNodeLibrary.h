// An ordered, versioned collection of prototype nodes (in practice fragment nodes) that materials
// draw their fragments from. Filled once by a builder, then only read; callers always get a fresh
// copy of a prototype, never the prototype itself.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTArray.h"
#include "engine/materials/NiMaterialNode.h"

#include <cstdint>

class NiFragmentNodeLibrary : public NiRefObject
{
public:
    // Room for this many nodes before the list grows one slot at a time.
    static constexpr uint32_t kInitialCapacity = 100;

    NiFragmentNodeLibrary();
    ~NiFragmentNodeLibrary() override;

    // Appends a node; neither its name nor the node itself is checked for repeats.
    void AddNode(NiMaterialNode* node);
    // A copy of the first node of that name (exact handle), or null.
    NiMaterialNodePtr GetFragmentNode(const NiFixedString& name) const;
    uint16_t GetNodeCount() const { return static_cast<uint16_t>(m_kNodes.GetSize()); }
    // The prototype itself.
    NiMaterialNode* GetNodeAt(uint32_t index) const { return m_kNodes.GetAt(index); }
    uint16_t GetVersion() const { return m_usVersion; }

private:
    NiTObjectArray<NiMaterialNodePtr> m_kNodes;
    uint16_t m_usVersion = 1;
};

NiSmartPointer(NiFragmentNodeLibrary);

// A material node that is one HLSL fragment: its code blocks (one body per language, platform and
// target set) and a description. Prototypes live in node libraries; program graphs get copies
// with new resources that share the prototype's code blocks.
#pragma once

#include "engine/materials/NiFragmentCodeBlock.h"
#include "engine/materials/NiMaterialNode.h"
#include "engine/materials/NiString.h"

class NiMaterialFragmentNode : public NiMaterialNode
{
public:
    static const NiRTTI ms_RTTI;

    NiMaterialFragmentNode();
    ~NiMaterialFragmentNode() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    NiMaterialNodePtr Clone() const override;
    // The base's copy, then the source's code-block objects themselves and its description.
    void CopyMembers(const NiMaterialNode& source) override;

    const NiString& GetDescription() const { return m_kDescription; }
    void SetDescription(const char* description) { m_kDescription = description; }

    uint16_t GetCodeBlockCount() const { return static_cast<uint16_t>(m_kCodeBlocks.GetSize()); }
    NiFragmentCodeBlock* GetCodeBlockAt(uint32_t index) const { return m_kCodeBlocks.GetAt(index); }
    void AddCodeBlock(NiFragmentCodeBlock* block);

    // The block to use for a program: for each target in list order (best first), the first
    // block in added order whose platforms, language and targets texts contain the platform, the
    // language and that target, ignoring case; null when none fits any target.
    NiFragmentCodeBlock* FindCodeBlock(const char* language, const char* platform, const char* const* targets,
                                       uint32_t targetCount) const;

private:
    NiTObjectArray<NiFragmentCodeBlockPtr> m_kCodeBlocks;
    NiString m_kDescription;
};

NiSmartPointer(NiMaterialFragmentNode);

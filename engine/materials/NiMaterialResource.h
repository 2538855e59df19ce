// A typed input or output of a material fragment node: its type, semantic, label, program
// variable and default-value texts. Only what the node graph's links need is here so far.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiMaterialResource : public NiRefObject
{
public:
    NiMaterialResource() = default;

    const NiFixedString& GetType() const { return m_kType; }
    void SetType(const NiFixedString& type) { m_kType = type; }
    const NiFixedString& GetSemantic() const { return m_kSemantic; }
    void SetSemantic(const NiFixedString& semantic) { m_kSemantic = semantic; }
    const NiFixedString& GetLabel() const { return m_kLabel; }
    void SetLabel(const NiFixedString& label) { m_kLabel = label; }
    const NiFixedString& GetVariable() const { return m_kVariable; }
    void SetVariable(const NiFixedString& variable) { m_kVariable = variable; }
    const NiFixedString& GetDefaultValue() const { return m_kDefaultValue; }
    void SetDefaultValue(const NiFixedString& value) { m_kDefaultValue = value; }
    uint32_t GetCount() const { return m_uiCount; }
    void SetCount(uint32_t count) { m_uiCount = count; }

private:
    NiFixedString m_kType;
    NiFixedString m_kSemantic;
    NiFixedString m_kLabel;
    NiFixedString m_kVariable;
    NiFixedString m_kDefaultValue;
    uint32_t m_uiCount = 1;
};

NiSmartPointer(NiMaterialResource);

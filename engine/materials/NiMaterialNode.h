// A node of a material program graph: a named unit with typed input and output values (material
// resources). Fragment nodes add HLSL bodies; producer and consumer nodes stand for a program's
// inputs and outputs. Texts are interned handles, so lookups by variable compare handles.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiMaterialResource.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTArray.h"

#include <cstdint>

NiSmartPointer(NiMaterialNode);

class NiMaterialNode : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;

    NiMaterialNode();
    ~NiMaterialNode() override;

    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }
    // Whether the resource object itself is one of the inputs (asked first) or outputs.
    virtual bool ContainsResource(const NiMaterialResource* resource) const;
    virtual bool ContainsOutputResource(const NiMaterialResource* resource) const;
    virtual bool ContainsInputResource(const NiMaterialResource* resource) const;
    // A new node of the node's own kind filled by CopyMembers: new resources with equal fields.
    virtual NiMaterialNodePtr Clone() const;
    // Appends copies of the source's texts and resources; meant for a freshly made node.
    virtual void CopyMembers(const NiMaterialNode& source);

    // Whether the node's type record is the given one or derives from it.
    bool IsKindOf(const NiRTTI* rtti) const;

    const NiFixedString& GetType() const { return m_kType; }
    const NiFixedString& GetName() const { return m_kName; }
    void SetType(const NiFixedString& type) { m_kType = type; }
    void SetName(const NiFixedString& name) { m_kName = name; }

    uint16_t GetInputCount() const { return static_cast<uint16_t>(m_kInputs.GetSize()); }
    uint16_t GetOutputCount() const { return static_cast<uint16_t>(m_kOutputs.GetSize()); }
    NiMaterialResource* GetInputAt(uint32_t index) const { return m_kInputs.GetAt(index); }
    NiMaterialResource* GetOutputAt(uint32_t index) const { return m_kOutputs.GetAt(index); }

    // Appends an existing resource.
    void AddInput(NiMaterialResource* resource);
    void AddOutput(NiMaterialResource* resource);
    // A new input (count 1, source 0, object index and type 0), appended and returned; repeated
    // calls make repeated inputs.
    NiMaterialResource* AddInputResource(const NiFixedString& type, const NiFixedString& semantic,
                                         const NiFixedString& label, const NiFixedString& variable);
    // The first output of that variable, unchanged, when there is one (one output per variable on
    // shared producer nodes); otherwise a new output with all eight values.
    NiMaterialResource* AddOutputResource(const NiFixedString& type, const NiFixedString& semantic,
                                          const NiFixedString& label, const NiFixedString& variable,
                                          uint32_t count = 1,
                                          uint32_t source = NiMaterialResource::SOURCE_DATA,
                                          uint32_t objectType = NiMaterialResource::OT_NONE,
                                          uint32_t objectIndex = 0);
    // A new literal output: the value is its default-value text, its source 3.
    NiMaterialResource* AddOutputConstant(const NiFixedString& type, const NiFixedString& value);

    // The first resource of the list whose variable is that handle, or null.
    NiMaterialResource* GetInputResource(const NiFixedString& variable) const;
    NiMaterialResource* GetOutputResource(const NiFixedString& variable) const;

protected:
    NiFixedString m_kType;
    NiFixedString m_kName;
    NiMaterialResourceArray m_kInputs;
    NiMaterialResourceArray m_kOutputs;
};

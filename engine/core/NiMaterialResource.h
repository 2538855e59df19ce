// A typed value of a material node (an input or an output) and, once a program is compiled, one
// resource that program expects: five interned texts and four numbers. The program caches store
// them with each program, so the field order is also their order in the cache files.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTArray.h"

#include <cstdint>

class NiMaterialResource : public NiRefObject
{
public:
    // Where a value comes from.
    enum Source : uint32_t
    {
        SOURCE_DATA = 0,       // between nodes; every program input and output
        SOURCE_OBJECT = 1,     // constant of a scene object of the object type and index
        SOURCE_PREDEFINED = 2, // predefined engine constant, or a texture sampler
        SOURCE_CONSTANT = 3,   // literal: the default-value text is the value
        SOURCE_ATTRIBUTE = 4,  // material attribute constant
        SOURCE_GLOBAL = 5,     // global shader constant shared by name
    };

    // The kinds of scene object a constant or sampler belongs to.
    enum ObjectType : uint32_t
    {
        OT_NONE = 0,
        OT_GENERALLIGHT = 1,
        OT_POINTLIGHT = 2,
        OT_DIRECTIONALLIGHT = 3,
        OT_SPOTLIGHT = 4,
        OT_ENVIRONMENTMAP = 8,
        OT_PROJECTEDSHADOWMAP = 9,
        OT_PROJECTEDLIGHTMAP = 10,
        OT_FOGMAP = 11,
    };

    NiMaterialResource() = default;

    const NiFixedString& GetType() const { return m_kType; }
    const NiFixedString& GetSemantic() const { return m_kSemantic; }
    const NiFixedString& GetLabel() const { return m_kLabel; }
    const NiFixedString& GetVariable() const { return m_kVariable; }
    const NiFixedString& GetDefaultValue() const { return m_kDefaultValue; }
    void SetType(const NiFixedString& type) { m_kType = type; }
    void SetSemantic(const NiFixedString& semantic) { m_kSemantic = semantic; }
    void SetLabel(const NiFixedString& label) { m_kLabel = label; }
    void SetVariable(const NiFixedString& variable) { m_kVariable = variable; }
    void SetDefaultValue(const NiFixedString& value) { m_kDefaultValue = value; }

    uint32_t GetCount() const { return m_uiCount; }
    uint32_t GetSource() const { return m_uiSource; }
    uint32_t GetObjectIndex() const { return m_uiObjectIndex; }
    uint32_t GetObjectType() const { return m_uiObjectType; }
    void SetCount(uint32_t count) { m_uiCount = count; }
    void SetSource(uint32_t source) { m_uiSource = source; }
    void SetObjectIndex(uint32_t index) { m_uiObjectIndex = index; }
    void SetObjectType(uint32_t type) { m_uiObjectType = type; }

    // A new resource with every field equal to this one's.
    NiMaterialResource* Clone() const;

    // The name of an object type, or null for a number without one.
    static const char* GetObjectTypeName(uint32_t objectType);

private:
    NiFixedString m_kType;
    NiFixedString m_kSemantic;
    NiFixedString m_kLabel;
    NiFixedString m_kVariable;
    NiFixedString m_kDefaultValue;
    uint32_t m_uiCount = 1;
    uint32_t m_uiSource = SOURCE_DATA;
    uint32_t m_uiObjectIndex = 0;
    uint32_t m_uiObjectType = OT_NONE;
};

NiSmartPointer(NiMaterialResource);
using NiMaterialResourceArray = NiTObjectArray<NiMaterialResourcePtr>;

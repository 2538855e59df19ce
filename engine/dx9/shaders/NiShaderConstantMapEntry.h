// One constant of a shader constant map: where its value comes from (its kind and mapping), the
// registers it goes to, and, for constants given with their value, that value.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiShaderConstantMapEntry : public NiRefObject
{
public:
    // Kinds, in bits 28-31 of the flags.
    static constexpr uint32_t SCME_MAP_CONSTANT = 0x10000000u;
    static constexpr uint32_t SCME_MAP_DEFINED = 0x20000000u;
    static constexpr uint32_t SCME_MAP_ATTRIBUTE = 0x30000000u;
    static constexpr uint32_t SCME_MAP_GLOBAL = 0x40000000u;
    static constexpr uint32_t SCME_MAP_OPERATOR = 0x50000000u;
    static constexpr uint32_t SCME_MAP_OBJECT = 0x60000000u;
    static constexpr uint32_t SCME_MAP_MASK = 0xF0000000u;

    // Attribute types, in bits 0-7 of the flags.
    enum AttributeType : uint32_t
    {
        ATTRIB_TYPE_UNDEFINED = 0,
        ATTRIB_TYPE_BOOL = 1,
        ATTRIB_TYPE_STRING = 2,
        ATTRIB_TYPE_UNSIGNEDINT = 3,
        ATTRIB_TYPE_FLOAT = 4,
        ATTRIB_TYPE_POINT2 = 5,
        ATTRIB_TYPE_POINT3 = 6,
        ATTRIB_TYPE_POINT4 = 7,
        ATTRIB_TYPE_MATRIX3 = 8,
        ATTRIB_TYPE_MATRIX4 = 9,
        ATTRIB_TYPE_COLOR = 10,
        ATTRIB_TYPE_TEXTURE = 11,
        ATTRIB_TYPE_ARRAY = 14,
    };
    static constexpr uint32_t kTypeMask = 0xFFu;
    static constexpr uint32_t kObjectTypeShift = 8;
    static constexpr uint32_t kObjectTypeMask = 0xFF00u;

    static constexpr uint32_t kNoRegister = 0xFFFFFFFFu;

    explicit NiShaderConstantMapEntry(const char* key);
    ~NiShaderConstantMapEntry() override;

    const NiFixedString& GetKey() const { return m_kKey; }
    uint32_t GetFlags() const { return m_uiFlags; }
    void SetFlags(uint32_t flags) { m_uiFlags = flags; }
    uint32_t GetKind() const { return m_uiFlags & SCME_MAP_MASK; }
    uint32_t GetAttributeType() const { return m_uiFlags & kTypeMask; }
    void SetAttributeType(uint32_t type) { m_uiFlags = (m_uiFlags & ~kTypeMask) | (type & kTypeMask); }
    uint32_t GetObjectType() const { return (m_uiFlags & kObjectTypeMask) >> kObjectTypeShift; }
    bool IsConstant() const { return GetKind() == SCME_MAP_CONSTANT; }
    bool IsDefined() const { return GetKind() == SCME_MAP_DEFINED; }
    bool IsAttribute() const { return GetKind() == SCME_MAP_ATTRIBUTE; }
    bool IsGlobal() const { return GetKind() == SCME_MAP_GLOBAL; }
    bool IsOperator() const { return GetKind() == SCME_MAP_OPERATOR; }
    bool IsObject() const { return GetKind() == SCME_MAP_OBJECT; }

    uint32_t GetInternal() const { return m_uiInternal; }
    void SetInternal(uint32_t mapping) { m_uiInternal = mapping; }
    uint32_t GetExtra() const { return m_uiExtra; }
    void SetExtra(uint32_t extra) { m_uiExtra = extra; }
    uint32_t GetShaderRegister() const { return m_uiShaderRegister; }
    void SetShaderRegister(uint32_t reg) { m_uiShaderRegister = reg; }
    uint32_t GetRegisterCount() const { return m_uiRegisterCount; }
    void SetRegisterCount(uint32_t count) { m_uiRegisterCount = count; }
    // The program variable to look up; the key when none was given.
    const NiFixedString& GetVariableName() const { return m_kVariableName; }
    void SetVariableName(const char* name);

    uint32_t GetDataSize() const { return m_uiDataSize; }
    uint32_t GetDataStride() const { return m_uiDataStride; }
    void* GetDataSource() const { return m_pvDataSource; }
    bool IsDataOwned() const { return m_bDataOwned; }
    // Copies the data into a private block (at least one byte) or refers to the caller's.
    void SetData(uint32_t size, uint32_t stride, const void* data, bool copy);
    // Size and stride without data.
    void SetDataLayout(uint32_t size, uint32_t stride)
    {
        m_uiDataSize = size;
        m_uiDataStride = stride;
    }

    // Register and count read from an HLSL constant table.
    bool IsResolved() const { return m_bResolved; }
    void SetResolved(bool resolved) { m_bResolved = resolved; }
    bool IsColumnMajor() const { return m_bColumnMajor; }
    void SetColumnMajor(bool columnMajor) { m_bColumnMajor = columnMajor; }

private:
    void FreeData();

    NiFixedString m_kKey;
    uint32_t m_uiInternal = 0;
    uint32_t m_uiFlags = 0;
    uint32_t m_uiExtra = 0;
    uint32_t m_uiShaderRegister = kNoRegister;
    uint32_t m_uiRegisterCount = 0;
    NiFixedString m_kVariableName;
    uint32_t m_uiDataSize = 0;
    uint32_t m_uiDataStride = 0;
    void* m_pvDataSource = nullptr;
    bool m_bDataOwned = false;
    bool m_bResolved = false;
    bool m_bColumnMajor = false;
};

NiSmartPointer(NiShaderConstantMapEntry);

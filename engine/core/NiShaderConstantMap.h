// The interface through which a shader program's constants are declared. The renderer's constant
// maps implement the add operations; this base answers each of them with kNotImplemented.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiShaderConstantMap : public NiRefObject
{
public:
    static constexpr uint32_t kOk = 0;
    static constexpr uint32_t kNotImplemented = 48;

    explicit NiShaderConstantMap(uint32_t programKind) : m_uiProgramKind(programKind) {}
    ~NiShaderConstantMap() override = default;

    // 0 vertex, 1 pixel.
    uint32_t GetProgramKind() const { return m_uiProgramKind; }

    virtual uint32_t AddEntry(const char* key, uint32_t flags, uint32_t extra, uint32_t shaderRegister,
                              uint32_t registerCount, const char* variableName, uint32_t dataSize,
                              uint32_t dataStride, const void* data, bool copyData);
    virtual uint32_t AddPredefinedEntry(const char* key, uint32_t extra, uint32_t shaderRegister,
                                        const char* variableName);
    virtual uint32_t AddAttributeEntry(const char* key, uint32_t flags, uint32_t extra,
                                       uint32_t shaderRegister, uint32_t registerCount,
                                       const char* variableName, uint32_t dataSize, uint32_t dataStride,
                                       const void* data, bool copyData);
    virtual uint32_t AddConstantEntry(const char* key, uint32_t flags, uint32_t extra,
                                      uint32_t shaderRegister, uint32_t registerCount,
                                      const char* variableName, uint32_t dataSize, uint32_t dataStride,
                                      const void* data, bool copyData);
    virtual uint32_t AddGlobalEntry(const char* key, uint32_t flags, uint32_t extra, uint32_t shaderRegister,
                                    uint32_t registerCount, const char* variableName, uint32_t dataSize,
                                    uint32_t dataStride, const void* data, bool copyData);
    virtual uint32_t AddOperatorEntry(const char* key, uint32_t flags, uint32_t extra,
                                      uint32_t shaderRegister, uint32_t registerCount,
                                      const char* variableName);
    virtual uint32_t AddObjectEntry(const char* key, uint32_t shaderRegister, const char* variableName,
                                    uint32_t objectIndex, uint32_t objectType);

private:
    uint32_t m_uiProgramKind;
};

NiSmartPointer(NiShaderConstantMap);

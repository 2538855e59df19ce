// The shader with which a static object or a terrain type is drawn: its id, name, textures and
// integer and float parameters, as the definition records give them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct QMTextureReference;

class IQMShaderDefinition
{
public:
    virtual ~IQMShaderDefinition() = default;
    virtual uint32_t GetTextureCount() const = 0;
    // Empty pointer for an index the definition does not hold.
    virtual std::shared_ptr<QMTextureReference> GetTexture(uint32_t index) const = 0;
    virtual uint32_t GetId() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual void AddTexture(std::shared_ptr<QMTextureReference> texture) = 0;
    virtual void SetId(uint32_t id) = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual uint32_t GetIntParamCount() const = 0;
    virtual uint32_t GetFloatParamCount() const = 0;
    virtual const int32_t* GetIntParams() const = 0;
    virtual const float* GetFloatParams() const = 0;
    // An index at or past the parameter count is ignored.
    virtual void SetIntParam(uint32_t index, int32_t value) = 0;
    virtual void SetFloatParam(uint32_t index, float value) = 0;
};

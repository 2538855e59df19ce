// The shader with which a static object or a terrain type is drawn: its implementation number,
// shader name, textures, and the technique integers and tweak floats as the definition records
// give them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct QMShaderTexture;

class IQMShaderDefinition
{
public:
    virtual ~IQMShaderDefinition() = default;
    virtual uint32_t GetTextureCount() const = 0;
    // Empty pointer for an index the definition does not hold.
    virtual std::shared_ptr<QMShaderTexture> GetTexture(uint32_t index) const = 0;
    // The implementation number passed to the shader look-up.
    virtual uint32_t GetImplementation() const = 0;
    virtual const std::string& GetShaderName() const = 0;
    virtual void AddTexture(std::shared_ptr<QMShaderTexture> texture) = 0;
    virtual void SetImplementation(uint32_t implementation) = 0;
    virtual void SetShaderName(const std::string& name) = 0;
    // Takes two values and changes nothing in either implementation.
    virtual void Reserved(uint32_t, uint32_t) {}
    virtual uint32_t GetTechniqueCount() const = 0;
    virtual uint32_t GetTweakCount() const = 0;
    virtual const int32_t* GetTechniqueValues() const = 0;
    virtual const float* GetTweakValues() const = 0;
    // An index at or past the count is ignored.
    virtual void SetTechniqueValue(uint32_t index, int32_t value) = 0;
    virtual void SetTweakValue(uint32_t index, float value) = 0;
};

// The plain shader definition that the definition records fill.
#pragma once

#include "world/definitions/IQMShaderDefinition.h"

#include <array>
#include <vector>

class QMShaderDefinition final : public IQMShaderDefinition
{
public:
    static constexpr uint32_t kParamCount = 4;

    uint32_t GetTextureCount() const override { return static_cast<uint32_t>(m_textures.size()); }
    std::shared_ptr<QMTextureReference> GetTexture(uint32_t index) const override;
    uint32_t GetId() const override { return m_id; }
    const std::string& GetName() const override { return m_name; }
    void AddTexture(std::shared_ptr<QMTextureReference> texture) override
    {
        m_textures.push_back(std::move(texture));
    }
    void SetId(uint32_t id) override { m_id = id; }
    void SetName(const std::string& name) override { m_name = name; }
    uint32_t GetIntParamCount() const override { return kParamCount; }
    uint32_t GetFloatParamCount() const override { return kParamCount; }
    const int32_t* GetIntParams() const override { return m_intParams.data(); }
    const float* GetFloatParams() const override { return m_floatParams.data(); }
    void SetIntParam(uint32_t index, int32_t value) override;
    void SetFloatParam(uint32_t index, float value) override;

private:
    uint32_t m_id = 0;
    std::string m_name;
    std::vector<std::shared_ptr<QMTextureReference>> m_textures;
    std::array<int32_t, kParamCount> m_intParams{};
    std::array<float, kParamCount> m_floatParams{};
};

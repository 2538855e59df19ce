// The data-driven shader definition that the definition records fill.
#pragma once

#include "world/definitions/IQMShaderDefinition.h"

#include <array>
#include <vector>

class QMShaderDefinition final : public IQMShaderDefinition
{
public:
    static constexpr uint32_t kParamCount = 4;

    uint32_t GetTextureCount() const override { return static_cast<uint32_t>(m_textures.size()); }
    std::shared_ptr<QMShaderTexture> GetTexture(uint32_t index) const override;
    uint32_t GetImplementation() const override { return m_implementation; }
    const std::string& GetShaderName() const override { return m_name; }
    void AddTexture(std::shared_ptr<QMShaderTexture> texture) override
    {
        m_textures.push_back(std::move(texture));
    }
    void SetImplementation(uint32_t implementation) override { m_implementation = implementation; }
    void SetShaderName(const std::string& name) override { m_name = name; }
    uint32_t GetTechniqueCount() const override { return kParamCount; }
    uint32_t GetTweakCount() const override { return kParamCount; }
    const int32_t* GetTechniqueValues() const override { return m_techniques.data(); }
    const float* GetTweakValues() const override { return m_tweaks.data(); }
    void SetTechniqueValue(uint32_t index, int32_t value) override;
    void SetTweakValue(uint32_t index, float value) override;

private:
    uint32_t m_implementation = 0;
    std::string m_name;
    std::vector<std::shared_ptr<QMShaderTexture>> m_textures;
    std::array<int32_t, kParamCount> m_techniques{};
    std::array<float, kParamCount> m_tweaks{};
};

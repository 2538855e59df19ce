// The full object definition that the asset system registers for type 6: the base's data, the
// shaders it stores, and the list of effects it plays. Never released by the asset cache.
#pragma once

#include "world/definitions/QMObjectDefinitionBase.h"

class QMObjectDefinition final : public QMObjectDefinitionBase
{
public:
    uint32_t GetMemorySize() const override;
    bool CanRelease() const override { return false; }
    // With selectFirst, texture 0 of the first shader (texture 1 for "QMWaterShader");
    // otherwise texture 0 of the second shader; null when there is none.
    std::shared_ptr<QMShaderTexture> GetTextureLocation() const override;
    uint32_t GetEffectCount() const override { return static_cast<uint32_t>(m_effects.size()); }
    std::shared_ptr<IQMEffectDefinition> GetEffect(uint32_t index) const override;
    void SetShader0(std::shared_ptr<IQMShaderDefinition> shader) override { m_shader0 = std::move(shader); }
    void SetShader1(std::shared_ptr<IQMShaderDefinition> shader) override { m_shader1 = std::move(shader); }
    void SetShader2(std::shared_ptr<IQMShaderDefinition> shader) override { m_shader2 = std::move(shader); }
    void SetLightShader(std::shared_ptr<IQMShaderDefinition> shader) override
    {
        m_lightShader = std::move(shader);
    }
    std::shared_ptr<IQMObjectDefinition> FindLinkedDefinition(uint32_t id) const override;
    void AddEffect(std::shared_ptr<IQMEffectDefinition> effect) override
    {
        m_effects.push_back(std::move(effect));
    }

private:
    std::vector<std::shared_ptr<IQMEffectDefinition>> m_effects;
};

// Asks the asset manager at once for object definition `id` (asset type 6); null when there is
// no such asset or no asset manager.
std::shared_ptr<IQMObjectDefinition> LoadObjectDefinitionNow(uint32_t id);
// The definition of `id`, or the fallback definition 99999999 when the type has none.
std::shared_ptr<IQMObjectDefinition> LoadObjectDefinitionOrFallback(uint32_t id);

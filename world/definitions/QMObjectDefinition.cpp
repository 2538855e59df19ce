// The full object definition and the synchronous definition lookups.
#include "world/definitions/QMObjectDefinition.h"

#include "files/assets/AssetManager.h"
#include "files/assets/AssetRequest.h"
#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"

namespace
{
constexpr const char* kWaterShaderName = "QMWaterShader";
constexpr uint32_t kEffectListBytes = 32;
} // namespace

uint32_t QMObjectDefinition::GetMemorySize() const
{
    return static_cast<uint32_t>(GetBaseMemorySize() + kEffectListBytes +
                                 m_effects.capacity() * sizeof(m_effects[0]));
}

std::shared_ptr<QMShaderTexture> QMObjectDefinition::GetTextureLocation() const
{
    std::shared_ptr<QMShaderTexture> texture;
    if (GetSelectFirst())
    {
        if (m_shader0)
            texture = m_shader0->GetTexture(m_shader0->GetShaderName() == kWaterShaderName ? 1 : 0);
    }
    else if (m_shader1)
    {
        texture = m_shader1->GetTexture(0);
    }
    return texture ? std::make_shared<QMShaderTexture>(*texture) : nullptr;
}

std::shared_ptr<IQMEffectDefinition> QMObjectDefinition::GetEffect(uint32_t index) const
{
    return index < m_effects.size() ? m_effects[index] : nullptr;
}

std::shared_ptr<IQMObjectDefinition> QMObjectDefinition::FindLinkedDefinition(uint32_t id) const
{
    return LoadObjectDefinitionNow(id);
}

std::shared_ptr<IQMObjectDefinition> LoadObjectDefinitionNow(uint32_t id)
{
    AssetManager* manager = GetAssetManager();
    if (manager == nullptr)
        return nullptr;
    auto request = std::make_shared<ResourceRequest>();
    request->AddKey(AssetKey::Make(id, kResourceStaticDataResource));
    manager->FulfillRequests(request);
    const std::vector<AssetRequestResult>& results = request->GetResults();
    if (results.empty() || results.front().status == 1)
        return nullptr;
    return std::dynamic_pointer_cast<IQMObjectDefinition>(results.front().asset);
}

std::shared_ptr<IQMObjectDefinition> LoadObjectDefinitionOrFallback(uint32_t id)
{
    std::shared_ptr<IQMObjectDefinition> definition = LoadObjectDefinitionNow(id);
    if (!definition && id != kFallbackObjectDefinitionId)
        definition = LoadObjectDefinitionNow(kFallbackObjectDefinitionId);
    return definition;
}

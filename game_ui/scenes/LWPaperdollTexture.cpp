// The character-creation paperdoll picture: the chosen body and the creation layer map's items,
// ordered by the wearables table, recomposed on every Rebuild.
#include "game_ui/scenes/LWPaperdollTexture.h"

#include "game_ui/scenes/PaperdollTextures.h"
#include "render/components/WearablesTable.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/ObjectServices.h"

namespace PaperdollTextures
{
namespace
{
constexpr uint8_t kCreationLayers = 25;
} // namespace

LWPaperdollTexture::LWPaperdollTexture() : HVPaperdollTexture(0) {}

LWPaperdollTexture::~LWPaperdollTexture() = default;

std::vector<uint8_t> LWPaperdollTexture::CollectLayers()
{
    std::vector<uint8_t> layers;
    const std::shared_ptr<const IQMObjectDefinition> body = m_creationBody.lock();
    const WearablesTable* const table = WearablesTable::FindInstance();
    if (body == nullptr || table == nullptr)
        return layers;
    std::vector<int32_t> types(kCreationLayers, 0);
    if (m_layerMap != nullptr)
    {
        for (const auto& [layer, item] : *m_layerMap)
        {
            if (layer < kCreationLayers)
                types[layer] = item.first;
        }
    }
    const std::vector<int32_t> order = table->GetPaperdollLayerOrder(
        static_cast<int32_t>(body->GetRace()),
        static_cast<int32_t>(body->GetProperty(kFrameSetChoiceProperty)), types);
    for (const int32_t layer : order)
    {
        if (layer > 0 && layer < kCreationLayers)
            layers.push_back(static_cast<uint8_t>(layer));
    }
    return layers;
}

bool LWPaperdollTexture::ResolveLayer(PaperdollLayer& record, uint8_t layer)
{
    if (m_layerMap == nullptr)
        return false;
    const auto entry = m_layerMap->find(layer);
    if (entry == m_layerMap->end())
        return false;
    std::shared_ptr<const IQMObjectDefinition> definition =
        FindObjectDefinition(static_cast<uint32_t>(entry->second.first));
    if (definition != nullptr && definition->HasProperty(kPaperdollAnimationProperty))
        definition =
            FindObjectDefinition(kBodyDefinitionBase + definition->GetProperty(kPaperdollAnimationProperty));
    if (definition == nullptr)
        return false;
    const std::optional<ResolvedFrame> found = FindItemFrame(*definition);
    return found && MakeLayer(record, *found, static_cast<uint32_t>(entry->second.second), layer);
}

bool LWPaperdollTexture::Rebuild()
{
    const uint32_t bodyId = GetBodyId();
    if (bodyId == 0 || !LoadFrameSets())
        return false;
    const uint32_t definitionId = bodyId <= kBodyDefinitionBase ? bodyId + kBodyDefinitionBase : bodyId;
    std::shared_ptr<const IQMObjectDefinition> body = m_creationBody.lock();
    if (body == nullptr || m_creationBodyId != definitionId)
    {
        body = FindObjectDefinition(definitionId);
        m_creationBody = body;
        m_creationBodyId = definitionId;
    }
    if (body == nullptr || !ChooseFrameSet(*body))
        return false;
    return ComposeFrom(bodyId, GetBodyHue());
}
} // namespace PaperdollTextures

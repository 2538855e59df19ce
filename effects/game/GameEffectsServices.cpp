// The world side's defaults: the object manager, the party list and the asset manager.
#include "effects/game/GameEffectsServices.h"

#include "files/assets/AssetManager.h"
#include "files/assets/QMResourceRequest.h"
#include "game/systems/PartyList.h"
#include "net/login/LoginManager.h"
#include "render/world/QMWorldViewer.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMObjectManager.h"

std::shared_ptr<IQMObject> IGameEffectsWorld::FindObject(uint32_t id)
{
    QMObjectManager* const manager = GetObjectManager();
    return manager != nullptr ? manager->FindObject(id) : nullptr;
}

uint64_t IGameEffectsWorld::GetPlayerId()
{
    QMObjectManager* const manager = GetObjectManager();
    return manager != nullptr ? manager->GetPlayerId() : 0;
}

bool IGameEffectsWorld::IsInParty(uint32_t id)
{
    const PartyList* const party = GetPartyList();
    return party != nullptr && party->ContainsEntry(id);
}

std::shared_ptr<IQMEffectDefinitionCollection> IGameEffectsWorld::GetEffectCollection(uint32_t id)
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
    {
        return nullptr;
    }
    auto request = std::make_shared<QMResourceRequest>();
    request->AddEffectDefinition(id);
    assets->FulfillRequests(request);
    const std::vector<AssetRequestResult>& results = request->GetResults();
    if (results.empty())
    {
        return nullptr;
    }
    return std::dynamic_pointer_cast<IQMEffectDefinitionCollection>(results.front().asset);
}

uint8_t IGameEffectsWorld::GetSeason()
{
    return GetWorldArtMode();
}

bool IGameEffectsWorld::IsSeasonalArtEnabled()
{
    const LoginManager* const login = GetLoginManager();
    return login != nullptr && (login->GetServerFlags() & 1u) != 0;
}

// The one-shot lookup of the game's resource request.
#include "files/assets/QMResourceRequest.h"

#include "files/assets/AssetManager.h"

std::shared_ptr<IAsset> QMResourceRequest::GetTerrainDefinition(uint32_t id)
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
        return {};
    auto request = std::make_shared<QMResourceRequest>();
    request->AddTerrainDefinition(id);
    assets->FulfillRequests(request);
    const auto& results = request->GetResults();
    if (results.empty() || results.front().status != 0)
        return {};
    return results.front().asset;
}

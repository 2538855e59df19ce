// Facet definitions from package records, and their lookup through the asset manager's cache.
#include "world/data/QMFacetDefinitionBinaryFactory.h"

#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "files/assets/QMResourceRequest.h"
#include "world/data/QMFacetDefinition.h"

std::shared_ptr<IAsset>
QMFacetDefinitionBinaryFactory::CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                      const std::shared_ptr<Blob>& blob)
{
    if (!blob)
        return nullptr;
    bool ok = true;
    return QMFacetDefinition::Read(*blob, ok);
}

std::shared_ptr<QMFacetDefinition> GetFacetDefinition(uint32_t facet)
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
        return nullptr;
    auto request = std::make_shared<QMResourceRequest>();
    request->AddFacetDefinition(facet);
    assets->FulfillRequests(request);
    const auto& results = request->GetResults();
    if (results.empty() || results.front().status != 0)
        return nullptr;
    return std::dynamic_pointer_cast<QMFacetDefinition>(results.front().asset);
}

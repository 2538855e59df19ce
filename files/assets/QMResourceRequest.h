// The game's request for definition assets: a ResourceRequest with one adder per resource type,
// each appending the key (asset id, type << 24), and the one-shot terrain-definition lookup.
#pragma once

#include "files/assets/AssetRequest.h"

#include <cstdint>
#include <memory>

class IAsset;

class QMResourceRequest : public ResourceRequest
{
public:
    void AddTexture(uint32_t id) { Add(id, kResourceTextureResource); }
    void AddTerrainChunk(uint32_t id) { Add(id, kResourceTerrainChunk); }
    void AddTerrainDefinition(uint32_t id) { Add(id, kResourceTerrainDefinition); }
    void AddShader(uint32_t id) { Add(id, kResourceShaderResource); }
    void AddStaticData(uint32_t id) { Add(id, kResourceStaticDataResource); }
    void AddVisualDefinition(uint32_t id) { Add(id, kResourceVisualDefinition); }
    void AddTerrainTexture(uint32_t id) { Add(id, kResourceTerrainTextureResource); }
    void AddLegacyTerrainDefinition(uint32_t id) { Add(id, kResourceLegacyTerrainDefinition); }
    void AddAnimationDefinition(uint32_t id) { Add(id, kResourceAnimationDefinition); }
    void AddAnimationSequence(uint32_t id) { Add(id, kResourceAnimationSequence); }
    void AddEffectDefinition(uint32_t id) { Add(id, kResourceEffectDefinition); }
    void AddLocalizedString(uint32_t languageId) { Add(languageId, kResourceLocalizedString); }
    void AddMultiCollection(uint32_t id) { Add(id, kResourceMultiCollections); }
    // The custom housing pieces and the waypoint data exist once each: their id is always 0.
    void AddCustomHousingPieces() { Add(0, kResourceCustomHousingPieces); }
    void AddWaypointInitData() { Add(0, kResourceWaypointInitData); }
    void AddFacetDefinition(uint32_t id) { Add(id, kResourceFacetDefinition); }
    void AddBrushMulti(uint32_t id) { Add(id, kResourceBrushMulti); }

    // Fulfils a request for the terrain definition `id` at once through the asset manager;
    // empty when there is no asset manager or the asset could not be obtained.
    static std::shared_ptr<IAsset> GetTerrainDefinition(uint32_t id);

private:
    void Add(uint32_t id, uint32_t typeId) { AddKey(AssetKey::Make(id, typeId)); }
};

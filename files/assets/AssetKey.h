// How an asset is named: a resource number and a type word whose top byte is the resource type
// id; read together as one 64-bit number the key is the asset id of the asset map and the cache.
#pragma once

#include <cstdint>

enum ResourceTypeId : uint8_t
{
    kResourceNone = 0,
    kResourceTextureResource = 1,
    kResourceTerrainChunk = 2,
    kResourceTerrainDefinition = 3,
    kResourceShaderResource = 4,
    kResourceStaticObjectChunk = 5,
    kResourceStaticDataResource = 6,
    kResourceVisualDefinition = 7,
    kResourceTerrainTextureResource = 8,
    kResourceSectorTerrainStatic = 9,
    kResourceLegacyTerrainDefinition = 10,
    kResourceAnimationDefinition = 11,
    kResourceAnimationSequence = 12,
    kResourceEffectDefinition = 13,
    kResourceAnimationFrame = 14,
    kResourceLocalizedString = 15,
    kResourceAnimationFrameSet = 16,
    kResourceFileNameAccessedResource = 17,
    kResourcePaperdollFrameSet = 18,
    kResourceMultiCollections = 19,
    kResourceCustomHousingPieces = 20,
    kResourceWaypointInitData = 21,
    kResourceLegacyTextureData = 22,
    kResourceFacetDefinition = 23,
    kResourceBrushMulti = 24,
    kResourceAnimationLegacyFrameSet = 25,
    kResourceEnhancedTextureData = 26,
    kResourceGumpArtMaskData = 27,
};

constexpr uint32_t kResourceTypeCount = 28;

struct AssetKey
{
    uint32_t number = 0;
    uint32_t typeWord = 0;

    static constexpr AssetKey Make(uint32_t number, uint32_t typeId)
    {
        return AssetKey{number, (typeId & 0xFFu) << 24};
    }
    constexpr uint8_t GetTypeId() const { return static_cast<uint8_t>(typeWord >> 24); }
    constexpr uint64_t GetAssetId() const { return (uint64_t{typeWord} << 32) | number; }
    constexpr bool operator==(const AssetKey&) const = default;
};

// The type's name as the entries log writes it; null for an id above 27.
const char* GetResourceTypeName(uint32_t typeId);

// Key of a file loaded by name and cached directly (type 17): the 32-bit FNV-1 hash of the
// lower-cased name is the number.
uint32_t HashFileNameFnv1(const char* name);
AssetKey MakeFileNameAssetKey(const char* name);

// Resource type names and the file-name key.
#include "files/assets/AssetKey.h"
#include "core/text/StringCompare.h"

namespace
{
constexpr const char* kResourceTypeNames[kResourceTypeCount] = {
    "None",
    "TextureResource",
    "TerrainChunk",
    "TerrainDefinition",
    "ShaderResource",
    "StaticObjectChunk",
    "StaticDataResource",
    "VisualDefinition",
    "TerrainTextureResource",
    "SectorTerrainStatic",
    "LegacyTerrainDefinition",
    "AnimationDefinition",
    "AnimationSequence",
    "EffectDefinition",
    "AnimationFrame",
    "LocalizedString",
    "AnimationFrameSet",
    "FileNameAccessedResource",
    "PaperdollFrameSet",
    "MultiCollections",
    "CustomHousingPieces",
    "WaypointInitData",
    "LegacyTextureData",
    "FacetDefinition",
    "BrushMulti",
    "AnimationLegacyFrameSet",
    "EnhancedTextureData",
    "GumpArtMaskData",
};
} // namespace

const char* GetResourceTypeName(uint32_t typeId)
{
    return typeId < kResourceTypeCount ? kResourceTypeNames[typeId] : nullptr;
}

uint32_t HashFileNameFnv1(const char* name)
{
    uint32_t hash = 0x811C9DC5u;
    for (const char* p = name; p != nullptr && *p != 0; ++p)
    {
        char c = *p;
        c = AsciiLower(c);
        hash *= 0x01000193u;
        hash ^= static_cast<uint8_t>(c);
    }
    return hash;
}

AssetKey MakeFileNameAssetKey(const char* name)
{
    return AssetKey::Make(HashFileNameFnv1(name), kResourceFileNameAccessedResource);
}

// A chunk's terrain layers: their class and order, their blend masks from the cells and their texture maps.
#include "render/terrain/TerrainLayerBuild.h"

#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureTransform.h"
#include "render/gameshaders/QMTerrainLayers.h"
#include "render/gameshaders/TextureManager.h"
#include "world/data/WorldChunk.h"
#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTerrainDefinitionBase.h"
#include "world/definitions/QMTextureFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int32_t kMaskSize = 32;

// Base types whose 2000-offset variants share their drawing order.
constexpr int32_t kOrderedBaseTypes[] = {1,  2,  3,  4,  6,  7,  8,  9,  13,  20,  21, 31,
                                         36, 46, 48, 49, 50, 54, 55, 57, 58,  59,  60, 61,
                                         62, 63, 64, 65, 66, 67, 69, 70, 145, 155, 190};

// Neighbour slots of a cell's 3 x 3 neighbourhood.
enum Neighbour : size_t
{
    kAboveLeft = 0,
    kAbove = 1,
    kAboveRight = 2,
    kLeft = 3,
    kRight = 5,
    kBelowLeft = 6,
    kBelow = 7,
    kBelowRight = 8,
};

std::string WorldArtPath(const char* name)
{
    return std::string("Data\\WorldArt\\") + (name != nullptr ? name : "");
}

// The reference is taken while the asset is held: a texture loaded by two builds at once may be
// kept by the cache only once, and the other asset dies with its texture when let go.
NiPointer<NiSourceTexture> LoadTexture(const TextureFileLocation& location)
{
    TextureManager* const manager = GetCurrentTextureManager();
    if (manager == nullptr)
        return nullptr;
    bool success = false;
    std::shared_ptr<QMTextureData> texture;
    manager->Load(success, location, texture, 0, 4);
    return success && texture != nullptr ? NiPointer<NiSourceTexture>(texture->GetTexture()) : nullptr;
}
} // namespace

WorldArtTextureFileLocation::WorldArtTextureFileLocation(const char* name)
    : SpriteTextureFileLocation(WorldArtPath(name).c_str())
{
}

std::shared_ptr<IQMTerrainLayer> CreateTerrainLayerByShaderName(const char* shaderName)
{
    const char* const name = shaderName != nullptr ? shaderName : "";
    if (std::strcmp(name, "QMWaterTerrainLayer") == 0)
        return std::make_shared<QMWaterTerrainLayer>();
    if (std::strcmp(name, "QMDefaultTerrainLayer") == 0)
        return std::make_shared<QMDefaultTerrainLayer>();
    if (std::strcmp(name, "QMBumpMapTerrainLayer") == 0)
        return std::make_shared<QMBumpMapTerrainLayer>();
    if (std::strcmp(name, "QMTerrainShader") == 0)
        return std::make_shared<QMDefaultTerrainLayer>();
    if (std::strcmp(name, "QMWaterShader") == 0)
        return std::make_shared<QMWaterTerrainLayer>();
    return std::make_shared<QMDefaultTerrainLayer>();
}

int32_t TerrainLayerOrderKey(int32_t terrainType)
{
    if (terrainType >= 2001 && terrainType <= 2190)
    {
        const int32_t base = terrainType - 2000;
        if (std::find(std::begin(kOrderedBaseTypes), std::end(kOrderedBaseTypes), base) !=
            std::end(kOrderedBaseTypes))
            return base;
    }
    return terrainType;
}

std::shared_ptr<IQMTerrainLayer> CreateTerrainLayer(const IQMShaderDefinition* description,
                                                    const WorldChunk& chunk,
                                                    const QMTerrainDefinitionBase& definition)
{
    if (description == nullptr)
        return nullptr;
    std::shared_ptr<IQMTerrainLayer> layer =
        CreateTerrainLayerByShaderName(description->GetShaderName().c_str());
    const auto type = static_cast<uint32_t>(definition.GetValue1());
    const float softness = definition.GetScale();
    layer->SetSortOrder(TerrainLayerOrderKey(definition.GetValue1()));

    // Set 1 is the chunk's own 0..1 square; the mask never repeats, and only a soft mask filters.
    const NiPointer<NiSourceTexture> mask = BuildTerrainLayerMask(type, chunk, softness);
    const uint32_t filter =
        softness > 0.0f ? NiTexturingProperty::FILTER_BILERP : NiTexturingProperty::FILTER_NEAREST;
    layer->AddMap(new NiTexturingProperty::Map(mask, 1, NiTexturingProperty::CLAMP_S_CLAMP_T, filter));

    for (uint32_t i = 0; i < description->GetTextureCount(); ++i)
    {
        const std::shared_ptr<QMShaderTexture> entry = description->GetTexture(i);
        layer->AddMap(CreateTerrainLayerTextureMap(entry.get()));
    }
    if (const int32_t* ints = description->GetTechniqueValues())
    {
        for (uint32_t i = 0; i < description->GetTechniqueCount(); ++i)
            layer->AddInt(ints[i]);
    }
    if (const float* floats = description->GetTweakValues())
    {
        for (uint32_t i = 0; i < description->GetTweakCount(); ++i)
            layer->AddFloat(floats[i]);
    }
    return layer;
}

bool ComputeTerrainLayerMask(uint32_t terrainType, const WorldChunk& chunk, float softness,
                             uint8_t (&texels)[32 * 32])
{
    if (chunk.cells.size() < static_cast<size_t>(kMaskSize * kMaskSize))
        return false;
    const bool soft = softness > 0.0f;
    const auto cellAt = [&chunk](int32_t r, int32_t c) -> const WorldCell&
    { return chunk.cells[static_cast<size_t>(r * kMaskSize + c)]; };

    bool included[kMaskSize][kMaskSize];
    for (int32_t r = 0; r < kMaskSize; ++r)
    {
        for (int32_t c = 0; c < kMaskSize; ++c)
        {
            const WorldCell& cell = cellAt(r, c);
            bool in = cell.terrainType == terrainType;
            if (in && soft)
            {
                // A soft edge runs on into the next chunk only where that chunk has the type too.
                const auto& n = cell.neighbourTypes;
                const bool top = r == 0;
                const bool bottom = r == kMaskSize - 1;
                const bool left = c == 0;
                const bool right = c == kMaskSize - 1;
                if (top && n[kAbove] != terrainType)
                    in = false;
                if (bottom && n[kBelow] != terrainType)
                    in = false;
                if (left && n[kLeft] != terrainType)
                    in = false;
                if (right && n[kRight] != terrainType)
                    in = false;
                if (top && left && n[kAboveLeft] != terrainType)
                    in = false;
                if (top && right && n[kAboveRight] != terrainType)
                    in = false;
                if (bottom && left && n[kBelowLeft] != terrainType)
                    in = false;
                if (bottom && right && n[kBelowRight] != terrainType)
                    in = false;
            }
            included[r][c] = in;
        }
    }

    const auto edge = static_cast<uint8_t>(soft ? std::floor(255.0f * std::pow(0.95f, softness)) : 0.0f);
    const auto diagonal = static_cast<uint8_t>(soft ? std::floor(255.0f * std::pow(0.6f, softness)) : 0.0f);
    const auto interior = [](int32_t i) { return i >= 1 && i <= kMaskSize - 2; };
    for (int32_t r = 0; r < kMaskSize; ++r)
    {
        for (int32_t c = 0; c < kMaskSize; ++c)
        {
            uint8_t value = 0;
            if (included[r][c])
                value = 255;
            else if (edge != 0 && interior(c) && (included[r][c - 1] || included[r][c + 1]))
                value = edge;
            else if (edge != 0 && interior(r) && (included[r - 1][c] || included[r + 1][c]))
                value = edge;
            else if (diagonal != 0 && interior(r) && interior(c) &&
                     (included[r - 1][c - 1] || included[r - 1][c + 1] || included[r + 1][c - 1] ||
                      included[r + 1][c + 1]))
                value = diagonal;
            texels[r * kMaskSize + c] = value;
        }
    }
    return true;
}

NiPointer<NiSourceTexture> BuildTerrainLayerMask(uint32_t terrainType, const WorldChunk& chunk,
                                                 float softness)
{
    uint8_t texels[kMaskSize * kMaskSize];
    if (!ComputeTerrainLayerMask(terrainType, chunk, softness, texels))
        return nullptr;
    NiPointer<NiPixelData> pixels = new NiPixelData(kMaskSize, kMaskSize, NiPixelFormat::RGBA32, 1, 1);
    if (!pixels->IsValid())
        return nullptr;
    uint8_t* out = pixels->GetPixels();
    for (int32_t i = 0; i < kMaskSize * kMaskSize; ++i)
    {
        std::memset(out + static_cast<size_t>(i) * 4, texels[i], 4);
    }
    return NiSourceTexture::Create(pixels);
}

NiTexturingProperty::Map* CreateTerrainLayerTextureMap(const QMShaderTexture* description)
{
    NiPointer<NiSourceTexture> texture;
    if (description != nullptr && (description->kind == 0 || description->kind == 2) &&
        IsConfinedTexturePath(description->path))
    {
        texture = LoadTexture(WorldArtTextureFileLocation(description->path.c_str()));
    }
    if (texture == nullptr)
        texture = LoadTexture(GetMissingTextureLocation());

    auto* map = new NiTexturingProperty::Map(texture, 0, NiTexturingProperty::WRAP_S_WRAP_T,
                                             NiTexturingProperty::FILTER_BILERP);
    float scale = 1.0f;
    if (description != nullptr && description->tilingSize != 0.0f)
        scale = 1.0f / description->tilingSize;
    map->SetTextureTransform(new NiTextureTransform(NiPoint2(0.0f, 0.0f), 0.0f, NiPoint2(scale, scale),
                                                    NiPoint2(0.5f, 0.5f),
                                                    NiTextureTransform::MAYA_TRANSFORM));
    map->GetTextureTransform()->MarkDirty();
    return map;
}

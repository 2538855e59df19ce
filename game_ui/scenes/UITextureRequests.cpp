// The UI art textures' two caches, their loads by kind and their releases.
#include "game_ui/scenes/UITextureRequests.h"

#include "game_ui/scenes/UITextureFileLocation.h"
#include "game_ui/scenes/UiTexturePublisher.h"

#include "engine/core/NiSourceTexture.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/gameshaders/TextureManager.h"
#include "render/world/SpriteArtInfo.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTextureFactory.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace qm_scenes
{
namespace
{
using UITextureCache = std::map<uint16_t, UITextureCacheEntry>;

// Tile flag bit 34: the art fills its whole texture.
constexpr uint64_t kWholeTextureFlag = 0x400000000ull;
// The texture manager's second mode word: 4 for the tile-art kinds, 0 for the others.
constexpr int kTileArtMode = 4;

UITextureCache& SharedCache()
{
    static UITextureCache cache;
    return cache;
}

UITextureCache& GumpArtCache()
{
    static UITextureCache cache;
    return cache;
}

uint16_t Key(uint32_t id)
{
    return static_cast<uint16_t>(id);
}

std::string TextureName(uint32_t id, const char* kind)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%08d_%s", static_cast<int32_t>(id), kind);
    return name;
}

NiSourceTexture* EngineTexture(const std::shared_ptr<QMTextureData>& texture)
{
    return texture != nullptr ? texture->GetTexture() : nullptr;
}

// One more reference on a cached entry, its name and offset given and its size fitted.
bool AnswerCached(uint32_t id, int32_t maxWidth, int32_t maxHeight, UITextureArt& art)
{
    const auto found = SharedCache().find(Key(id));
    if (found == SharedCache().end())
        return false;
    UITextureCacheEntry& entry = found->second;
    ++entry.references;
    art.name = entry.name;
    art.x = entry.x;
    art.y = entry.y;
    FitIntoBox(entry.width, entry.height, maxWidth, maxHeight, art);
    return true;
}

// Registers a newly loaded texture, caches it with one reference and answers it.
bool CacheNew(uint32_t id, const char* kind, NiTexture* texture, int32_t x, int32_t y, int32_t width,
              int32_t height, int32_t maxWidth, int32_t maxHeight, UITextureArt& art)
{
    UITextureCacheEntry entry;
    entry.x = x;
    entry.y = y;
    entry.width = width;
    entry.height = height;
    entry.name = TextureName(id, kind);
    entry.references = 1;
    GetUiTexturePublisher().AddTexture(entry.name, texture);
    art.name = entry.name;
    art.x = x;
    art.y = y;
    FitIntoBox(width, height, maxWidth, maxHeight, art);
    SharedCache()[Key(id)] = std::move(entry);
    return true;
}

// The art of a texture location and a rectangle in it (the whole texture for definitions of the
// whole-texture flag), loaded and cached under the kind's name.
bool LoadDefinitionArt(uint32_t id, const IQMObjectDefinition& definition, const QMShaderTexture& source,
                       int32_t left, int32_t top, int32_t right, int32_t bottom, const char* kind,
                       int32_t maxWidth, int32_t maxHeight, UITextureArt& art)
{
    const std::shared_ptr<QMTextureData> loaded =
        LoadUiTexture(SpriteTextureFileLocation(source), kTileArtMode);
    NiSourceTexture* texture = EngineTexture(loaded);
    if (texture == nullptr)
        return false;
    if (definition.HasTileFlags(kWholeTextureFlag))
    {
        left = 0;
        top = 0;
        right = static_cast<int32_t>(texture->GetWidth());
        bottom = static_cast<int32_t>(texture->GetHeight());
    }
    return CacheNew(id, kind, texture, left, top, right - left, bottom - top, maxWidth, maxHeight, art);
}

// The art, larger than the box on a side, scaled by the smaller ratio (in single precision).
void ShrinkInto(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, UITextureArt& art)
{
    const float scale = std::fmin(static_cast<float>(maxWidth) / static_cast<float>(width),
                                  static_cast<float>(maxHeight) / static_cast<float>(height));
    art.scale = scale;
    art.width = static_cast<int32_t>(std::ceil(static_cast<float>(width) * scale));
    art.height = static_cast<int32_t>(std::ceil(static_cast<float>(height) * scale));
}

void Release(UITextureCache& cache, uint32_t id)
{
    const auto found = cache.find(Key(id));
    if (found == cache.end())
        return;
    if (found->second.references > 1)
    {
        --found->second.references;
        return;
    }
    const std::string name = found->second.name;
    cache.erase(found);
    GetUiTexturePublisher().RemoveTexture(name);
}

const UITextureCacheEntry* Find(const UITextureCache& cache, uint32_t id)
{
    const auto found = cache.find(Key(id));
    return found != cache.end() ? &found->second : nullptr;
}
} // namespace

void FitIntoBox(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, UITextureArt& art)
{
    art.scale = 1.0f;
    art.width = width;
    art.height = height;
    if (maxWidth != 0 && maxHeight != 0 && (width > maxWidth || height > maxHeight))
        ShrinkInto(width, height, maxWidth, maxHeight, art);
}

std::shared_ptr<QMTextureData> LoadUiTexture(const TextureFileLocation& location, int modeWord)
{
    ScopedLooseFilesFirst looseFirst;
    std::shared_ptr<QMTextureData> texture = LoadWithCurrentTextureManager(location, 0, modeWord);
    return EngineTexture(texture) != nullptr ? texture : nullptr;
}

bool LoadTileArtTexture(uint32_t id, int32_t maxWidth, int32_t maxHeight, UITextureArt& art)
{
    if (AnswerCached(id, maxWidth, maxHeight, art))
        return true;
    const std::shared_ptr<IQMObjectDefinition> definition = LoadObjectDefinitionNow(id);
    const SpriteArtInfo* sprite =
        definition != nullptr ? AcquireCachedSpriteArt(false, *definition) : nullptr;
    if (sprite == nullptr)
        return false;
    const SpriteArtExtents extents = sprite->extents;
    const std::shared_ptr<QMShaderTexture> source = GetSpriteShaderTexture(sprite->shaderDefinition.get());
    return source != nullptr &&
           LoadDefinitionArt(id, *definition, *source, extents.left, extents.top, extents.right,
                             extents.bottom, "TileArt", maxWidth, maxHeight, art);
}

bool LoadLegacyTileArtTexture(uint32_t id, int32_t maxWidth, int32_t maxHeight, UITextureArt& art)
{
    if (AnswerCached(id, maxWidth, maxHeight, art))
        return true;
    const std::shared_ptr<IQMObjectDefinition> definition = LoadObjectDefinitionNow(id);
    const std::shared_ptr<QMShaderTexture> source =
        definition != nullptr ? definition->GetTextureLocation() : nullptr;
    if (source == nullptr || !IsConfinedTexturePath(source->path))
        return false;
    // The rectangle of the art the definition's texture location comes from.
    const IQMObjectDefinition::Block block =
        definition->GetSelectFirst() ? definition->GetBlockA() : definition->GetBlockB();
    return LoadDefinitionArt(id, *definition, *source, static_cast<int32_t>(block[0]),
                             static_cast<int32_t>(block[1]), static_cast<int32_t>(block[2]),
                             static_cast<int32_t>(block[3]), "LegacyTileArt", maxWidth, maxHeight, art);
}

bool LoadManagedTexture(uint32_t id, int32_t maxWidth, int32_t maxHeight, UITextureArt& art)
{
    if (AnswerCached(id, maxWidth, maxHeight, art))
        return true;
    std::shared_ptr<QMTextureData> loaded = LoadUiTexture(ManagedTextureFileLocation(id), 0);
    if (loaded == nullptr)
        loaded = LoadUiTexture(GetMissingTextureLocation(), 0);
    NiSourceTexture* texture = EngineTexture(loaded);
    if (texture == nullptr)
        return false;
    return CacheNew(id, "Texture", texture, 0, 0, static_cast<int32_t>(texture->GetWidth()),
                    static_cast<int32_t>(texture->GetHeight()), maxWidth, maxHeight, art);
}

bool LoadGumpArtTexture(uint32_t id, std::string& name, int32_t& width, int32_t& height, float& scale)
{
    UITextureCache& cache = GumpArtCache();
    const auto found = cache.find(Key(id));
    NiSourceTexture* texture = nullptr;
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    if (found != cache.end())
    {
        ++found->second.references;
        naturalWidth = found->second.width;
        naturalHeight = found->second.height;
    }
    else
    {
        texture = EngineTexture(LoadUiTexture(GumpTextureFileLocation(id), 0));
        if (texture == nullptr)
            return false;
        naturalWidth = static_cast<int32_t>(texture->GetWidth());
        naturalHeight = static_cast<int32_t>(texture->GetHeight());
    }
    scale = 1.0f;
    if (width == 0 && height == 0)
    {
        width = naturalWidth;
        height = naturalHeight;
    }
    else if (naturalWidth > width || naturalHeight > height)
    {
        UITextureArt fitted;
        ShrinkInto(naturalWidth, naturalHeight, width, height, fitted);
        scale = fitted.scale;
        width = fitted.width;
        height = fitted.height;
    }
    if (found != cache.end())
    {
        name = found->second.name;
        return true;
    }
    UITextureCacheEntry entry;
    entry.width = naturalWidth;
    entry.height = naturalHeight;
    entry.name = TextureName(id, "GumpArt");
    entry.references = 1;
    GetUiTexturePublisher().AddTexture(entry.name, texture);
    name = entry.name;
    cache[Key(id)] = std::move(entry);
    return true;
}

void ReleaseTileArtTexture(uint32_t id)
{
    Release(SharedCache(), id);
}

void ReleaseGumpArtTexture(uint32_t id)
{
    Release(GumpArtCache(), id);
}

const UITextureCacheEntry* FindSharedCacheEntry(uint32_t id)
{
    return Find(SharedCache(), id);
}

const UITextureCacheEntry* FindGumpArtCacheEntry(uint32_t id)
{
    return Find(GumpArtCache(), id);
}

void ClearUITextureCaches()
{
    for (UITextureCache* cache : {&SharedCache(), &GumpArtCache()})
    {
        for (const auto& [key, entry] : *cache)
            GetUiTexturePublisher().RemoveTexture(entry.name);
        cache->clear();
    }
}
} // namespace qm_scenes

// Game art as named UI textures: tile art, legacy tile art and managed textures by id in one
// shared cache, gump art in a cache of its own, each keyed by the id's low 16 bits. An id's
// texture is loaded and registered once however many users ask for it; every successful load
// counts one reference, and the release that gives the last one back removes the texture. The
// first request of an id in the shared cache decides which art and which name it has for all
// three kinds. The caches live for the whole run. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QMTextureData;
class TextureFileLocation;

namespace qm_scenes
{
// One cached id: the art's natural size, its offset inside its source texture (tile-art kinds;
// 0 for managed textures and gump art), the UI texture's name and the references held.
struct UITextureCacheEntry
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string name;
    uint32_t references = 0;
};

// What a request answers: the texture's name, the art's offset, and its size fitted into the
// box with the scale that fits it.
struct UITextureArt
{
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    float scale = 1.0f;
    int32_t width = 0;
    int32_t height = 0;
};

// Art of width x height fitted into a box: scale 1 and the natural size unless both box sides
// are given and the art is larger on a side; then the smaller of the two ratios, the sizes
// multiplied in single precision and rounded up.
void FitIntoBox(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, UITextureArt& art);

// "%08d_TileArt": the item art of the id's object definition, its rectangle in the texture (the
// whole texture for definitions with tile flag bit 34).
bool LoadTileArtTexture(uint32_t id, int32_t maxWidth, int32_t maxHeight, UITextureArt& art);
// "%08d_LegacyTileArt": the definition's own texture location and rectangle.
bool LoadLegacyTileArtTexture(uint32_t id, int32_t maxWidth, int32_t maxHeight, UITextureArt& art);
// "%08d_Texture": the file "ManagedTextures.xml" lists for the id, else the missing-texture image.
bool LoadManagedTexture(uint32_t id, int32_t maxWidth, int32_t maxHeight, UITextureArt& art);
// "%08d_GumpArt": ".../GumpArt/%08d.tga", no fallback. width and height come in as the box (both
// 0: the natural size) and go out fitted; art that fits leaves the box as it is.
bool LoadGumpArtTexture(uint32_t id, std::string& name, int32_t& width, int32_t& height, float& scale);
// Give one reference back; an id not cached is ignored. The tile-art release serves the three
// kinds of the shared cache.
void ReleaseTileArtTexture(uint32_t id);
void ReleaseGumpArtTexture(uint32_t id);

// The cached entries; null when the id is not cached.
const UITextureCacheEntry* FindSharedCacheEntry(uint32_t id);
const UITextureCacheEntry* FindGumpArtCacheEntry(uint32_t id);
// Removes every cached texture from the UI and empties both caches (for a test's start).
void ClearUITextureCaches();

// A texture for the UI through the current texture manager, loose interface files first; null
// when it does not load or has no engine texture.
std::shared_ptr<QMTextureData> LoadUiTexture(const TextureFileLocation& location, int modeWord);
} // namespace qm_scenes

// Loads textures of the game's art from a location: by path through the asset cache (keyed by
// the FNV-1a hash of the lower-cased path), or as an asset by art id and category.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QMTextureData;
class TextureFileLocation;

class TextureManager
{
public:
    static constexpr uint32_t kPathAssetType = 0x11000000u;

    virtual ~TextureManager();
    // The success byte; the texture is empty on failure. The last two arguments are not used.
    virtual bool Load(bool& success, const TextureFileLocation& location,
                      std::shared_ptr<QMTextureData>& texture, int unused0 = 0, int unused1 = 4);
    virtual bool Reserved2() { return true; }
    virtual bool Reserved3() { return true; }

    static bool LoadFromPath(const TextureFileLocation& location, std::shared_ptr<QMTextureData>& texture);
    static bool LoadFromAsset(const TextureFileLocation& location, std::shared_ptr<QMTextureData>& texture);
    // Loads the texture at the location's path as LoadFromPath does, but makes its renderer data
    // (the conversion into the device's format) before the cache shares it, on the calling thread
    // rather than in the frame that first draws it. False when nothing was cached: no renderer or
    // asset manager, a path that gives no texture, or one cached already (left as it is).
    static bool PrepareFromPath(const TextureFileLocation& location);

    // 32-bit FNV-1a over the bytes of the text up to its first zero byte.
    static uint32_t HashPath(const std::string& lowerCasePath);
};

// The texture manager the game's shaders load through (the world viewer's); null when none is
// installed.
TextureManager* GetCurrentTextureManager();
void SetCurrentTextureManager(TextureManager* manager);
// The texture at the location through the current texture manager (a manager of its own while
// none is installed); null when it does not load.
std::shared_ptr<QMTextureData> LoadWithCurrentTextureManager(const TextureFileLocation& location,
                                                             int modeWord0, int modeWord1);
// Starts a job that prepares the hue texture every hued sprite samples ("Build\\Hues\\Hues.dds"),
// so that its load and conversion (the largest texture the world's first frames draw) run beside
// them. Nothing without a job scheduler.
void PrepareHueTextureAhead();

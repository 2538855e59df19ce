// Where a texture of the game's art comes from: a path, and whether it is loaded by that path
// or, as an asset, by an art id and category. Sprite locations take the category from the
// folder named in the path.
#pragma once

#include <cstdint>
#include <string>

struct QMShaderTexture;

class TextureFileLocation
{
public:
    virtual ~TextureFileLocation() = default;
    virtual const char* GetPath() const = 0;
    virtual const std::string& GetPathString() const = 0;
    virtual bool UsesPath() const = 0;
    virtual int GetArtId() const = 0;
    virtual uint32_t GetCategory() const = 0;
};

// A plain path, always loaded by path; the category (asset type) is 1 unless given.
class SimpleTextureFileLocation : public TextureFileLocation
{
public:
    explicit SimpleTextureFileLocation(const char* path, uint32_t category = 1)
        : m_kPath(path != nullptr ? path : ""), m_uiCategory(category)
    {
    }
    const char* GetPath() const override { return m_kPath.c_str(); }
    const std::string& GetPathString() const override { return m_kPath; }
    bool UsesPath() const override { return true; }
    int GetArtId() const override { return 0; }
    uint32_t GetCategory() const override { return m_uiCategory; }

protected:
    std::string m_kPath;
    uint32_t m_uiCategory = 1;
};

// The texture shown in place of every sprite texture that cannot be loaded.
constexpr const char* kMissingTexturePath = "Data\\SystemTextures\\missing.tga";
// The one process-wide location of kMissingTexturePath, category 1.
const SimpleTextureFileLocation& GetMissingTextureLocation();
// False for a path that could leave the game's data: a drive letter, a leading separator or a
// ".." part. Texture paths read from data are loaded only when this holds.
bool IsConfinedTexturePath(const std::string& path);

class SpriteTextureFileLocation : public SimpleTextureFileLocation
{
public:
    explicit SpriteTextureFileLocation(const char* path);
    explicit SpriteTextureFileLocation(const TextureFileLocation& other);
    explicit SpriteTextureFileLocation(const QMShaderTexture& texture);

    // By path unless the asset manager loads the category by id (then "WorldArt\ref" paths and
    // paths outside the art folders still go by path).
    bool UsesPath() const override;
    // The decimal number the file name starts with, 0 without one.
    int GetArtId() const override;

    // The category of a path by its art folder: 8, 22, 26, 27, else 1.
    static uint32_t CategoryOfPath(const std::string& path);
    // The shared rules, for other locations that use them.
    static bool UsesPath(const std::string& path, uint32_t category);
    static int ArtIdOfPath(const std::string& path);
};

// Where a texture of the game's art comes from: a path, and whether it is loaded by that path
// or, as an asset, by an art id and category. Sprite locations take the category from the
// folder named in the path.
#pragma once

#include <cstdint>
#include <string>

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

// A plain path of category 1, always loaded by path.
class SimpleTextureFileLocation : public TextureFileLocation
{
public:
    explicit SimpleTextureFileLocation(const char* path) : m_kPath(path != nullptr ? path : "") {}
    const char* GetPath() const override { return m_kPath.c_str(); }
    const std::string& GetPathString() const override { return m_kPath; }
    bool UsesPath() const override { return true; }
    int GetArtId() const override { return 0; }
    uint32_t GetCategory() const override { return m_uiCategory; }

protected:
    std::string m_kPath;
    uint32_t m_uiCategory = 1;
};

class SpriteTextureFileLocation : public TextureFileLocation
{
public:
    explicit SpriteTextureFileLocation(const char* path);
    explicit SpriteTextureFileLocation(const TextureFileLocation& other);

    const char* GetPath() const override { return m_kPath.c_str(); }
    const std::string& GetPathString() const override { return m_kPath; }
    // By path unless the asset manager loads the category by id (then "WorldArt\ref" paths and
    // paths outside the art folders still go by path).
    bool UsesPath() const override;
    // The decimal number the file name starts with, 0 without one.
    int GetArtId() const override;
    uint32_t GetCategory() const override { return m_uiCategory; }

    // The category of a path by its art folder: 8, 22, 26, 27, else 1.
    static uint32_t CategoryOfPath(const std::string& path);
    // The shared rules, for other locations that use them.
    static bool UsesPath(const std::string& path, uint32_t category);
    static int ArtIdOfPath(const std::string& path);

private:
    std::string m_kPath;
    uint32_t m_uiCategory = 1;
};

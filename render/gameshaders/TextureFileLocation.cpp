// Texture file locations.
#include "render/gameshaders/TextureFileLocation.h"

#include "files/assets/AssetManager.h"
#include "files/assets/FileMapping.h"
#include "world/definitions/QMShaderTexture.h"

#include <cstdlib>

namespace
{
bool Contains(const std::string& path, const char* text)
{
    return path.find(text) != std::string::npos;
}
} // namespace

const SimpleTextureFileLocation& GetMissingTextureLocation()
{
    static const SimpleTextureFileLocation kMissing(kMissingTexturePath, 1);
    return kMissing;
}

bool IsConfinedTexturePath(const std::string& path)
{
    if (path.empty() || path[0] == '\\' || path[0] == '/')
        return false;
    if (path.size() >= 2 && path[1] == ':')
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t end = path.find_first_of("\\/", start);
        const size_t stop = end == std::string::npos ? path.size() : end;
        if (path.compare(start, stop - start, "..") == 0)
            return false;
        start = stop + 1;
    }
    return true;
}

SpriteTextureFileLocation::SpriteTextureFileLocation(const char* path) : SimpleTextureFileLocation(path)
{
    m_uiCategory = CategoryOfPath(m_kPath);
}

SpriteTextureFileLocation::SpriteTextureFileLocation(const TextureFileLocation& other)
    : SimpleTextureFileLocation(other.GetPath())
{
    m_uiCategory = CategoryOfPath(m_kPath);
}

SpriteTextureFileLocation::SpriteTextureFileLocation(const QMShaderTexture& texture)
    : SimpleTextureFileLocation(texture.path.c_str())
{
    m_uiCategory = CategoryOfPath(m_kPath);
}

uint32_t SpriteTextureFileLocation::CategoryOfPath(const std::string& path)
{
    if (Contains(path, "Textures\\"))
    {
        return 8;
    }
    if (Contains(path, "TileArtLegacy\\"))
    {
        return 22;
    }
    if (Contains(path, "TileArtEnhanced\\"))
    {
        return 26;
    }
    if (Contains(path, "GumpArtMask\\"))
    {
        return 27;
    }
    return 1;
}

bool SpriteTextureFileLocation::UsesPath() const
{
    return UsesPath(m_kPath, m_uiCategory);
}

bool SpriteTextureFileLocation::UsesPath(const std::string& path, uint32_t category)
{
    const AssetManager* assets = GetAssetManager();
    if (assets == nullptr || assets->GetPackedPreference(category) != kFormatPacked)
    {
        return true;
    }
    if (Contains(path, "WorldArt"))
    {
        return Contains(path, "WorldArt\\ref");
    }
    return !(Contains(path, "Textures\\") || Contains(path, "TileArtLegacy") ||
             Contains(path, "TileArtEnhanced") || Contains(path, "GumpArtMask"));
}

int SpriteTextureFileLocation::GetArtId() const
{
    return ArtIdOfPath(m_kPath);
}

int SpriteTextureFileLocation::ArtIdOfPath(const std::string& path)
{
    const size_t slash = path.rfind('\\');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return static_cast<int>(std::strtol(name.c_str(), nullptr, 10));
}

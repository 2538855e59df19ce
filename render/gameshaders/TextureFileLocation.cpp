// Texture file locations.
#include "render/gameshaders/TextureFileLocation.h"

#include "files/assets/AssetManager.h"
#include "files/assets/FileMapping.h"

#include <cstdlib>

namespace
{
bool Contains(const std::string& path, const char* text)
{
    return path.find(text) != std::string::npos;
}
} // namespace

SpriteTextureFileLocation::SpriteTextureFileLocation(const char* path)
    : m_kPath(path != nullptr ? path : ""), m_uiCategory(CategoryOfPath(m_kPath))
{
}

SpriteTextureFileLocation::SpriteTextureFileLocation(const TextureFileLocation& other)
    : m_kPath(other.GetPathString()), m_uiCategory(CategoryOfPath(m_kPath))
{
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

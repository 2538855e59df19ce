// The texture manager.
#include "render/gameshaders/TextureManager.h"

#include "files/assets/AllocationCounterHooks.h"
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/IAsset.h"
#include "files/assets/QMResourceRequest.h"
#include "files/fs/FileSystem.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "world/definitions/QMTextureFactory.h"

#include "engine/core/NiSourceTexture.h"

#include <cctype>

namespace
{
TextureManager* s_current = nullptr;
}

TextureManager* GetCurrentTextureManager()
{
    return s_current;
}

void SetCurrentTextureManager(TextureManager* manager)
{
    s_current = manager;
}

std::shared_ptr<QMTextureData> LoadWithCurrentTextureManager(const TextureFileLocation& location,
                                                             int modeWord0, int modeWord1)
{
    TextureManager fallback;
    TextureManager* manager = GetCurrentTextureManager();
    if (manager == nullptr)
    {
        manager = &fallback;
    }
    bool success = false;
    std::shared_ptr<QMTextureData> texture;
    manager->Load(success, location, texture, modeWord0, modeWord1);
    return success ? texture : nullptr;
}

TextureManager::~TextureManager() = default;

bool TextureManager::Load(bool& success, const TextureFileLocation& location,
                          std::shared_ptr<QMTextureData>& texture, int, int)
{
    success = location.UsesPath() ? LoadFromPath(location, texture) : LoadFromAsset(location, texture);
    return success;
}

uint32_t TextureManager::HashPath(const std::string& lowerCasePath)
{
    uint32_t hash = 0x811C9DC5u;
    for (const char c : lowerCasePath)
    {
        if (c == '\0')
        {
            break;
        }
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

bool TextureManager::LoadFromPath(const TextureFileLocation& location,
                                  std::shared_ptr<QMTextureData>& texture)
{
    texture.reset();
    std::string lower = location.GetPathString();
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    const AssetKey key{HashPath(lower), kPathAssetType};
    AssetManager* assets = GetAssetManager();
    if (assets != nullptr)
    {
        std::shared_ptr<IAsset> cached;
        if (assets->GetCache().Lookup(key, cached))
        {
            texture = std::dynamic_pointer_cast<QMTextureData>(cached);
            return texture != nullptr;
        }
    }
    const char* path = location.GetPath();
    // The archives, unless a UI load asked for loose files first (the engine file it opens then
    // follows the same switch).
    const int lookup =
        UseLooseFilesFirst::Get() ? FileSystem::kLookupLooseThenArchives : FileSystem::kLookupDefault;
    if (path == nullptr || path[0] == '\0' || !FileSystem::FileExists(path, lookup))
    {
        return false;
    }
    ScopedAllocationCounter counter(0);
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::PIX_DEFAULT;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    NiPointer<NiSourceTexture> source = NiSourceTexture::Create(path, prefs);
    if (source != nullptr)
    {
        source->LoadPixelDataFromFile();
    }
    // A file the game holds but the engine reads no image from (not an image, or the engine's
    // files not served from the game's archives) would draw as the renderer's error picture: the
    // caller is told, so it can take its fallback, and nothing is cached.
    if (source == nullptr ||
        (source->GetSourcePixelData() == nullptr && source->GetRendererData() == nullptr &&
         source->GetPersistentSourceRendererData() == nullptr))
    {
        texture.reset();
        return false;
    }
    auto made = std::make_shared<QMTextureData>(source);
    texture = made;
    if (assets != nullptr)
    {
        assets->GetCache().Insert(key, made);
        assets->GetCache().AddLoadCost(key, counter.GetNetBytes());
    }
    return true;
}

bool TextureManager::LoadFromAsset(const TextureFileLocation& location,
                                   std::shared_ptr<QMTextureData>& texture)
{
    texture.reset();
    AssetManager* assets = GetAssetManager();
    if (assets == nullptr)
    {
        return false;
    }
    const auto artId = static_cast<uint32_t>(location.GetArtId());
    const uint32_t category = location.GetCategory() & 0xFFu;
    auto request = std::make_shared<QMResourceRequest>();
    request->AddKey(AssetKey::Make(artId, category));
    assets->FulfillRequests(request);
    const auto& results = request->GetResults();
    texture = results.empty() ? nullptr : std::dynamic_pointer_cast<QMTextureData>(results.front().asset);
    return texture != nullptr;
}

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

#include "core/threads/JobRequest.h"
#include "core/threads/ThreadManager.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9SourceTextureData.h"
#include "render/gameshaders/QMSpriteShaderHLSL.h"

#include <cctype>
#include <cstdint>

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

namespace
{
AssetKey PathTextureKey(const TextureFileLocation& location)
{
    std::string lower = location.GetPathString();
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return AssetKey{TextureManager::HashPath(lower), TextureManager::kPathAssetType};
}

bool PathTextureExists(const TextureFileLocation& location)
{
    const char* path = location.GetPath();
    // The archives, unless a UI load asked for loose files first (the engine file it opens then
    // follows the same switch).
    const int lookup =
        UseLooseFilesFirst::Get() ? FileSystem::kLookupLooseThenArchives : FileSystem::kLookupDefault;
    return path != nullptr && path[0] != '\0' && FileSystem::FileExists(path, lookup);
}

// The engine texture of the file at the location's path with its pixels read; null when it gives
// no image.
NiPointer<NiSourceTexture> ReadPathTexture(const TextureFileLocation& location)
{
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::PIX_DEFAULT;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    NiPointer<NiSourceTexture> source = NiSourceTexture::Create(location.GetPath(), prefs);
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
        return nullptr;
    }
    return source;
}
} // namespace

bool TextureManager::LoadFromPath(const TextureFileLocation& location,
                                  std::shared_ptr<QMTextureData>& texture)
{
    texture.reset();
    const AssetKey key = PathTextureKey(location);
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
    if (!PathTextureExists(location))
    {
        return false;
    }
    ScopedAllocationCounter counter(0);
    const NiPointer<NiSourceTexture> source = ReadPathTexture(location);
    if (source == nullptr)
    {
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

bool TextureManager::PrepareFromPath(const TextureFileLocation& location)
{
    AssetManager* assets = GetAssetManager();
    auto* const renderer = NiDynamicCast(NiDX9Renderer, NiRenderer::GetRenderer());
    const AssetKey key = PathTextureKey(location);
    std::shared_ptr<IAsset> cached;
    if (assets == nullptr || renderer == nullptr || assets->GetCache().Lookup(key, cached))
    {
        return false;
    }
    if (!PathTextureExists(location))
    {
        return false;
    }
    // The cache is charged for the texture's load, as LoadFromPath charges it, not for the
    // renderer's data.
    int64_t cost = 0;
    NiPointer<NiSourceTexture> source;
    {
        ScopedAllocationCounter counter(0);
        source = ReadPathTexture(location);
        cost = counter.GetNetBytes();
    }
    if (source == nullptr)
    {
        return false;
    }
    // Nothing else sees the texture yet, so its data is made without the renderer's texture lock,
    // which the frames being drawn meanwhile take for every texture they bind.
    if (source->GetRendererData() == nullptr)
    {
        NiDX9SourceTextureData::Create(source, renderer);
    }
    // A draw that asked for the texture meanwhile loaded and cached its own; that one stays.
    if (assets->GetCache().Lookup(key, cached))
    {
        return false;
    }
    assets->GetCache().Insert(key, std::make_shared<QMTextureData>(source));
    assets->GetCache().AddLoadCost(key, cost);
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

namespace
{
// The precache kind of job (type 14 at the precache's priority): the hue texture prepared once.
class HueTexturePreparation final : public JobRequest
{
public:
    HueTexturePreparation() : JobRequest(kJobType, kPriority, JobRequest::kGeneral) {}
    int OnComplete() override
    {
        const SpriteTextureFileLocation location(QMSpriteUIShaderHLSL::kHuePath);
        if (location.UsesPath())
        {
            TextureManager::PrepareFromPath(location);
        }
        return JobRequest::OnComplete();
    }

private:
    static constexpr int32_t kJobType = 14;
    static constexpr int32_t kPriority = 0x7FFF;
};
} // namespace

void PrepareHueTextureAhead()
{
    if (thread_monitor::ThreadManager::GetScheduler() == nullptr)
    {
        return;
    }
    // The request owns its deleter, which hands it back to the thread manager when done.
    auto* const request = new HueTexturePreparation();
    request->SetCompletionCallback(new JobRequest::CompletionDeleter());
    request->Submit();
}

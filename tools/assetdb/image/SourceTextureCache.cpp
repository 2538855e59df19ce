// The cache is a short list in use order; a lookup walks at most 21 entries.
#include "tools/assetdb/image/SourceTextureCache.h"

#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx/D3DXTexture.h"

#include <memory>

namespace tessmor
{

namespace
{

std::unique_ptr<SourceTextureCache>& CacheSlot()
{
    static std::unique_ptr<SourceTextureCache> cache;
    return cache;
}

void HandOut(const SourceTextureCache::TextureItem& item, plat::d3dx::ImageInfo* info,
             plat::d3d9::Texture** texture)
{
    if (texture != nullptr && item.texture != nullptr)
    {
        item.texture->AddRef();
        *texture = item.texture;
    }
    if (info != nullptr)
    {
        *info = item.info;
    }
}

} // namespace

SourceTextureCache::Entry::~Entry()
{
    for (TextureItem& item : textures)
    {
        if (item.texture != nullptr)
        {
            item.texture->Release();
            item.texture = nullptr;
        }
    }
}

SourceTextureCache::Entry* SourceTextureCache::Find(int source)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    {
        if (it->source == source)
        {
            m_entries.splice(m_entries.end(), m_entries, it);
            return &m_entries.back();
        }
    }
    return nullptr;
}

SourceTextureCache::Entry* SourceTextureCache::FindOrMake(int source)
{
    if (Entry* entry = Find(source))
    {
        return entry;
    }
    if (static_cast<int>(m_entries.size()) > kMaxEntries - 1)
    {
        m_entries.pop_front();
    }
    m_entries.emplace_back();
    m_entries.back().source = source;
    return &m_entries.back();
}

plat::d3d9::Device* SourceTextureCache::Device() const
{
    if (m_device != nullptr)
    {
        return m_device;
    }
    NiDX9Renderer* renderer = NiDX9Renderer::GetDX9Renderer();
    return renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
}

void SourceTextureCache::LoadInfo(Entry& entry)
{
    if (!entry.infoLoaded)
    {
        entry.infoResult = static_cast<int32_t>(plat::d3dx::D3DXGetImageInfoFromFileInMemory(
            entry.fileData.data(), static_cast<uint32_t>(entry.fileData.size()), &entry.info));
        entry.infoLoaded = true;
    }
}

int32_t SourceTextureCache::GetTexture(int source, int width, int height, int format,
                                       plat::d3dx::ImageInfo* info, plat::d3d9::Texture** texture)
{
    if (texture != nullptr)
    {
        *texture = nullptr;
    }
    if (source < 0)
    {
        return kNoData;
    }
    Entry* entry = FindOrMake(source);
    if (entry->fileData.empty())
    {
        return kNoData;
    }
    if (width == -1 || height == -1 || format == -1)
    {
        LoadInfo(*entry);
        width = width == -1 ? static_cast<int>(entry->info.width) : width;
        height = height == -1 ? static_cast<int>(entry->info.height) : height;
        format = format == -1 ? static_cast<int>(entry->info.format) : format;
    }
    for (const TextureItem& item : entry->textures)
    {
        if (item.width == width && item.height == height && item.format == format)
        {
            HandOut(item, info, texture);
            return item.result;
        }
    }
    TextureItem item;
    item.width = width;
    item.height = height;
    item.format = format;
    item.result = static_cast<int32_t>(plat::d3dx::D3DXCreateTextureFromFileInMemoryEx(
        Device(), entry->fileData.data(), static_cast<uint32_t>(entry->fileData.size()),
        static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0,
        static_cast<plat::d3d9::Format>(format), plat::d3d9::POOL_SCRATCH, plat::d3dx::kD3DXDefault,
        plat::d3dx::kD3DXDefault, 0, &item.info, nullptr, &item.texture));
    if (item.result != 0 && item.texture != nullptr)
    {
        item.texture->Release();
        item.texture = nullptr;
    }
    entry->textures.push_back(item);
    HandOut(item, info, texture);
    return item.result;
}

int32_t SourceTextureCache::GetImageInfo(int source, plat::d3dx::ImageInfo* info)
{
    if (source < 0)
    {
        return kNoData;
    }
    Entry* entry = FindOrMake(source);
    if (entry->fileData.empty())
    {
        return kNoData;
    }
    LoadInfo(*entry);
    if (info != nullptr)
    {
        *info = entry->info;
    }
    return entry->infoResult;
}

void SourceTextureCache::SetFileData(int source, std::vector<uint8_t> bytes)
{
    Entry* entry = FindOrMake(source);
    entry->fileData = std::move(bytes);
    entry->infoLoaded = false;
    for (TextureItem& item : entry->textures)
    {
        if (item.texture != nullptr)
        {
            item.texture->Release();
        }
    }
    entry->textures.clear();
}

std::vector<int> SourceTextureCache::Sources() const
{
    std::vector<int> sources;
    for (const Entry& entry : m_entries)
    {
        sources.push_back(entry.source);
    }
    return sources;
}

bool OpenTextureCache()
{
    if (!CacheSlot())
    {
        CacheSlot() = std::make_unique<SourceTextureCache>();
    }
    return CacheSlot() != nullptr;
}

void CloseTextureCache()
{
    CacheSlot().reset();
}

SourceTextureCache* GetTextureCache()
{
    return CacheSlot().get();
}

} // namespace tessmor

// Draw records, composed textures and their cache with its shared render properties.
#include "render/components/MobAnimTexture.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <new>

NiImplementRTTI(MobAnimTexture, NiSourceTexture);

namespace
{
constexpr int32_t kEmptyBoxLeft = -11;
constexpr int32_t kEmptyBoxTop = -45;
constexpr int32_t kEmptyBoxRight = 11;
constexpr int32_t kEmptyBoxBottom = 0;
constexpr int32_t kOpenBox = 100000;
constexpr uint32_t kMinMobTextureSide = 4;
constexpr uint32_t kEmptyTextureSide = 64;
constexpr uint32_t kBitsPerTexel = 32;

MobAnimTextureCache* s_mobTextureCache = nullptr;
std::atomic<uint32_t> s_mobTextureBudget{0};

uint32_t NextPowerOfTwo(int64_t value)
{
    uint64_t side = kMinMobTextureSide;
    while (side < static_cast<uint64_t>(std::max<int64_t>(value, 0)) && side < kMaxMobTextureSide)
        side <<= 1;
    return static_cast<uint32_t>(side);
}

uint32_t TextureBytes(uint32_t width, uint32_t height)
{
    return ((kBitsPerTexel * width + 7) / 8) * height;
}

void HashInto(size_t& seed, size_t value)
{
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}
} // namespace

bool MobDrawRecord::operator==(const MobDrawRecord& other) const
{
    return frameTable == other.frameTable && frame.record == other.frame.record && key == other.key &&
           mirrored == other.mirrored && palette == other.palette && x == other.x && y == other.y;
}

MobDrawBounds GetDrawRecordBounds(const MobDrawRecords& records)
{
    MobDrawBounds box;
    if (records.empty())
    {
        box = {kEmptyBoxLeft, kEmptyBoxTop, kEmptyBoxRight, kEmptyBoxBottom};
    }
    else
    {
        box = {kOpenBox, kOpenBox, -kOpenBox, -kOpenBox};
        for (const MobDrawRecord& record : records)
        {
            const MobFrameEntry& f = record.frame;
            const int32_t left = (record.mirrored ? -f.right : f.left) + record.x;
            const int32_t right = (record.mirrored ? -f.left : f.right) + record.x;
            const int32_t top = f.top - record.y;
            const int32_t bottom = f.bottom - record.y;
            box.left = std::min(box.left, left);
            box.right = std::max(box.right, right);
            box.top = std::min(box.top, top);
            box.bottom = std::max(box.bottom, bottom);
        }
    }
    box.left -= 1;
    box.top -= 1;
    box.right += 1;
    box.bottom += 1;
    return box;
}

void GetMobTextureSize(int64_t width, int64_t height, uint32_t& textureWidth, uint32_t& textureHeight)
{
    uint32_t w = NextPowerOfTwo(width);
    uint32_t h = NextPowerOfTwo(height);
    while (uint64_t{w} * 8 < h && w < kMaxMobTextureSide)
        w <<= 1;
    while (uint64_t{h} * 8 < w && h < kMaxMobTextureSide)
        h <<= 1;
    textureWidth = w;
    textureHeight = h;
}

MobAnimTexture::MobAnimTexture(NiPixelData* pixels, MobDrawRecords key) : m_key(std::move(key))
{
    FormatPrefs prefs;
    prefs.m_ePixelLayout = FormatPrefs::TRUE_COLOR_32;
    prefs.m_eAlphaFmt = FormatPrefs::SMOOTH;
    prefs.m_eMipMapped = FormatPrefs::NO;
    m_kFormatPrefs = prefs;
    m_spSrcPixelData = pixels;
    // The hit test reads the composed texels, so they stay after the upload.
    m_bDestroyAppData = false;
    if (pixels != nullptr)
        m_byteSize = TextureBytes(pixels->GetWidth(), pixels->GetHeight());
}

MobAnimTexture::~MobAnimTexture() = default;

MobAnimTextureCache::MobAnimTextureCache() : m_budget(s_mobTextureBudget.load())
{
    // Made here, once, on the main thread: build jobs and draws only read them.
    m_texturing = new NiTexturingProperty;
    m_texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    auto* map = new NiTexturingProperty::ShaderMap(0);
    map->SetClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    map->SetFilterMode(NiTexturingProperty::FILTER_BILERP);
    m_texturing->SetShaderMap(0, map);

    m_opaqueAlpha = new NiAlphaProperty;
    m_opaqueAlpha->SetFlags(static_cast<uint16_t>((m_opaqueAlpha->GetFlags() & 0xF221u) | 0x1221u));
    m_opaqueAlpha->SetTestRef(10);
    m_translucentAlpha = new NiAlphaProperty;
    m_translucentAlpha->SetFlags(static_cast<uint16_t>((m_translucentAlpha->GetFlags() & 0xF2E1u) | 0x12E1u));
    m_translucentAlpha->SetTestRef(10);

    m_vertexColour = new NiVertexColorProperty;
    m_vertexColour->SetFlags(8);

    m_zBuffer = new NiZBufferProperty;
    m_zBuffer->SetFlags(15);
    m_zBuffer->SetZBufferTest(true);
    m_zBuffer->SetZBufferWrite(false);

    m_stencil = new NiStencilProperty;
    m_stencil->SetStencilOn(true);
    m_stencil->SetStencilFunction(NiStencilProperty::TEST_ALWAYS);
    m_stencil->SetStencilReference(1);
    m_stencil->SetStencilPassAction(NiStencilProperty::ACTION_REPLACE);
    m_stencil->SetStencilFailAction(NiStencilProperty::ACTION_KEEP);
    m_stencil->SetStencilPassZFailAction(NiStencilProperty::ACTION_KEEP);
}

MobAnimTextureCache::~MobAnimTextureCache()
{
    m_textures.clear();
    m_pkHead = nullptr;
    m_pkTail = nullptr;
    m_bytesUsed = 0;
    // In reverse order of their making.
    m_stencil = nullptr;
    m_zBuffer = nullptr;
    m_vertexColour = nullptr;
    m_translucentAlpha = nullptr;
    m_opaqueAlpha = nullptr;
    m_texturing = nullptr;
}

void MobAnimTextureCache::Create()
{
    if (s_mobTextureCache == nullptr)
        s_mobTextureCache = new MobAnimTextureCache;
}

void MobAnimTextureCache::Destroy()
{
    delete s_mobTextureCache;
    s_mobTextureCache = nullptr;
}

MobAnimTextureCache* MobAnimTextureCache::GetInstance()
{
    return s_mobTextureCache;
}

uint32_t MobAnimTextureCache::BudgetForCacheSize(uint32_t cacheSizeMiB)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(cacheSizeMiB) / 10u) << 20;
}

void MobAnimTextureCache::SetBudgetBytes(uint32_t bytes)
{
    s_mobTextureBudget = bytes;
    if (s_mobTextureCache != nullptr)
        s_mobTextureCache->SetBudget(bytes);
}

size_t MobAnimTextureCache::KeyHash::operator()(const MobDrawRecords& records) const
{
    size_t seed = records.size();
    for (const MobDrawRecord& record : records)
    {
        HashInto(seed, std::hash<const void*>()(record.frame.record));
        HashInto(seed, std::hash<const void*>()(record.palette.get()));
        HashInto(seed,
                 static_cast<size_t>(static_cast<uint32_t>(record.x)) << 1 ^ (record.mirrored ? 1u : 0u));
        HashInto(seed, static_cast<size_t>(static_cast<uint32_t>(record.y)));
    }
    return seed;
}

bool MobAnimTextureCache::ComposePixels(const MobDrawRecords& records, uint32_t& width, uint32_t& height,
                                        std::vector<uint32_t>& pixels)
{
    try
    {
        if (records.empty())
        {
            width = kEmptyTextureSide;
            height = kEmptyTextureSide;
            pixels.assign(size_t{width} * height, 0);
            return true;
        }
        const MobDrawBounds box = GetDrawRecordBounds(records);
        GetMobTextureSize(int64_t{box.right} - box.left, int64_t{box.bottom} - box.top, width, height);
        pixels.assign(size_t{width} * height, 0);
    }
    catch (const std::bad_alloc&)
    {
        pixels.clear();
        return false;
    }
    const MobDrawBounds box = GetDrawRecordBounds(records);
    for (const MobDrawRecord& record : records)
    {
        if (record.palette == nullptr)
            continue;
        const MobFrameTarget target{static_cast<int32_t>(width), static_cast<int32_t>(height),
                                    static_cast<int32_t>(width), record.x - box.left, -record.y - box.top};
        DrawFrame(record.frame, *record.palette, pixels.data(), target, record.mirrored);
    }
    return true;
}

NiPointer<MobAnimTexture> MobAnimTextureCache::GetTexture(const MobDrawRecords& records)
{
    if (auto found = m_textures.find(records); found != m_textures.end())
    {
        MobAnimTexture* const texture = found->second;
        Unlink(texture);
        LinkAtHead(texture);
        return texture;
    }

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> texels;
    if (!ComposePixels(records, width, height, texels))
        return nullptr;
    NiPointer<MobAnimTexture> texture;
    try
    {
        // The empty picture is all zero, so its channel order does not show.
        const NiPixelFormat& format = records.empty() ? NiPixelFormat::RGBA32 : NiPixelFormat::BGRA32;
        NiPointer<NiPixelData> pixels = new NiPixelData(width, height, format, 1);
        if (!pixels->IsValid())
            return nullptr;
        std::memcpy(pixels->GetPixels(), texels.data(), texels.size() * sizeof(uint32_t));
        texture = new MobAnimTexture(pixels, records);
        texture->CreateRendererData();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }

    const uint32_t size = texture->GetByteSize();
    while (m_budget < m_bytesUsed + size && m_pkTail != nullptr)
    {
        MobAnimTexture* const oldest = m_pkTail;
        Unlink(oldest);
        m_bytesUsed -= oldest->GetByteSize();
        // The map's reference goes last: a shape drawing it keeps its own.
        m_textures.erase(m_textures.find(oldest->GetKey()));
    }
    m_bytesUsed += size;
    LinkAtHead(texture);
    m_textures.emplace(texture->GetKey(), texture);
    return texture;
}

std::vector<MobAnimTexture*> MobAnimTextureCache::GetRing() const
{
    std::vector<MobAnimTexture*> ring;
    for (MobAnimTexture* at = m_pkHead; at != nullptr; at = at->m_pkNext)
        ring.push_back(at);
    return ring;
}

void MobAnimTextureCache::Unlink(MobAnimTexture* texture)
{
    if (texture->m_pkPrevious != nullptr)
        texture->m_pkPrevious->m_pkNext = texture->m_pkNext;
    else if (m_pkHead == texture)
        m_pkHead = texture->m_pkNext;
    if (texture->m_pkNext != nullptr)
        texture->m_pkNext->m_pkPrevious = texture->m_pkPrevious;
    else if (m_pkTail == texture)
        m_pkTail = texture->m_pkPrevious;
    texture->m_pkPrevious = nullptr;
    texture->m_pkNext = nullptr;
}

void MobAnimTextureCache::LinkAtHead(MobAnimTexture* texture)
{
    texture->m_pkPrevious = nullptr;
    texture->m_pkNext = m_pkHead;
    if (m_pkHead != nullptr)
        m_pkHead->m_pkPrevious = texture;
    m_pkHead = texture;
    if (m_pkTail == nullptr)
        m_pkTail = texture;
}

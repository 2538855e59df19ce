// Source-texture data: choosing the image and its device format, error images, creating the
// managed texture with skipped mip levels, uploading levels row by row within the level's bytes,
// re-uploading changed pixel data, and the direct D3DX load of image files.
#include "engine/dx9/resources/NiDX9SourceTextureData.h"

#include "engine/core/NiFile.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiPersistentSrcTextureRendererData.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9FormatValues.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9SourceCubeMapData.h"
#include "engine/scene/NiPlaceholderImages.h"
#include "engine/scene/NiSourceCubeMap.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx/D3DXTexture.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <strings.h>
#include <vector>

namespace d3d = plat::d3d9;
namespace d3dx = plat::d3dx;
namespace fmt = NiDX9Formats;

namespace
{
std::atomic<bool> s_defaultMipmap{false};

bool BothPowersOfTwo(uint32_t width, uint32_t height)
{
    return std::has_single_bit(width) && std::has_single_bit(height);
}

uint32_t HalveUp(uint32_t size)
{
    return std::max(1u, (size + 1) / 2);
}

// The pixel data to upload for an error code, in the renderer's default format.
NiPixelDataPtr ErrorImage(NiDX9Renderer& renderer, uint32_t code)
{
    NiPixelDataPtr image = NiPlaceholderImages::GetPlaceholderImage(code);
    const NiPixelFormat* format = renderer.GetDefaultTextureFormat(0);
    if (image == nullptr || format == nullptr || image->GetPixelFormat() == *format)
    {
        return image;
    }
    NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter();
    return converter != nullptr ? converter->ConvertPixelData(*image, *format, nullptr, false) : nullptr;
}

bool IsBumpFormat(d3d::Format format)
{
    for (const d3d::Format bump : {d3d::FMT_V8U8, d3d::FMT_L6V5U5, d3d::FMT_X8L8V8U8, fmt::Q8W8V8U8,
                                   fmt::V16U16, fmt::A2W10V10U10, fmt::Q16W16V16U16, fmt::CxV8U8})
    {
        if (format == bump)
        {
            return true;
        }
    }
    return false;
}

bool HasExtension(const char* path, const char* extension)
{
    const size_t length = std::strlen(path);
    const size_t extensionLength = std::strlen(extension);
    return length >= extensionLength && strcasecmp(path + length - extensionLength, extension) == 0;
}
} // namespace

NiDX9SourceTextureData::NiDX9SourceTextureData(NiTexture* texture, NiDX9Renderer* renderer)
    : NiDX9TextureData(texture, renderer)
{
    m_usTextureType = TEXTURETYPE_SOURCE;
}

void NiDX9SourceTextureData::SetDefaultMipmap(bool mipmap)
{
    s_defaultMipmap = mipmap;
}

bool NiDX9SourceTextureData::GetDefaultMipmap()
{
    return s_defaultMipmap.load();
}

bool NiDX9SourceTextureData::FitsDeviceLimits(const NiDX9Renderer& renderer, uint32_t width, uint32_t height)
{
    const d3d::Caps& caps = renderer.GetDeviceCaps();
    if (width > caps.maxTextureWidth || height > caps.maxTextureHeight)
    {
        return false;
    }
    const uint64_t ratio = caps.maxTextureAspectRatio;
    return ratio == 0 || (uint64_t{width} <= ratio * height && uint64_t{height} <= ratio * width);
}

NiDX9TextureData* NiDX9SourceTextureData::Create(NiSourceTexture* texture, NiDX9Renderer* renderer)
{
    if (texture == nullptr || renderer == nullptr || renderer->GetD3DDevice() == nullptr)
    {
        return nullptr;
    }
    if (auto* cubeMap = NiDynamicCast(NiSourceCubeMap, texture))
    {
        return NiDX9SourceCubeMapData::Create(cubeMap, renderer);
    }
    auto* data = new NiDX9SourceTextureData(texture, renderer);
    const FormatTable& table = renderer->GetTextureFormatTable(0);
    NiTexture::FormatPrefs prefs = texture->GetFormatPreferences();
    NiPersistentSrcTextureRendererData* persistent = texture->GetPersistentSourceRendererData();
    NiPixelDataPtr pixels = texture->GetSourcePixelData();

    // 3. Neither: the file, directly or through the image converter.
    if (persistent == nullptr && pixels == nullptr && texture->GetPlatformSpecificFilename().Exists())
    {
        const char* fileName = texture->GetPlatformSpecificFilename();
        if (texture->GetLoadDirectToRendererHint() && LoadThroughD3DX(renderer, data, fileName, prefs))
        {
            data->LinkToTexture();
            return data;
        }
        if (NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter())
        {
            pixels = converter->ReadImageFile(fileName, nullptr);
        }
    }

    const uint32_t flags = renderer->GetFlags();
    const bool anySize = (flags & NiRenderer::CAPS_NONPOW2_TEXT) != 0;
    const bool conditional = (flags & NiRenderer::CAPS_NONPOW2_CONDITIONAL_TEXT) != 0;
    const NiPixelFormat* chosen = nullptr;
    uint32_t error = 0;
    if (persistent != nullptr)
    {
        // 4. Persistent data keeps its own format; the device must take it as it is.
        const uint32_t width = persistent->GetWidth(0);
        const uint32_t height = persistent->GetHeight(0);
        if (BothPowersOfTwo(width, height) || anySize || conditional)
        {
            chosen = FindClosestSourceFormat(persistent->GetPixelFormat(), prefs, table);
            error = chosen != nullptr ? 0 : kErrorFormat;
        }
        else
        {
            error = kErrorSize;
        }
        const d3d::Format format = GetD3DFormat(persistent->GetPixelFormat());
        d3d::Direct3D* direct3D = NiDX9Renderer::GetDirect3D();
        if (error == 0 && (format == d3d::FMT_UNKNOWN || direct3D == nullptr ||
                           direct3D->CheckDeviceFormat(renderer->GetAdapter(), renderer->GetDeviceType(),
                                                       renderer->GetAdapterFormat(), 0, d3d::RTYPE_TEXTURE,
                                                       format) != d3d::kOk))
        {
            error = kErrorFormat;
        }
        if (error == 0 && !FitsDeviceLimits(*renderer, width, height))
        {
            error = kErrorSize;
        }
    }
    else if (pixels != nullptr && pixels->IsValid())
    {
        // 5. Pixel data is converted into the closest table format.
        const uint32_t width = pixels->GetWidth();
        const uint32_t height = pixels->GetHeight();
        if (BothPowersOfTwo(width, height) || anySize || conditional)
        {
            if (!BothPowersOfTwo(width, height) && !anySize &&
                prefs.m_ePixelLayout == NiTexture::FormatPrefs::COMPRESSED)
            {
                prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
            }
            chosen = FindClosestSourceFormat(pixels->GetPixelFormat(), prefs, table);
            error = chosen != nullptr ? 0 : kErrorFormat;
        }
        else
        {
            error = kErrorSize;
        }
        if (error == 0 && !FitsDeviceLimits(*renderer, width, height))
        {
            error = kErrorSize;
        }
    }
    else
    {
        // 6. A missing or unreadable file.
        error = kErrorNoImage;
    }

    NiPixelDataPtr upload;
    if (error == 0 && persistent != nullptr)
    {
        // 8. Persistent path.
        data->m_kPixelFormat = persistent->GetPixelFormat();
        data->m_uiWidth = persistent->GetWidth(0);
        data->m_uiHeight = persistent->GetHeight(0);
        data->m_usLevels = static_cast<uint16_t>(persistent->GetNumMipmapLevels());
        data->m_bMipmap = data->m_usLevels != 1;
        data->m_uiFormattedSize = persistent->GetFaceSize() * persistent->GetNumFaces();
        data->m_spPalette = persistent->GetPalette();
        data->m_uiPalRevID = data->m_spPalette != nullptr ? data->m_spPalette->GetRevisionID() : 0;
        if (data->m_pkD3DTexture != nullptr ||
            CreateSurfFromRendererData(data, *persistent, GetD3DFormat(persistent->GetPixelFormat())))
        {
            CopyRendererDataToSurface(data, *persistent);
        }
    }
    else
    {
        // 7, 9. Pixel-data path, with the error image standing in when needed.
        if (error != 0)
        {
            upload = ErrorImage(*renderer, error);
            data->m_bReplacementData = true;
            chosen = renderer->GetDefaultTextureFormat(0);
        }
        else
        {
            data->m_uiSourceRevID = pixels->GetRevisionID();
            const uint32_t mip = prefs.m_eMipMapped;
            data->m_bMipmap = mip == NiTexture::FormatPrefs::YES ||
                              (mip == NiTexture::FormatPrefs::MIP_DEFAULT && GetDefaultMipmap());
            NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter();
            // Pixels already in the chosen format, with no levels to make and no palette, are
            // copied to the surface as they are: the converter would only copy them first.
            const bool asTheyAre = pixels->GetPixelFormat() == *chosen && pixels->GetPalette() == nullptr &&
                                   (!data->m_bMipmap || pixels->GetNumMipmapLevels() > 1);
            if (asTheyAre || converter == nullptr)
            {
                upload = pixels->GetPixelFormat() == *chosen ? pixels : nullptr;
            }
            else
            {
                upload = converter->ConvertPixelData(*pixels, *chosen, nullptr, data->m_bMipmap);
            }
            if (upload == nullptr || !upload->IsValid())
            {
                upload = ErrorImage(*renderer, kErrorFormat);
                data->m_bReplacementData = true;
                data->m_bMipmap = false;
                chosen = renderer->GetDefaultTextureFormat(0);
            }
        }
        if (upload != nullptr && upload->IsValid() && chosen != nullptr)
        {
            data->m_kPixelFormat = *chosen;
            data->m_uiWidth = upload->GetWidth();
            data->m_uiHeight = upload->GetHeight();
            if (data->m_pkD3DTexture != nullptr || CreateSurf(data, *upload))
            {
                CopyDataToSurface(data, *upload);
            }
            data->m_usLevels = static_cast<uint16_t>(upload->GetNumMipmapLevels());
            data->m_uiFormattedSize = upload->GetTotalSizeInBytes();
            data->m_spPalette = upload->GetPalette();
            data->m_uiPalRevID = data->m_spPalette != nullptr ? data->m_spPalette->GetRevisionID() : 0;
        }
    }

    // 10.
    data->LinkToTexture();
    if (texture->GetStatic() && texture->GetDestroyAppDataFlag())
    {
        texture->DestroyAppPixelData();
    }
    return data;
}

bool NiDX9SourceTextureData::CreateSurf(NiDX9SourceTextureData* data, const NiPixelData& pixels)
{
    return CreateSurfFromLevels(data, pixels.GetNumMipmapLevels(), GetD3DFormat(data->m_kPixelFormat));
}

bool NiDX9SourceTextureData::CreateSurfFromRendererData(NiDX9SourceTextureData* data,
                                                        const NiPersistentSrcTextureRendererData& persistent,
                                                        d3d::Format format)
{
    return CreateSurfFromLevels(data, persistent.GetNumMipmapLevels(), format);
}

bool NiDX9SourceTextureData::CreateSurfFromLevels(NiDX9SourceTextureData* data, uint32_t sourceLevels,
                                                  d3d::Format format)
{
    NiDX9Renderer* renderer = data->m_pkRenderer;
    d3d::Device* device = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (device == nullptr || format == d3d::FMT_UNKNOWN || sourceLevels == 0)
    {
        return false;
    }
    uint32_t width = data->m_uiWidth;
    uint32_t height = data->m_uiHeight;
    const uint32_t levels =
        BothPowersOfTwo(width, height) || (renderer->GetFlags() & NiRenderer::CAPS_NONPOW2_TEXT) != 0
            ? sourceLevels
            : 1;
    const uint32_t skip = std::min<uint32_t>(levels - 1, renderer->GetMipmapSkipLevel());
    for (uint32_t i = 0; i < skip; ++i)
    {
        width = HalveUp(width);
        height = HalveUp(height);
    }
    d3d::Texture* texture = nullptr;
    if (!d3d::Succeeded(
            device->CreateTexture(width, height, levels - skip, 0, format, d3d::POOL_MANAGED, &texture)) ||
        texture == nullptr)
    {
        return false;
    }
    data->SetD3DTexture(texture);
    data->m_uiWidth = width;
    data->m_uiHeight = height;
    data->m_uiSkipLevels = skip;
    return true;
}

namespace
{
// The 2-D texture behind the data, or null for cube and volume textures.
d3d::Texture* PlainTexture(d3d::BaseTexture* texture)
{
    return texture != nullptr && texture->GetType() == d3d::RTYPE_TEXTURE
               ? static_cast<d3d::Texture*>(texture)
               : nullptr;
}
} // namespace

void NiDX9SourceTextureData::CopyDataToSurface(NiDX9SourceTextureData* data, const NiPixelData& pixels)
{
    d3d::Texture* texture = PlainTexture(data->m_pkD3DTexture);
    if (texture == nullptr)
    {
        return;
    }
    const uint32_t sourceLevels = pixels.GetNumMipmapLevels();
    data->m_usLevels = static_cast<uint16_t>(sourceLevels);
    const uint32_t skip = data->m_uiSkipLevels;
    const uint32_t wanted = sourceLevels > skip ? sourceLevels - skip : 0;
    const uint32_t count = texture->GetLevelCount() == wanted ? wanted : 1;
    for (uint32_t level = 0; level < count && level + skip < sourceLevels; ++level)
    {
        d3d::Surface* surface = nullptr;
        if (!d3d::Succeeded(texture->GetSurfaceLevel(level, &surface)) || surface == nullptr)
        {
            return;
        }
        CopyDataToSurfaceLevel(pixels, level + skip, surface, 0);
        surface->Release();
    }
}

void NiDX9SourceTextureData::CopyRendererDataToSurface(NiDX9SourceTextureData* data,
                                                       const NiPersistentSrcTextureRendererData& persistent)
{
    d3d::Texture* texture = PlainTexture(data->m_pkD3DTexture);
    if (texture == nullptr)
    {
        return;
    }
    const uint32_t sourceLevels = persistent.GetNumMipmapLevels();
    data->m_usLevels = static_cast<uint16_t>(sourceLevels);
    const uint32_t skip = data->m_uiSkipLevels;
    if (skip >= sourceLevels)
    {
        return;
    }
    const uint32_t wanted = sourceLevels - skip;
    const uint32_t count = texture->GetLevelCount() == wanted ? wanted : 1;
    for (uint32_t level = 0; level < count; ++level)
    {
        d3d::Surface* surface = nullptr;
        if (!d3d::Succeeded(texture->GetSurfaceLevel(level, &surface)) || surface == nullptr)
        {
            return;
        }
        CopyRendererDataToSurfaceLevel(persistent, level + skip, surface, 0);
        surface->Release();
    }
}

bool NiDX9SourceTextureData::CopyDataToSurfaceLevel(const NiPixelData& pixels, uint32_t level,
                                                    d3d::Surface* surface, uint32_t face)
{
    const uint8_t* bytes = pixels.GetPixels(level, face);
    if (bytes == nullptr)
    {
        return false;
    }
    return CopyLevelBytes(bytes, pixels.GetSizeInBytes(level, face), pixels.GetWidth(level, face),
                          pixels.GetHeight(level, face), pixels.GetPixelStride(), pixels.GetPixelFormat(),
                          surface);
}

bool NiDX9SourceTextureData::CopyRendererDataToSurfaceLevel(
    const NiPersistentSrcTextureRendererData& persistent, uint32_t level, d3d::Surface* surface,
    uint32_t face)
{
    const uint8_t* bytes = persistent.GetPixels(level, face);
    if (bytes == nullptr)
    {
        return false;
    }
    const uint32_t begin = persistent.GetOffsetInBytes(level);
    const uint32_t end = persistent.GetOffsetInBytes(level + 1);
    const size_t available = end > begin ? end - begin : 0;
    return CopyLevelBytes(bytes, available, persistent.GetWidth(level), persistent.GetHeight(level),
                          persistent.GetPixelStride(), persistent.GetPixelFormat(), surface);
}

bool NiDX9SourceTextureData::CopyLevelBytes(const uint8_t* bytes, size_t available, uint32_t width,
                                            uint32_t height, uint32_t bytesPerPixel,
                                            const NiPixelFormat& format, d3d::Surface* surface)
{
    d3d::SurfaceDesc desc;
    if (surface == nullptr || !d3d::Succeeded(surface->GetDesc(desc)))
    {
        return false;
    }
    size_t rowBytes = size_t{width} * bytesPerPixel;
    uint32_t rows = std::min(height, desc.height);
    const bool compressed = format.IsCompressed();
    if (compressed)
    {
        // Quarter rows of 4x4 blocks, so that every count stays in pixel rows.
        rows = (rows + 3) & ~3u;
        rowBytes =
            format.GetFormat() == NiPixelFormat::FORMAT_DXT1 ? ((width + 3) >> 1) & ~1u : (width + 3) & ~3u;
    }
    // Never read past the level's bytes, whatever its stored size claims.
    if (rowBytes != 0 && size_t{rows} * rowBytes > available)
    {
        rows = static_cast<uint32_t>(available / rowBytes);
    }
    // A level that the bytes cover whole needs no clearing before they are written.
    const bool whole = width == desc.width && height == desc.height && rows >= height;
    d3d::LockedRect locked;
    if (!d3d::Succeeded(surface->LockRect(locked, nullptr, whole ? d3d::LOCK_WRITES_EVERY_TEXEL : 0)))
    {
        return false;
    }
    size_t pitch = locked.pitch > 0 ? static_cast<size_t>(locked.pitch) : 0;
    if (compressed)
    {
        pitch /= 4;
    }
    auto* destination = static_cast<uint8_t*>(locked.bits);
    if (pitch == rowBytes)
    {
        std::memcpy(destination, bytes, size_t{rows} * rowBytes);
    }
    else
    {
        const size_t copy = std::min(pitch, rowBytes);
        for (uint32_t row = 0; row < rows; ++row)
        {
            std::memcpy(destination + row * pitch, bytes + row * rowBytes, copy);
        }
    }
    surface->UnlockRect();
    return true;
}

void NiDX9SourceTextureData::Update()
{
    auto* texture = static_cast<NiSourceTexture*>(m_pkTexture);
    NiPixelData* pixels = texture != nullptr ? texture->GetSourcePixelData() : nullptr;
    if (m_bReplacementData || pixels == nullptr)
    {
        return;
    }
    NiPalette* palette = pixels->GetPalette();
    const bool paletteChanged =
        palette != m_spPalette || (palette != nullptr && palette->GetRevisionID() != m_uiPalRevID);
    if (!paletteChanged && pixels->GetRevisionID() == m_uiSourceRevID)
    {
        return;
    }
    NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter();
    NiPixelDataPtr converted =
        converter != nullptr
            ? converter->ConvertPixelData(*pixels, m_kPixelFormat, nullptr, m_bMipmap)
            : (pixels->GetPixelFormat() == m_kPixelFormat ? NiPixelDataPtr(pixels) : nullptr);
    m_uiSourceRevID = pixels->GetRevisionID();
    m_spPalette = palette;
    m_uiPalRevID = palette != nullptr ? palette->GetRevisionID() : 0;
    if (converted != nullptr && converted->IsValid())
    {
        CopyDataToSurface(this, *converted);
    }
}

bool NiDX9SourceTextureData::InitializeFromD3DTexture(d3d::BaseTexture* texture)
{
    if (!NiDX9TextureData::InitializeFromD3DTexture(texture))
    {
        return false;
    }
    uint64_t total = 0;
    const uint32_t bits = m_kPixelFormat.GetBitsPerPixel();
    for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
    {
        d3d::SurfaceDesc desc;
        if (!d3d::Succeeded(texture->GetLevelDesc(level, desc)))
        {
            break;
        }
        uint64_t depth = 1;
        if (texture->GetType() == d3d::RTYPE_VOLUMETEXTURE)
        {
            d3d::VolumeDesc volume;
            if (d3d::Succeeded(static_cast<d3d::VolumeTexture*>(texture)->GetLevelDesc(level, volume)))
            {
                depth = volume.depth;
            }
        }
        total += uint64_t{bits} * desc.width * desc.height * depth / 8;
    }
    m_uiFormattedSize = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
    SetD3DTexture(texture);
    m_bMipmap = m_usLevels != 1;
    return true;
}

bool NiDX9SourceTextureData::LoadThroughD3DX(NiDX9Renderer* renderer, NiDX9TextureData* data,
                                             const char* fileName, const NiTexture::FormatPrefs& prefs)
{
    d3d::Device* device = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (device == nullptr || data == nullptr || fileName == nullptr)
    {
        return false;
    }
    char path[260];
    std::strncpy(path, fileName, sizeof(path) - 1);
    path[sizeof(path) - 1] = '\0';
    NiPath::Standardize(path);
    if (!HasExtension(path, ".bmp") && !HasExtension(path, ".tga") && !HasExtension(path, ".dds"))
    {
        return false;
    }
    std::vector<uint8_t> bytes;
    {
        const std::unique_ptr<NiFile> file(NiFile::GetFile(path, NiFile::READ_ONLY));
        if (file == nullptr || !*file)
        {
            return false;
        }
        const uint32_t size = file->GetFileSize();
        if (size == 0)
        {
            return false;
        }
        bytes.resize(size);
        if (file->Read(bytes.data(), size) != size)
        {
            return false;
        }
    }
    const auto size = static_cast<uint32_t>(bytes.size());
    d3dx::ImageInfo info;
    if (!d3d::Succeeded(d3dx::D3DXGetImageInfoFromFileInMemory(bytes.data(), size, &info)))
    {
        return false;
    }
    if (prefs.m_ePixelLayout == NiTexture::FormatPrefs::BUMPMAP && !IsBumpFormat(info.format))
    {
        return false;
    }
    d3d::BaseTexture* texture = nullptr;
    d3d::Result result = d3d::kErrorInvalidCall;
    switch (info.resourceType)
    {
    case d3d::RTYPE_TEXTURE:
    {
        d3d::Texture* plain = nullptr;
        result = d3dx::D3DXCreateTextureFromFileInMemory(device, bytes.data(), size, &plain);
        texture = plain;
        break;
    }
    case d3d::RTYPE_CUBETEXTURE:
    {
        d3d::CubeTexture* cube = nullptr;
        result = d3dx::D3DXCreateCubeTextureFromFileInMemory(device, bytes.data(), size, &cube);
        texture = cube;
        break;
    }
    case d3d::RTYPE_VOLUMETEXTURE:
    {
        d3d::VolumeTexture* volume = nullptr;
        result = d3dx::D3DXCreateVolumeTextureFromFileInMemory(device, bytes.data(), size, &volume);
        texture = volume;
        break;
    }
    default:
        return false;
    }
    bytes.clear();
    if (!d3d::Succeeded(result) || texture == nullptr)
    {
        return false;
    }
    if (!data->InitializeFromD3DTexture(texture))
    {
        if (data->GetD3DTexture() != texture)
        {
            texture->Release();
        }
        return false;
    }
    if (data->GetD3DTexture() != texture)
    {
        data->SetD3DTexture(texture);
    }
    return true;
}

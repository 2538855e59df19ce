// Source cube maps: the image checks with their error codes, the cube texture and the upload of
// six faces level by level.
#include "engine/dx9/resources/NiDX9SourceCubeMapData.h"

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPersistentSrcTextureRendererData.h"
#include "engine/core/NiPixelData.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiPlaceholderImages.h"
#include "engine/scene/NiSourceCubeMap.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace d3d = plat::d3d9;

namespace
{
constexpr uint32_t kFaces = 6;

bool HasAnyFormat(const NiDX9TextureData::FormatTable& table)
{
    return std::any_of(std::begin(table), std::end(table),
                       [](const NiPixelFormat* entry) { return entry != nullptr; });
}

// The error image on all six faces, in the renderer's default cube-map format.
NiPixelDataPtr CubeErrorImage(NiDX9Renderer& renderer, uint32_t code)
{
    NiPixelDataPtr image = NiPlaceholderImages::GetPlaceholderImage(code);
    const NiPixelFormat* format = renderer.GetDefaultTextureFormat(2);
    if (image == nullptr || format == nullptr)
    {
        return nullptr;
    }
    if (image->GetPixelFormat() != *format)
    {
        NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter();
        image = converter != nullptr ? converter->ConvertPixelData(*image, *format, nullptr, false) : nullptr;
        if (image == nullptr)
        {
            return nullptr;
        }
    }
    NiPixelDataPtr cube =
        new NiPixelData(image->GetWidth(), image->GetHeight(), *format, image->GetNumMipmapLevels(), kFaces);
    if (!cube->IsValid() || cube->GetFaceSizeInBytes() != image->GetFaceSizeInBytes())
    {
        return nullptr;
    }
    for (uint32_t face = 0; face < kFaces; ++face)
    {
        std::memcpy(cube->GetPixels(0, face), image->GetPixels(0, 0), image->GetFaceSizeInBytes());
    }
    return cube;
}
} // namespace

NiDX9SourceCubeMapData::NiDX9SourceCubeMapData(NiTexture* texture, NiDX9Renderer* renderer)
    : NiDX9SourceTextureData(texture, renderer)
{
}

NiDX9SourceCubeMapData* NiDX9SourceCubeMapData::Create(NiSourceCubeMap* cubeMap, NiDX9Renderer* renderer)
{
    if (cubeMap == nullptr || renderer == nullptr || renderer->GetD3DDevice() == nullptr)
    {
        return nullptr;
    }
    const FormatTable& table = renderer->GetTextureFormatTable(2);
    if (!HasAnyFormat(table))
    {
        return nullptr;
    }
    NiPointer<NiDX9SourceCubeMapData> data = new NiDX9SourceCubeMapData(cubeMap, renderer);
    const NiTexture::FormatPrefs& prefs = cubeMap->GetFormatPreferences();
    NiPersistentSrcTextureRendererData* persistent = cubeMap->GetPersistentSourceRendererData();
    NiPixelDataPtr pixels = cubeMap->GetSourcePixelData();
    if (persistent == nullptr && pixels == nullptr && cubeMap->GetPlatformSpecificFilename().Exists())
    {
        const char* fileName = cubeMap->GetPlatformSpecificFilename();
        if (cubeMap->GetLoadDirectToRendererHint() && LoadThroughD3DX(renderer, data, fileName, prefs))
        {
            data->LinkToTexture();
            return data;
        }
        if (NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter())
        {
            pixels = converter->ReadImageFile(fileName, nullptr);
        }
    }

    const NiPixelFormat* chosen = nullptr;
    uint32_t error = 0;
    if (persistent != nullptr)
    {
        const uint32_t edge = persistent->GetWidth(0);
        const d3d::Format format = GetD3DFormat(persistent->GetPixelFormat());
        d3d::Direct3D* direct3D = NiDX9Renderer::GetDirect3D();
        if (edge != persistent->GetHeight(0) || !std::has_single_bit(edge))
        {
            error = kErrorCubeSize;
        }
        else if ((chosen = FindClosestSourceFormat(persistent->GetPixelFormat(), prefs, table)) == nullptr)
        {
            error = kErrorCubeFormat;
        }
        else if (!FitsDeviceLimits(*renderer, edge, edge))
        {
            error = kErrorCubeSize;
        }
        else if (format == d3d::FMT_UNKNOWN || direct3D == nullptr ||
                 direct3D->CheckDeviceFormat(renderer->GetAdapter(), renderer->GetDeviceType(),
                                             renderer->GetAdapterFormat(), 0, d3d::RTYPE_TEXTURE,
                                             format) != d3d::kOk)
        {
            error = kErrorCubeFormat;
        }
    }
    else if (pixels != nullptr && pixels->IsValid() && pixels->GetNumFaces() == kFaces)
    {
        const uint32_t edge = pixels->GetWidth();
        const uint32_t kind = pixels->GetPixelFormat().GetFormat();
        if (edge != pixels->GetHeight() || !std::has_single_bit(edge))
        {
            error = kErrorCubeSize;
        }
        else if ((chosen = FindClosestSourceFormat(pixels->GetPixelFormat(), prefs, table)) == nullptr ||
                 kind == NiPixelFormat::FORMAT_PAL || kind == NiPixelFormat::FORMAT_PALALPHA)
        {
            error = kErrorCubeFormat;
        }
        else if (!FitsDeviceLimits(*renderer, edge, edge))
        {
            error = kErrorSize;
        }
    }
    else
    {
        error = kErrorCubeNoImage;
    }

    const uint32_t mipCubes = renderer->GetMipmapCubeMaps();
    if (error == 0 && persistent != nullptr)
    {
        data->m_kPixelFormat = persistent->GetPixelFormat();
        const uint32_t levels = mipCubes ? persistent->GetNumMipmapLevels() : 1;
        data->m_bMipmap = levels != 1;
        data->m_spPalette = persistent->GetPalette();
        data->m_uiFormattedSize = persistent->GetFaceSize() * kFaces;
        if (!data->CreateCube(persistent->GetWidth(0), levels, GetD3DFormat(data->m_kPixelFormat)))
        {
            return nullptr;
        }
        data->CopyFaces(*persistent);
        data->LinkToTexture();
        return data;
    }

    NiPixelDataPtr upload;
    if (error == 0)
    {
        const uint32_t mip = prefs.m_eMipMapped;
        const bool generate = mip == NiTexture::FormatPrefs::YES ||
                              (mip == NiTexture::FormatPrefs::MIP_DEFAULT && GetDefaultMipmap() && mipCubes);
        NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter();
        upload = converter != nullptr ? converter->ConvertPixelData(*pixels, *chosen, nullptr, generate)
                                      : (pixels->GetPixelFormat() == *chosen ? pixels : nullptr);
        data->m_uiSourceRevID = pixels->GetRevisionID();
        if (upload == nullptr || !upload->IsValid() || upload->GetNumFaces() != kFaces)
        {
            error = kErrorCubeFormat;
        }
    }
    if (error != 0)
    {
        upload = CubeErrorImage(*renderer, error);
        data->m_bReplacementData = true;
        chosen = renderer->GetDefaultTextureFormat(2);
    }
    if (upload == nullptr || chosen == nullptr)
    {
        return nullptr;
    }
    data->m_kPixelFormat = *chosen;
    const uint32_t levels = mipCubes ? upload->GetNumMipmapLevels() : 1;
    data->m_bMipmap = levels != 1;
    data->m_spPalette = upload->GetPalette();
    data->m_uiPalRevID = data->m_spPalette != nullptr ? data->m_spPalette->GetRevisionID() : 0;
    data->m_uiFormattedSize = upload->GetTotalSizeInBytes();
    if (!data->CreateCube(upload->GetWidth(), levels, GetD3DFormat(*chosen)))
    {
        return nullptr;
    }
    data->CopyFaces(*upload);
    data->LinkToTexture();
    return data;
}

bool NiDX9SourceCubeMapData::CreateCube(uint32_t edge, uint32_t levels, d3d::Format format)
{
    d3d::CubeTexture* cube = nullptr;
    if (format == d3d::FMT_UNKNOWN ||
        !d3d::Succeeded(m_pkRenderer->GetD3DDevice()->CreateCubeTexture(edge, levels, 0, format,
                                                                        d3d::POOL_MANAGED, &cube)) ||
        cube == nullptr)
    {
        return false;
    }
    SetD3DTexture(cube);
    m_uiWidth = edge;
    m_uiHeight = edge;
    m_usLevels = static_cast<uint16_t>(levels);
    return true;
}

void NiDX9SourceCubeMapData::CopyFaces(const NiPixelData& pixels)
{
    auto* cube = static_cast<d3d::CubeTexture*>(m_pkD3DTexture);
    const uint32_t levels = std::min(cube->GetLevelCount(), pixels.GetNumMipmapLevels());
    for (uint32_t face = 0; face < kFaces; ++face)
    {
        for (uint32_t level = 0; level < levels; ++level)
        {
            d3d::Surface* surface = nullptr;
            if (!d3d::Succeeded(
                    cube->GetCubeMapSurface(static_cast<d3d::CubeMapFace>(face), level, &surface)) ||
                surface == nullptr)
            {
                break;
            }
            CopyDataToSurfaceLevel(pixels, level, surface, face);
            surface->Release();
        }
    }
}

void NiDX9SourceCubeMapData::CopyFaces(const NiPersistentSrcTextureRendererData& persistent)
{
    auto* cube = static_cast<d3d::CubeTexture*>(m_pkD3DTexture);
    const uint32_t levels = std::min(cube->GetLevelCount(), persistent.GetNumMipmapLevels());
    for (uint32_t face = 0; face < kFaces; ++face)
    {
        for (uint32_t level = 0; level < levels; ++level)
        {
            d3d::Surface* surface = nullptr;
            if (!d3d::Succeeded(
                    cube->GetCubeMapSurface(static_cast<d3d::CubeMapFace>(face), level, &surface)) ||
                surface == nullptr)
            {
                break;
            }
            CopyRendererDataToSurfaceLevel(persistent, level, surface, face);
            surface->Release();
        }
    }
}

void NiDX9SourceCubeMapData::Update()
{
    auto* cubeMap = static_cast<NiSourceCubeMap*>(m_pkTexture);
    NiPixelData* pixels = cubeMap != nullptr ? cubeMap->GetSourcePixelData() : nullptr;
    if (m_bReplacementData || pixels == nullptr || m_pkD3DTexture == nullptr ||
        m_pkD3DTexture->GetType() != d3d::RTYPE_CUBETEXTURE)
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
    if (converted != nullptr && converted->IsValid() && converted->GetNumFaces() == kFaces)
    {
        CopyFaces(*converted);
    }
}

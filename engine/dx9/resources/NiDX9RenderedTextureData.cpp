// Render-target textures and cube maps, and dynamic textures: their default-pool Direct3D
// textures, the buffers the renderer draws into, and leaving the renderer's lists when deleted.
#include "engine/dx9/resources/NiDX9RenderedTextureData.h"

#include "engine/core/NiDynamicTexture.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/dx9/NiDX92DBufferData.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiRenderedCubeMap.h"
#include "platform/d3d9/D3D9Interfaces.h"

namespace d3d = plat::d3d9;

// ---------------------------------------------------------------------------------------------
// Rendered textures

NiDX9RenderedTextureData::NiDX9RenderedTextureData(NiRenderedTexture* texture, NiDX9Renderer* renderer)
    : NiDX9TextureData(texture, renderer), m_pkRendered(texture)
{
    m_usTextureType = TEXTURETYPE_RENDERED;
}

NiDX9RenderedTextureData::~NiDX9RenderedTextureData()
{
    if (m_pkRenderer != nullptr && m_pkTexture != nullptr)
    {
        m_pkRenderer->RemoveRenderedTextureData(m_pkRendered);
    }
}

NiDX9RenderedTextureData* NiDX9RenderedTextureData::Create(NiRenderedTexture* texture,
                                                           NiDX9Renderer* renderer)
{
    d3d::Device* device = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (texture == nullptr || device == nullptr)
    {
        return nullptr;
    }
    const NiPixelFormat* format =
        FindClosestPixelFormat(texture->GetFormatPreferences(), renderer->GetTextureFormatTable(1));
    if (format == nullptr)
    {
        return nullptr;
    }
    NiPointer<NiDX9RenderedTextureData> data = new NiDX9RenderedTextureData(texture, renderer);
    data->m_uiWidth = texture->GetWidth();
    data->m_uiHeight = texture->GetHeight();
    data->m_usLevels = 1;
    data->m_kPixelFormat = *format;
    d3d::Texture* d3dTexture = nullptr;
    if (!d3d::Succeeded(device->CreateTexture(data->m_uiWidth, data->m_uiHeight, 1, d3d::USAGE_RENDERTARGET,
                                              GetD3DFormat(*format), d3d::POOL_DEFAULT, &d3dTexture)) ||
        d3dTexture == nullptr)
    {
        // Deleting the data must not take the texture out of the renderer's list.
        data->m_pkTexture = nullptr;
        return nullptr;
    }
    data->SetD3DTexture(d3dTexture);
    Ni2DBuffer* buffer = texture->GetBuffer();
    NiDX9TextureBufferData* level0 =
        buffer != nullptr ? NiDX9TextureBufferData::Create(d3dTexture, buffer) : nullptr;
    if (level0 == nullptr)
    {
        data->m_pkTexture = nullptr;
        return nullptr;
    }
    data->LinkToTexture();
    return data;
}

// ---------------------------------------------------------------------------------------------
// Rendered cube maps

NiDX9RenderedCubeMapData::NiDX9RenderedCubeMapData(NiRenderedCubeMap* cubeMap, NiDX9Renderer* renderer)
    : NiDX9TextureData(cubeMap, renderer), m_pkCubeMap(cubeMap)
{
    m_usTextureType = TEXTURETYPE_RENDERED;
}

NiDX9RenderedCubeMapData::~NiDX9RenderedCubeMapData()
{
    if (m_pkRenderer != nullptr && m_pkTexture != nullptr)
    {
        m_pkRenderer->RemoveRenderedCubeMapData(m_pkCubeMap);
    }
}

NiDX9RenderedCubeMapData* NiDX9RenderedCubeMapData::Create(NiRenderedCubeMap* cubeMap,
                                                           NiDX9Renderer* renderer)
{
    d3d::Device* device = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (cubeMap == nullptr || device == nullptr)
    {
        return nullptr;
    }
    const NiPixelFormat* format =
        FindClosestPixelFormat(cubeMap->GetFormatPreferences(), renderer->GetTextureFormatTable(3));
    if (format == nullptr)
    {
        return nullptr;
    }
    NiPointer<NiDX9RenderedCubeMapData> data = new NiDX9RenderedCubeMapData(cubeMap, renderer);
    const uint32_t edge = cubeMap->GetWidth();
    data->m_uiWidth = edge;
    data->m_uiHeight = edge;
    data->m_usLevels = 1;
    data->m_kPixelFormat = *format;
    d3d::CubeTexture* cube = nullptr;
    if (!d3d::Succeeded(device->CreateCubeTexture(edge, 1, d3d::USAGE_RENDERTARGET, GetD3DFormat(*format),
                                                  d3d::POOL_DEFAULT, &cube)) ||
        cube == nullptr)
    {
        data->m_pkTexture = nullptr;
        return nullptr;
    }
    data->SetD3DTexture(cube);
    for (uint32_t face = 0; face < NiRenderedCubeMap::kNumFaces; ++face)
    {
        Ni2DBuffer* buffer = cubeMap->GetFaceBuffer(face);
        if (buffer == nullptr || NiDX9TextureBufferData::CreateCubeFace(
                                     cube, static_cast<d3d::CubeMapFace>(face), buffer) == nullptr)
        {
            data->m_pkTexture = nullptr;
            return nullptr;
        }
    }
    data->LinkToTexture();
    return data;
}

// ---------------------------------------------------------------------------------------------
// Dynamic textures

NiDX9DynamicTextureData::NiDX9DynamicTextureData(NiDynamicTexture* texture, NiDX9Renderer* renderer)
    : NiDX9TextureData(texture, renderer), m_pkDynamic(texture)
{
    m_usTextureType = TEXTURETYPE_DYNAMIC;
}

NiDX9DynamicTextureData::~NiDX9DynamicTextureData()
{
    if (m_pkStaging != nullptr)
    {
        m_pkStaging->Release();
        m_pkStaging = nullptr;
    }
    if (m_pkRenderer != nullptr && m_pkTexture != nullptr)
    {
        m_pkRenderer->RemoveDynamicTextureData(m_pkDynamic);
    }
}

NiDX9DynamicTextureData* NiDX9DynamicTextureData::Create(NiDynamicTexture* texture, NiDX9Renderer* renderer)
{
    d3d::Device* device = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (texture == nullptr || device == nullptr || texture->IsTiled())
    {
        return nullptr;
    }
    const NiPixelFormat* format =
        FindClosestPixelFormat(texture->GetFormatPreferences(), renderer->GetTextureFormatTable(0));
    if (format == nullptr)
    {
        return nullptr;
    }
    NiPointer<NiDX9DynamicTextureData> data = new NiDX9DynamicTextureData(texture, renderer);
    data->m_uiWidth = texture->GetWidth();
    data->m_uiHeight = texture->GetHeight();
    data->m_usLevels = 1;
    data->m_kPixelFormat = *format;
    const d3d::Format d3dFormat = GetD3DFormat(*format);
    d3d::Texture* drawn = nullptr;
    const bool dynamic = renderer->GetDynamicTexturesCapable();
    if (!d3d::Succeeded(device->CreateTexture(data->m_uiWidth, data->m_uiHeight, 1,
                                              dynamic ? d3d::USAGE_DYNAMIC : 0, d3dFormat, d3d::POOL_DEFAULT,
                                              &drawn)) ||
        drawn == nullptr)
    {
        data->m_pkTexture = nullptr;
        return nullptr;
    }
    data->SetD3DTexture(drawn);
    if (!dynamic && (!d3d::Succeeded(device->CreateTexture(data->m_uiWidth, data->m_uiHeight, 1, 0, d3dFormat,
                                                           d3d::POOL_SYSTEMMEM, &data->m_pkStaging)) ||
                     data->m_pkStaging == nullptr))
    {
        data->m_pkTexture = nullptr;
        return nullptr;
    }
    data->LinkToTexture();
    return data;
}

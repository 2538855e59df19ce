// The renderer interface's remaining operations: settings, buffer copies and screenshots, depth
// buffer data, texture renderer data and dynamic-texture locks, purges, and the shader slots. Slots
// whose subsystems are not built yet answer neutrally: nothing made, false or null.
#include "engine/dx9/NiDX9Renderer.h"

#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiDynamicTexture.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/dx9/NiDX92DBufferData.h"
#include "engine/dx9/resources/NiDX9Direct3DTexture.h"
#include "engine/dx9/resources/NiDX9GeometryGroupManager.h"
#include "engine/dx9/resources/NiDX9RenderedTextureData.h"
#include "engine/dx9/resources/NiDX9SourceCubeMapData.h"
#include "engine/dx9/resources/NiDX9SourceTextureData.h"
#include "engine/dx9/resources/NiDX9TextureManager.h"
#include "engine/dx9/resources/NiDX9VertexDeclaration.h"
#include "engine/dx9/shaders/NiD3DGPUProgramCache.h"
#include "engine/dx9/shaders/NiDX9FragmentShader.h"
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/dx9/shaders/NiDX9MaterialRecord.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShadowWriteShader.h"
#include "engine/scene/NiRenderedCubeMap.h"
#include "engine/scene/NiSourceCubeMap.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/D3DXTexture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace d3d = plat::d3d9;

namespace
{
uint16_t s_mipmapSkipLevel = 0;
bool s_drawModeCulling = true;

const NiDX92DBufferData* BufferData(const Ni2DBuffer* buffer)
{
    return buffer != nullptr ? dynamic_cast<const NiDX92DBufferData*>(buffer->GetRendererData()) : nullptr;
}
} // namespace

bool NiDX9Renderer::GetDrawModeCulling()
{
    return s_drawModeCulling;
}

void NiDX9Renderer::SetShadowCasterBackfaces(bool backfaces)
{
    s_drawModeCulling = backfaces;
}

bool NiDX9Renderer::SetMipmapSkipLevel(uint16_t skip)
{
    s_mipmapSkipLevel = skip;
    return true;
}

uint16_t NiDX9Renderer::GetMipmapSkipLevel() const
{
    return s_mipmapSkipLevel;
}

void NiDX9Renderer::ResetDefaultMaterial()
{
    SetDefaultMaterial(nullptr);
}

bool NiDX9Renderer::SetDefaultProgramCacheDirectory(const char* directory)
{
    ProgramCacheSettings& settings = GetProgramCacheSettings();
    std::snprintf(settings.m_directory, sizeof(settings.m_directory), "%s",
                  directory != nullptr ? directory : "");
    return true;
}

bool NiDX9Renderer::IsTextureReady(NiTexture* texture) const
{
    return m_pkTextureManager != nullptr && m_pkTextureManager->IsTextureReady(texture);
}

bool NiDX9Renderer::GetLeftRightSwap() const
{
    return m_pkRenderState != nullptr && m_pkRenderState->GetLeftRightSwap();
}

bool NiDX9Renderer::SetLeftRightSwap(bool swap)
{
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->SetLeftRightSwap(swap);
    }
    return true;
}

float NiDX9Renderer::GetMaxFogValue() const
{
    return m_pkRenderState != nullptr ? m_pkRenderState->GetMaxFogValue() : 1.0f;
}

void NiDX9Renderer::SetMaxFogValue(float value)
{
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->SetMaxFogValue(value);
    }
}

// ---------------------------------------------------------------------------------------------
// Copies and screenshots

bool NiDX9Renderer::FastCopy(const Ni2DBuffer* source, Ni2DBuffer* destination,
                             const NiRect<uint32_t>* sourceRect, uint32_t destinationX, uint32_t destinationY)
{
    const NiDX92DBufferData* from = BufferData(source);
    const NiDX92DBufferData* to = BufferData(destination);
    if (m_bDeviceLost || m_pkD3DDevice == nullptr || from == nullptr || to == nullptr ||
        from->GetPixelFormat() == nullptr || to->GetPixelFormat() == nullptr ||
        *from->GetPixelFormat() != *to->GetPixelFormat() || from->GetSurface() == nullptr ||
        to->GetSurface() == nullptr)
    {
        return false;
    }
    if (sourceRect == nullptr)
    {
        return d3d::Succeeded(m_pkD3DDevice->StretchRect(from->GetSurface(), nullptr, to->GetSurface(),
                                                         nullptr, d3d::TEXF_NONE));
    }
    const d3d::Rect sourcePixels{
        static_cast<int32_t>(sourceRect->m_left), static_cast<int32_t>(sourceRect->m_top),
        static_cast<int32_t>(sourceRect->m_right), static_cast<int32_t>(sourceRect->m_bottom)};
    const d3d::Rect destinationPixels{
        static_cast<int32_t>(destinationX), static_cast<int32_t>(destinationY),
        static_cast<int32_t>(destinationX) + sourcePixels.right - sourcePixels.left,
        static_cast<int32_t>(destinationY) + sourcePixels.bottom - sourcePixels.top};
    return d3d::Succeeded(m_pkD3DDevice->StretchRect(from->GetSurface(), &sourcePixels, to->GetSurface(),
                                                     &destinationPixels, d3d::TEXF_NONE));
}

bool NiDX9Renderer::Copy(const Ni2DBuffer* source, Ni2DBuffer* destination,
                         const NiRect<uint32_t>* sourceRect, const NiRect<uint32_t>* destinationRect,
                         uint32_t filter)
{
    const NiDX92DBufferData* from = BufferData(source);
    const NiDX92DBufferData* to = BufferData(destination);
    if (m_bDeviceLost || m_pkD3DDevice == nullptr || from == nullptr || to == nullptr ||
        from->GetSurface() == nullptr || to->GetSurface() == nullptr)
    {
        return false;
    }
    const auto toPixels = [](const NiRect<uint32_t>* rect, const Ni2DBuffer* buffer)
    {
        if (rect == nullptr)
        {
            return d3d::Rect{0, 0, static_cast<int32_t>(buffer->GetWidth()),
                             static_cast<int32_t>(buffer->GetHeight())};
        }
        return d3d::Rect{static_cast<int32_t>(rect->m_left), static_cast<int32_t>(rect->m_top),
                         static_cast<int32_t>(rect->m_right), static_cast<int32_t>(rect->m_bottom)};
    };
    const d3d::Rect sourcePixels = toPixels(sourceRect, source);
    const d3d::Rect destinationPixels = toPixels(destinationRect, destination);
    const d3d::TextureFilter textureFilter =
        filter == 1 ? d3d::TEXF_POINT : (filter == 2 ? d3d::TEXF_LINEAR : d3d::TEXF_NONE);
    return d3d::Succeeded(m_pkD3DDevice->StretchRect(from->GetSurface(), &sourcePixels, to->GetSurface(),
                                                     &destinationPixels, textureFilter));
}

NiPixelData* NiDX9Renderer::TakeScreenShot(const NiRect<uint32_t>* screenRect,
                                           const NiRenderTargetGroup* group)
{
    if (m_bDeviceLost || m_pkD3DDevice == nullptr)
    {
        return nullptr;
    }
    if (group == nullptr)
    {
        group = m_spDefaultRenderTargetGroup;
    }
    if (group == nullptr || group->GetBuffer(0) == nullptr)
    {
        return nullptr;
    }
    const uint32_t width = group->GetWidth(0);
    const uint32_t height = group->GetHeight(0);
    d3d::Rect area{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    if (screenRect != nullptr)
    {
        if (screenRect->m_left >= width || screenRect->m_top >= height)
        {
            return nullptr;
        }
        area = {static_cast<int32_t>(screenRect->m_left), static_cast<int32_t>(screenRect->m_top),
                static_cast<int32_t>(std::min(screenRect->m_right, width)),
                static_cast<int32_t>(std::min(screenRect->m_bottom, height))};
        // An inverted rectangle copies nothing rather than a negative size.
        if (area.right <= area.left || area.bottom <= area.top)
        {
            return nullptr;
        }
    }
    const NiDX92DBufferData* data = BufferData(group->GetBuffer(0));
    const NiPixelFormat* format = group->GetPixelFormat(0);
    if (data == nullptr || data->GetSurface() == nullptr || format == nullptr)
    {
        return nullptr;
    }
    d3d::SurfaceDesc desc;
    d3d::LockedRect locked;
    if (!d3d::Succeeded(data->GetSurface()->GetDesc(desc)) ||
        !d3d::Succeeded(data->GetSurface()->LockRect(locked, screenRect != nullptr ? &area : nullptr,
                                                     d3d::LOCK_READONLY)))
    {
        return nullptr;
    }
    const auto copyWidth = static_cast<uint32_t>(area.right - area.left);
    const auto copyHeight = static_cast<uint32_t>(area.bottom - area.top);
    auto* pixels = new NiPixelData(copyWidth, copyHeight, *format);
    if (!pixels->IsValid())
    {
        data->GetSurface()->UnlockRect();
        const NiPixelDataPtr discard = pixels;
        return nullptr;
    }
    const uint32_t rowBytes = pixels->GetPixelStride() * copyWidth;
    const auto* source = static_cast<const uint8_t*>(locked.bits);
    uint8_t* destination = pixels->GetPixels();
    for (uint32_t row = 0; row < copyHeight; ++row)
    {
        std::memcpy(destination + static_cast<size_t>(row) * rowBytes,
                    source + static_cast<size_t>(row) * static_cast<size_t>(locked.pitch), rowBytes);
    }
    data->GetSurface()->UnlockRect();
    return pixels;
}

bool NiDX9Renderer::SaveScreenShot(const char* fileName, uint32_t format)
{
    namespace d3dx = plat::d3dx;
    if (format != 1 && format != 2)
    {
        return false;
    }
    if (fileName == nullptr || m_pkD3DDevice == nullptr || std::strlen(fileName) >= kNiMaxPath)
    {
        return false;
    }
    // The folder part, made first when it does not exist.
    char path[kNiMaxPath];
    std::snprintf(path, sizeof(path), "%s", fileName);
    NiPath::Standardize(path);
    const char* lastSeparator = std::strrchr(path, '\\');
    if (lastSeparator != nullptr && lastSeparator != path)
    {
        const std::string folder(path, static_cast<size_t>(lastSeparator - path));
        if (!(folder.size() == 2 && folder[1] == ':') && !NiFile::CreateDirectoryRecursive(folder.c_str()))
        {
            return false;
        }
    }
    d3d::Surface* back = nullptr;
    if (!d3d::Succeeded(m_pkD3DDevice->GetBackBuffer(0, 0, &back)) || back == nullptr)
    {
        return false;
    }
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    const bool saved = d3d::Succeeded(d3dx::D3DXSaveSurfaceToFileA(
        native.c_str(), format == 1 ? d3dx::ImageFileFormat::Png : d3dx::ImageFileFormat::Jpg, back, nullptr,
        nullptr));
    back->Release();
    return saved;
}

// ---------------------------------------------------------------------------------------------
// Renderer data

bool NiDX9Renderer::CreateDepthStencilRendererData(NiDepthStencilBuffer* buffer, const NiPixelFormat* format,
                                                   uint32_t multisample)
{
    if (buffer == nullptr)
    {
        return false;
    }
    Ni2DBuffer* owner = buffer;
    return NiDX9AdditionalDepthStencilBufferData::Create(format, m_pkD3DDevice, owner, multisample) !=
           nullptr;
}

bool NiDX9Renderer::CreateSourceTextureRendererData(NiSourceTexture* texture)
{
    if (texture == nullptr)
    {
        return false;
    }
    NiCriticalSectionGuard guard(GetTextureDataLock());
    if (texture->GetRendererData() == nullptr)
    {
        if (NiTextureRendererData* own = texture->CreateRendererDataHook(this))
        {
            texture->SetRendererData(own);
        }
        else
        {
            NiDX9SourceTextureData::Create(texture, this);
        }
    }
    return texture->GetRendererData() != nullptr;
}

namespace
{
template <class T> void Enter(std::vector<T*>& list, T* texture)
{
    if (std::find(list.begin(), list.end(), texture) == list.end())
    {
        list.push_back(texture);
    }
}
} // namespace

bool NiDX9Renderer::CreateRenderedTextureRendererData(NiRenderedTexture* texture, uint32_t)
{
    if (texture == nullptr)
    {
        return false;
    }
    if (texture->GetRendererData() == nullptr && NiDX9RenderedTextureData::Create(texture, this) != nullptr)
    {
        Enter(m_kRenderedTextures, texture);
    }
    return texture->GetRendererData() != nullptr;
}

bool NiDX9Renderer::CreateSourceCubeMapRendererData(NiSourceCubeMap* cubeMap)
{
    if (cubeMap == nullptr)
    {
        return false;
    }
    NiCriticalSectionGuard guard(GetTextureDataLock());
    if (cubeMap->GetRendererData() == nullptr)
    {
        NiDX9SourceCubeMapData::Create(cubeMap, this);
    }
    return cubeMap->GetRendererData() != nullptr;
}

bool NiDX9Renderer::CreateRenderedCubeMapRendererData(NiRenderedCubeMap* cubeMap)
{
    if (cubeMap == nullptr)
    {
        return false;
    }
    if (cubeMap->GetRendererData() == nullptr && NiDX9RenderedCubeMapData::Create(cubeMap, this) != nullptr)
    {
        Enter(m_kRenderedCubeMaps, cubeMap);
    }
    return cubeMap->GetRendererData() != nullptr;
}

bool NiDX9Renderer::CreateDynamicTextureRendererData(NiDynamicTexture* texture)
{
    if (texture == nullptr)
    {
        return false;
    }
    const NiDX9TextureData* data = NiDX9TextureData::GetFrom(texture);
    if (data != nullptr && data->IsDynamicData())
    {
        return true;
    }
    if (NiDX9DynamicTextureData::Create(texture, this) == nullptr)
    {
        return false;
    }
    Enter(m_kDynamicTextures, texture);
    return true;
}

void NiDX9Renderer::NotifyPalette(NiPalette*) {}

uint32_t NiDX9Renderer::GetRendererDataWidth(const NiTextureRendererData* data) const
{
    return data != nullptr
               ? NiDX9TextureData::FromHandle(const_cast<NiTextureRendererData*>(data))->GetWidth()
               : 0;
}

uint32_t NiDX9Renderer::GetRendererDataHeight(const NiTextureRendererData* data) const
{
    return data != nullptr
               ? NiDX9TextureData::FromHandle(const_cast<NiTextureRendererData*>(data))->GetHeight()
               : 0;
}

void NiDX9Renderer::DeleteRendererData(NiTextureRendererData* data)
{
    if (data != nullptr)
    {
        NiDX9TextureData::FromHandle(data)->DecRefCount();
    }
}

NiDX9Direct3DTexture* NiDX9Renderer::CreateD3DTextureWrapper(d3d::BaseTexture* texture)
{
    return NiDX9Direct3DTexture::Create(this, texture);
}

bool NiDX9Renderer::RecreateD3DTextureWrapper(NiTexture* wrapper, d3d::BaseTexture* texture)
{
    auto* direct = NiDynamicCast(NiDX9Direct3DTexture, wrapper);
    return direct != nullptr && direct->SetD3DTexture(this, texture);
}

void NiDX9Renderer::RemoveRenderedCubeMapData(NiRenderedCubeMap* cubeMap)
{
    m_kRenderedCubeMaps.erase(std::remove(m_kRenderedCubeMaps.begin(), m_kRenderedCubeMaps.end(), cubeMap),
                              m_kRenderedCubeMaps.end());
}

void NiDX9Renderer::RemoveRenderedTextureData(NiRenderedTexture* texture)
{
    m_kRenderedTextures.erase(std::remove(m_kRenderedTextures.begin(), m_kRenderedTextures.end(), texture),
                              m_kRenderedTextures.end());
}

void NiDX9Renderer::RemoveDynamicTextureData(NiDynamicTexture* texture)
{
    m_kDynamicTextures.erase(std::remove(m_kDynamicTextures.begin(), m_kDynamicTextures.end(), texture),
                             m_kDynamicTextures.end());
}

namespace
{
NiDX9DynamicTextureData* DynamicData(const NiDynamicTexture* texture)
{
    NiDX9TextureData* data = NiDX9TextureData::GetFrom(texture);
    return data != nullptr && data->IsDynamicData() ? static_cast<NiDX9DynamicTextureData*>(data) : nullptr;
}
} // namespace

void* NiDX9Renderer::LockDynamicTexture(NiDynamicTexture* texture, int32_t& pitch)
{
    pitch = 0;
    NiDX9DynamicTextureData* data = DynamicData(texture);
    if (data == nullptr || data->IsLocked())
    {
        return nullptr;
    }
    d3d::Texture* target = m_bDynamicTexturesCapable ? static_cast<d3d::Texture*>(data->GetD3DTexture())
                                                     : data->GetStagingTexture();
    d3d::LockedRect locked;
    if (target == nullptr || !d3d::Succeeded(target->LockRect(
                                 0, locked, nullptr, m_bDynamicTexturesCapable ? d3d::LOCK_DISCARD : 0)))
    {
        return nullptr;
    }
    pitch = locked.pitch;
    data->SetLocked(true);
    return locked.bits;
}

bool NiDX9Renderer::UnLockDynamicTexture(NiDynamicTexture* texture)
{
    NiDX9DynamicTextureData* data = DynamicData(texture);
    if (data == nullptr || !data->IsLocked())
    {
        return false;
    }
    auto* drawn = static_cast<d3d::Texture*>(data->GetD3DTexture());
    d3d::Texture* target = m_bDynamicTexturesCapable ? drawn : data->GetStagingTexture();
    if (target == nullptr || !d3d::Succeeded(target->UnlockRect(0)))
    {
        return false;
    }
    if (!m_bDynamicTexturesCapable &&
        (m_pkD3DDevice == nullptr || !d3d::Succeeded(m_pkD3DDevice->UpdateTexture(target, drawn))))
    {
        return false;
    }
    data->SetLocked(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Purges

void NiDX9Renderer::PurgeMaterial(NiProperty* materialProperty)
{
    auto* material = NiDynamicCast(NiMaterialProperty, materialProperty);
    if (material == nullptr)
    {
        return;
    }
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->PurgeMaterial(material);
        return;
    }
    NiDX9MaterialRecord::Slot noSlot;
    NiDX9MaterialRecord::Release(material, noSlot);
}

void NiDX9Renderer::PurgeEffect(NiDynamicEffect* effect)
{
    auto* light = NiDynamicCast(NiLight, effect);
    if (light != nullptr && m_pkLightManager != nullptr)
    {
        m_pkLightManager->RemoveLight(light);
    }
}

void NiDX9Renderer::PurgeScreenTextureRendererData(NiScreenTexture* texture)
{
    if (m_pkGeometryGroupManager != nullptr && texture != nullptr)
    {
        m_pkGeometryGroupManager->RemoveScreenTextureFromGroup(texture);
    }
}

bool NiDX9Renderer::PurgeTexture(NiTexture* texture)
{
    NiDX9TextureData* data = NiDX9TextureData::GetFrom(texture);
    if (data == nullptr)
    {
        return true;
    }
    if (data->IsRenderedData())
    {
        // The buffers drawn into hold the texture's surfaces; they go first.
        if (auto* cubeMap = NiDynamicCast(NiRenderedCubeMap, texture))
        {
            for (uint32_t face = 0; face < NiRenderedCubeMap::kNumFaces; ++face)
            {
                if (Ni2DBuffer* buffer = cubeMap->GetFaceBuffer(face))
                {
                    buffer->SetRendererData(nullptr);
                }
            }
        }
        else if (auto* rendered = NiDynamicCast(NiRenderedTexture, texture))
        {
            if (Ni2DBuffer* buffer = rendered->GetBuffer())
            {
                buffer->SetRendererData(nullptr);
            }
        }
    }
    texture->SetRendererData(nullptr);
    return true;
}

bool NiDX9Renderer::PurgeAllTextures(bool)
{
    std::vector<NiTexturePtr> textures;
    NiTexture::LockTextureList();
    for (NiTexture* texture = NiTexture::GetListHead(); texture != nullptr; texture = texture->GetListNext())
    {
        const NiDX9TextureData* data = NiDX9TextureData::GetFrom(texture);
        if (data != nullptr && data->IsSourceData() && texture->GetRefCount() != 0)
        {
            textures.emplace_back(texture);
        }
    }
    NiTexture::UnlockTextureList();
    for (const NiTexturePtr& texture : textures)
    {
        texture->SetRendererData(nullptr);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Shaders, declarations and drawing

NiShaderDeclaration* NiDX9Renderer::CreateShaderDeclaration(uint32_t entryCount, uint32_t streamCount)
{
    return NiDX9VertexDeclaration::Create(streamCount, this, entryCount);
}

NiShader* NiDX9Renderer::CreateFragmentShader(void* description)
{
    if (description == nullptr)
    {
        return nullptr;
    }
    const NiFragmentShaderInstanceDescriptor instance(*static_cast<const NiFragmentDescriptor*>(description));
    return new NiDX9FragmentShader(instance);
}

NiShader* NiDX9Renderer::CreateShadowWriteShader(void* description)
{
    if (description == nullptr)
    {
        return nullptr;
    }
    const NiFragmentShaderInstanceDescriptor instance(*static_cast<const NiFragmentDescriptor*>(description));
    return new NiDX9ShadowWriteShader(instance);
}

bool NiDX9Renderer::CreateMaterialGPUProgramCaches(NiGPUProgramCache*& vertexCache,
                                                   NiGPUProgramCache*& pixelCache, const char*, bool, bool,
                                                   bool, bool)
{
    // Cache files are named after their material: without one there is nothing to name.
    vertexCache = nullptr;
    pixelCache = nullptr;
    return false;
}

bool NiDX9Renderer::CreateMaterialGPUProgramCaches(const NiFixedString& materialName, uint32_t vertexVersion,
                                                   uint32_t pixelVersion, NiGPUProgramCache*& vertexCache,
                                                   NiGPUProgramCache*& pixelCache, const char* directory,
                                                   bool autoSave, bool writeDebugFile, bool loadOnDemand,
                                                   bool locked)
{
    vertexCache = nullptr;
    pixelCache = nullptr;
    const char* vertexProfile = plat::d3dx::D3DXGetVertexShaderProfile(m_pkD3DDevice);
    const char* pixelProfile = plat::d3dx::D3DXGetPixelShaderProfile(m_pkD3DDevice);
    if (vertexProfile == nullptr || pixelProfile == nullptr)
    {
        return false;
    }
    if (std::strcmp(vertexProfile, "vs_3_0") == 0 && std::strcmp(pixelProfile, "ps_3_0") != 0)
    {
        vertexProfile = "vs_2_a";
    }
    if (directory == nullptr || directory[0] == '\0')
    {
        const char* defaultDirectory = GetProgramCacheSettings().m_directory;
        directory = defaultDirectory[0] != '\0' ? defaultDirectory : nullptr;
    }
    vertexCache = new NiD3DGPUProgramCache(vertexVersion, directory, NiD3DGPUProgramCache::PROGRAM_VERTEX,
                                           NiFixedString(vertexProfile), materialName, locked, autoSave,
                                           writeDebugFile, loadOnDemand);
    pixelCache = new NiD3DGPUProgramCache(pixelVersion, directory, NiD3DGPUProgramCache::PROGRAM_PIXEL,
                                          NiFixedString(pixelProfile), materialName, locked, autoSave,
                                          writeDebugFile, loadOnDemand);
    return true;
}

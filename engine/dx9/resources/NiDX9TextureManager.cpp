// Preparing engine textures for drawing: renderer data on demand and updates of changed images.
#include "engine/dx9/resources/NiDX9TextureManager.h"

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "engine/dx9/resources/NiDX9SourceTextureData.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <bit>

namespace d3d = plat::d3d9;

NiDX9TextureManager::NiDX9TextureManager(d3d::Device* device, NiDX9Renderer* renderer)
    : m_pkD3DDevice(device), m_pkRenderer(renderer)
{
    if (m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->AddRef();
    }
}

NiDX9TextureManager::~NiDX9TextureManager()
{
    if (m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->Release();
    }
}

NiDX9TextureData* NiDX9TextureManager::FindOrCreateData(NiTexture* texture, bool& created)
{
    NiDX9TextureData* data = NiDX9TextureData::GetFrom(texture);
    if (data != nullptr)
    {
        return data;
    }
    if (NiTextureRendererData* own = texture->CreateRendererDataHook(m_pkRenderer))
    {
        texture->SetRendererData(own);
        created = true;
        return NiDX9TextureData::FromHandle(own);
    }
    if (auto* source = NiDynamicCast(NiSourceTexture, texture))
    {
        data = NiDX9SourceTextureData::Create(source, m_pkRenderer);
        created = data != nullptr;
    }
    return data;
}

d3d::BaseTexture* NiDX9TextureManager::PrepareTextureForRendering(NiTexture* texture, bool& created,
                                                                  bool& hasMipmaps, bool& notPowerOfTwo)
{
    created = false;
    hasMipmaps = false;
    notPowerOfTwo = false;
    if (texture == nullptr)
    {
        return nullptr;
    }
    // Looking up, making and updating the data all run under the texture lock: two threads that
    // prepare one texture make one record and never upload it at the same time.
    NiCriticalSectionGuard guard(m_pkRenderer->GetTextureDataLock());
    NiDX9TextureData* data = FindOrCreateData(texture, created);
    if (data == nullptr)
    {
        return nullptr;
    }
    if (!std::has_single_bit(data->GetWidth()) || !std::has_single_bit(data->GetHeight()))
    {
        notPowerOfTwo = true;
    }
    if (data->IsSourceData())
    {
        if (data->GetD3DTexture() == nullptr)
        {
            data->Update();
            created = true;
        }
        else
        {
            auto* source = NiDynamicCast(NiSourceTexture, texture);
            if (source == nullptr || !source->GetStatic())
            {
                data->Update();
            }
        }
    }
    hasMipmaps = data->GetLevels() > 1;
    return data->GetD3DTexture();
}

bool NiDX9TextureManager::IsTextureReady(NiTexture* texture)
{
    if (texture == nullptr)
    {
        return false;
    }
    NiCriticalSectionGuard guard(m_pkRenderer->GetTextureDataLock());
    bool created = false;
    const NiDX9TextureData* data = FindOrCreateData(texture, created);
    if (data == nullptr)
    {
        return false;
    }
    if ((data->GetTextureType() &
         (NiDX9TextureData::TEXTURETYPE_RENDERED | NiDX9TextureData::TEXTURETYPE_DYNAMIC)) != 0)
    {
        return data->GetD3DTexture() != nullptr;
    }
    return true;
}

d3d::Format NiDX9TextureManager::GetTextureFormat(NiTexture* texture)
{
    const NiDX9TextureData* data = NiDX9TextureData::GetFrom(texture);
    if (data == nullptr)
    {
        if (auto* source = NiDynamicCast(NiSourceTexture, texture))
        {
            m_pkRenderer->CreateSourceTextureRendererData(source);
            data = NiDX9TextureData::GetFrom(texture);
        }
    }
    return data != nullptr ? NiDX9TextureData::GetD3DFormat(data->GetPixelFormat()) : d3d::FMT_X8R8G8B8;
}

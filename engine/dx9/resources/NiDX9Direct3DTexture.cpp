// Wrapping existing Direct3D textures as engine textures.
#include "engine/dx9/resources/NiDX9Direct3DTexture.h"

#include "platform/d3d9/D3D9Interfaces.h"

NiImplementRTTI(NiDX9Direct3DTexture, NiTexture);

NiDX9Direct3DTextureData::NiDX9Direct3DTextureData(NiTexture* texture, NiDX9Renderer* renderer)
    : NiDX9TextureData(texture, renderer)
{
}

bool NiDX9Direct3DTextureData::InitializeFromD3DTexture(plat::d3d9::BaseTexture* texture)
{
    if (!NiDX9TextureData::InitializeFromD3DTexture(texture))
    {
        return false;
    }
    texture->AddRef();
    SetD3DTexture(texture);
    return true;
}

NiDX9Direct3DTexture* NiDX9Direct3DTexture::Create(NiDX9Renderer* renderer, plat::d3d9::BaseTexture* texture)
{
    if (texture == nullptr)
    {
        return nullptr;
    }
    auto* wrapper = new NiDX9Direct3DTexture;
    wrapper->SetD3DTexture(renderer, texture);
    return wrapper;
}

bool NiDX9Direct3DTexture::SetD3DTexture(NiDX9Renderer* renderer, plat::d3d9::BaseTexture* texture)
{
    NiPointer<NiDX9Direct3DTextureData> data = new NiDX9Direct3DTextureData(this, renderer);
    if (!data->InitializeFromD3DTexture(texture))
    {
        return false;
    }
    m_uiWidth = data->GetWidth();
    m_uiHeight = data->GetHeight();
    data->LinkToTexture();
    return true;
}

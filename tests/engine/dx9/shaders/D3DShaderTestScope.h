// Test scope for the D3D shader system on the recording device: a renderer bound to the shader
// system, engine textures made from pixel data, and the device calls of one kind.
#pragma once

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <string>
#include <vector>

namespace dx9test
{
class D3DShaderTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
    }
    void TearDown() override
    {
        m_kTextures.clear();
        DX9RendererTest::TearDown();
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
    }

    // A texture of the size; `mipmapped` asks for a full chain.
    NiSourceTexture* Texture(uint32_t width, uint32_t height, bool mipmapped = false)
    {
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = mipmapped ? NiTexture::FormatPrefs::YES : NiTexture::FormatPrefs::NO;
        NiPixelDataPtr pixels = new NiPixelData(width, height, NiPixelFormat::BGRA32, mipmapped ? 0 : 1, 1);
        NiSourceTexturePtr texture = NiSourceTexture::Create(pixels, prefs);
        texture->SetDestroyAppDataFlag(false);
        m_kTextures.emplace_back(static_cast<NiTexture*>(texture));
        return texture;
    }

    std::vector<NiTexturePtr> m_kTextures;
};
} // namespace dx9test

// Test scope for the game's shader library over the recording device: a renderer whose adapter
// profile the test chooses, the libraries started with the sprite program sources of data/shaders
// (or a folder without them), and property states with the maps a sprite shader reads.
#pragma once

#include "core/static/ServiceSlot.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/gameshaders/QMShaderRegistry.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"
#include "tests/support/render/GoldenImage.h"

#include <string>
#include <vector>

namespace gameshadertest
{
inline std::string& ShaderFolder()
{
    static std::string folder;
    return folder;
}

inline std::string SourceShaderFolder()
{
    return qm::test::GoldenFolder("data/shaders");
}

// Answers the folder a test last chose, when the libraries start.
class ChosenShaderFolderHost final : public IShaderLibraryHost
{
public:
    std::string ShaderDirectory() override { return ShaderFolder(); }
};

class GameShaderTest : public dx9test::DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        ShaderFolder() = SourceShaderFolder();
        ServiceSlot<IShaderLibraryHost>::Install(&m_kShaderHost);
    }
    void TearDown() override
    {
        m_kShaders.clear();
        m_kTextures.clear();
        QMShaderRegistry::RestoreOrder();
        ServiceSlot<IShaderLibraryHost>::Install(nullptr);
        DX9RendererTest::TearDown();
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
    }

    // A renderer of the caps, with the libraries registered.
    NiDX9Renderer* Start(uint32_t pixelShaderVersion = 0xFFFF0300u,
                         uint32_t vertexShaderVersion = 0xFFFE0300u, uint32_t deviceKind = 0)
    {
        dx9test::Profile().caps.pixelShaderVersion = pixelShaderVersion;
        dx9test::Profile().caps.vertexShaderVersion = vertexShaderVersion;
        NiDX9Renderer* renderer = CreateRenderer(0x28, deviceKind);
        if (renderer != nullptr)
        {
            InitShaderLibraries();
        }
        return renderer;
    }

    // Drops the shaders (their passes go back to pools the restart destroys), then restarts the
    // renderer library.
    void Restart()
    {
        m_kShaders.clear();
        RestartLibrary();
    }

    // The factory keeps no count on the shaders it made: the test holds them, as materials do.
    NiShader* Retrieve(const char* name)
    {
        NiShaderFactory* factory = NiShaderFactory::GetInstance();
        NiShader* shader = factory != nullptr ? factory->RetrieveShader(name, 0, false) : nullptr;
        if (shader != nullptr)
        {
            m_kShaders.emplace_back(shader);
        }
        return shader;
    }

    NiSourceTexture* Texture(uint32_t width = 4, uint32_t height = 4)
    {
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        NiPixelDataPtr pixels = new NiPixelData(width, height, NiPixelFormat::BGRA32, 1, 1);
        NiSourceTexturePtr texture = NiSourceTexture::Create(pixels, prefs);
        texture->SetDestroyAppDataFlag(false);
        m_kTextures.emplace_back(static_cast<NiTexture*>(texture));
        return texture;
    }

    // A shader map with a texture (set, filter 4 bilerp-mip, clamp 3 wrap).
    NiTexturingProperty::ShaderMap* ShaderMapOf(NiTexture* texture, uint32_t set = 0)
    {
        auto* map = new NiTexturingProperty::ShaderMap;
        map->SetTexture(texture);
        map->SetTextureIndex(set);
        map->SetFilterMode(4);
        map->SetClampMode(3);
        return map;
    }

    std::vector<NiTexturePtr> m_kTextures;
    std::vector<NiShaderPtr> m_kShaders;
    ChosenShaderFolderHost m_kShaderHost;
};
} // namespace gameshadertest

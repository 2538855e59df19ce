// Textures on the OpenGL back-end: every table format drawn one texel per pixel shows its pixel
// data, a rendered texture drawn into and then sampled shows what was drawn, and a screenshot
// equals the back buffer read back; a shadow map drawn through its own group does the same before
// and after a device reset.
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9SourceTextureData.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowRenderClick.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDirect3D.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
using Prefs = NiTexture::FormatPrefs;

constexpr uint32_t kSize = 64;

struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

class TextureGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kSize, kSize),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_device = m_spRenderer->GetD3DDevice();
    }
    void TearDown() override
    {
        m_textures.clear();
        m_spRenderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    // A screen quad over the given pixels showing stage 0's texture as it is, one texel a pixel.
    void DrawTexturedQuad(d3d::BaseTexture* texture, float left, float top, float right, float bottom)
    {
        m_device->SetTexture(0, texture);
        m_device->SetSamplerState(0, d3d::SAMP_MAGFILTER, d3d::TEXF_POINT);
        m_device->SetSamplerState(0, d3d::SAMP_MINFILTER, d3d::TEXF_POINT);
        m_device->SetSamplerState(0, d3d::SAMP_MIPFILTER, d3d::TEXF_NONE);
        m_device->SetTextureStageState(0, d3d::TSS_COLOROP, 2);   // SELECTARG1
        m_device->SetTextureStageState(0, d3d::TSS_COLORARG1, 2); // TEXTURE
        m_device->SetTextureStageState(0, d3d::TSS_ALPHAOP, 2);
        m_device->SetTextureStageState(0, d3d::TSS_ALPHAARG1, 2);
        m_device->SetTextureStageState(1, d3d::TSS_COLOROP, 1); // DISABLE
        DrawQuad(0xFFFFFFFF, left, top, right, bottom);
        m_device->SetTexture(0, nullptr);
    }

    void DrawQuad(uint32_t color, float left, float top, float right, float bottom)
    {
        m_device->SetRenderState(d3d::RS_CULLMODE, 1);
        m_device->SetRenderState(d3d::RS_LIGHTING, 0);
        m_device->SetRenderState(d3d::RS_ZENABLE, 0);
        m_device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
        const ScreenVertex quad[4] = {{left - 0.5f, top - 0.5f, 0.5f, 1, color, 0, 0},
                                      {right - 0.5f, top - 0.5f, 0.5f, 1, color, 1, 0},
                                      {left - 0.5f, bottom - 0.5f, 0.5f, 1, color, 0, 1},
                                      {right - 0.5f, bottom - 0.5f, 0.5f, 1, color, 1, 1}};
        const uint32_t fvf = d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE | d3d::FVF_TEX1;
        d3d::VertexBuffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(quad), 0, fvf, d3d::POOL_MANAGED, &buffer), d3d::kOk);
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
        m_device->SetFVF(fvf);
        m_device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
        EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2), d3d::kOk);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    qm::test::Image ReadBack()
    {
        qm::test::Image image;
        d3d::Surface* back = nullptr;
        if (m_device->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, image));
            back->Release();
        }
        return image;
    }

    NiDX9RendererPtr m_spRenderer;
    d3d::Device* m_device = nullptr;
    std::vector<NiTexturePtr> m_textures;
};

// One channel of a texel widened to 8 bits.
uint32_t Widen(uint32_t texel, uint32_t mask)
{
    if (mask == 0)
    {
        return 0;
    }
    uint32_t shift = 0;
    while (((mask >> shift) & 1) == 0)
    {
        ++shift;
    }
    uint32_t bits = 0;
    while (((mask >> (shift + bits)) & 1) != 0)
    {
        ++bits;
    }
    // The device widens a narrow channel by repeating its high bits below it.
    uint32_t value = (texel & mask) >> shift;
    uint32_t wide = 0;
    for (int32_t filled = 8; filled > 0; filled -= static_cast<int32_t>(bits))
    {
        wide |= filled >= static_cast<int32_t>(bits) ? value << (filled - bits) : value >> (bits - filled);
    }
    return wide & 0xFF;
}

TEST_F(TextureGlTest, EveryTableFormatDrawsItsPixelData)
{
    const NiDX9TextureData::FormatTable& table = m_spRenderer->GetTextureFormatTable(0);
    uint32_t drawn = 0;
    for (const uint32_t index : {0u, 1u, 2u, 3u, 4u, 5u, 14u})
    {
        const NiPixelFormat* format = table[index];
        if (format == nullptr)
        {
            continue;
        }
        ++drawn;
        NiPixelDataPtr pixels = new NiPixelData(kSize, kSize, *format);
        const uint32_t stride = pixels->GetPixelStride();
        for (uint32_t i = 0; i < kSize * kSize; ++i)
        {
            const uint32_t texel = (i * 2654435761u) >> 7;
            std::memcpy(pixels->GetPixels() + i * stride, &texel, stride);
        }
        NiSourceTexturePtr texture = NiSourceTexture::Create(pixels, Prefs{});
        texture->SetDestroyAppDataFlag(false);
        m_textures.emplace_back(static_cast<NiTexture*>(texture));
        ASSERT_TRUE(m_spRenderer->CreateSourceTextureRendererData(texture));
        const NiDX9TextureData* data = NiDX9TextureData::GetFrom(texture);
        ASSERT_EQ(data->GetPixelFormat(), *format) << index;

        ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        DrawTexturedQuad(data->GetD3DTexture(), 0, 0, kSize, kSize);
        m_device->EndScene();
        const qm::test::Image frame = ReadBack();
        ASSERT_EQ(frame.width, kSize);

        const bool luminance = format->GetFormat() == NiPixelFormat::FORMAT_ONE_CHANNEL;
        qm::test::Image expected = frame;
        for (uint32_t y = 0; y < kSize; ++y)
        {
            for (uint32_t x = 0; x < kSize; ++x)
            {
                uint32_t texel = 0;
                std::memcpy(&texel, pixels->GetPixels() + (y * kSize + x) * stride, stride);
                uint8_t* out = &expected.rgba[(static_cast<size_t>(y) * kSize + x) * 4];
                const uint32_t red = luminance ? Widen(texel, format->GetMask(NiPixelFormat::COMP_LUMA))
                                               : Widen(texel, format->GetMask(NiPixelFormat::COMP_RED));
                out[0] = static_cast<uint8_t>(red);
                out[1] = static_cast<uint8_t>(
                    luminance ? red : Widen(texel, format->GetMask(NiPixelFormat::COMP_GREEN)));
                out[2] = static_cast<uint8_t>(
                    luminance ? red : Widen(texel, format->GetMask(NiPixelFormat::COMP_BLUE)));
                out[3] = frame.rgba[(static_cast<size_t>(y) * kSize + x) * 4 + 3];
            }
        }
        EXPECT_TRUE(qm::test::ImagesMatch(expected, frame))
            << NiDX9TextureData::GetFormatName(NiDX9TextureData::GetD3DFormat(*format));
    }
    EXPECT_GE(drawn, 3u);
}

TEST_F(TextureGlTest, ARenderedTextureShowsWhatWasDrawnIntoIt)
{
    NiRenderedTexturePtr rendered = NiRenderedTexture::Create(m_spRenderer, 32, 32, 0);
    ASSERT_NE(rendered, nullptr);
    NiRenderTargetGroupPtr group = NiRenderTargetGroup::Create(m_spRenderer, 1);
    ASSERT_TRUE(group->AttachBuffer(rendered->GetBuffer(), 0));

    m_spRenderer->SetBackgroundColor(NiColorA(0.0f, 0.25f, 0.5f, 1.0f));
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(group, NiRenderer::CLEAR_BACKBUFFER));
    DrawQuad(0xFFFFC000, 8, 4, 24, 12);  // an orange bar in the upper half
    DrawQuad(0xFF20E040, 4, 20, 12, 28); // a green square at the lower left
    ASSERT_TRUE(m_spRenderer->EndUsingRenderTargetGroup());
    m_spRenderer->SetBackgroundColor(NiColorA(0.1f, 0.1f, 0.1f, 1.0f));
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                          NiRenderer::CLEAR_BACKBUFFER));
    DrawTexturedQuad(NiDX9TextureData::GetFrom(rendered)->GetD3DTexture(), 16, 16, 48, 48);
    ASSERT_TRUE(m_spRenderer->EndUsingRenderTargetGroup());
    ASSERT_TRUE(m_spRenderer->EndFrame());

    const qm::test::Image frame = ReadBack();
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/dx9/golden"), "rendered_texture",
                                        frame));

    // A screenshot is the back buffer as read back.
    NiPixelDataPtr shot = m_spRenderer->TakeScreenShot(nullptr, nullptr);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->GetWidth(), kSize);
    qm::test::Image fromShot = frame;
    for (uint32_t i = 0; i < kSize * kSize; ++i)
    {
        uint32_t texel = 0;
        std::memcpy(&texel, shot->GetPixels() + i * shot->GetPixelStride(), shot->GetPixelStride());
        fromShot.rgba[i * 4 + 0] = static_cast<uint8_t>(texel >> 16);
        fromShot.rgba[i * 4 + 1] = static_cast<uint8_t>(texel >> 8);
        fromShot.rgba[i * 4 + 2] = static_cast<uint8_t>(texel);
    }
    qm::test::GoldenOptions exact;
    exact.tolerance = 0;
    exact.maxDifferingShare = 0.0;
    EXPECT_TRUE(qm::test::ImagesMatch(frame, fromShot, exact));
    m_spRenderer->DisplayFrame();
}

TEST_F(TextureGlTest, AShadowMapSurvivesARecreateAndDrawsTheSame)
{
    ASSERT_TRUE(NiShadowManager::Initialize());
    NiShadowMap* map = NiShadowManager::CreateShadowMap(32, 32, NiTexture::FormatPrefs());
    ASSERT_NE(map, nullptr);
    NiRenderTargetGroup* group = map->GetRenderClick()->GetRenderTargetGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->GetDepthStencilBuffer(), nullptr);
    // The map drawn into through its own group, depth and all, then shown on the back buffer.
    const auto drawFrame = [&]
    {
        m_spRenderer->SetBackgroundColor(NiColorA(0.0f, 0.25f, 0.5f, 1.0f));
        EXPECT_TRUE(m_spRenderer->BeginFrame());
        EXPECT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(group, NiRenderer::CLEAR_ALL));
        DrawQuad(0xFFFFC000, 8, 4, 24, 12);
        DrawQuad(0xFF20E040, 4, 20, 12, 28);
        EXPECT_TRUE(m_spRenderer->EndUsingRenderTargetGroup());
        m_spRenderer->SetBackgroundColor(NiColorA(0.1f, 0.1f, 0.1f, 1.0f));
        EXPECT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                              NiRenderer::CLEAR_BACKBUFFER));
        NiDX9TextureData* data = NiDX9TextureData::GetFrom(map->GetTexture());
        EXPECT_NE(data, nullptr);
        if (data != nullptr)
        {
            DrawTexturedQuad(data->GetD3DTexture(), 16, 16, 48, 48);
        }
        EXPECT_TRUE(m_spRenderer->EndUsingRenderTargetGroup());
        EXPECT_TRUE(m_spRenderer->EndFrame());
        const qm::test::Image frame = ReadBack();
        EXPECT_TRUE(m_spRenderer->DisplayFrame());
        return frame;
    };
    const qm::test::Image before = drawFrame();
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/dx9/golden"), "rendered_texture",
                                        before));

    ASSERT_TRUE(NiDX9Renderer::Recreate(m_spRenderer));
    EXPECT_EQ(map->GetRenderClick()->GetRenderTargetGroup(), group);
    const qm::test::Image after = drawFrame();
    qm::test::GoldenOptions exact;
    exact.tolerance = 0;
    exact.maxDifferingShare = 0.0;
    EXPECT_TRUE(qm::test::ImagesMatch(before, after, exact));
    NiShadowManager::Shutdown();
}
} // namespace

// The renderer over the OpenGL device, read back: a clear with a rectangle, a back buffer
// recreated at another size, and frames after a loss. The device runs on Mesa's software
// rasteriser with a debug context; no OpenGL error may be reported.
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiScreenTexture.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/d3d9/GlDevice.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
using qm::test::Image;

// A computed frame: one colour, with an optional rectangle [x0, x1) x [y0, y1) of another.
Image Filled(uint32_t width, uint32_t height, uint32_t background, uint32_t inside = 0, uint32_t x0 = 0,
             uint32_t y0 = 0, uint32_t x1 = 0, uint32_t y1 = 0)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            const uint32_t argb = in ? inside : background;
            uint8_t* pixel = &image.rgba[(size_t{y} * width + x) * 4];
            pixel[0] = static_cast<uint8_t>(argb >> 16);
            pixel[1] = static_cast<uint8_t>(argb >> 8);
            pixel[2] = static_cast<uint8_t>(argb);
            pixel[3] = 0xFF;
        }
    }
    return image;
}

class NiDX9RendererOpenGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        ::setenv("QM_GL_DEBUG", "1", 1);
        // Chosen explicitly: the OpenGL adapter.
        NiDX9Renderer::SetDirect3DEntryPoint(&d3d::Direct3DCreate9);
        NiInit(nullptr);
        // The shell's creation: stencil, multithreaded, windowed, on a hidden window of its own.
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 0);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_NE(Device(), nullptr);
    }

    void TearDown() override
    {
        if (m_spRenderer != nullptr && Device() != nullptr)
        {
            std::string messages;
            for (const std::string& message : Device()->TakeGlMessages())
            {
                messages += message + "\n";
            }
            EXPECT_EQ(Device()->GetGlErrorCount(), 0u) << messages;
        }
        m_spRenderer = nullptr;
        NiShutdown();
        ::unsetenv("QM_GL_DEBUG");
    }

    d3d::GlDevice* Device() { return dynamic_cast<d3d::GlDevice*>(m_spRenderer->GetD3DDevice()); }

    // One frame that clears every buffer of the default group to the background, then runs the
    // extra drawing; the back buffer is read before it is shown.
    template <typename Draw> Image Frame(const NiColorA& background, Draw draw)
    {
        NiDX9Renderer& renderer = *m_spRenderer;
        renderer.SetBackgroundColor(background);
        Image image;
        EXPECT_TRUE(renderer.BeginFrame());
        EXPECT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(),
                                                         NiRenderer::CLEAR_ALL));
        draw(renderer);
        EXPECT_TRUE(renderer.EndUsingRenderTargetGroup());
        EXPECT_TRUE(renderer.EndFrame());
        d3d::Surface* back = nullptr;
        if (Device()->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, image));
            back->Release();
        }
        EXPECT_TRUE(renderer.DisplayFrame());
        return image;
    }
    Image Frame(const NiColorA& background)
    {
        return Frame(background, [](NiDX9Renderer&) {});
    }

    NiDX9RendererPtr m_spRenderer;
};

TEST_F(NiDX9RendererOpenGlTest, AClearRectangleFillsItsPartOfTheFrameCountedFromTheBottom)
{
    // Created at 1024 x 1024. The rectangle's top at 1.0 is the top row of the frame.
    const NiRect<float> rect(0.125f, 0.5f, 1.0f, 0.75f);
    const Image frame = Frame(NiColorA(0.0f, 0.0f, 1.0f, 1.0f),
                              [&](NiDX9Renderer& renderer)
                              {
                                  renderer.SetBackgroundColor(NiColorA(1.0f, 0.0f, 0.0f, 1.0f));
                                  renderer.ClearBuffer(&rect, NiRenderer::CLEAR_BACKBUFFER);
                              });
    ASSERT_EQ(frame.width, 1024u);
    ASSERT_EQ(frame.height, 1024u);
    EXPECT_TRUE(
        qm::test::ImagesMatch(Filled(1024, 1024, 0x0000FF, 0xFF0000, 128, 0, 512, 256), frame, {0, 0.0}));
}

TEST_F(NiDX9RendererOpenGlTest, ABackBufferRecreatedAt800By600GivesFramesOfThatSize)
{
    ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 800, 600), NiDX9Renderer::RECREATESTATUS_OK);
    NiRenderTargetGroup* group = m_spRenderer->GetDefaultRenderTargetGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetWidth(0), 800u);
    EXPECT_EQ(group->GetHeight(0), 600u);

    const Image frame = Frame(NiColorA(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_EQ(frame.width, 800u);
    ASSERT_EQ(frame.height, 600u);
    EXPECT_TRUE(qm::test::ImagesMatch(Filled(800, 600, 0x00FF00), frame, {0, 0.0}));
}

TEST_F(NiDX9RendererOpenGlTest, FramesAreRefusedWhileTheDeviceIsLostAndResumeAfterOneReset)
{
    ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 64, 48), NiDX9Renderer::RECREATESTATUS_OK);
    Frame(NiColorA(1.0f, 1.0f, 1.0f, 1.0f));

    Device()->SetLostForTest(true);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(m_spRenderer->BeginFrame()) << "pass " << i;
        EXPECT_TRUE(m_spRenderer->IsDeviceLost());
        EXPECT_EQ(m_spRenderer->GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);
    }
    Device()->SetLostForTest(false);
    EXPECT_EQ(Device()->TestCooperativeLevel(), d3d::kErrorDeviceNotReset);

    // The next begin resets the device; the frame after it is drawn and read back as asked.
    const Image frame = Frame(NiColorA(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(m_spRenderer->IsDeviceLost());
    EXPECT_EQ(Device()->TestCooperativeLevel(), d3d::kOk);
    ASSERT_EQ(frame.width, 64u);
    ASSERT_EQ(frame.height, 48u);
    EXPECT_TRUE(qm::test::ImagesMatch(Filled(64, 48, 0xFF00FF), frame, {0, 0.0}));
}

// A texel given as red, green, blue, alpha, stored through the format's own masks.
void StoreTexel(uint8_t* texel, const NiPixelFormat& format, const uint8_t rgba[4])
{
    const uint32_t kinds[4] = {NiPixelFormat::COMP_RED, NiPixelFormat::COMP_GREEN, NiPixelFormat::COMP_BLUE,
                               NiPixelFormat::COMP_ALPHA};
    uint32_t value = 0;
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t bits = format.GetBits(kinds[c]);
        if (bits != 0)
        {
            value |=
                ((uint32_t{rgba[c]} >> (8 - bits)) << format.GetShift(kinds[c])) & format.GetMask(kinds[c]);
        }
    }
    for (uint32_t b = 0; b < format.GetBitsPerPixel() / 8u; ++b)
    {
        texel[b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

struct ChannelOrderCase
{
    const char* name;
    const NiPixelFormat* format;
};

void PrintTo(const ChannelOrderCase& c, std::ostream* out)
{
    *out << c.name;
}

// Textures from pixel data reach the device through the image converter, installed as the
// client's start-up installs it.
class NiDX9RendererOpenGlTextureTest : public NiDX9RendererOpenGlTest,
                                       public ::testing::WithParamInterface<ChannelOrderCase>
{
protected:
    void SetUp() override
    {
        NiDX9RendererOpenGlTest::SetUp();
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
    }
    void TearDown() override
    {
        NiImageConverterBase::SetImageConverter(nullptr);
        NiDX9RendererOpenGlTest::TearDown();
    }
};

// A 2 x 2 texture drawn 1:1 as a screen texture over black: red, green / blue, half-transparent
// yellow. Whatever the byte order of the source, the frame shows the same colours, and the
// yellow is blended by its alpha.
TEST_P(NiDX9RendererOpenGlTextureTest, QuadrantsKeepTheirColoursAndAlpha)
{
    ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 16, 16), NiDX9Renderer::RECREATESTATUS_OK);
    const NiPixelFormat& format = *GetParam().format;
    NiPixelDataPtr pixels = new NiPixelData(2, 2, format, 1, 1);
    const uint8_t texels[4][4] = {{0xFF, 0x00, 0x00, 0xFF},
                                  {0x00, 0xFF, 0x00, 0xFF},
                                  {0x00, 0x00, 0xFF, 0xFF},
                                  {0xFF, 0xFF, 0x00, 0x80}};
    const uint32_t bytes = format.GetBitsPerPixel() / 8u;
    for (uint32_t i = 0; i < 4; ++i)
    {
        StoreTexel(pixels->GetPixels() + bytes * i, format, texels[i]);
    }
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::SMOOTH;
    NiPointer<NiSourceTexture> texture = NiSourceTexture::Create(pixels, prefs);
    NiPointer<NiScreenTexture> screen = new NiScreenTexture(texture);
    screen->AddScreenRect(4, 6, 2, 2, 0, 0, NiColorA(1, 1, 1, 1));

    const Image frame = Frame(NiColorA(0.0f, 0.0f, 0.0f, 1.0f),
                              [&](NiDX9Renderer& renderer)
                              {
                                  renderer.SetScreenSpaceCameraData();
                                  renderer.RenderScreenTexture(screen);
                              });
    ASSERT_EQ(frame.width, 16u);
    ASSERT_EQ(frame.height, 16u);
    Image expected = Filled(16, 16, 0x000000);
    const uint32_t drawn[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808000};
    for (uint32_t i = 0; i < 4; ++i)
    {
        uint8_t* pixel = &expected.rgba[(size_t{4 + i / 2} * 16 + 6 + i % 2) * 4];
        pixel[0] = static_cast<uint8_t>(drawn[i] >> 16);
        pixel[1] = static_cast<uint8_t>(drawn[i] >> 8);
        pixel[2] = static_cast<uint8_t>(drawn[i]);
    }
    EXPECT_TRUE(qm::test::ImagesMatch(expected, frame));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, NiDX9RendererOpenGlTextureTest,
                         ::testing::Values(ChannelOrderCase{"RGBA32", &NiPixelFormat::RGBA32},
                                           ChannelOrderCase{"BGRA32", &NiPixelFormat::BGRA32},
                                           ChannelOrderCase{"ARGB32", &NiPixelFormat::ARGB32}),
                         [](const ::testing::TestParamInfo<ChannelOrderCase>& info)
                         { return info.param.name; });
} // namespace

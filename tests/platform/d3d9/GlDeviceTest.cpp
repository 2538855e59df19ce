// The OpenGL device against pictures computed from the scene: clears, texels mapped 1:1 by a
// pre-transformed quad, read-back order, targets, depth and culling.
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/window/Window.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace d3d = plat::d3d9;
using qm::test::Image;

namespace
{

struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kScreenFvf = d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE | d3d::FVF_TEX1;

Image Filled(uint32_t width, uint32_t height, uint32_t argb)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4)
    {
        image.rgba[i] = static_cast<uint8_t>(argb >> 16);
        image.rgba[i + 1] = static_cast<uint8_t>(argb >> 8);
        image.rgba[i + 2] = static_cast<uint8_t>(argb);
        image.rgba[i + 3] = 255;
    }
    return image;
}

void FillRect(Image& image, int left, int top, int right, int bottom, uint32_t argb)
{
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            p[0] = static_cast<uint8_t>(argb >> 16);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb);
        }
    }
}

class GlDeviceTest : public qm::test::GlDeviceFixture
{
protected:
    // A quad covering [left, right) x [top, bottom) in pixels, texture corners 0..1.
    void DrawQuad(float left, float top, float right, float bottom, uint32_t color, float z = 0.5f)
    {
        const ScreenVertex quad[4] = {{left - 0.5f, top - 0.5f, z, 1.0f, color, 0.0f, 0.0f},
                                      {right - 0.5f, top - 0.5f, z, 1.0f, color, 1.0f, 0.0f},
                                      {left - 0.5f, bottom - 0.5f, z, 1.0f, color, 0.0f, 1.0f},
                                      {right - 0.5f, bottom - 0.5f, z, 1.0f, color, 1.0f, 1.0f}};
        d3d::VertexBuffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(quad), d3d::USAGE_WRITEONLY, kScreenFvf,
                                               d3d::POOL_MANAGED, &buffer),
                  d3d::kOk);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), d3d::kOk);
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
        m_device->SetFVF(kScreenFvf);
        m_device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
        EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2), d3d::kOk);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    void UseTextureOnly()
    {
        m_device->SetTextureStageState(0, 1, 2); // COLOROP SELECTARG1
        m_device->SetTextureStageState(0, 2, 2); // COLORARG1 TEXTURE
        m_device->SetTextureStageState(0, 4, 2); // ALPHAOP SELECTARG1
        m_device->SetTextureStageState(0, 5, 2);
    }
};

TEST_F(GlDeviceTest, ClearRectanglesFillOnlyTheirAreas)
{
    ASSERT_TRUE(CreateDevice());
    ASSERT_EQ(m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0),
              d3d::kOk);
    const d3d::Rect rects[2] = {{4, 8, 20, 30}, {40, 0, 64, 10}};
    ASSERT_EQ(m_device->Clear(2, rects, d3d::CLEAR_TARGET, 0xFFFF0000, 1.0f, 0), d3d::kOk);
    d3d::Viewport viewport{32, 32, 16, 16, 0.0f, 1.0f};
    m_device->SetViewport(viewport);
    // A clear is limited to the viewport.
    ASSERT_EQ(m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF00FF00, 1.0f, 0), d3d::kOk);

    Image expected = Filled(64, 64, 0x0000FF);
    FillRect(expected, 4, 8, 20, 30, 0xFF0000);
    FillRect(expected, 40, 0, 64, 10, 0xFF0000);
    FillRect(expected, 32, 32, 48, 48, 0x00FF00);
    EXPECT_TRUE(qm::test::ImagesMatch(expected, ReadBackBuffer(), {0, 0.0}));
}

TEST_F(GlDeviceTest, TheScissorRectangleCutsDrawsOnlyWhileTheTestIsOn)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Rect whole;
    ASSERT_EQ(m_device->GetScissorRect(whole), d3d::kOk);
    EXPECT_EQ(whole.right, 64);
    EXPECT_EQ(whole.bottom, 64);
    const d3d::Rect backwards{20, 10, 10, 30};
    EXPECT_EQ(m_device->SetScissorRect(backwards), d3d::kErrorInvalidCall);
    m_device->SetTextureStageState(0, 1, 3); // SELECTARG2 = diffuse
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(m_device->SetScissorRect(d3d::Rect{8, 16, 24, 40}), d3d::kOk);
    // The rectangle alone changes nothing; clears ignore it.
    DrawQuad(0, 0, 64, 8, 0xFF0000FF);
    m_device->SetRenderState(d3d::RS_SCISSORTESTENABLE, 1);
    DrawQuad(0, 8, 64, 64, 0xFFFF0000);
    m_device->SetRenderState(d3d::RS_SCISSORTESTENABLE, 0);
    m_device->EndScene();

    Image expected = Filled(64, 64, 0x000000);
    FillRect(expected, 0, 0, 64, 8, 0x0000FF);
    FillRect(expected, 8, 16, 24, 40, 0xFF0000);
    EXPECT_TRUE(qm::test::ImagesMatch(expected, ReadBackBuffer(), {0, 0.0}));
}

TEST_F(GlDeviceTest, ClearsAreCutByTheScissorRectangleWhileTheTestIsOn)
{
    ASSERT_TRUE(CreateDevice());
    ASSERT_EQ(m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000, 1.0f, 0), d3d::kOk);
    ASSERT_EQ(m_device->SetScissorRect(d3d::Rect{10, 20, 30, 50}), d3d::kOk);
    m_device->SetRenderState(d3d::RS_SCISSORTESTENABLE, 1);
    // A whole-target clear and a rectangle reaching past the scissor both stay inside it.
    ASSERT_EQ(m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF0000FF, 1.0f, 0), d3d::kOk);
    const d3d::Rect over{0, 40, 64, 64};
    ASSERT_EQ(m_device->Clear(1, &over, d3d::CLEAR_TARGET, 0xFFFF0000, 1.0f, 0), d3d::kOk);
    m_device->SetRenderState(d3d::RS_SCISSORTESTENABLE, 0);
    const d3d::Rect corner{60, 0, 64, 4};
    ASSERT_EQ(m_device->Clear(1, &corner, d3d::CLEAR_TARGET, 0xFF00FF00, 1.0f, 0), d3d::kOk);

    Image expected = Filled(64, 64, 0x000000);
    FillRect(expected, 10, 20, 30, 50, 0x0000FF);
    FillRect(expected, 10, 40, 30, 50, 0xFF0000);
    FillRect(expected, 60, 0, 64, 4, 0x00FF00);
    EXPECT_TRUE(qm::test::ImagesMatch(expected, ReadBackBuffer(), {0, 0.0}));
}

// A quad stretched 16 times along v: an isotropic filter takes a small mip level where the
// one-texel stripes across u are grey; an anisotropic one keeps them.
TEST_F(GlDeviceTest, AnisotropicFilteringKeepsDetailAcrossAStretchedAxis)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Caps caps;
    ASSERT_EQ(m_device->GetDeviceCaps(caps), d3d::kOk);
    if (caps.maxAnisotropy < 16)
    {
        EXPECT_EQ(caps.rasterCaps & d3d::PRASTERCAPS_ANISOTROPY, 0u);
        GTEST_SKIP() << "the context filters at most " << caps.maxAnisotropy << "x";
    }
    EXPECT_NE(caps.rasterCaps & d3d::PRASTERCAPS_ANISOTROPY, 0u);
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(64, 64, 0, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture),
              d3d::kOk);
    for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
    {
        const uint32_t size = 64u >> level;
        d3d::LockedRect locked;
        ASSERT_EQ(texture->LockRect(level, locked, nullptr, 0), d3d::kOk);
        for (uint32_t y = 0; y < size; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            for (uint32_t x = 0; x < size; ++x)
            {
                // The stripes at level 0, their average below.
                row[x] = level == 0 ? ((x & 1) != 0 ? 0xFFFFFFFF : 0xFF000000) : 0xFF808080;
            }
        }
        texture->UnlockRect(level);
    }
    m_device->SetTexture(0, texture);
    UseTextureOnly();
    m_device->SetSamplerState(0, d3d::SAMP_MIPFILTER, d3d::TEXF_LINEAR);
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f},
                                  {63.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 1.0f, 0.0f},
                                  {-0.5f, 63.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0.0f, 16.0f},
                                  {63.5f, 63.5f, 0.5f, 1.0f, 0xFFFFFFFF, 1.0f, 16.0f}};
    d3d::VertexBuffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(quad), 0, kScreenFvf, d3d::POOL_MANAGED, &buffer),
              d3d::kOk);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), d3d::kOk);
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();
    m_device->SetFVF(kScreenFvf);
    m_device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));

    struct Case
    {
        uint32_t minFilter;
        uint32_t degree;
        bool stripes;
    };
    const Case cases[] = {{d3d::TEXF_LINEAR, 16, false}, {3, 16, true}, {3, 1, false}, {3, 16, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minFilter * 100 + c.degree);
        m_device->SetSamplerState(0, d3d::SAMP_MINFILTER, c.minFilter);
        m_device->SetSamplerState(0, d3d::SAMP_MAGFILTER, d3d::TEXF_LINEAR);
        m_device->SetSamplerState(0, d3d::SAMP_MAXANISOTROPY, c.degree);
        ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2), d3d::kOk);
        m_device->EndScene();
        const Image frame = ReadBackBuffer();
        // Neighbouring columns of one row, away from the edges.
        int lowest = 255;
        int highest = 0;
        for (int x = 16; x < 48; ++x)
        {
            lowest = std::min<int>(lowest, frame.At(x, 32)[0]);
            highest = std::max<int>(highest, frame.At(x, 32)[0]);
        }
        if (c.stripes)
        {
            // The software rasteriser blurs a little along the long axis; the stripes still show.
            EXPECT_GT(highest - lowest, 40);
        }
        else
        {
            EXPECT_LT(highest - lowest, 16);
            EXPECT_NEAR(frame.At(32, 32)[0], 128, 4);
        }
    }
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetTexture(0, nullptr);
    buffer->Release();
    texture->Release();
}

// A quad whose u runs from 0.875 on the left to 0.125 on the right over four coloured columns of
// a texture: straight across it passes the middle columns, wrapped in u it crosses the seam.
TEST_F(GlDeviceTest, WrappedCoordinatesTakeTheShortWayAcrossTheSeam)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Texture* texture = SetSeamColumnsTexture();
    ASSERT_NE(texture, nullptr);
    UseTextureOnly();
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0.875f, 0.0f},
                                  {63.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0.125f, 0.0f},
                                  {-0.5f, 63.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0.875f, 1.0f},
                                  {63.5f, 63.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0.125f, 1.0f}};
    d3d::VertexBuffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(quad), 0, kScreenFvf, d3d::POOL_MANAGED, &buffer),
              d3d::kOk);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), d3d::kOk);
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();
    m_device->SetFVF(kScreenFvf);
    m_device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));

    struct Case
    {
        uint32_t state;
        uint32_t value;
        uint32_t left;
        uint32_t right;
    };
    const Case cases[] = {
        {d3d::RS_WRAP0, 0, kSeamColumns[2], kSeamColumns[1]},
        {d3d::RS_WRAP0, 1, kSeamColumns[3], kSeamColumns[0]},
        // Wrapping v alone leaves u straight.
        {d3d::RS_WRAP0, 2, kSeamColumns[2], kSeamColumns[1]},
        // Another set's wrapping is not this stage's.
        {d3d::RS_WRAP0 + 1, 1, kSeamColumns[2], kSeamColumns[1]},
        {d3d::RS_WRAP0, 3, kSeamColumns[3], kSeamColumns[0]},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state * 10 + c.value);
        m_device->SetRenderState(d3d::RS_WRAP0, 0);
        m_device->SetRenderState(d3d::RS_WRAP0 + 1, 0);
        m_device->SetRenderState(c.state, c.value);
        ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2), d3d::kOk)
            << m_device->GetLastShaderLog();
        m_device->EndScene();
        const Image frame = ReadBackBuffer();
        for (const auto& [x, argb] : {std::pair<int, uint32_t>{16, c.left}, {48, c.right}})
        {
            for (int y : {8, 56})
            {
                EXPECT_EQ(frame.At(x, y)[0], static_cast<uint8_t>(argb >> 16)) << x << "," << y;
                EXPECT_EQ(frame.At(x, y)[1], static_cast<uint8_t>(argb >> 8)) << x << "," << y;
                EXPECT_EQ(frame.At(x, y)[2], static_cast<uint8_t>(argb)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(m_device->GetGlErrorCount(), 0u);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetTexture(0, nullptr);
    buffer->Release();
    texture->Release();
}

TEST_F(GlDeviceTest, ClearingStencilWithoutAStencilBufferIsRefused)
{
    m_parameters.autoDepthStencilFormat = d3d::FMT_D24X8;
    ASSERT_TRUE(CreateDevice());
    EXPECT_EQ(m_device->Clear(0, nullptr, d3d::CLEAR_STENCIL, 0, 1.0f, 0), d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->Clear(0, nullptr, d3d::CLEAR_ZBUFFER, 0, 1.0f, 0), d3d::kOk);
}

TEST_F(GlDeviceTest, PreTransformedQuadAtHalfPixelMapsTexelsOneToOne)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(64, 64, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture),
              d3d::kOk);
    d3d::LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), d3d::kOk);
    Image expected = Filled(64, 64, 0);
    for (uint32_t y = 0; y < 64; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
        for (uint32_t x = 0; x < 64; ++x)
        {
            const uint32_t r = x * 4;
            const uint32_t g = y * 4;
            const uint32_t b = (x ^ y) * 4;
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            FillRect(expected, static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 1,
                     static_cast<int>(y) + 1, row[x]);
        }
    }
    texture->UnlockRect(0);

    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    m_device->SetRenderState(22, 1); // CULLMODE NONE
    m_device->SetTexture(0, texture);
    UseTextureOnly();
    DrawQuad(0, 0, 64, 64, 0xFFFFFFFF);
    m_device->EndScene();
    m_device->SetTexture(0, nullptr);
    texture->Release();
    // Top row first: the texel rows come back in the order they were written.
    EXPECT_TRUE(qm::test::ImagesMatch(expected, ReadBackBuffer(), {0, 0.0}));
}

TEST_F(GlDeviceTest, CullModesFollowTheWindingOnScreen)
{
    ASSERT_TRUE(CreateDevice());
    struct Vertex
    {
        float x, y, z, rhw;
        uint32_t color;
    };
    // Clockwise on screen (y down): top-left, top-right, bottom-left.
    const Vertex clockwise[3] = {
        {0, 0, 0.5f, 1, 0xFFFFFFFF}, {64, 0, 0.5f, 1, 0xFFFFFFFF}, {0, 64, 0.5f, 1, 0xFFFFFFFF}};
    d3d::VertexBuffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(clockwise), 0, 0, d3d::POOL_MANAGED, &buffer), d3d::kOk);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, clockwise, sizeof(clockwise));
    buffer->Unlock();
    m_device->SetFVF(d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE);
    m_device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    m_device->SetTextureStageState(0, 1, 3); // SELECTARG2 = diffuse
    m_device->SetTextureStageState(0, 3, 0);
    const struct
    {
        uint32_t cull;
        bool drawn;
    } cases[] = {{1, true}, {2, false}, {3, true}};
    m_device->BeginScene();
    for (const auto& c : cases)
    {
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
        m_device->SetRenderState(22, c.cull);
        ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 1), d3d::kOk);
        const Image frame = ReadBackBuffer();
        EXPECT_EQ(frame.At(4, 4)[0], c.drawn ? 255 : 0) << "cull mode " << c.cull;
        EXPECT_EQ(frame.At(60, 60)[0], 0) << "cull mode " << c.cull;
    }
    m_device->EndScene();
    m_device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}

TEST_F(GlDeviceTest, DepthTestKeepsTheNearerQuad)
{
    ASSERT_TRUE(CreateDevice());
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    m_device->SetRenderState(22, 1);
    m_device->SetTextureStageState(0, 1, 3);
    m_device->SetTextureStageState(0, 3, 0);
    DrawQuad(0, 0, 40, 64, 0xFFFF0000, 0.25f);
    DrawQuad(20, 0, 64, 64, 0xFF00FF00, 0.75f);
    m_device->EndScene();
    Image expected = Filled(64, 64, 0);
    FillRect(expected, 0, 0, 40, 64, 0xFF0000);
    FillRect(expected, 40, 0, 64, 64, 0x00FF00);
    EXPECT_TRUE(qm::test::ImagesMatch(expected, ReadBackBuffer(), {0, 0.0}));
}

TEST_F(GlDeviceTest, RenderedTextureIsSampledWithItsRowsTopDown)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Texture* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(64, 64, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_A8R8G8B8,
                                      d3d::POOL_DEFAULT, &target),
              d3d::kOk);
    d3d::Surface* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), d3d::kOk);
    d3d::Surface* back = nullptr;
    m_device->GetRenderTarget(0, &back);
    m_device->BeginScene();
    ASSERT_EQ(m_device->SetRenderTarget(0, level), d3d::kOk);
    m_device->SetDepthStencilSurface(nullptr);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    const d3d::Rect top{0, 0, 64, 16};
    m_device->Clear(1, &top, d3d::CLEAR_TARGET, 0xFFFFFF00, 1.0f, 0);
    m_device->SetRenderTarget(0, back);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
    m_device->SetRenderState(22, 1);
    m_device->SetTexture(0, target);
    UseTextureOnly();
    DrawQuad(0, 0, 64, 64, 0xFFFFFFFF);
    m_device->EndScene();
    m_device->SetTexture(0, nullptr);

    Image expected = Filled(64, 64, 0x0000FF);
    FillRect(expected, 0, 0, 64, 16, 0xFFFF00);
    EXPECT_TRUE(qm::test::ImagesMatch(expected, ReadBackBuffer(), {0, 0.0}));
    // The target itself reads back top row first too.
    Image rendered;
    ASSERT_TRUE(qm::test::ReadSurface(level, rendered));
    EXPECT_TRUE(qm::test::ImagesMatch(expected, rendered, {0, 0.0}));
    back->Release();
    level->Release();
    target->Release();
}

TEST_F(GlDeviceTest, StretchRectCopiesAndScalesBetweenTargets)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Surface* source = nullptr;
    ASSERT_EQ(
        m_device->CreateRenderTarget(32, 32, d3d::FMT_X8R8G8B8, d3d::MULTISAMPLE_NONE, 0, true, &source),
        d3d::kOk);
    d3d::Surface* back = nullptr;
    m_device->GetRenderTarget(0, &back);
    m_device->SetRenderTarget(0, source);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    const d3d::Rect corner{0, 0, 16, 16};
    m_device->Clear(1, &corner, d3d::CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    m_device->SetRenderTarget(0, back);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(m_device->StretchRect(source, nullptr, back, nullptr, d3d::TEXF_POINT), d3d::kOk);
    Image expected = Filled(64, 64, 0x00FF00);
    FillRect(expected, 0, 0, 32, 32, 0xFF0000);
    EXPECT_TRUE(qm::test::ImagesMatch(expected, ReadBackBuffer(), {0, 0.0}));
    const d3d::Rect outside{0, 0, 65, 10};
    EXPECT_EQ(m_device->StretchRect(source, nullptr, back, &outside, d3d::TEXF_POINT),
              d3d::kErrorInvalidCall);
    back->Release();
    source->Release();
}

TEST_F(GlDeviceTest, ResetIsRefusedWhileDefaultPoolResourcesLiveAndManagedOnesSurvive)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Texture* managed = nullptr;
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &managed), d3d::kOk);
    d3d::LockedRect locked;
    managed->LockRect(0, locked, nullptr, 0);
    static_cast<uint32_t*>(locked.bits)[0] = 0xFF123456u;
    managed->UnlockRect(0);
    d3d::Surface* target = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(8, 8, d3d::FMT_A8R8G8B8, d3d::MULTISAMPLE_NONE, 0, false, &target),
              d3d::kOk);
    m_device->SetRenderState(27, 1);
    d3d::PresentParameters parameters = m_parameters;
    parameters.backBufferWidth = 32;
    parameters.backBufferHeight = 16;
    EXPECT_EQ(m_device->Reset(parameters), d3d::kErrorInvalidCall);
    target->Release();
    ASSERT_EQ(m_device->Reset(parameters), d3d::kOk);

    d3d::Surface* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, &back), d3d::kOk);
    d3d::SurfaceDesc desc;
    back->GetDesc(desc);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 16u);
    back->Release();
    uint32_t blend = 1;
    m_device->GetRenderState(27, blend);
    EXPECT_EQ(blend, 0u) << "Reset restores the default states";
    ASSERT_EQ(managed->LockRect(0, locked, nullptr, d3d::LOCK_READONLY), d3d::kOk);
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[0], 0xFF123456u);
    managed->UnlockRect(0);
    managed->Release();
}

TEST_F(GlDeviceTest, LostDeviceDrawsNothingUntilReset)
{
    ASSERT_TRUE(CreateDevice());
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    m_device->SetLostForTest(true);
    EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::kErrorDeviceLost);
    EXPECT_EQ(m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFFFF0000, 1.0f, 0), d3d::kOk);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr), d3d::kErrorDeviceLost);
    d3d::PresentParameters parameters = m_parameters;
    EXPECT_EQ(m_device->Reset(parameters), d3d::kErrorDeviceLost);
    m_device->SetLostForTest(false);
    EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::kErrorDeviceNotReset);
    EXPECT_EQ(qm::test::ImagesMatch(Filled(64, 64, 0x0000FF), ReadBackBuffer(), {0, 0.0}), true);
    ASSERT_EQ(m_device->Reset(parameters), d3d::kOk);
    EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::kOk);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr), d3d::kOk);
}

TEST_F(GlDeviceTest, AdditionalSwapChainHasItsOwnBackBufferAndBlocksReset)
{
    ASSERT_TRUE(CreateDevice());
    d3d::PresentParameters chainParameters;
    chainParameters.backBufferWidth = 16;
    chainParameters.backBufferHeight = 8;
    d3d::SwapChain* chain = nullptr;
    ASSERT_EQ(m_device->CreateAdditionalSwapChain(chainParameters, &chain), d3d::kOk);
    d3d::Surface* chainBack = nullptr;
    ASSERT_EQ(chain->GetBackBuffer(0, &chainBack), d3d::kOk);
    d3d::Surface* back = nullptr;
    m_device->GetRenderTarget(0, &back);
    m_device->SetRenderTarget(0, chainBack);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    m_device->SetRenderTarget(0, back);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, 0), d3d::kOk);
    Image image;
    ASSERT_TRUE(qm::test::ReadSurface(chainBack, image));
    EXPECT_TRUE(qm::test::ImagesMatch(Filled(16, 8, 0x00FF00), image, {0, 0.0}));
    EXPECT_TRUE(qm::test::ImagesMatch(Filled(64, 64, 0xFF0000), ReadBackBuffer(), {0, 0.0}));
    d3d::PresentParameters parameters = m_parameters;
    EXPECT_EQ(m_device->Reset(parameters), d3d::kErrorInvalidCall);
    chainBack->Release();
    chain->Release();
    back->Release();
    EXPECT_EQ(m_device->Reset(parameters), d3d::kOk);
}

TEST_F(GlDeviceTest, MultipleTargetsAreClearedTogether)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Surface* second = nullptr;
    ASSERT_EQ(
        m_device->CreateRenderTarget(64, 64, d3d::FMT_A8R8G8B8, d3d::MULTISAMPLE_NONE, 0, true, &second),
        d3d::kOk);
    ASSERT_EQ(m_device->SetRenderTarget(1, second), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF336699, 1.0f, 0);
    m_device->SetRenderTarget(1, nullptr);
    Image image;
    ASSERT_TRUE(qm::test::ReadSurface(second, image));
    EXPECT_TRUE(qm::test::ImagesMatch(Filled(64, 64, 0x336699), image, {0, 0.0}));
    EXPECT_TRUE(qm::test::ImagesMatch(Filled(64, 64, 0x336699), ReadBackBuffer(), {0, 0.0}));
    EXPECT_EQ(m_device->SetRenderTarget(4, second), d3d::kErrorInvalidCall);
    second->Release();
}

LResult IgnoreMessages(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

TEST_F(GlDeviceTest, PresentsIntoAnOpenGlClientWindow)
{
    ASSERT_TRUE(plat::InitVideo());
    ASSERT_TRUE(plat::RegisterWindowClass("GLTESTWIN", IgnoreMessages, 0));
    const WindowHandle window = plat::CreateWindow(0, "GLTESTWIN", "frame", 0, 0, 0, 96, 80);
    ASSERT_NE(window, 0u);
    EXPECT_NE(SDL_GetWindowFlags(plat::GetSdlWindow(window)) & SDL_WINDOW_OPENGL, 0u);
    m_parameters.backBufferWidth = 0;
    m_parameters.backBufferHeight = 0;
    m_parameters.deviceWindow = reinterpret_cast<void*>(static_cast<uintptr_t>(window));
    ASSERT_TRUE(CreateDevice());
    // A device without a size takes the window's.
    EXPECT_EQ(m_parameters.backBufferWidth, 96u);
    EXPECT_EQ(m_parameters.backBufferHeight, 80u);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF204080, 1.0f, 0);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr), d3d::kOk);
    EXPECT_TRUE(qm::test::ImagesMatch(Filled(96, 80, 0x204080), ReadBackBuffer(), {0, 0.0}));
    ExpectNoGlErrors();
    m_device->Release();
    m_device = nullptr;
    plat::DestroyWindow(window);
    plat::UnregisterWindowClass("GLTESTWIN");
    plat::ShutdownVideo();
}

struct ContextCase
{
    d3d::DeviceType type;
    bool window;
    // Whether the device draws with the context the adapter described the renderer with.
    bool adapterContext;
};

class AdapterContextCases : public GlDeviceTest, public ::testing::WithParamInterface<ContextCase>
{
};

TEST_P(AdapterContextCases, TheFirstDeviceOfTheAdaptersKindDrawsWithTheAdaptersContext)
{
    const ContextCase c = GetParam();
    // The adapter's context is current once it has described the renderer.
    SDL_GLContext adapter = SDL_GL_GetCurrentContext();
    ASSERT_NE(adapter, nullptr);
    ASSERT_TRUE(plat::InitVideo());
    ASSERT_TRUE(plat::RegisterWindowClass("GLTESTWIN", IgnoreMessages, 0));
    const WindowHandle window = plat::CreateWindow(0, "GLTESTWIN", "frame", 0, 0, 0, 48, 40);
    ASSERT_NE(window, 0u);
    m_parameters.backBufferWidth = 48;
    m_parameters.backBufferHeight = 40;
    m_parameters.deviceWindow = c.window ? reinterpret_cast<void*>(static_cast<uintptr_t>(window)) : nullptr;
    d3d::Device* device = nullptr;
    ASSERT_EQ(m_direct3D->CreateDevice(0, c.type, nullptr, 0, m_parameters, &device), d3d::kOk)
        << m_direct3D->GetLastError();
    m_device = static_cast<d3d::GlDevice*>(device);
    EXPECT_EQ(SDL_GL_GetCurrentContext() == adapter, c.adapterContext);
    if (c.window)
    {
        EXPECT_EQ(SDL_GL_GetCurrentWindow(), plat::GetSdlWindow(window));
    }
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF406080, 1.0f, 0);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr), d3d::kOk);
    EXPECT_TRUE(qm::test::ImagesMatch(Filled(48, 40, 0x406080), ReadBackBuffer(), {0, 0.0}));
    ExpectNoGlErrors();
    // The adapter's context serves one device: the next makes its own.
    d3d::Device* second = nullptr;
    m_parameters.deviceWindow = nullptr;
    ASSERT_EQ(m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0, m_parameters, &second), d3d::kOk);
    EXPECT_NE(SDL_GL_GetCurrentContext(), adapter);
    second->Release();
    m_device->Release();
    m_device = nullptr;
    plat::DestroyWindow(window);
    plat::UnregisterWindowClass("GLTESTWIN");
    plat::ShutdownVideo();
}

INSTANTIATE_TEST_SUITE_P(GlDeviceTest, AdapterContextCases,
                         ::testing::Values(ContextCase{d3d::DEVTYPE_HAL, true, true},
                                           ContextCase{d3d::DEVTYPE_HAL, false, true},
                                           // The software kind asks the driver again.
                                           ContextCase{d3d::DEVTYPE_REF, true, false}));

TEST_F(GlDeviceTest, AnUnknownWindowHandleIsRefused)
{
    m_parameters.deviceWindow = reinterpret_cast<void*>(static_cast<uintptr_t>(0xFFFF));
    d3d::Device* device = nullptr;
    EXPECT_EQ(m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0, m_parameters, &device),
              d3d::kErrorInvalidCall);
    EXPECT_EQ(device, nullptr);
}

TEST(GlDirect3D, DescribesTheOpenGlRendererWithClampedShaderModelThreeCaps)
{
    qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
    std::string error;
    d3d::GlDirect3D* direct3D = d3d::GlDirect3D::Create({}, error);
    ASSERT_NE(direct3D, nullptr) << error;
    d3d::AdapterIdentifier identifier;
    ASSERT_EQ(direct3D->GetAdapterIdentifier(0, 0, identifier), d3d::kOk);
    EXPECT_NE(std::string(identifier.description).find("llvmpipe"), std::string::npos);
    d3d::Caps caps;
    ASSERT_EQ(direct3D->GetDeviceCaps(0, d3d::DEVTYPE_HAL, caps), d3d::kOk);
    EXPECT_EQ(caps.pixelShaderVersion, 0xFFFF0300u);
    EXPECT_EQ(caps.vertexShaderVersion, 0xFFFE0300u);
    EXPECT_EQ(caps.numSimultaneousRTs, 4u);
    EXPECT_GE(caps.maxTextureWidth, 2048u);
    EXPECT_GE(caps.maxSimultaneousTextures, 2u);
    EXPECT_GT(direct3D->GetAdapterModeCount(0, d3d::FMT_X8R8G8B8), 0u);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, d3d::USAGE_DEPTHSTENCIL,
                                          d3d::RTYPE_SURFACE, d3d::FMT_D24S8),
              d3d::kOk);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, d3d::USAGE_DEPTHSTENCIL,
                                          d3d::RTYPE_SURFACE, d3d::FMT_D15S1),
              d3d::kErrorNotAvailable);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, 0, d3d::RTYPE_TEXTURE,
                                          d3d::FMT_P8),
              d3d::kErrorNotAvailable);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, 0, d3d::RTYPE_TEXTURE,
                                          d3d::FMT_DXT5),
              d3d::kOk);
    // Vertex programs sample any texture format; sRGB writes go to the 8-bit colour targets; sRGB
    // reads are not offered.
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, 0x100000,
                                          d3d::RTYPE_TEXTURE, d3d::FMT_R32F),
              d3d::kOk);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, 0x10000, d3d::RTYPE_TEXTURE,
                                          d3d::FMT_A8R8G8B8),
              d3d::kErrorNotAvailable);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8,
                                          d3d::USAGE_RENDERTARGET | 0x40000, d3d::RTYPE_TEXTURE,
                                          d3d::FMT_A8R8G8B8),
              d3d::kOk);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8,
                                          d3d::USAGE_RENDERTARGET | 0x40000, d3d::RTYPE_TEXTURE,
                                          d3d::FMT_A16B16G16R16F),
              d3d::kErrorNotAvailable);
    uint32_t quality = 7;
    EXPECT_EQ(direct3D->CheckDeviceMultiSampleType(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, true,
                                                   d3d::MULTISAMPLE_4_SAMPLES, &quality),
              d3d::kErrorNotAvailable);
    EXPECT_EQ(quality, 0u);
    direct3D->Release();
}

} // namespace

namespace
{

TEST(Direct3DCreate9, AnswersTheOpenGlAdapterForSdkVersion32Only)
{
    qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
    EXPECT_EQ(d3d::Direct3DCreate9(31), nullptr);
    d3d::Direct3D* gl = d3d::Direct3DCreate9(d3d::kSdkVersion);
    ASSERT_NE(gl, nullptr);
    EXPECT_NE(dynamic_cast<d3d::GlDirect3D*>(gl), nullptr);
    gl->Release();
}

} // namespace

// Draws the OpenGL device holds before sending them: whatever comes between two held draws, or
// after them, sees them exactly as if each had been sent at once.
#include "platform/d3d9/GlCommandQueue.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace d3d = plat::d3d9;
using qm::test::Image;

namespace
{

struct TexturedVertex
{
    float x, y, z, rhw;
    float u, v;
};
constexpr uint32_t kTexturedFvf = d3d::FVF_XYZRHW | d3d::FVF_TEX1;

// The picture expected: a clear colour with the given rectangles of other colours.
struct Square
{
    int left, top, right, bottom;
    uint32_t argb;
};

Image Picture(uint32_t clear, std::initializer_list<Square> squares)
{
    Image image;
    image.width = 64;
    image.height = 64;
    image.rgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            uint32_t argb = clear;
            for (const Square& s : squares)
            {
                if (x >= s.left && x < s.right && y >= s.top && y < s.bottom)
                {
                    argb = s.argb;
                }
            }
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 64 + x) * 4];
            p[0] = static_cast<uint8_t>(argb >> 16);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb);
            p[3] = 255;
        }
    }
    return image;
}

class GlCommandQueueTest : public qm::test::GlDeviceFixture
{
protected:
    // One vertex buffer of textured quads, kept for the whole test: releasing a buffer sends what
    // is held, which would hide what these tests look at.
    // The caller may keep a reference to the buffer.
    bool MakeQuads(d3d::Device& device, std::initializer_list<Square> quads,
                   d3d::VertexBuffer** kept = nullptr)
    {
        std::vector<TexturedVertex> vertices;
        for (const Square& q : quads)
        {
            const auto l = static_cast<float>(q.left) - 0.5f;
            const auto t = static_cast<float>(q.top) - 0.5f;
            const auto r = static_cast<float>(q.right) - 0.5f;
            const auto b = static_cast<float>(q.bottom) - 0.5f;
            vertices.insert(vertices.end(), {{l, t, 0.5f, 1.0f, 0.0f, 0.0f},
                                             {r, t, 0.5f, 1.0f, 1.0f, 0.0f},
                                             {l, b, 0.5f, 1.0f, 0.0f, 1.0f},
                                             {r, b, 0.5f, 1.0f, 1.0f, 1.0f}});
        }
        const auto bytes = static_cast<uint32_t>(vertices.size() * sizeof(TexturedVertex));
        d3d::VertexBuffer* buffer = nullptr;
        if (device.CreateVertexBuffer(bytes, d3d::USAGE_WRITEONLY, kTexturedFvf, d3d::POOL_MANAGED,
                                      &buffer) != d3d::kOk)
        {
            return false;
        }
        void* data = nullptr;
        if (buffer->Lock(0, 0, &data, 0) != d3d::kOk)
        {
            buffer->Release();
            return false;
        }
        std::memcpy(data, vertices.data(), bytes);
        buffer->Unlock();
        device.SetFVF(kTexturedFvf);
        device.SetStreamSource(0, buffer, 0, sizeof(TexturedVertex));
        // The device holds the buffer while it is set.
        if (kept != nullptr)
        {
            *kept = buffer;
        }
        else
        {
            buffer->Release();
        }
        device.SetRenderState(d3d::RS_LIGHTING, 0);
        device.SetRenderState(d3d::RS_CULLMODE, 1);
        device.SetTextureStageState(0, 1, 2); // COLOROP SELECTARG1
        device.SetTextureStageState(0, 2, 2); // COLORARG1 TEXTURE
        return true;
    }

    static void DrawQuad(d3d::Device& device, uint32_t index)
    {
        EXPECT_EQ(device.DrawPrimitive(d3d::PT_TRIANGLESTRIP, index * 4, 2), d3d::kOk);
    }

    static d3d::Texture* OneTexel(d3d::Device& device, uint32_t argb)
    {
        d3d::Texture* texture = nullptr;
        EXPECT_EQ(device.CreateTexture(1, 1, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture), d3d::kOk);
        if (texture != nullptr)
        {
            Fill(*texture, argb);
        }
        return texture;
    }

    static void Fill(d3d::Texture& texture, uint32_t argb)
    {
        d3d::LockedRect locked;
        ASSERT_EQ(texture.LockRect(0, locked, nullptr, 0), d3d::kOk);
        std::memcpy(locked.bits, &argb, sizeof(argb));
        texture.UnlockRect(0);
    }
};

TEST_F(GlCommandQueueTest, ATextureChangedBetweenHeldDrawsShowsOnlyInTheLaterDraw)
{
    ASSERT_TRUE(CreateDevice());
    ASSERT_TRUE(MakeQuads(*m_device, {{8, 8, 24, 24, 0}, {40, 8, 56, 24, 0}}));
    d3d::Texture* texture = OneTexel(*m_device, 0xFFFF0000);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetTexture(0, texture);
    DrawQuad(*m_device, 0);
    EXPECT_EQ(m_device->GetHeldDraws(), 1u);
    Fill(*texture, 0xFF00FF00);
    DrawQuad(*m_device, 1);
    EXPECT_GE(m_device->GetHeldDraws(), 1u);
    EXPECT_EQ(m_device->EndScene(), d3d::kOk);
    EXPECT_TRUE(
        qm::test::ImagesMatch(Picture(0x000000, {{8, 8, 24, 24, 0xFF0000}, {40, 8, 56, 24, 0x00FF00}}),
                              ReadBackBuffer(), {0, 0.0}));
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlCommandQueueTest, VerticesChangedBetweenHeldDrawsMoveOnlyTheLaterDraw)
{
    ASSERT_TRUE(CreateDevice());
    d3d::VertexBuffer* buffer = nullptr;
    ASSERT_TRUE(MakeQuads(*m_device, {{8, 8, 24, 24, 0}}, &buffer));
    d3d::Texture* texture = OneTexel(*m_device, 0xFFFF00FF);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetTexture(0, texture);
    DrawQuad(*m_device, 0);
    ASSERT_EQ(m_device->GetHeldDraws(), 1u);
    // The set stream's buffer moved 32 pixels down while the draw that read it is held.
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), d3d::kOk);
    auto* vertices = static_cast<TexturedVertex*>(data);
    for (uint32_t i = 0; i < 4; ++i)
    {
        vertices[i].y += 32.0f;
    }
    buffer->Unlock();
    buffer->Release();
    DrawQuad(*m_device, 0);
    EXPECT_EQ(m_device->EndScene(), d3d::kOk);
    EXPECT_TRUE(
        qm::test::ImagesMatch(Picture(0x000000, {{8, 8, 24, 24, 0xFF00FF}, {8, 40, 24, 56, 0xFF00FF}}),
                              ReadBackBuffer(), {0, 0.0}));
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlCommandQueueTest, AReadBackRightAfterHeldDrawsShowsThem)
{
    ASSERT_TRUE(CreateDevice());
    ASSERT_TRUE(MakeQuads(*m_device, {{8, 8, 24, 24, 0}, {40, 40, 56, 56, 0}}));
    d3d::Texture* texture = OneTexel(*m_device, 0xFF0000FF);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
    m_device->SetTexture(0, texture);
    DrawQuad(*m_device, 0);
    DrawQuad(*m_device, 1);
    ASSERT_EQ(m_device->GetHeldDraws(), 2u);
    // Read inside the scene, with nothing else in between.
    EXPECT_TRUE(
        qm::test::ImagesMatch(Picture(0x808080, {{8, 8, 24, 24, 0x0000FF}, {40, 40, 56, 56, 0x0000FF}}),
                              ReadBackBuffer(), {0, 0.0}));
    EXPECT_EQ(m_device->GetHeldDraws(), 0u);
    EXPECT_EQ(m_device->EndScene(), d3d::kOk);
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlCommandQueueTest, ATextureReleasedAfterAHeldDrawStillGivesThatDrawItsTexels)
{
    ASSERT_TRUE(CreateDevice());
    ASSERT_TRUE(MakeQuads(*m_device, {{8, 8, 24, 24, 0}, {40, 8, 56, 24, 0}}));
    d3d::Texture* first = OneTexel(*m_device, 0xFFFFFF00);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetTexture(0, first);
    DrawQuad(*m_device, 0);
    ASSERT_EQ(m_device->GetHeldDraws(), 1u);
    // Its OpenGL name goes at once, and may come back for the next texture made.
    m_device->SetTexture(0, nullptr);
    first->Release();
    d3d::Texture* second = OneTexel(*m_device, 0xFF00FFFF);
    ASSERT_NE(second, nullptr);
    m_device->SetTexture(0, second);
    DrawQuad(*m_device, 1);
    EXPECT_EQ(m_device->EndScene(), d3d::kOk);
    EXPECT_TRUE(
        qm::test::ImagesMatch(Picture(0x000000, {{8, 8, 24, 24, 0xFFFF00}, {40, 8, 56, 24, 0x00FFFF}}),
                              ReadBackBuffer(), {0, 0.0}));
    m_device->SetTexture(0, nullptr);
    second->Release();
}

TEST_F(GlCommandQueueTest, AnotherDevicesContextTakingTheThreadSendsTheHeldDrawsFirst)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Device* first = m_device;
    d3d::Device* second = nullptr;
    ASSERT_EQ(m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, d3d::CREATE_HARDWARE_VERTEXPROCESSING,
                                       m_parameters, &second),
              d3d::kOk);
    ASSERT_TRUE(MakeQuads(*first, {{8, 8, 24, 24, 0}, {40, 40, 56, 56, 0}}));
    ASSERT_TRUE(MakeQuads(*second, {{8, 40, 24, 56, 0}}));
    d3d::Texture* red = OneTexel(*first, 0xFFFF0000);
    d3d::Texture* blue = OneTexel(*second, 0xFF0000FF);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    ASSERT_EQ(first->BeginScene(), d3d::kOk);
    ASSERT_EQ(second->BeginScene(), d3d::kOk);
    first->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    first->SetTexture(0, red);
    DrawQuad(*first, 0);
    DrawQuad(*first, 1);
    ASSERT_EQ(static_cast<d3d::GlDevice*>(first)->GetHeldDraws(), 2u);
    // The second device takes the thread while the first holds its draws.
    second->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(static_cast<d3d::GlDevice*>(first)->GetHeldDraws(), 0u);
    second->SetTexture(0, blue);
    DrawQuad(*second, 0);
    EXPECT_EQ(second->EndScene(), d3d::kOk);
    EXPECT_EQ(first->EndScene(), d3d::kOk);
    EXPECT_TRUE(
        qm::test::ImagesMatch(Picture(0x000000, {{8, 8, 24, 24, 0xFF0000}, {40, 40, 56, 56, 0xFF0000}}),
                              BackBufferOf(*first), {0, 0.0}));
    EXPECT_TRUE(qm::test::ImagesMatch(Picture(0xFFFFFF, {{8, 40, 24, 56, 0x0000FF}}), BackBufferOf(*second),
                                      {0, 0.0}));
    EXPECT_EQ(static_cast<d3d::GlDevice*>(second)->GetGlErrorCount(), 0u);
    second->SetTexture(0, nullptr);
    first->SetTexture(0, nullptr);
    blue->Release();
    red->Release();
    second->Release();
}

TEST_F(GlCommandQueueTest, MoreDrawsThanTheQueueHoldsAreAllSentInOrder)
{
    ASSERT_TRUE(CreateDevice());
    ASSERT_TRUE(MakeQuads(*m_device, {{8, 8, 56, 56, 0}}));
    d3d::Texture* colours[2] = {OneTexel(*m_device, 0xFFFF0000), OneTexel(*m_device, 0xFF00FF00)};
    ASSERT_NE(colours[0], nullptr);
    ASSERT_NE(colours[1], nullptr);
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Depth test on with LESSEQUAL: each draw over the same square replaces the one before, so
    // the last one sent decides the colour.
    const uint32_t draws = d3d::GlCommandQueue::kDrawsPerFlush * 2 + 3;
    for (uint32_t i = 0; i < draws; ++i)
    {
        m_device->SetTexture(0, colours[i % 2]);
        DrawQuad(*m_device, 0);
    }
    // Full queues went as they filled (the first textures' uploads sent the first draws early).
    EXPECT_GT(m_device->GetHeldDraws(), 0u);
    EXPECT_LT(m_device->GetHeldDraws(), d3d::GlCommandQueue::kDrawsPerFlush);
    EXPECT_TRUE(qm::test::ImagesMatch(
        Picture(0x000000, {{8, 8, 56, 56, (draws - 1) % 2 == 0 ? 0xFF0000u : 0x00FF00u}}), ReadBackBuffer(),
        {0, 0.0}));
    EXPECT_EQ(m_device->EndScene(), d3d::kOk);
    m_device->SetTexture(0, nullptr);
    colours[0]->Release();
    colours[1]->Release();
}

} // namespace

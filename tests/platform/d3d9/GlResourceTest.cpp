// Resources of the OpenGL device: buffers locked with DISCARD and NOOVERWRITE between draws,
// dynamic textures filled through UpdateTexture, managed textures made in OpenGL at their first
// draw and sent again only where changed, every stage operation's program, and textures made on a
// worker thread while frames are drawn.
#include "platform/d3d9/D3D9States.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

namespace d3d = plat::d3d9;
using qm::test::Image;

namespace
{

struct ResourceScreenVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kResourceScreenFvf = d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE | d3d::FVF_TEX1;

void WriteQuad(ResourceScreenVertex* out, float left, float top, float right, float bottom, uint32_t color)
{
    out[0] = {left - 0.5f, top - 0.5f, 0.5f, 1, color, 0, 0};
    out[1] = {right - 0.5f, top - 0.5f, 0.5f, 1, color, 1, 0};
    out[2] = {left - 0.5f, bottom - 0.5f, 0.5f, 1, color, 0, 1};
    out[3] = {right - 0.5f, top - 0.5f, 0.5f, 1, color, 1, 0};
    out[4] = {right - 0.5f, bottom - 0.5f, 0.5f, 1, color, 1, 1};
    out[5] = {left - 0.5f, bottom - 0.5f, 0.5f, 1, color, 0, 1};
}

class GlResourceTest : public qm::test::GlDeviceFixture
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::SetUp();
        ASSERT_TRUE(CreateDevice());
        m_device->SetRenderState(22, 1);
        m_device->SetRenderState(7, 0);
    }

    void UseDiffuse()
    {
        m_device->SetTextureStageState(0, 1, 3);
        m_device->SetTextureStageState(0, 3, 0);
    }

    void UseTexture()
    {
        m_device->SetTextureStageState(0, 1, 2);
        m_device->SetTextureStageState(0, 2, 2);
    }

    // Every texel of one level of an A8R8G8B8 texture set to one colour.
    static void FillLevel(d3d::Texture* texture, uint32_t level, uint32_t color)
    {
        d3d::SurfaceDesc desc;
        ASSERT_EQ(texture->GetLevelDesc(level, desc), d3d::kOk);
        d3d::LockedRect locked;
        ASSERT_EQ(texture->LockRect(level, locked, nullptr, 0), d3d::kOk);
        for (uint32_t y = 0; y < desc.height; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            std::fill(row, row + desc.width, color);
        }
        ASSERT_EQ(texture->UnlockRect(level), d3d::kOk);
    }

    // The texture on stage 0 drawn over [left, right) x [top, bottom) in pixels.
    void DrawTexturedQuad(float left, float top, float right, float bottom)
    {
        ResourceScreenVertex quad[6];
        WriteQuad(quad, left, top, right, bottom, 0xFFFFFFFF);
        d3d::VertexBuffer* buffer = nullptr;
        ASSERT_EQ(
            m_device->CreateVertexBuffer(sizeof(quad), 0, kResourceScreenFvf, d3d::POOL_MANAGED, &buffer),
            d3d::kOk);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), d3d::kOk);
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
        m_device->SetFVF(kResourceScreenFvf);
        m_device->SetStreamSource(0, buffer, 0, sizeof(ResourceScreenVertex));
        EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2), d3d::kOk);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    // One frame: the back buffer cleared to black, then the given quads drawn.
    Image DrawFrame(std::initializer_list<std::array<float, 4>> quads)
    {
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
        for (const std::array<float, 4>& quad : quads)
        {
            DrawTexturedQuad(quad[0], quad[1], quad[2], quad[3]);
        }
        m_device->EndScene();
        return ReadBackBuffer();
    }

    static uint32_t Rgb(const Image& frame, uint32_t x, uint32_t y)
    {
        const uint8_t* pixel = frame.At(x, y);
        return (static_cast<uint32_t>(pixel[0]) << 16) | (static_cast<uint32_t>(pixel[1]) << 8) | pixel[2];
    }

    // An 8x8 managed texture of red, set on stage 0 and seen in a frame; null if it was not made.
    d3d::Texture* DrawRedTexture()
    {
        d3d::Texture* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture),
                  d3d::kOk);
        if (texture == nullptr)
        {
            return nullptr;
        }
        FillLevel(texture, 0, 0xFFFF0000);
        UseTexture();
        m_device->SetTexture(0, texture);
        EXPECT_EQ(Rgb(DrawFrame({{0, 0, 64, 64}}), 30, 30), 0xFF0000u);
        return texture;
    }
};

TEST_F(GlResourceTest, DiscardAndNoOverwriteLocksKeepWhatEarlierDrawsUsed)
{
    d3d::VertexBuffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(ResourceScreenVertex) * 12,
                                           d3d::USAGE_DYNAMIC | d3d::USAGE_WRITEONLY, kResourceScreenFvf,
                                           d3d::POOL_DEFAULT, &buffer),
              d3d::kOk);
    UseDiffuse();
    m_device->SetFVF(kResourceScreenFvf);
    m_device->SetStreamSource(0, buffer, 0, sizeof(ResourceScreenVertex));
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, sizeof(ResourceScreenVertex) * 6, &data, d3d::LOCK_DISCARD), d3d::kOk);
    WriteQuad(static_cast<ResourceScreenVertex*>(data), 0, 0, 32, 64, 0xFFFF0000);
    buffer->Unlock();
    ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2), d3d::kOk);
    ASSERT_EQ(buffer->Lock(sizeof(ResourceScreenVertex) * 6, sizeof(ResourceScreenVertex) * 6, &data,
                           d3d::LOCK_NOOVERWRITE),
              d3d::kOk);
    WriteQuad(static_cast<ResourceScreenVertex*>(data), 32, 0, 64, 32, 0xFF00FF00);
    buffer->Unlock();
    ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 6, 2), d3d::kOk);
    // A discarding lock starts over; the new data alone is drawn by the next call.
    ASSERT_EQ(buffer->Lock(0, sizeof(ResourceScreenVertex) * 6, &data, d3d::LOCK_DISCARD), d3d::kOk);
    WriteQuad(static_cast<ResourceScreenVertex*>(data), 32, 32, 64, 64, 0xFF0000FF);
    buffer->Unlock();
    ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2), d3d::kOk);
    m_device->EndScene();
    m_device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(10, 10)[0], 255);
    EXPECT_EQ(frame.At(40, 10)[1], 255);
    EXPECT_EQ(frame.At(40, 40)[2], 255);
}

TEST_F(GlResourceTest, IndexedDrawsUseTheBaseVertexAndStartIndex)
{
    d3d::VertexBuffer* vertices = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(ResourceScreenVertex) * 8, 0, kResourceScreenFvf,
                                           d3d::POOL_MANAGED, &vertices),
              d3d::kOk);
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    auto* v = static_cast<ResourceScreenVertex*>(data);
    ResourceScreenVertex quad[6];
    WriteQuad(quad, 0, 0, 64, 64, 0xFFFF0000);
    // Vertices 4..7 are the corners of a green quad on the right half.
    const ResourceScreenVertex corners[4] = {{31.5f, -0.5f, 0.5f, 1, 0xFF00FF00, 0, 0},
                                             {63.5f, -0.5f, 0.5f, 1, 0xFF00FF00, 0, 0},
                                             {31.5f, 63.5f, 0.5f, 1, 0xFF00FF00, 0, 0},
                                             {63.5f, 63.5f, 0.5f, 1, 0xFF00FF00, 0, 0}};
    std::memcpy(v, quad, sizeof(ResourceScreenVertex) * 4);
    std::memcpy(v + 4, corners, sizeof(corners));
    vertices->Unlock();
    d3d::IndexBuffer* indices = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(12 * 2, 0, d3d::FMT_INDEX16, d3d::POOL_MANAGED, &indices),
              d3d::kOk);
    indices->Lock(0, 0, &data, 0);
    const uint16_t list[12] = {9, 9, 9, 9, 9, 9, 0, 1, 2, 1, 3, 2};
    std::memcpy(data, list, sizeof(list));
    indices->Unlock();
    UseDiffuse();
    m_device->SetFVF(kResourceScreenFvf);
    m_device->SetStreamSource(0, vertices, 0, sizeof(ResourceScreenVertex));
    m_device->SetIndices(indices);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(m_device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, 4, 0, 4, 6, 2), d3d::kOk);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, 0, 0, 4, 10, 2), d3d::kErrorInvalidCall)
        << "indices past the buffer's end are refused";
    m_device->EndScene();
    m_device->SetIndices(nullptr);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    indices->Release();
    vertices->Release();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(10, 10)[1], 0);
    EXPECT_EQ(frame.At(50, 10)[1], 255);
}

TEST_F(GlResourceTest, DynamicTextureUpdatedFromSystemMemory)
{
    d3d::Texture* staging = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_SYSTEMMEM, &staging),
              d3d::kOk);
    d3d::Texture* dynamic = nullptr;
    ASSERT_EQ(
        m_device->CreateTexture(8, 8, 1, d3d::USAGE_DYNAMIC, d3d::FMT_A8R8G8B8, d3d::POOL_DEFAULT, &dynamic),
        d3d::kOk);
    UseTexture();
    m_device->SetTexture(0, dynamic);
    m_device->SetFVF(kResourceScreenFvf);
    const uint32_t colors[2] = {0xFFFF8000, 0xFF0080FF};
    for (const uint32_t color : colors)
    {
        d3d::LockedRect locked;
        ASSERT_EQ(staging->LockRect(0, locked, nullptr, 0), d3d::kOk);
        for (int y = 0; y < 8; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            std::fill(row, row + 8, color);
        }
        staging->UnlockRect(0);
        ASSERT_EQ(m_device->UpdateTexture(staging, dynamic), d3d::kOk);
        ResourceScreenVertex quad[6];
        WriteQuad(quad, 0, 0, 64, 64, 0xFFFFFFFF);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
        d3d::VertexBuffer* buffer = nullptr;
        m_device->CreateVertexBuffer(sizeof(quad), 0, kResourceScreenFvf, d3d::POOL_MANAGED, &buffer);
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
        m_device->SetStreamSource(0, buffer, 0, sizeof(ResourceScreenVertex));
        m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
        m_device->EndScene();
        const Image frame = ReadBackBuffer();
        EXPECT_EQ(frame.At(30, 30)[0], (color >> 16) & 0xFF);
        EXPECT_EQ(frame.At(30, 30)[2], color & 0xFF);
    }
    EXPECT_EQ(m_device->UpdateTexture(dynamic, staging), d3d::kErrorInvalidCall);
    m_device->SetTexture(0, nullptr);
    dynamic->Release();
    staging->Release();
}

TEST_F(GlResourceTest, ManagedTextureIsMadeInOpenGlAtItsFirstDrawAndDrawsWhatWasWrittenAfterIt)
{
    // The back buffer and depth surface are made in OpenGL by their first clear.
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    const uint32_t madeBefore = m_device->GetTexturesMade();
    d3d::Texture* drawn = nullptr;
    d3d::Texture* neverBound = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &drawn), d3d::kOk);
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &neverBound),
              d3d::kOk);
    FillLevel(drawn, 0, 0xFFFF0000);
    FillLevel(neverBound, 0, 0xFF0000FF);
    UseTexture();
    m_device->SetTexture(0, drawn);
    EXPECT_EQ(m_device->GetTexturesMade(), madeBefore) << "made, filled and set, but not drawn yet";

    EXPECT_EQ(Rgb(DrawFrame({{0, 0, 64, 64}}), 30, 30), 0xFF0000u);
    EXPECT_EQ(m_device->GetTexturesMade(), madeBefore + 1);

    // Written after the draw: the next draw shows the new texels, from the same OpenGL texture.
    FillLevel(drawn, 0, 0xFF00FF00);
    EXPECT_EQ(Rgb(DrawFrame({{0, 0, 64, 64}}), 30, 30), 0x00FF00u);
    EXPECT_EQ(m_device->GetTexturesMade(), madeBefore + 1);

    // Nor does a part of a level written through a rectangle go unseen.
    d3d::LockedRect locked;
    const d3d::Rect corner{4, 4, 8, 8};
    ASSERT_EQ(drawn->LockRect(0, locked, &corner, 0), d3d::kOk);
    for (uint32_t y = 0; y < 4; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
        std::fill(row, row + 4, 0xFF0000FFu);
    }
    drawn->UnlockRect(0);
    const Image cornerFrame = DrawFrame({{0, 0, 64, 64}});
    EXPECT_EQ(Rgb(cornerFrame, 10, 10), 0x00FF00u);
    EXPECT_EQ(Rgb(cornerFrame, 50, 50), 0x0000FFu);

    // A read-only lock changes nothing, so the next draw sends nothing.
    ASSERT_EQ(drawn->LockRect(0, locked, nullptr, d3d::LOCK_READONLY), d3d::kOk);
    drawn->UnlockRect(0);
    const uint32_t uploads = m_device->GetTextureLevelUploads();
    EXPECT_EQ(Rgb(DrawFrame({{0, 0, 64, 64}}), 50, 50), 0x0000FFu);
    EXPECT_EQ(m_device->GetTextureLevelUploads(), uploads);

    m_device->SetTexture(0, nullptr);
    drawn->Release();
    neverBound->Release();
    EXPECT_EQ(m_device->GetTexturesMade(), madeBefore + 1) << "the texture never drawn was never made";
}

TEST_F(GlResourceTest, OnlyTheLevelsWrittenSinceTheLastDrawAreSentAgain)
{
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 16, 2, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture),
              d3d::kOk);
    FillLevel(texture, 0, 0xFFFF0000);
    FillLevel(texture, 1, 0xFF0000FF);
    UseTexture();
    m_device->SetTexture(0, texture);
    m_device->SetSamplerState(0, d3d::SAMP_MIPFILTER, d3d::TEXF_POINT);
    // Texels one to one sample the top level; a quarter-size quad samples the smallest level.
    Image frame = DrawFrame({{0, 0, 16, 16}, {32, 32, 36, 36}});
    EXPECT_EQ(Rgb(frame, 8, 8), 0xFF0000u);
    EXPECT_EQ(Rgb(frame, 34, 34), 0x0000FFu);

    const uint32_t uploads = m_device->GetTextureLevelUploads();
    FillLevel(texture, 1, 0xFF00FF00);
    frame = DrawFrame({{0, 0, 16, 16}, {32, 32, 36, 36}});
    EXPECT_EQ(m_device->GetTextureLevelUploads(), uploads + 1);
    EXPECT_EQ(Rgb(frame, 8, 8), 0xFF0000u);
    EXPECT_EQ(Rgb(frame, 34, 34), 0x00FF00u);
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

// A level locked when a draw samples it is not sent in the middle of its writing: the draw shows
// what was there at the last unlock, and the draw after the unlock shows the new texels.
TEST_F(GlResourceTest, ALevelHeldLockedWhileDrawnIsSentOnlyAfterItsUnlock)
{
    d3d::Texture* texture = DrawRedTexture();
    ASSERT_NE(texture, nullptr);

    d3d::LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), d3d::kOk);
    for (uint32_t y = 0; y < 8; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
        std::fill(row, row + 8, 0xFF0000FFu);
    }
    const uint32_t uploads = m_device->GetTextureLevelUploads();
    EXPECT_EQ(Rgb(DrawFrame({{0, 0, 64, 64}}), 30, 30), 0xFF0000u);
    EXPECT_EQ(m_device->GetTextureLevelUploads(), uploads);
    ASSERT_EQ(texture->UnlockRect(0), d3d::kOk);
    EXPECT_EQ(Rgb(DrawFrame({{0, 0, 64, 64}}), 30, 30), 0x0000FFu);
    EXPECT_EQ(m_device->GetTextureLevelUploads(), uploads + 1);
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

// A lock that promises to write every texel skips clearing a level never filled; any level or part
// of one the caller does not write still reads and draws as zeros.
TEST_F(GlResourceTest, LevelsNotWrittenReadAsZerosWhateverTheLocksPromise)
{
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 3, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture), d3d::kOk);
    d3d::LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, d3d::LOCK_WRITES_EVERY_TEXEL), d3d::kOk);
    for (uint32_t y = 0; y < 8; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
        for (uint32_t x = 0; x < 8; ++x)
        {
            row[x] = 0xFF000000u | (y << 16) | x;
        }
    }
    ASSERT_EQ(texture->UnlockRect(0), d3d::kOk);
    // Through a rectangle the promise covers the rectangle only.
    const d3d::Rect first{0, 0, 1, 1};
    ASSERT_EQ(texture->LockRect(2, locked, &first, d3d::LOCK_WRITES_EVERY_TEXEL), d3d::kOk);
    *static_cast<uint32_t*>(locked.bits) = 0xFF123456u;
    ASSERT_EQ(texture->UnlockRect(2), d3d::kOk);

    const auto texels = [&](uint32_t level, uint32_t edge)
    {
        std::vector<uint32_t> read;
        d3d::LockedRect view;
        EXPECT_EQ(texture->LockRect(level, view, nullptr, d3d::LOCK_READONLY), d3d::kOk);
        for (uint32_t y = 0; y < edge; ++y)
        {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(view.bits) + y * view.pitch);
            read.insert(read.end(), row, row + edge);
        }
        texture->UnlockRect(level);
        return read;
    };
    const std::vector<uint32_t> top = texels(0, 8);
    EXPECT_EQ(top[0], 0xFF000000u);
    EXPECT_EQ(top[8 * 7 + 5], 0xFF070005u);
    EXPECT_EQ(texels(1, 4), std::vector<uint32_t>(16, 0u)) << "never locked";
    EXPECT_EQ(texels(2, 2), (std::vector<uint32_t>{0xFF123456u, 0, 0, 0}));

    // At half size the quad samples level 1, never written: black over the grey cleared frame.
    UseTexture();
    m_device->SetTexture(0, texture);
    m_device->SetSamplerState(0, d3d::SAMP_MIPFILTER, d3d::TEXF_POINT);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF808080u, 1.0f, 0);
    DrawTexturedQuad(0, 0, 8, 8);
    DrawTexturedQuad(32, 32, 36, 36);
    m_device->EndScene();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(Rgb(frame, 20, 20), 0x808080u);
    EXPECT_EQ(Rgb(frame, 5, 7), 0x070005u);
    EXPECT_EQ(Rgb(frame, 34, 34), 0u);
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlResourceTest, ManagedTexturesAreDrawnAfterALostDeviceIsReset)
{
    d3d::Texture* texture = DrawRedTexture();
    ASSERT_NE(texture, nullptr);

    m_device->SetLostForTest(true);
    ASSERT_EQ(m_device->TestCooperativeLevel(), d3d::kErrorDeviceLost);
    // Managed textures may be written while the device is lost.
    FillLevel(texture, 0, 0xFF00FF00);
    m_device->SetLostForTest(false);
    d3d::PresentParameters parameters = m_parameters;
    ASSERT_EQ(m_device->Reset(parameters), d3d::kOk);
    // Reset restores the default states and unsets the texture: set again what the draw needs.
    m_device->SetRenderState(d3d::RS_CULLMODE, 1);
    m_device->SetRenderState(d3d::RS_ZENABLE, 0);
    UseTexture();
    m_device->SetTexture(0, texture);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    const uint32_t madeAfterReset = m_device->GetTexturesMade();
    EXPECT_EQ(Rgb(DrawFrame({{0, 0, 64, 64}}), 30, 30), 0x00FF00u);
    EXPECT_EQ(m_device->GetTexturesMade(), madeAfterReset)
        << "the texture's OpenGL object outlives the reset";
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

// A reset unsets the stage's texture: a draw with the stage empty, then one with a texture given
// again, each shows its own picture (the stage's kind of texture is not the one from before).
TEST_F(GlResourceTest, AfterAResetAnEmptyStageAndThenItsTextureAgainEachDrawTheirOwnPicture)
{
    d3d::Texture* texture = DrawRedTexture();
    ASSERT_NE(texture, nullptr);
    d3d::PresentParameters parameters = m_parameters;
    ASSERT_EQ(m_device->Reset(parameters), d3d::kOk);
    m_device->SetRenderState(d3d::RS_CULLMODE, 1);
    m_device->SetRenderState(d3d::RS_ZENABLE, 0);
    UseTexture();
    const uint32_t empty = Rgb(DrawFrame({{0, 0, 64, 64}}), 30, 30);
    EXPECT_NE(empty, 0xFF0000u) << "no texture on the stage after the reset";
    m_device->SetTexture(0, texture);
    EXPECT_EQ(Rgb(DrawFrame({{0, 0, 64, 64}}), 30, 30), 0xFF0000u);
    m_device->SetTexture(0, nullptr);
    EXPECT_EQ(Rgb(DrawFrame({{0, 0, 64, 64}}), 30, 30), empty);
    texture->Release();
}

TEST_F(GlResourceTest, EveryStageOperationAndArgumentBuildsAProgram)
{
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture), d3d::kOk);
    m_device->SetTexture(0, texture);
    m_device->SetTexture(1, texture);
    d3d::VertexBuffer* buffer = nullptr;
    ResourceScreenVertex quad[6];
    WriteQuad(quad, 0, 0, 8, 8, 0xFFFFFFFF);
    m_device->CreateVertexBuffer(sizeof(quad), 0, kResourceScreenFvf, d3d::POOL_MANAGED, &buffer);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();
    m_device->SetFVF(kResourceScreenFvf);
    m_device->SetStreamSource(0, buffer, 0, sizeof(ResourceScreenVertex));
    m_device->BeginScene();
    const uint32_t arguments[] = {0, 1, 2, 3, 4, 5, 6, 0x12, 0x23, 0x31};
    for (uint32_t op = 2; op <= 26; ++op)
    {
        for (const uint32_t argument : arguments)
        {
            m_device->SetTextureStageState(1, 1, op);
            m_device->SetTextureStageState(1, 2, argument);
            m_device->SetTextureStageState(1, 3, 1);
            m_device->SetTextureStageState(1, 26, argument);
            m_device->SetTextureStageState(1, 4, op);
            m_device->SetTextureStageState(1, 5, argument);
            m_device->SetTextureStageState(1, 28, argument == 5 ? 5 : 1);
            ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2), d3d::kOk)
                << "op " << op << " argument " << argument;
        }
    }
    m_device->EndScene();
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetTexture(0, nullptr);
    m_device->SetTexture(1, nullptr);
    buffer->Release();
    texture->Release();
    EXPECT_GT(m_device->GetStats().programsLinked, 200u);
}

TEST_F(GlResourceTest, ProgramsAreCachedByState)
{
    UseDiffuse();
    d3d::VertexBuffer* buffer = nullptr;
    ResourceScreenVertex quad[6];
    WriteQuad(quad, 0, 0, 8, 8, 0xFFFFFFFF);
    m_device->CreateVertexBuffer(sizeof(quad), 0, kResourceScreenFvf, d3d::POOL_MANAGED, &buffer);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();
    m_device->SetFVF(kResourceScreenFvf);
    m_device->SetStreamSource(0, buffer, 0, sizeof(ResourceScreenVertex));
    m_device->BeginScene();
    for (int i = 0; i < 5; ++i)
    {
        m_device->SetRenderState(60, 0xFF000000u + static_cast<uint32_t>(i)); // only a number changes
        m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2);
    }
    m_device->EndScene();
    EXPECT_EQ(m_device->GetStats().programsLinked, 1u);
    EXPECT_EQ(m_device->GetStats().programCacheHits, 4u);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}

// Textures made, locked and filled on a worker, drawn on the device's thread, and released on
// the worker again (their OpenGL names are deleted later on the device's thread).
TEST_F(GlResourceTest, StressTexturesMadeOnAWorkerDuringFrames)
{
    constexpr int kTextures = 40;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<d3d::Texture*, uint32_t>> made;
    std::deque<d3d::Texture*> used;
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < kTextures; ++i)
            {
                d3d::Texture* texture = nullptr;
                if (m_device->CreateTexture(16, 16, 0, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture) !=
                    d3d::kOk)
                {
                    continue;
                }
                const uint32_t color = 0xFF000000u | (static_cast<uint32_t>(i) * 6u << 16) | 0x80u;
                for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
                {
                    d3d::LockedRect locked;
                    texture->LockRect(level, locked, nullptr, 0);
                    const uint32_t size = 16u >> level;
                    for (uint32_t y = 0; y < size; ++y)
                    {
                        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) +
                                                                y * locked.pitch);
                        std::fill(row, row + size, color);
                    }
                    texture->UnlockRect(level);
                }
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    made.emplace_back(texture, color);
                    while (!used.empty())
                    {
                        used.front()->Release();
                        used.pop_front();
                    }
                }
                ready.notify_one();
            }
            done = true;
            ready.notify_one();
        });

    UseTexture();
    m_device->SetFVF(kResourceScreenFvf);
    d3d::VertexBuffer* buffer = nullptr;
    ResourceScreenVertex quad[6];
    WriteQuad(quad, 0, 0, 64, 64, 0xFFFFFFFF);
    m_device->CreateVertexBuffer(sizeof(quad), 0, kResourceScreenFvf, d3d::POOL_MANAGED, &buffer);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();
    m_device->SetStreamSource(0, buffer, 0, sizeof(ResourceScreenVertex));
    int drawn = 0;
    while (drawn < kTextures)
    {
        std::pair<d3d::Texture*, uint32_t> next{nullptr, 0};
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return !made.empty() || done; });
            if (made.empty())
            {
                break;
            }
            next = made.front();
            made.pop_front();
        }
        m_device->BeginScene();
        m_device->SetTexture(0, next.first);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2), d3d::kOk);
        m_device->SetTexture(0, nullptr);
        m_device->EndScene();
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr), d3d::kOk);
        const Image frame = ReadBackBuffer();
        EXPECT_EQ(frame.At(32, 32)[0], (next.second >> 16) & 0xFF) << "texture " << drawn;
        {
            std::lock_guard<std::mutex> lock(mutex);
            used.push_back(next.first);
        }
        ++drawn;
    }
    worker.join();
    EXPECT_EQ(drawn, kTextures);
    for (d3d::Texture* texture : used)
    {
        texture->Release();
    }
    m_device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}

} // namespace

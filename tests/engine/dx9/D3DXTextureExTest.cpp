// The D3DX substitute's extended texture loader with the engine's readers installed: the file's
// own size and format or one of its halvings, a limited level count, scratch textures in system
// memory, and refusals of what it does not convert.
#include "engine/dx9/NiDX9ImageDecoders.h"
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3dx/D3DXTexture.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/ImageWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace d3d = plat::d3d9;
namespace dx = plat::d3dx;

namespace
{

class D3DXTextureExTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        NiDX9ImageDecoders::Install();
        m_direct3D = d3d::CreateRecordingDirect3D(32);
        d3d::PresentParameters parameters;
        parameters.backBufferWidth = 16;
        parameters.backBufferHeight = 16;
        parameters.backBufferFormat = d3d::FMT_X8R8G8B8;
        ASSERT_EQ(m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0x44, parameters, &m_device),
                  d3d::kOk);
        imagetest::TgaOptions options;
        options.depth = 32;
        m_image = imagetest::MakePattern(8, 4, 5);
        m_file = imagetest::WriteTgaTrueColor(m_image, options);
    }
    void TearDown() override
    {
        if (m_device != nullptr)
        {
            m_device->Release();
        }
        m_direct3D->Release();
        dx::SetImageDecoder(nullptr);
        EngineTest::TearDown();
    }

    dx::Result Create(uint32_t width, uint32_t height, uint32_t levels, d3d::Format format, d3d::Pool pool,
                      d3d::Texture** texture, dx::ImageInfo* info = nullptr,
                      uint32_t filter = dx::kD3DXDefault, uint32_t colorKey = 0)
    {
        return dx::D3DXCreateTextureFromFileInMemoryEx(
            m_device, m_file.data(), static_cast<uint32_t>(m_file.size()), width, height, levels, 0, format,
            pool, filter, dx::kD3DXDefault, colorKey, info, nullptr, texture);
    }

    d3d::Direct3D* m_direct3D = nullptr;
    d3d::Device* m_device = nullptr;
    imagetest::Image m_image;
    std::vector<uint8_t> m_file;
};

TEST_F(D3DXTextureExTest, TheFilesOwnSizeAndFormatInOneScratchLevel)
{
    d3d::Texture* texture = nullptr;
    dx::ImageInfo info;
    ASSERT_EQ(
        Create(dx::kD3DXDefault, dx::kD3DXDefault, 1, d3d::FMT_UNKNOWN, d3d::POOL_SCRATCH, &texture, &info),
        dx::kOk);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(info.width, 8u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    d3d::SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 8u);
    EXPECT_EQ(desc.height, 4u);
    EXPECT_EQ(desc.format, d3d::FMT_A8R8G8B8);
    EXPECT_EQ(desc.pool, d3d::POOL_SYSTEMMEM);
    d3d::LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, d3d::LOCK_READONLY), d3d::kOk);
    const uint8_t* texel = static_cast<const uint8_t*>(locked.bits) + locked.pitch * 2 + 4 * 3;
    const imagetest::Rgba want = m_image.At(3, 2);
    EXPECT_EQ(texel[0], want.b);
    EXPECT_EQ(texel[1], want.g);
    EXPECT_EQ(texel[2], want.r);
    texture->UnlockRect(0);
    texture->Release();
}

TEST_F(D3DXTextureExTest, AHalvedSizeTakesTheFilteredLevel)
{
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(Create(4, 2, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture), dx::kOk);
    d3d::SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 4u);
    EXPECT_EQ(desc.height, 2u);
    // 4x2, 2x1, 1x1.
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    texture->Release();
}

TEST_F(D3DXTextureExTest, WhatItCannotMakeIsRefused)
{
    d3d::Texture* texture = reinterpret_cast<d3d::Texture*>(this);
    EXPECT_EQ(Create(3, 3, 1, d3d::FMT_UNKNOWN, d3d::POOL_SCRATCH, &texture), dx::kErrorInvalidCall);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(Create(8, 4, 1, d3d::FMT_R5G6B5, d3d::POOL_SCRATCH, &texture), dx::kErrorInvalidCall);
    EXPECT_EQ(Create(8, 4, 1, d3d::FMT_UNKNOWN, d3d::POOL_SCRATCH, &texture, nullptr, 1),
              dx::kErrorInvalidCall);
    EXPECT_EQ(Create(8, 4, 1, d3d::FMT_UNKNOWN, d3d::POOL_SCRATCH, &texture, nullptr, dx::kD3DXDefault,
                     0xFF000000u),
              dx::kErrorInvalidCall);
    const std::vector<uint8_t> junk(64, 0x5A);
    EXPECT_NE(dx::D3DXCreateTextureFromFileInMemoryEx(m_device, junk.data(), 64, 0, 0, 1, 0, d3d::FMT_UNKNOWN,
                                                      d3d::POOL_SCRATCH, dx::kD3DXDefault, dx::kD3DXDefault,
                                                      0, nullptr, nullptr, &texture),
              dx::kOk);
    EXPECT_EQ(texture, nullptr);
}

} // namespace

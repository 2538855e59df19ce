// The recording device's volume textures: the mip chain over three dimensions, box locks with row
// and slice pitches, compressed volumes stored as block rows, and the refused creations; and the
// block-row layout of compressed 2D and cube levels.
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace d3d = plat::d3d9;

namespace
{

class RecordingVolumeTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_direct3D = d3d::CreateRecordingDirect3D(32);
        ASSERT_NE(m_direct3D, nullptr);
        d3d::PresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        parameters.backBufferFormat = d3d::FMT_X8R8G8B8;
        d3d::Device* device = nullptr;
        ASSERT_EQ(m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0x44, parameters, &device),
                  d3d::kOk);
        m_device = static_cast<d3d::RecordingDevice*>(device);
    }
    void TearDown() override
    {
        if (m_device != nullptr)
        {
            m_device->Release();
        }
        m_direct3D->Release();
    }

    d3d::Direct3D* m_direct3D = nullptr;
    d3d::RecordingDevice* m_device = nullptr;
};

TEST_F(RecordingVolumeTextureTest, TheFullChainHalvesEveryDimensionDownToOne)
{
    d3d::VolumeTexture* volume = nullptr;
    ASSERT_EQ(m_device->CreateVolumeTexture(16, 8, 4, 0, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &volume),
              d3d::kOk);
    EXPECT_EQ(volume->GetType(), d3d::RTYPE_VOLUMETEXTURE);
    ASSERT_EQ(volume->GetLevelCount(), 5u);
    const uint32_t expected[5][3] = {{16, 8, 4}, {8, 4, 2}, {4, 2, 1}, {2, 1, 1}, {1, 1, 1}};
    for (uint32_t level = 0; level < 5; ++level)
    {
        d3d::VolumeDesc desc;
        ASSERT_EQ(volume->GetLevelDesc(level, desc), d3d::kOk);
        EXPECT_EQ(desc.width, expected[level][0]);
        EXPECT_EQ(desc.height, expected[level][1]);
        EXPECT_EQ(desc.depth, expected[level][2]);
        EXPECT_EQ(desc.format, d3d::FMT_A8R8G8B8);
        EXPECT_EQ(desc.pool, d3d::POOL_MANAGED);
    }
    d3d::VolumeDesc none;
    EXPECT_EQ(volume->GetLevelDesc(5, none), d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->GetLog()
                  .Find("CreateVolumeTexture")
                  .at(0)
                  .rfind("CreateVolumeTexture(16, 8, 4, 0, 0x0, 21, 1, #", 0),
              0u);
    volume->Release();
}

TEST_F(RecordingVolumeTextureTest, ABoxLockSeesTheTexelsWrittenThroughTheWholeLock)
{
    d3d::VolumeTexture* volume = nullptr;
    ASSERT_EQ(m_device->CreateVolumeTexture(4, 4, 4, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &volume),
              d3d::kOk);
    d3d::LockedBox whole;
    ASSERT_EQ(volume->LockBox(0, whole, nullptr, 0), d3d::kOk);
    EXPECT_EQ(whole.rowPitch, 16);
    EXPECT_EQ(whole.slicePitch, 64);
    auto* bytes = static_cast<uint8_t*>(whole.bits);
    for (int i = 0; i < 256; ++i)
    {
        bytes[i] = static_cast<uint8_t>(i);
    }
    EXPECT_EQ(volume->LockBox(0, whole, nullptr, 0), d3d::kErrorInvalidCall);
    ASSERT_EQ(volume->UnlockBox(0), d3d::kOk);

    d3d::Volume* level = nullptr;
    ASSERT_EQ(volume->GetVolumeLevel(0, &level), d3d::kOk);
    const d3d::Box box{1, 2, 3, 4, 3, 4};
    d3d::LockedBox part;
    ASSERT_EQ(level->LockBox(part, &box, d3d::LOCK_READONLY), d3d::kOk);
    // Slice 3, row 2, texel 1.
    EXPECT_EQ(static_cast<uint8_t*>(part.bits)[0], 3 * 64 + 2 * 16 + 4);
    ASSERT_EQ(level->UnlockBox(), d3d::kOk);
    const d3d::Box outside{0, 0, 5, 1, 0, 1};
    EXPECT_EQ(level->LockBox(part, &outside, 0), d3d::kErrorInvalidCall);
    level->Release();
    volume->Release();
}

TEST_F(RecordingVolumeTextureTest, CompressedLevelsHoldWholeBlocks)
{
    d3d::VolumeTexture* volume = nullptr;
    ASSERT_EQ(m_device->CreateVolumeTexture(8, 8, 2, 0, 0, d3d::FMT_DXT5, d3d::POOL_MANAGED, &volume),
              d3d::kOk);
    ASSERT_EQ(volume->GetLevelCount(), 4u);
    d3d::LockedBox top;
    ASSERT_EQ(volume->LockBox(0, top, nullptr, 0), d3d::kOk);
    EXPECT_EQ(top.rowPitch, 32);
    EXPECT_EQ(top.slicePitch, 64);
    ASSERT_EQ(volume->UnlockBox(0), d3d::kOk);
    // A 1x1 level still holds one 16-byte block per slice.
    d3d::LockedBox last;
    ASSERT_EQ(volume->LockBox(3, last, nullptr, 0), d3d::kOk);
    EXPECT_EQ(last.rowPitch, 16);
    std::memset(last.bits, 0xAB, 16);
    ASSERT_EQ(volume->UnlockBox(3), d3d::kOk);
    volume->Release();
}

TEST_F(RecordingVolumeTextureTest, ImpossibleVolumesAreRefused)
{
    d3d::VolumeTexture* volume = nullptr;
    EXPECT_EQ(m_device->CreateVolumeTexture(4, 4, 0, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &volume),
              d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->CreateVolumeTexture(4, 4, 4, 1, 0, d3d::FMT_D24S8, d3d::POOL_DEFAULT, &volume),
              d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->CreateVolumeTexture(4, 4, 4, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_A8R8G8B8,
                                            d3d::POOL_DEFAULT, &volume),
              d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->CreateVolumeTexture(4, 4, 4, 1, 0, d3d::FMT_UNKNOWN, d3d::POOL_MANAGED, &volume),
              d3d::kErrorInvalidCall);
    EXPECT_EQ(volume, nullptr);
}

} // namespace

namespace
{

TEST_F(RecordingVolumeTextureTest, CompressedTextureLevelsAreBlockRowsDownToOneBlock)
{
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 0, 0, d3d::FMT_DXT1, d3d::POOL_MANAGED, &texture), d3d::kOk);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    const int32_t pitches[4] = {16, 8, 8, 8};
    for (uint32_t level = 0; level < 4; ++level)
    {
        d3d::LockedRect locked;
        ASSERT_EQ(texture->LockRect(level, locked, nullptr, 0), d3d::kOk);
        EXPECT_EQ(locked.pitch, pitches[level]) << level;
        // The whole block is writable even on the 1x1 level.
        std::memset(locked.bits, 0x5A, static_cast<size_t>(locked.pitch) * (level == 0 ? 2 : 1));
        ASSERT_EQ(texture->UnlockRect(level), d3d::kOk);
    }
    const d3d::Rect offBlock{2, 0, 4, 4};
    d3d::LockedRect locked;
    EXPECT_EQ(texture->LockRect(0, locked, &offBlock, 0), d3d::kErrorInvalidCall);
    texture->Release();

    d3d::CubeTexture* cube = nullptr;
    ASSERT_EQ(m_device->CreateCubeTexture(4, 0, 0, d3d::FMT_DXT5, d3d::POOL_MANAGED, &cube), d3d::kOk);
    ASSERT_EQ(cube->LockRect(d3d::CUBEMAP_FACE_NEGATIVE_Y, 2, locked, nullptr, 0), d3d::kOk);
    EXPECT_EQ(locked.pitch, 16);
    std::memset(locked.bits, 0x5A, 16);
    ASSERT_EQ(cube->UnlockRect(d3d::CUBEMAP_FACE_NEGATIVE_Y, 2), d3d::kOk);
    cube->Release();
}

} // namespace

// Textures from files through the D3DX substitute with the engine's readers installed: DDS cube
// maps, volumes and DXT5 with their mip chains, TGA and BMP with a box-filtered chain, DXT files
// without mips with one filtered and encoded again, the image information of each, and malformed
// files refused without a texture.
#include "engine/dx9/NiDX9ImageDecoders.h"
#include "core/image/DxtBlockCodec.h"
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3dx/D3DXTexture.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/ImageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace d3d = plat::d3d9;
namespace dx = plat::d3dx;

namespace
{

constexpr uint32_t kArgbMasks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};

// File bytes of an A8R8G8B8 level: texel i of level `salt` is (i, salt, 3i, 255 - i) as B, G, R, A.
std::vector<uint8_t> ArgbLevel(uint32_t texels, uint8_t salt)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < texels; ++i)
    {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(i), salt, static_cast<uint8_t>(3 * i),
                                   static_cast<uint8_t>(255 - i)});
    }
    return bytes;
}

// An 8x8 DXT5 file with its four levels: 64, 16, 16 and 16 bytes of blocks.
imagetest::DdsOptions Dxt5WithMips()
{
    imagetest::DdsOptions options;
    options.width = 8;
    options.height = 8;
    options.fourCC = imagetest::FourCC("DXT5");
    options.mipCount = 4;
    options.mipmapCaps = true;
    options.flags = 0x1007 | 0x20000;
    return options;
}

class NiDX9ImageDecodersTest : public EngineTest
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

    d3d::Direct3D* m_direct3D = nullptr;
    d3d::Device* m_device = nullptr;
};

// The bytes of one locked 2D level, rows packed.
std::vector<uint8_t> LevelBytes(d3d::Texture* texture, uint32_t level, uint32_t rowBytes, uint32_t rows)
{
    d3d::LockedRect locked;
    EXPECT_EQ(texture->LockRect(level, locked, nullptr, d3d::LOCK_READONLY), d3d::kOk);
    std::vector<uint8_t> bytes;
    for (uint32_t row = 0; row < rows; ++row)
    {
        const auto* start = static_cast<const uint8_t*>(locked.bits) + row * locked.pitch;
        bytes.insert(bytes.end(), start, start + rowBytes);
    }
    texture->UnlockRect(level);
    return bytes;
}

TEST_F(NiDX9ImageDecodersTest, ADdsCubeMapKeepsItsFacesLevelsAndTexels)
{
    imagetest::DdsOptions options;
    options.width = 4;
    options.height = 4;
    options.bitCount = 32;
    std::memcpy(options.masks, kArgbMasks, sizeof(kArgbMasks));
    options.alphaPixels = true;
    options.mipCount = 3;
    options.mipmapCaps = true;
    options.cubeMap = true;
    options.flags = 0x1007 | 0x20000;
    std::vector<uint8_t> payload;
    for (uint8_t face = 0; face < 6; ++face)
    {
        for (uint32_t level = 0, edge = 4; level < 3; ++level, edge /= 2)
        {
            const std::vector<uint8_t> bytes =
                ArgbLevel(edge * edge, static_cast<uint8_t>(face * 16 + level));
            payload.insert(payload.end(), bytes.begin(), bytes.end());
        }
    }
    const std::vector<uint8_t> file = imagetest::WriteDds(options, payload);

    dx::ImageInfo info;
    ASSERT_EQ(dx::D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<uint32_t>(file.size()), &info),
              dx::kOk);
    EXPECT_EQ(info.resourceType, d3d::RTYPE_CUBETEXTURE);
    EXPECT_EQ(info.format, d3d::FMT_A8R8G8B8);
    EXPECT_EQ(info.mipLevels, 3u);
    EXPECT_EQ(info.width, 4u);
    EXPECT_EQ(info.imageFileFormat, dx::ImageFileFormat::Dds);

    d3d::CubeTexture* cube = nullptr;
    ASSERT_EQ(dx::D3DXCreateCubeTextureFromFileInMemory(m_device, file.data(),
                                                        static_cast<uint32_t>(file.size()), &cube),
              dx::kOk);
    ASSERT_EQ(cube->GetLevelCount(), 3u);
    d3d::SurfaceDesc desc;
    cube->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.format, d3d::FMT_A8R8G8B8);
    EXPECT_EQ(desc.pool, d3d::POOL_MANAGED);
    for (uint32_t face = 0; face < 6; ++face)
    {
        for (uint32_t level = 0, edge = 4; level < 3; ++level, edge /= 2)
        {
            d3d::LockedRect locked;
            ASSERT_EQ(cube->LockRect(static_cast<d3d::CubeMapFace>(face), level, locked, nullptr, 0),
                      d3d::kOk);
            const std::vector<uint8_t> want = ArgbLevel(edge * edge, static_cast<uint8_t>(face * 16 + level));
            for (uint32_t y = 0; y < edge; ++y)
            {
                EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(locked.bits) + y * locked.pitch,
                                      want.data() + y * edge * 4, edge * 4),
                          0)
                    << face << " " << level << " " << y;
            }
            cube->UnlockRect(static_cast<d3d::CubeMapFace>(face), level);
        }
    }
    cube->Release();

    // A cube map is not a volume.
    d3d::VolumeTexture* volume = nullptr;
    EXPECT_EQ(dx::D3DXCreateVolumeTextureFromFileInMemory(m_device, file.data(),
                                                          static_cast<uint32_t>(file.size()), &volume),
              dx::kErrorInvalidData);
    EXPECT_EQ(volume, nullptr);
}

TEST_F(NiDX9ImageDecodersTest, ADdsVolumeKeepsItsSlicesAndLevels)
{
    imagetest::DdsOptions options;
    options.width = 4;
    options.height = 2;
    options.depth = 4;
    options.bitCount = 32;
    std::memcpy(options.masks, kArgbMasks, sizeof(kArgbMasks));
    options.alphaPixels = true;
    options.mipCount = 3;
    options.mipmapCaps = true;
    options.flags = 0x1007 | 0x20000 | 0x800000;
    options.caps2 = 0x200000;
    // Levels 4x2x4, 2x1x2, 1x1x1; slice z of level l has salt 10 * l + z.
    const uint32_t sizes[3][3] = {{4, 2, 4}, {2, 1, 2}, {1, 1, 1}};
    std::vector<uint8_t> payload;
    for (uint32_t level = 0; level < 3; ++level)
    {
        for (uint32_t z = 0; z < sizes[level][2]; ++z)
        {
            const std::vector<uint8_t> slice =
                ArgbLevel(sizes[level][0] * sizes[level][1], static_cast<uint8_t>(10 * level + z));
            payload.insert(payload.end(), slice.begin(), slice.end());
        }
    }
    const std::vector<uint8_t> file = imagetest::WriteDds(options, payload);

    dx::ImageInfo info;
    ASSERT_EQ(dx::D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<uint32_t>(file.size()), &info),
              dx::kOk);
    EXPECT_EQ(info.resourceType, d3d::RTYPE_VOLUMETEXTURE);
    EXPECT_EQ(info.depth, 4u);
    EXPECT_EQ(info.mipLevels, 3u);

    d3d::VolumeTexture* volume = nullptr;
    ASSERT_EQ(dx::D3DXCreateVolumeTextureFromFileInMemory(m_device, file.data(),
                                                          static_cast<uint32_t>(file.size()), &volume),
              dx::kOk);
    ASSERT_EQ(volume->GetLevelCount(), 3u);
    for (uint32_t level = 0; level < 3; ++level)
    {
        d3d::VolumeDesc desc;
        ASSERT_EQ(volume->GetLevelDesc(level, desc), d3d::kOk);
        EXPECT_EQ(desc.width, sizes[level][0]);
        EXPECT_EQ(desc.height, sizes[level][1]);
        EXPECT_EQ(desc.depth, sizes[level][2]);
        EXPECT_EQ(desc.format, d3d::FMT_A8R8G8B8);
        d3d::LockedBox locked;
        ASSERT_EQ(volume->LockBox(level, locked, nullptr, 0), d3d::kOk);
        for (uint32_t z = 0; z < sizes[level][2]; ++z)
        {
            const std::vector<uint8_t> want =
                ArgbLevel(sizes[level][0] * sizes[level][1], static_cast<uint8_t>(10 * level + z));
            for (uint32_t y = 0; y < sizes[level][1]; ++y)
            {
                EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(locked.bits) + z * locked.slicePitch +
                                          y * locked.rowPitch,
                                      want.data() + y * sizes[level][0] * 4, sizes[level][0] * 4),
                          0)
                    << level << " " << z << " " << y;
            }
        }
        volume->UnlockBox(level);
    }
    volume->Release();

    // A truncated volume is refused whole.
    const std::vector<uint8_t> cut(file.begin(), file.end() - 4);
    EXPECT_EQ(dx::D3DXCreateVolumeTextureFromFileInMemory(m_device, cut.data(),
                                                          static_cast<uint32_t>(cut.size()), &volume),
              dx::kErrorInvalidData);
    EXPECT_EQ(volume, nullptr);
}

TEST_F(NiDX9ImageDecodersTest, ADxt5FileKeepsItsBlocksInEveryLevel)
{
    const imagetest::DdsOptions options = Dxt5WithMips();
    const uint8_t alphaIndices[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
    const uint8_t indices[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0};
    // 4, 1, 1 and 1 blocks.
    std::vector<std::vector<uint8_t>> levels;
    std::vector<uint8_t> payload;
    for (uint32_t level = 0; level < 4; ++level)
    {
        std::vector<uint8_t> bytes;
        for (uint32_t block = 0; block < (level == 0 ? 4u : 1u); ++block)
        {
            const std::vector<uint8_t> b = imagetest::Dxt5Block(
                static_cast<uint8_t>(200 - level * 10 - block), static_cast<uint8_t>(block), alphaIndices,
                static_cast<uint16_t>(0xF800 + level), 0x001F, indices);
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        payload.insert(payload.end(), bytes.begin(), bytes.end());
        levels.push_back(bytes);
    }
    const std::vector<uint8_t> file = imagetest::WriteDds(options, payload);

    d3d::Texture* texture = nullptr;
    ASSERT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, file.data(), static_cast<uint32_t>(file.size()),
                                                    &texture),
              dx::kOk);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    d3d::SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.format, d3d::FMT_DXT5);
    EXPECT_EQ(desc.width, 8u);
    EXPECT_EQ(LevelBytes(texture, 0, 32, 2), levels[0]);
    for (uint32_t level = 1; level < 4; ++level)
    {
        EXPECT_EQ(LevelBytes(texture, level, 16, 1), levels[level]) << level;
    }
    texture->Release();
}

uint32_t Channel(uint32_t texel, int channel)
{
    return (texel >> (8 * channel)) & 0xFF;
}

// A8R8G8B8 words of a DXT level of a texture, decoded as a graphics card reads them.
std::vector<uint32_t> DecodeDxtTextureLevel(d3d::Texture* texture, uint32_t level, d3d::Format format)
{
    d3d::SurfaceDesc desc;
    texture->GetLevelDesc(level, desc);
    const uint32_t blockBytes = format == d3d::FMT_DXT1 ? 8 : 16;
    const uint32_t blocksWide = (desc.width + 3) / 4;
    const std::vector<uint8_t> bytes =
        LevelBytes(texture, level, blocksWide * blockBytes, (desc.height + 3) / 4);
    std::vector<uint32_t> pixels(static_cast<size_t>(desc.width) * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y)
    {
        for (uint32_t x = 0; x < desc.width; ++x)
        {
            const uint8_t* block = bytes.data() + ((y / 4) * blocksWide + x / 4) * blockBytes;
            uint32_t texels[16];
            if (format == d3d::FMT_DXT1)
            {
                tessmor::DecodeDxt1Block(texels, block, true);
            }
            else if (format == d3d::FMT_DXT3)
            {
                tessmor::DecodeDxt3Block(texels, block, true);
            }
            else
            {
                tessmor::DecodeDxt5Block(texels, block);
            }
            pixels[y * desc.width + x] = texels[(y % 4) * 4 + x % 4];
        }
    }
    return pixels;
}

// A DXT file without mips whose colours lie on one line, as a block's palette does (red rising as
// green falls): a fine checkerboard, which only a true average removes, over a shallow diagonal
// ramp. Alpha is a checkerboard too (DXT1: transparent on the left quarter instead).
std::vector<uint8_t> DxtFileWithoutMips(d3d::Format format, uint32_t width, uint32_t height)
{
    const auto texel = [&](uint32_t x, uint32_t y)
    {
        const bool odd = (x + y) % 2 != 0;
        const uint32_t t = 96 + (x + y) * 40 / (width + height) + (odd ? 60 : 0);
        const uint32_t alpha = format == d3d::FMT_DXT1 ? (x < width / 4 ? 0u : 255u) : (odd ? 224u : 32u);
        return (alpha << 24) | (t << 16) | ((255 - t) << 8) | 0x60u;
    };
    std::vector<uint8_t> payload;
    for (uint32_t by = 0; by < (height + 3) / 4; ++by)
    {
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx)
        {
            uint32_t pixels[16];
            for (uint32_t i = 0; i < 16; ++i)
            {
                pixels[i] = texel(std::min(width - 1, 4 * bx + i % 4), std::min(height - 1, 4 * by + i / 4));
            }
            uint8_t block[16] = {};
            if (format == d3d::FMT_DXT1)
            {
                tessmor::EncodeColorBlock(1, block, pixels, 2);
                payload.insert(payload.end(), block, block + 8);
                continue;
            }
            if (format == d3d::FMT_DXT3)
            {
                tessmor::EncodeDxt3AlphaBlock(block, pixels);
            }
            else
            {
                tessmor::EncodeDxt5AlphaBlock(block, pixels);
            }
            tessmor::EncodeColorBlock(0, block + 8, pixels, 2);
            payload.insert(payload.end(), block, block + 16);
        }
    }
    imagetest::DdsOptions options;
    options.width = width;
    options.height = height;
    options.fourCC = static_cast<uint32_t>(format);
    return imagetest::WriteDds(options, payload);
}

// Each generated level of a DXT file without mips is the box-filtered level above it, encoded
// again in the file's format: its texels are the 2x2 means of the decoded level above within the
// block encoding's error, down to one texel that holds the whole picture's mean.
TEST_F(NiDX9ImageDecodersTest, ADxtFileWithoutMipsGetsAFilteredChainInItsOwnFormat)
{
    struct ChainCase
    {
        d3d::Format format;
        uint32_t width;
        uint32_t height;
        uint32_t levels;
    };
    const ChainCase cases[] = {
        {d3d::FMT_DXT1, 32, 16, 6},
        {d3d::FMT_DXT3, 16, 16, 5},
        {d3d::FMT_DXT5, 16, 16, 5},
        {d3d::FMT_DXT5, 12, 20, 5},
    };
    // Encoding error of smooth blocks: 5-6-5 endpoints and thirds between them.
    constexpr int kColourTolerance = 12;
    // DXT3 keeps 4 bits of alpha; DXT5 interpolates in sevenths.
    constexpr int kAlphaTolerance = 18;
    for (const ChainCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
        const std::vector<uint8_t> file = DxtFileWithoutMips(c.format, c.width, c.height);
        dx::ImageInfo info;
        ASSERT_EQ(
            dx::D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<uint32_t>(file.size()), &info),
            dx::kOk);
        EXPECT_EQ(info.mipLevels, 1u);
        d3d::Texture* texture = nullptr;
        ASSERT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, file.data(),
                                                        static_cast<uint32_t>(file.size()), &texture),
                  dx::kOk);
        ASSERT_EQ(texture->GetLevelCount(), c.levels);
        std::vector<uint32_t> above = DecodeDxtTextureLevel(texture, 0, c.format);
        const std::vector<uint32_t> top = above;
        uint32_t aboveWidth = c.width;
        uint32_t aboveHeight = c.height;
        for (uint32_t level = 1; level < c.levels; ++level)
        {
            d3d::SurfaceDesc desc;
            texture->GetLevelDesc(level, desc);
            EXPECT_EQ(desc.format, c.format);
            ASSERT_EQ(desc.width, std::max(1u, aboveWidth / 2)) << level;
            ASSERT_EQ(desc.height, std::max(1u, aboveHeight / 2)) << level;
            const std::vector<uint32_t> decoded = DecodeDxtTextureLevel(texture, level, c.format);
            for (uint32_t y = 0; y < desc.height; ++y)
            {
                for (uint32_t x = 0; x < desc.width; ++x)
                {
                    const uint32_t x1 = std::min(aboveWidth - 1, 2 * x + 1);
                    const uint32_t y1 = std::min(aboveHeight - 1, 2 * y + 1);
                    const uint32_t got = decoded[y * desc.width + x];
                    for (int channel = 0; channel < 4; ++channel)
                    {
                        const int mean =
                            static_cast<int>((Channel(above[2 * y * aboveWidth + 2 * x], channel) +
                                              Channel(above[2 * y * aboveWidth + x1], channel) +
                                              Channel(above[y1 * aboveWidth + 2 * x], channel) +
                                              Channel(above[y1 * aboveWidth + x1], channel) + 2) /
                                             4);
                        if (channel == 3 && c.format == d3d::FMT_DXT1)
                        {
                            // One bit of alpha: a half-covered texel is opaque, and transparent is black.
                            EXPECT_EQ(Channel(got, 3), mean >= 128 ? 255u : 0u)
                                << level << " " << x << "," << y;
                            if (mean < 128)
                            {
                                EXPECT_EQ(got, 0u) << level << " " << x << "," << y;
                            }
                            continue;
                        }
                        if (c.format == d3d::FMT_DXT1 && Channel(got, 3) == 0)
                        {
                            continue;
                        }
                        EXPECT_NEAR(static_cast<int>(Channel(got, channel)), mean,
                                    channel == 3 ? kAlphaTolerance : kColourTolerance)
                            << "level " << level << " texel " << x << "," << y << " channel " << channel;
                    }
                }
            }
            above = decoded;
            aboveWidth = desc.width;
            aboveHeight = desc.height;
        }
        // The last texel still shows the picture's colour: its green is the top level's mean green
        // (where halving drops no odd row and no transparent texel darkens the mean).
        uint32_t green = 0;
        for (const uint32_t texel : top)
        {
            green += Channel(texel, 1);
        }
        const bool evenHalvings = (c.width & (c.width - 1)) == 0 && (c.height & (c.height - 1)) == 0;
        if (c.format != d3d::FMT_DXT1 && evenHalvings)
        {
            EXPECT_NEAR(static_cast<int>(Channel(above[0], 1)), static_cast<int>(green / top.size()),
                        kColourTolerance);
        }
        texture->Release();
    }
}

TEST_F(NiDX9ImageDecodersTest, ATgaGetsABoxFilteredChainAtItsOwnSize)
{
    const imagetest::Image image = imagetest::MakePattern(5, 3, 7);
    imagetest::TgaOptions options;
    options.depth = 32;
    const std::vector<uint8_t> file = imagetest::WriteTgaTrueColor(image, options);

    dx::ImageInfo info;
    ASSERT_EQ(dx::D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<uint32_t>(file.size()), &info),
              dx::kOk);
    EXPECT_EQ(info.imageFileFormat, dx::ImageFileFormat::Tga);
    EXPECT_EQ(info.format, d3d::FMT_A8R8G8B8);
    EXPECT_EQ(info.mipLevels, 1u);

    d3d::Texture* texture = nullptr;
    ASSERT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, file.data(), static_cast<uint32_t>(file.size()),
                                                    &texture),
              dx::kOk);
    // 5x3, 2x1, 1x1.
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    d3d::SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 5u);
    EXPECT_EQ(desc.height, 3u);
    EXPECT_EQ(desc.format, d3d::FMT_A8R8G8B8);
    const std::vector<uint8_t> top = LevelBytes(texture, 0, 20, 3);
    for (uint32_t y = 0; y < 3; ++y)
    {
        for (uint32_t x = 0; x < 5; ++x)
        {
            const imagetest::Rgba want = image.At(x, y);
            const uint8_t* got = top.data() + (y * 5 + x) * 4;
            EXPECT_EQ(got[0], want.b);
            EXPECT_EQ(got[1], want.g);
            EXPECT_EQ(got[2], want.r);
            EXPECT_EQ(got[3], want.a);
        }
    }
    // Level 1 texel (1, 0) averages texels (2..3, 0..1) of the top level.
    const std::vector<uint8_t> second = LevelBytes(texture, 1, 8, 1);
    const auto average = [&](int channel)
    {
        int sum = 0;
        for (uint32_t y = 0; y < 2; ++y)
        {
            for (uint32_t x = 2; x < 4; ++x)
            {
                sum += top[(y * 5 + x) * 4 + channel];
            }
        }
        return (sum + 2) / 4;
    };
    for (int channel = 0; channel < 4; ++channel)
    {
        EXPECT_NEAR(second[4 + channel], average(channel), 1) << channel;
    }
    texture->Release();
}

// Every texel of every generated level is the rounded mean of its 2x2 block one level up (its
// 2x1 or 1x2 block where that level is one texel wide or high), over an odd width whose rows are
// long enough for the filter's four-texel steps and their leftovers.
TEST_F(NiDX9ImageDecodersTest, EveryTexelOfAGeneratedChainAveragesItsBlockExactly)
{
    const imagetest::Image image = imagetest::MakePattern(37, 10, 11);
    imagetest::TgaOptions options;
    options.depth = 32;
    const std::vector<uint8_t> file = imagetest::WriteTgaTrueColor(image, options);
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, file.data(), static_cast<uint32_t>(file.size()),
                                                    &texture),
              dx::kOk);
    // 37x10, 18x5, 9x2, 4x1, 2x1, 1x1.
    ASSERT_EQ(texture->GetLevelCount(), 6u);
    uint32_t width = 37;
    uint32_t height = 10;
    std::vector<uint8_t> above = LevelBytes(texture, 0, width * 4, height);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const imagetest::Rgba want = image.At(x, y);
            const uint8_t* got = above.data() + (y * width + x) * 4;
            ASSERT_EQ((std::vector<uint8_t>{got[0], got[1], got[2], got[3]}),
                      (std::vector<uint8_t>{want.b, want.g, want.r, want.a}))
                << x << ", " << y;
        }
    }
    for (uint32_t level = 1; level < 6; ++level)
    {
        const uint32_t stepX = width > 1 ? 2 : 1;
        const uint32_t stepY = height > 1 ? 2 : 1;
        const uint32_t levelWidth = std::max(1u, width / 2);
        const uint32_t levelHeight = std::max(1u, height / 2);
        const std::vector<uint8_t> got = LevelBytes(texture, level, levelWidth * 4, levelHeight);
        for (uint32_t y = 0; y < levelHeight; ++y)
        {
            for (uint32_t x = 0; x < levelWidth; ++x)
            {
                for (uint32_t channel = 0; channel < 4; ++channel)
                {
                    uint32_t sum = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy)
                    {
                        for (uint32_t dx = 0; dx < 2; ++dx)
                        {
                            const uint32_t sx = x * stepX + (stepX == 2 ? dx : 0);
                            const uint32_t sy = y * stepY + (stepY == 2 ? dy : 0);
                            sum += above[(sy * width + sx) * 4 + channel];
                        }
                    }
                    ASSERT_EQ(got[(y * levelWidth + x) * 4 + channel], (sum + 2) / 4)
                        << "level " << level << " texel " << x << ", " << y << " channel " << channel;
                }
            }
        }
        above = got;
        width = levelWidth;
        height = levelHeight;
    }
    texture->Release();
}

// A 32-bit DDS without alpha becomes X8R8G8B8 with every alpha byte 255, its chain filtered from
// those opaque texels.
TEST_F(NiDX9ImageDecodersTest, AThirtyTwoBitDdsWithoutAlphaIsOpaqueInEveryLevel)
{
    imagetest::DdsOptions options;
    options.width = 12;
    options.height = 4;
    options.bitCount = 32;
    std::memcpy(options.masks, kArgbMasks, sizeof(kArgbMasks));
    options.masks[3] = 0;
    const std::vector<uint8_t> payload = ArgbLevel(12 * 4, 9);
    const std::vector<uint8_t> file = imagetest::WriteDds(options, payload);
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, file.data(), static_cast<uint32_t>(file.size()),
                                                    &texture),
              dx::kOk);
    d3d::SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.format, d3d::FMT_X8R8G8B8);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    const std::vector<uint8_t> top = LevelBytes(texture, 0, 48, 4);
    for (uint32_t i = 0; i < 48; ++i)
    {
        EXPECT_EQ(top[i * 4], payload[i * 4]) << i;
        EXPECT_EQ(top[i * 4 + 1], payload[i * 4 + 1]) << i;
        EXPECT_EQ(top[i * 4 + 2], payload[i * 4 + 2]) << i;
        EXPECT_EQ(top[i * 4 + 3], 255) << i;
    }
    const std::vector<uint8_t> second = LevelBytes(texture, 1, 24, 2);
    for (uint32_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(second[i * 4 + 3], 255) << i;
    }
    texture->Release();
}

TEST_F(NiDX9ImageDecodersTest, ATwentyFourBitBmpBecomesAnOpaqueTexture)
{
    const imagetest::Image image = imagetest::MakePattern(4, 2, 3);
    imagetest::BmpOptions options;
    options.bits = 24;
    const std::vector<uint8_t> file = imagetest::WriteBmp(image, options);

    dx::ImageInfo info;
    ASSERT_EQ(dx::D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<uint32_t>(file.size()), &info),
              dx::kOk);
    EXPECT_EQ(info.imageFileFormat, dx::ImageFileFormat::Bmp);
    EXPECT_EQ(info.format, d3d::FMT_R8G8B8);

    d3d::Texture* texture = nullptr;
    ASSERT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, file.data(), static_cast<uint32_t>(file.size()),
                                                    &texture),
              dx::kOk);
    d3d::SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.format, d3d::FMT_X8R8G8B8);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    const std::vector<uint8_t> top = LevelBytes(texture, 0, 16, 2);
    for (uint32_t y = 0; y < 2; ++y)
    {
        for (uint32_t x = 0; x < 4; ++x)
        {
            const imagetest::Rgba want = image.At(x, y);
            const uint8_t* got = top.data() + (y * 4 + x) * 4;
            EXPECT_EQ(got[0], want.b);
            EXPECT_EQ(got[1], want.g);
            EXPECT_EQ(got[2], want.r);
            EXPECT_EQ(got[3], 255);
        }
    }
    texture->Release();
}

// Every kind of TGA makes the same texture: its texels in the top level (16-bit colour as the
// reader widens it, alpha 255 without alpha in the file) and a chain whose second level averages
// the top level's 2x2 blocks.
TEST_F(NiDX9ImageDecodersTest, EveryKindOfTgaGivesItsTexelsAndChain)
{
    const imagetest::Image image = imagetest::MakePattern(10, 6, 13, true);
    imagetest::IndexedImage indexed = imagetest::MakeIndexedPattern(10, 6, 40, 4);
    struct Case
    {
        const char* name;
        uint8_t depth;
        bool grey;
        bool mapped;
        bool topDown;
        bool runLength;
    };
    const Case cases[] = {
        {"32 raw", 32, false, false, false, false},    {"32 rle top", 32, false, false, true, true},
        {"24 raw top", 24, false, false, true, false}, {"24 rle", 24, false, false, false, true},
        {"16 raw", 16, false, false, false, false},    {"15 rle", 15, false, false, false, true},
        {"grey", 8, true, false, true, false},         {"mapped 32-bit entries", 8, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        imagetest::TgaOptions options;
        options.depth = c.depth;
        options.topDown = c.topDown;
        options.runLength = c.runLength;
        options.colorMapEntrySize = 32;
        const std::vector<uint8_t> file = c.mapped ? imagetest::WriteTgaMapped(indexed, options)
                                          : c.grey ? imagetest::WriteTgaGrey(image, options)
                                                   : imagetest::WriteTgaTrueColor(image, options);
        d3d::Texture* texture = nullptr;
        ASSERT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, file.data(),
                                                        static_cast<uint32_t>(file.size()), &texture),
                  dx::kOk);
        const bool alpha = c.depth == 32 || c.mapped;
        d3d::SurfaceDesc desc;
        texture->GetLevelDesc(0, desc);
        EXPECT_EQ(desc.format, alpha ? d3d::FMT_A8R8G8B8 : d3d::FMT_X8R8G8B8);
        ASSERT_EQ(texture->GetLevelCount(), 4u);
        const std::vector<uint8_t> top = LevelBytes(texture, 0, 40, 6);
        for (uint32_t y = 0; y < 6; ++y)
        {
            for (uint32_t x = 0; x < 10; ++x)
            {
                imagetest::Rgba want = c.mapped ? indexed.palette[indexed.At(x, y)] : image.At(x, y);
                if (c.grey)
                {
                    want = {want.r, want.r, want.r, 255};
                }
                if (c.depth == 15 || c.depth == 16)
                {
                    want = {static_cast<uint8_t>(want.r & 0xF8), static_cast<uint8_t>(want.g & 0xF8),
                            static_cast<uint8_t>(want.b & 0xF8), 255};
                }
                if (!alpha)
                {
                    want.a = 255;
                }
                const uint8_t* got = top.data() + (y * 10 + x) * 4;
                ASSERT_EQ((std::vector<uint8_t>{got[0], got[1], got[2], got[3]}),
                          (std::vector<uint8_t>{want.b, want.g, want.r, want.a}))
                    << x << ", " << y;
            }
        }
        const std::vector<uint8_t> second = LevelBytes(texture, 1, 20, 3);
        for (uint32_t y = 0; y < 3; ++y)
        {
            for (uint32_t x = 0; x < 5; ++x)
            {
                for (uint32_t channel = 0; channel < 4; ++channel)
                {
                    uint32_t sum = 0;
                    for (uint32_t d = 0; d < 4; ++d)
                    {
                        sum += top[((2 * y + d / 2) * 10 + 2 * x + d % 2) * 4 + channel];
                    }
                    ASSERT_EQ(second[(y * 5 + x) * 4 + channel], (sum + 2) / 4) << x << ", " << y;
                }
            }
        }
        texture->Release();
    }
}

// A run-length TGA whose packets run out partway through is found bad only while its rows are
// written; the load still fails whole, leaving no texture.
TEST_F(NiDX9ImageDecodersTest, ATgaCutShortInItsRunsIsRefusedWithoutATexture)
{
    imagetest::TgaOptions options;
    options.depth = 32;
    options.runLength = true;
    const std::vector<uint8_t> whole =
        imagetest::WriteTgaTrueColor(imagetest::MakePattern(16, 16, 9), options);
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 5);
    d3d::Texture* texture = nullptr;
    EXPECT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, cut.data(), static_cast<uint32_t>(cut.size()),
                                                    &texture),
              dx::kErrorInvalidData);
    EXPECT_EQ(texture, nullptr);
    ASSERT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, whole.data(),
                                                    static_cast<uint32_t>(whole.size()), &texture),
              dx::kOk);
    ASSERT_NE(texture, nullptr);
    texture->Release();
}

// Levels stored as the texture keeps them are copied from where they lie in the file: a file short
// of any part of any level is refused whole by every loader, bytes after the last level belong to
// no level, and every level is locked with the promise that all its texels are written.
TEST_F(NiDX9ImageDecodersTest, ADdsWithMipsCutShortInAnyLevelIsRefusedAndTrailingBytesAreNoLevels)
{
    const imagetest::DdsOptions options = Dxt5WithMips();
    // Levels of 64, 16, 16 and 16 bytes.
    const uint32_t levelBytes[4] = {64, 16, 16, 16};
    std::vector<uint8_t> payload;
    for (uint32_t i = 0; i < 112; ++i)
    {
        payload.push_back(static_cast<uint8_t>(i * 7 + 3));
    }
    const std::vector<uint8_t> whole = imagetest::WriteDds(options, payload);

    struct Cut
    {
        size_t bytes;
        const char* what;
    };
    const Cut cuts[] = {{1, "the last level a byte short"},
                        {16, "the last level missing"},
                        {17, "the third level a byte short"},
                        {100, "the top level cut"}};
    for (const Cut& cut : cuts)
    {
        const std::vector<uint8_t> file(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut.bytes));
        const auto size = static_cast<uint32_t>(file.size());
        d3d::Texture* texture = nullptr;
        EXPECT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, file.data(), size, &texture),
                  dx::kErrorInvalidData)
            << cut.what;
        EXPECT_EQ(texture, nullptr) << cut.what;
        EXPECT_EQ(dx::D3DXCreateTextureFromFileInMemoryEx(
                      m_device, file.data(), size, 0, 0, 0, 0, d3d::FMT_UNKNOWN, d3d::POOL_MANAGED,
                      dx::kD3DXDefault, dx::kD3DXDefault, 0, nullptr, nullptr, &texture),
                  dx::kErrorInvalidData)
            << cut.what;
        EXPECT_EQ(texture, nullptr) << cut.what;
        d3d::VolumeTexture* volume = nullptr;
        EXPECT_EQ(dx::D3DXCreateVolumeTextureFromFileInMemory(m_device, file.data(), size, &volume),
                  dx::kErrorInvalidData)
            << cut.what;
        EXPECT_EQ(volume, nullptr) << cut.what;
        dx::ImageInfo info;
        EXPECT_EQ(dx::D3DXGetImageInfoFromFileInMemory(file.data(), size, &info), dx::kErrorInvalidData)
            << cut.what;
    }

    std::vector<uint8_t> longer = whole;
    longer.insert(longer.end(), 9, 0xEE);
    auto& log = dynamic_cast<d3d::RecordingDevice&>(*m_device).GetLog();
    log.Clear();
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, longer.data(),
                                                    static_cast<uint32_t>(longer.size()), &texture),
              dx::kOk);
    const std::vector<std::string> locks = log.Find("Texture::LockRect");
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    ASSERT_EQ(locks.size(), 4u);
    char promise[16];
    std::snprintf(promise, sizeof(promise), "0x%X)", d3d::LOCK_WRITES_EVERY_TEXEL);
    for (const std::string& lock : locks)
    {
        EXPECT_TRUE(lock.ends_with(promise)) << lock;
    }
    size_t offset = 0;
    for (uint32_t level = 0; level < 4; ++level)
    {
        const std::vector<uint8_t> expected(payload.begin() + static_cast<std::ptrdiff_t>(offset),
                                            payload.begin() +
                                                static_cast<std::ptrdiff_t>(offset + levelBytes[level]));
        EXPECT_EQ(LevelBytes(texture, level, level == 0 ? 32 : 16, level == 0 ? 2 : 1), expected) << level;
        offset += levelBytes[level];
    }
    texture->Release();
}

TEST_F(NiDX9ImageDecodersTest, MalformedFilesAreRefusedWithoutATexture)
{
    imagetest::DdsOptions options;
    options.width = 8;
    options.height = 8;
    options.fourCC = imagetest::FourCC("DXT1");
    const std::vector<uint8_t> whole = imagetest::WriteDds(options, std::vector<uint8_t>(32, 0x11));
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 1);
    const std::vector<uint8_t> noise(64, 0xEE);
    for (const std::vector<uint8_t>* file : {&cut, &noise})
    {
        d3d::Texture* texture = nullptr;
        EXPECT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, file->data(),
                                                        static_cast<uint32_t>(file->size()), &texture),
                  dx::kErrorInvalidData);
        EXPECT_EQ(texture, nullptr);
        dx::ImageInfo info;
        EXPECT_EQ(
            dx::D3DXGetImageInfoFromFileInMemory(file->data(), static_cast<uint32_t>(file->size()), &info),
            dx::kErrorInvalidData);
    }
    // A plain texture is not a cube map.
    d3d::CubeTexture* cube = nullptr;
    EXPECT_EQ(dx::D3DXCreateCubeTextureFromFileInMemory(m_device, whole.data(),
                                                        static_cast<uint32_t>(whole.size()), &cube),
              dx::kErrorInvalidData);
    EXPECT_EQ(cube, nullptr);

    // Without the engine's readers nothing is decoded.
    dx::SetImageDecoder(nullptr);
    d3d::Texture* texture = nullptr;
    EXPECT_EQ(dx::D3DXCreateTextureFromFileInMemory(m_device, whole.data(),
                                                    static_cast<uint32_t>(whole.size()), &texture),
              dx::kErrorInvalidData);
    EXPECT_EQ(texture, nullptr);
}

} // namespace

// Texture renderer data on the recording device: source textures (skipped levels, error images,
// size and format limits, direct loads of image files, persistent data from scene files), cube
// maps, rendered and dynamic textures, the texture preparer, and the renderer's texture slots.
#include "engine/core/NiDynamicTexture.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPersistentSrcTextureRendererData.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiStream.h"
#include "engine/dx9/resources/NiDX9Direct3DTexture.h"
#include "engine/dx9/resources/NiDX9PersistentSrcTextureRendererData.h"
#include "engine/dx9/resources/NiDX9RenderedTextureData.h"
#include "engine/dx9/resources/NiDX9SourceCubeMapData.h"
#include "engine/dx9/resources/NiDX9SourceTextureData.h"
#include "engine/dx9/resources/NiDX9TextureManager.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiPlaceholderImages.h"
#include "engine/scene/NiRenderedCubeMap.h"
#include "engine/scene/NiSourceCubeMap.h"
#include "tests/engine/core/MemoryStream.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"
#include "tests/support/ImageWriter.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
using Prefs = NiTexture::FormatPrefs;
using dx9test::DX9RendererTest;

std::vector<uint32_t>& AskedKinds()
{
    static std::vector<uint32_t> kinds;
    return kinds;
}

// The engine's images, with every kind asked for remembered.
NiPixelData* RecordingPlaceholder(uint32_t kind)
{
    AskedKinds().push_back(kind);
    return NiPlaceholderImages::DefaultPlaceholderFunction(kind);
}

Prefs MakePrefs(uint32_t layout, uint32_t alpha = Prefs::ALPHA_DEFAULT, uint32_t mip = Prefs::NO)
{
    Prefs prefs;
    prefs.m_ePixelLayout = layout;
    prefs.m_eAlphaFmt = alpha;
    prefs.m_eMipMapped = mip;
    return prefs;
}

// Pixel data whose every byte tells its level and position.
NiPixelDataPtr MakePixels(uint32_t width, uint32_t height, uint32_t levels = 1, uint32_t faces = 1,
                          const NiPixelFormat& format = NiPixelFormat::BGRA32)
{
    NiPixelDataPtr pixels = new NiPixelData(width, height, format, levels, faces);
    for (uint32_t face = 0; face < faces; ++face)
    {
        for (uint32_t level = 0; level < pixels->GetNumMipmapLevels(); ++level)
        {
            uint8_t* bytes = pixels->GetPixels(level, face);
            for (uint32_t i = 0; i < pixels->GetSizeInBytes(level, face); ++i)
            {
                bytes[i] = static_cast<uint8_t>(level * 40 + face * 7 + i);
            }
        }
    }
    return pixels;
}

class TextureDataTest : public DX9RendererTest
{
protected:
    // A one-level managed texture and its level's surface, both released by the caller; the
    // surface is null when the device refused either.
    struct OneLevel
    {
        d3d::Texture* texture = nullptr;
        d3d::Surface* surface = nullptr;
    };
    OneLevel MakeOneLevel(uint32_t width, uint32_t height, d3d::Format format)
    {
        OneLevel level;
        if (Device().CreateTexture(width, height, 1, 0, format, d3d::POOL_MANAGED, &level.texture) ==
            d3d::kOk)
            level.texture->GetSurfaceLevel(0, &level.surface);
        return level;
    }
    // Bytes 1, 2, 3... (wrapping), so that every copied byte shows where it came from.
    static std::vector<uint8_t> CountingBytes(size_t count)
    {
        std::vector<uint8_t> bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(i + 1);
        return bytes;
    }

    void SetUp() override
    {
        DX9RendererTest::SetUp();
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        AskedKinds().clear();
        NiPlaceholderImages::SetPlaceholderFunction(&RecordingPlaceholder);
    }
    void TearDown() override
    {
        NiPlaceholderImages::ResetPlaceholderFunction();
        m_textures.clear();
        if (m_spRenderer != nullptr)
        {
            m_spRenderer->SetMipmapSkipLevel(0);
        }
        DX9RendererTest::TearDown();
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
    }

    NiSourceTexture* SourceTexture(NiPixelData* pixels, const Prefs& prefs = MakePrefs(Prefs::TRUE_COLOR_32))
    {
        NiSourceTexturePtr texture = NiSourceTexture::Create(pixels, prefs);
        texture->SetDestroyAppDataFlag(false);
        m_textures.emplace_back(static_cast<NiTexture*>(texture));
        return texture;
    }

    NiDX9SourceTextureData* MakeData(NiSourceTexture* texture)
    {
        EXPECT_TRUE(m_spRenderer->CreateSourceTextureRendererData(texture));
        return static_cast<NiDX9SourceTextureData*>(NiDX9TextureData::GetFrom(texture));
    }

    // The bytes of level `level` of the data's Direct3D texture.
    std::vector<uint8_t> ReadLevel(NiDX9TextureData* data, uint32_t level, uint32_t bytes)
    {
        auto* texture = static_cast<d3d::Texture*>(data->GetD3DTexture());
        d3d::LockedRect locked;
        if (texture == nullptr || texture->LockRect(level, locked, nullptr, d3d::LOCK_READONLY) != d3d::kOk)
        {
            return {};
        }
        std::vector<uint8_t> out(static_cast<const uint8_t*>(locked.bits),
                                 static_cast<const uint8_t*>(locked.bits) + bytes);
        texture->UnlockRect(level);
        return out;
    }

    std::vector<NiTexturePtr> m_textures;
};

// ---------------------------------------------------------------------------------------------
// Format choice

TEST_F(TextureDataTest, SourceFormatsFollowTheirKindsOrder)
{
    NiPixelFormat descriptors[NiDX9TextureData::kFormatTableSize];
    for (uint32_t i = 0; i < NiDX9TextureData::kFormatTableSize; ++i)
    {
        NiDX9TextureData::CopyPixelFormat(descriptors[i], NiDX9TextureData::GetTableFormat(i));
    }
    const auto table = [&](std::initializer_list<uint32_t> present)
    {
        NiDX9TextureData::FormatTable t = {};
        for (const uint32_t i : present)
        {
            t[i] = &descriptors[i];
        }
        return std::vector<const NiPixelFormat*>(std::begin(t), std::end(t));
    };
    struct Case
    {
        const NiPixelFormat* source;
        Prefs prefs;
        std::vector<const NiPixelFormat*> table;
        int expected; // table index, -1 none
    };
    const Case cases[] = {
        // True colour: X8R8G8B8 first; without it A8R8G8B8.
        {&NiPixelFormat::RGB24, MakePrefs(Prefs::TRUE_COLOR_32), table({0, 1, 2, 5}), 2},
        {&NiPixelFormat::RGB24, MakePrefs(Prefs::TRUE_COLOR_32), table({0, 1, 5}), 5},
        // High colour asked: R5G6B5 before the 32-bit formats.
        {&NiPixelFormat::RGB24, MakePrefs(Prefs::HIGH_COLOR_16), table({1, 2, 5}), 1},
        // RGBA sources take the common list: A8R8G8B8, then A4R4G4B4 before A1R5G5B5.
        {&NiPixelFormat::RGBA32, MakePrefs(Prefs::TRUE_COLOR_32), table({3, 4, 5}), 5},
        {&NiPixelFormat::RGBA32, MakePrefs(Prefs::TRUE_COLOR_32), table({3, 4}), 4},
        {&NiPixelFormat::RGBA32, MakePrefs(Prefs::TRUE_COLOR_32, Prefs::BINARY), table({3, 4}), 3},
        // DXT data stays compressed unless colour is asked for.
        {&NiPixelFormat::DXT5, MakePrefs(Prefs::COMPRESSED), table({5, 8, 9, 10}), 10},
        {&NiPixelFormat::DXT1, MakePrefs(Prefs::PIX_DEFAULT), table({5, 8, 9, 10}), 8},
        {&NiPixelFormat::DXT5, MakePrefs(Prefs::TRUE_COLOR_32), table({5, 8, 9, 10}), 5},
        // Bump maps: V8U8 first for sources without luminance.
        {&NiPixelFormat::RGB24, MakePrefs(Prefs::BUMPMAP), table({11, 12, 13}), 11},
        // Nothing convertible: none.
        {&NiPixelFormat::RGB24, MakePrefs(Prefs::TRUE_COLOR_32), table({14, 15}), -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        NiDX9TextureData::FormatTable t = {};
        std::copy(c.table.begin(), c.table.end(), t);
        const NiPixelFormat* found = NiDX9TextureData::FindClosestSourceFormat(*c.source, c.prefs, t);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : &descriptors[c.expected]) << "case " << i;
    }
    // A source in big-endian order is refused outright.
    NiPixelFormat bigEndian = NiPixelFormat::RGBA32;
    bigEndian.SetLittleEndian(false);
    NiDX9TextureData::FormatTable all = {};
    for (uint32_t i = 0; i < NiDX9TextureData::kFormatTableSize; ++i)
    {
        all[i] = &descriptors[i];
    }
    EXPECT_EQ(NiDX9TextureData::FindClosestSourceFormat(bigEndian, MakePrefs(Prefs::TRUE_COLOR_32), all),
              nullptr);
}

TEST_F(TextureDataTest, DxtLevelsCopyWholeBlockRowsAndNeverReadPastTheLevel)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    struct Case
    {
        d3d::Format format;
        const NiPixelFormat* engine;
        uint32_t width;
        uint32_t height;
        size_t bytes; // a whole level
    };
    const Case cases[] = {
        {d3d::FMT_DXT1, &NiPixelFormat::DXT1, 8, 8, 32},  // 2 x 2 blocks of 8 bytes
        {d3d::FMT_DXT5, &NiPixelFormat::DXT5, 8, 4, 32},  // 2 x 1 blocks of 16 bytes
        {d3d::FMT_DXT1, &NiPixelFormat::DXT1, 2, 2, 8},   // one block for a 2 x 2 level
        {d3d::FMT_DXT3, &NiPixelFormat::DXT3, 12, 4, 48}, // 3 blocks in one row
    };
    for (const Case& c : cases)
    {
        const OneLevel level = MakeOneLevel(c.width, c.height, c.format);
        d3d::Texture* const texture = level.texture;
        d3d::Surface* const surface = level.surface;
        ASSERT_NE(surface, nullptr);
        const std::vector<uint8_t> source = CountingBytes(c.bytes);
        ASSERT_TRUE(NiDX9SourceTextureData::CopyLevelBytes(source.data(), source.size(), c.width, c.height, 0,
                                                           *c.engine, surface));
        d3d::LockedRect locked;
        ASSERT_EQ(surface->LockRect(locked, nullptr, d3d::LOCK_READONLY), d3d::kOk);
        EXPECT_EQ(std::memcmp(locked.bits, source.data(), c.bytes), 0) << c.format << " " << c.width;
        surface->UnlockRect();

        // A level that claims fewer bytes than its size copies only what it has.
        std::vector<uint8_t> shorter(c.bytes / 2, 0xEE);
        ASSERT_TRUE(NiDX9SourceTextureData::CopyLevelBytes(shorter.data(), shorter.size(), c.width, c.height,
                                                           0, *c.engine, surface));
        surface->Release();
        texture->Release();
    }
}

// A fresh level gets the bytes it is given and zeros wherever they do not reach, whether they
// cover it whole, stop short of its rows or are narrower than it.
TEST_F(TextureDataTest, FreshLevelsHoldTheCopiedBytesAndZerosBeyondThem)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    struct Case
    {
        const char* name;
        uint32_t width; // of the copied rows
        uint32_t height;
        size_t bytes;
    };
    constexpr uint32_t kSide = 4;
    const Case cases[] = {
        {"whole", kSide, kSide, kSide * kSide * 4},
        {"two rows", kSide, kSide, kSide * 2 * 4},
        {"narrower", 2, kSide, 2 * kSide * 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const OneLevel level = MakeOneLevel(kSide, kSide, d3d::FMT_A8R8G8B8);
        d3d::Texture* const texture = level.texture;
        d3d::Surface* const surface = level.surface;
        ASSERT_NE(surface, nullptr);
        const std::vector<uint8_t> source = CountingBytes(c.bytes);
        ASSERT_TRUE(NiDX9SourceTextureData::CopyLevelBytes(source.data(), source.size(), c.width, c.height, 4,
                                                           NiPixelFormat::BGRA32, surface));
        d3d::LockedRect locked;
        ASSERT_EQ(surface->LockRect(locked, nullptr, d3d::LOCK_READONLY), d3d::kOk);
        const auto* bytes = static_cast<const uint8_t*>(locked.bits);
        const size_t rowBytes = size_t{c.width} * 4;
        const size_t rows = c.bytes / rowBytes;
        for (uint32_t y = 0; y < kSide; ++y)
        {
            for (uint32_t x = 0; x < kSide * 4; ++x)
            {
                const bool copied = y < rows && x < rowBytes;
                const uint8_t expected = copied ? source[y * rowBytes + x] : uint8_t{0};
                ASSERT_EQ(bytes[y * static_cast<size_t>(locked.pitch) + x], expected)
                    << "row " << y << " byte " << x;
            }
        }
        surface->UnlockRect();
        surface->Release();
        texture->Release();
    }
}

// ---------------------------------------------------------------------------------------------
// Source textures

TEST_F(TextureDataTest, SkippedLevelsShrinkTheTextureAndUploadFromTheSkippedLevel)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPixelDataPtr pixels = MakePixels(256, 128, 0);
    ASSERT_EQ(pixels->GetNumMipmapLevels(), 9u);
    m_spRenderer->SetMipmapSkipLevel(2);
    NiDX9SourceTextureData* data =
        MakeData(SourceTexture(pixels, MakePrefs(Prefs::TRUE_COLOR_32, Prefs::SMOOTH, Prefs::YES)));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetD3DTexture(), nullptr);
    EXPECT_EQ(data->GetWidth(), 64u);
    EXPECT_EQ(data->GetHeight(), 32u);
    EXPECT_EQ(data->GetD3DTexture()->GetLevelCount(), 7u);
    EXPECT_EQ(data->GetSkippedLevels(), 2u);
    EXPECT_FALSE(data->IsReplacementData());
    const std::vector<uint8_t> level0 = ReadLevel(data, 0, 64 * 32 * 4);
    ASSERT_EQ(level0.size(), 64u * 32 * 4);
    EXPECT_EQ(std::memcmp(level0.data(), pixels->GetPixels(2), level0.size()), 0);
    const std::vector<uint8_t> last = ReadLevel(data, 6, 4);
    EXPECT_EQ(std::memcmp(last.data(), pixels->GetPixels(8), 4), 0);
}

// RGBA32 has no layout of its own among the table's formats: the image converter turns it into
// A8R8G8B8 (blue, green, red, alpha in memory). Without a converter only a source that already has
// a table layout is taken; RGBA32 then becomes the format-error image.
TEST_F(TextureDataTest, RgbaSourcesReachTheDeviceThroughTheConverterOnly)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    const uint8_t rgba[16] = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                              0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80};
    const uint8_t bgra[16] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                              0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x80};
    const auto makeTexture = [&](const NiPixelFormat& format, const uint8_t* bytes)
    {
        NiPixelDataPtr pixels = new NiPixelData(2, 2, format, 1, 1);
        std::memcpy(pixels->GetPixels(), bytes, 16);
        return SourceTexture(pixels, MakePrefs(Prefs::TRUE_COLOR_32, Prefs::SMOOTH));
    };
    const NiPixelFormat* a8r8g8b8 = m_spRenderer->GetTextureFormatTable(0)[5];
    ASSERT_NE(a8r8g8b8, nullptr);

    NiDX9SourceTextureData* converted = MakeData(makeTexture(NiPixelFormat::RGBA32, rgba));
    ASSERT_NE(converted, nullptr);
    EXPECT_FALSE(converted->IsReplacementData());
    EXPECT_EQ(converted->GetPixelFormat(), *a8r8g8b8);
    EXPECT_EQ(ReadLevel(converted, 0, 16), std::vector<uint8_t>(bgra, bgra + 16));

    NiImageConverterBase::SetImageConverter(nullptr);
    AskedKinds().clear();
    NiDX9SourceTextureData* asItIs = MakeData(makeTexture(NiPixelFormat::BGRA32, bgra));
    ASSERT_NE(asItIs, nullptr);
    EXPECT_FALSE(asItIs->IsReplacementData());
    EXPECT_EQ(ReadLevel(asItIs, 0, 16), std::vector<uint8_t>(bgra, bgra + 16));
    EXPECT_TRUE(AskedKinds().empty());

    NiDX9SourceTextureData* refused = MakeData(makeTexture(NiPixelFormat::RGBA32, rgba));
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->IsReplacementData());
    EXPECT_EQ(AskedKinds(), std::vector<uint32_t>{NiDX9SourceTextureData::kErrorFormat});
}

TEST_F(TextureDataTest, ImagesTheDeviceCannotTakeBecomeErrorImages)
{
    dx9test::Profile().caps.textureCaps |= d3d::PTEXTURECAPS_POW2;
    ASSERT_NE(CreateRenderer(), nullptr);
    ASSERT_EQ(m_spRenderer->GetFlags() &
                  (NiRenderer::CAPS_NONPOW2_TEXT | NiRenderer::CAPS_NONPOW2_CONDITIONAL_TEXT),
              0u);

    struct Case
    {
        NiPixelDataPtr pixels;
        const char* file;
        uint32_t code;
    };
    const Case cases[] = {
        {MakePixels(300, 200), nullptr, NiDX9SourceTextureData::kErrorSize},
        {MakePixels(8192, 4), nullptr, NiDX9SourceTextureData::kErrorSize},
        {nullptr, "Textures/nothing-here.dds", NiDX9SourceTextureData::kErrorNoImage},
    };
    for (const Case& c : cases)
    {
        AskedKinds().clear();
        NiSourceTexture* texture = nullptr;
        if (c.pixels != nullptr)
        {
            texture = SourceTexture(c.pixels);
        }
        else
        {
            NiSourceTexturePtr fromFile =
                NiSourceTexture::Create(c.file, MakePrefs(Prefs::TRUE_COLOR_32), false);
            m_textures.emplace_back(static_cast<NiTexture*>(fromFile));
            texture = fromFile;
        }
        NiDX9SourceTextureData* data = MakeData(texture);
        ASSERT_NE(data, nullptr) << std::hex << c.code;
        EXPECT_TRUE(data->IsReplacementData()) << std::hex << c.code;
        EXPECT_EQ(AskedKinds(), std::vector<uint32_t>{c.code}) << std::hex << c.code;
        EXPECT_NE(data->GetD3DTexture(), nullptr);
        EXPECT_EQ(data->GetPixelFormat(), *m_spRenderer->GetDefaultTextureFormat(0));
    }
}

TEST_F(TextureDataTest, ThePreparerFlagsSizesThatAreNotPowersOfTwo)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiDX9TextureManager* manager = m_spRenderer->GetTextureManager();
    ASSERT_NE(manager, nullptr);
    bool created = false;
    bool mipmaps = true;
    bool notPowerOfTwo = false;
    NiSourceTexture* odd = SourceTexture(MakePixels(300, 256));
    EXPECT_NE(manager->PrepareTextureForRendering(odd, created, mipmaps, notPowerOfTwo), nullptr);
    EXPECT_TRUE(created);
    EXPECT_FALSE(mipmaps);
    EXPECT_TRUE(notPowerOfTwo);

    NiSourceTexture* even =
        SourceTexture(MakePixels(64, 64, 0), MakePrefs(Prefs::TRUE_COLOR_32, Prefs::SMOOTH, Prefs::YES));
    EXPECT_NE(manager->PrepareTextureForRendering(even, created, mipmaps, notPowerOfTwo), nullptr);
    EXPECT_TRUE(mipmaps);
    EXPECT_FALSE(notPowerOfTwo);
    EXPECT_NE(manager->PrepareTextureForRendering(even, created, mipmaps, notPowerOfTwo), nullptr);
    EXPECT_FALSE(created);
    EXPECT_EQ(manager->PrepareTextureForRendering(nullptr, created, mipmaps, notPowerOfTwo), nullptr);
    EXPECT_EQ(manager->GetTextureFormat(even), d3d::FMT_A8R8G8B8);
    EXPECT_TRUE(m_spRenderer->IsTextureReady(even));
}

TEST_F(TextureDataTest, ChangedPixelDataIsUploadedAgain)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPixelDataPtr pixels = MakePixels(4, 4);
    NiSourceTexture* texture = SourceTexture(pixels);
    texture->SetStatic(false);
    NiDX9SourceTextureData* data = MakeData(texture);
    ASSERT_NE(data, nullptr);
    pixels->GetPixels()[0] = 0xAB;
    pixels->MarkAsChanged();
    bool created = false;
    bool mipmaps = false;
    bool notPowerOfTwo = false;
    m_spRenderer->GetTextureManager()->PrepareTextureForRendering(texture, created, mipmaps, notPowerOfTwo);
    EXPECT_EQ(ReadLevel(data, 0, 1), std::vector<uint8_t>{0xAB});
}

TEST_F(TextureDataTest, ImageFilesLoadStraightThroughD3DX)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    ScopedTempFolder folder;
    const imagetest::Image image = imagetest::MakePattern(16, 8, 3);
    imagetest::DdsOptions dds;
    dds.width = 8;
    dds.height = 8;
    dds.fourCC = imagetest::FourCC("DXT1");
    std::vector<uint8_t> blocks;
    const uint8_t indices[16] = {};
    for (int i = 0; i < 4; ++i)
    {
        const std::vector<uint8_t> block = imagetest::Dxt1Block(0xF800, 0x001F, indices);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    struct Case
    {
        std::string name;
        std::vector<uint8_t> bytes;
        d3d::Format format;
        uint32_t width;
    };
    const Case cases[] = {
        {"grass.bmp", imagetest::WriteBmp(image, imagetest::BmpOptions{}), d3d::FMT_X8R8G8B8, 16},
        {"stone.TGA", imagetest::WriteTgaTrueColor(image, imagetest::TgaOptions{}), d3d::FMT_X8R8G8B8, 16},
        {"sand.dds", imagetest::WriteDds(dds, blocks), d3d::FMT_DXT1, 8},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder.Path() + "/" + c.name;
        ASSERT_TRUE(imagetest::WriteFile(path, c.bytes));
        NiSourceTexturePtr texture =
            NiSourceTexture::Create(path.c_str(), MakePrefs(Prefs::TRUE_COLOR_32), true);
        m_textures.emplace_back(static_cast<NiTexture*>(texture));
        NiDX9SourceTextureData* data = MakeData(texture);
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_FALSE(data->IsReplacementData()) << c.name;
        EXPECT_EQ(NiDX9TextureData::GetD3DFormat(data->GetPixelFormat()), c.format) << c.name;
        EXPECT_EQ(data->GetWidth(), c.width) << c.name;
        ASSERT_NE(data->GetD3DTexture(), nullptr);
    }
    NiSourceTexturePtr data = new NiSourceTexture;
    NiDX9SourceTextureData* none =
        static_cast<NiDX9SourceTextureData*>(NiDX9SourceTextureData::Create(data, m_spRenderer));
    EXPECT_FALSE(NiDX9SourceTextureData::LoadThroughD3DX(
        m_spRenderer, none, (folder.Path() + "/grass.png").c_str(), MakePrefs(Prefs::TRUE_COLOR_32)));
    EXPECT_FALSE(NiDX9SourceTextureData::LoadThroughD3DX(
        m_spRenderer, none, (folder.Path() + "/missing.dds").c_str(), MakePrefs(Prefs::TRUE_COLOR_32)));
    // A bump-map request takes only images already in a bump format.
    EXPECT_FALSE(NiDX9SourceTextureData::LoadThroughD3DX(
        m_spRenderer, none, (folder.Path() + "/grass.bmp").c_str(), MakePrefs(Prefs::BUMPMAP)));
}

// A record of 4 x 2 BGRX32 pixels with one level in the layout of `version`.
std::vector<uint8_t> PersistentRecord(uint32_t version)
{
    niftest::NifBytes bytes;
    bytes.U32(0).U8(32).U32(0xFFFFFFFF).U32(0).U8(1).U32(0);
    const uint32_t kinds[4] = {2, 1, 0, 14};
    for (const uint32_t kind : kinds)
    {
        bytes.U32(kind).U32(0).U8(8).U8(0);
    }
    bytes.U32(0xFFFFFFFF);
    bytes.U32(1).U32(4);
    bytes.U32(4).U32(2).U32(0);
    bytes.U32(32);
    if (version >= 0x14020006)
    {
        bytes.U32(64);
    }
    bytes.U32(1).U32(3);
    for (uint8_t i = 0; i < 32; ++i)
    {
        bytes.U8(i);
    }
    return bytes.Get();
}

TEST_F(TextureDataTest, PersistentDataOfBothVersionsIsUploadedAsItIs)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiStream::CreateFunction create = nullptr;
    ASSERT_TRUE(NiStream::GetCreateFunction("NiPersistentSrcTextureRendererData", create));
    for (const uint32_t version : {0x14020005u, 0x14020006u})
    {
        NiPointer<NiObject> object = create();
        auto* persistent = NiDynamicCast(NiDX9PersistentSrcTextureRendererData, object);
        ASSERT_NE(persistent, nullptr);
        EXPECT_EQ(persistent->GetStreamableRTTI(), &NiPersistentSrcTextureRendererData::ms_RTTI);
        const std::vector<uint8_t> record = PersistentRecord(version);
        MemoryStream input(std::vector<unsigned char>(record.begin(), record.end()));
        NiStream stream;
        stream.SetFileVersion(version);
        stream.SetInputStream(&input);
        persistent->LoadBinary(stream);
        stream.SetInputStream(nullptr);
        ASSERT_FALSE(stream.IsCorrupt()) << std::hex << version;
        EXPECT_EQ(persistent->GetPaddedFaceSize(), version >= 0x14020006 ? 64u : 32u);

        NiSourceTexturePtr texture = new NiSourceTexture;
        texture->SetPersistentSourceRendererData(persistent);
        m_textures.emplace_back(static_cast<NiTexture*>(texture));
        NiDX9SourceTextureData* data = MakeData(texture);
        ASSERT_NE(data, nullptr);
        EXPECT_FALSE(data->IsReplacementData());
        EXPECT_EQ(data->GetWidth(), 4u);
        EXPECT_EQ(NiDX9TextureData::GetD3DFormat(data->GetPixelFormat()), d3d::FMT_X8R8G8B8);
        const std::vector<uint8_t> level = ReadLevel(data, 0, 32);
        ASSERT_EQ(level.size(), 32u);
        EXPECT_EQ(level[31], 31);
    }
    // Persistent data the device cannot take as it is becomes the format error image.
    RestartLibrary();
    dx9test::Profile().textureFormats = {d3d::FMT_A8R8G8B8, d3d::FMT_R5G6B5};
    ASSERT_NE(CreateRenderer(), nullptr);
    {
        NiPointer<NiPersistentSrcTextureRendererData> persistent = new NiDX9PersistentSrcTextureRendererData;
        const std::vector<uint8_t> record = PersistentRecord(0x14020006);
        MemoryStream input(std::vector<unsigned char>(record.begin(), record.end()));
        NiStream stream;
        stream.SetFileVersion(0x14020006);
        stream.SetInputStream(&input);
        persistent->LoadBinary(stream);
        stream.SetInputStream(nullptr);
        NiSourceTexturePtr texture = new NiSourceTexture;
        texture->SetPersistentSourceRendererData(persistent);
        m_textures.emplace_back(static_cast<NiTexture*>(texture));
        AskedKinds().clear();
        NiDX9SourceTextureData* data = MakeData(texture);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->IsReplacementData());
        EXPECT_EQ(AskedKinds(), std::vector<uint32_t>{NiDX9SourceTextureData::kErrorFormat});
    }
    // The engine's creator comes back with the renderer's end.
    m_spRenderer = nullptr;
    ASSERT_TRUE(NiStream::GetCreateFunction("NiPersistentSrcTextureRendererData", create));
    NiPointer<NiObject> plain = create();
    EXPECT_EQ(NiDynamicCast(NiDX9PersistentSrcTextureRendererData, plain), nullptr);
}

TEST_F(TextureDataTest, ASceneWithPersistentDataLoadsAsTheRenderersKindAndUploads)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    // A texture whose pixels are converted into persistent data, saved with the scene.
    NiPixelDataPtr pixels = MakePixels(8, 8, 0, 1, NiPixelFormat::RGBA32);
    NiSourceTexturePtr original = NiSourceTexture::Create(pixels, MakePrefs(Prefs::TRUE_COLOR_32));
    ASSERT_NE(
        NiPersistentSrcTextureRendererData::Create(original, NiPersistentSrcTextureRendererData::NI_DX9),
        nullptr);
    original->SetPersistentSourceData(true);
    const std::vector<uint8_t> scene = niftest::SaveScene({original});
    ASSERT_FALSE(scene.empty());
    original = nullptr;

    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(scene.data()), static_cast<uint32_t>(scene.size())));
    auto* loaded = NiDynamicCast(NiSourceTexture, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(NiDynamicCast(NiDX9PersistentSrcTextureRendererData, loaded->GetPersistentSourceRendererData()),
              nullptr);
    m_textures.emplace_back(static_cast<NiTexture*>(loaded));
    NiDX9SourceTextureData* data = MakeData(loaded);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->IsReplacementData());
    EXPECT_EQ(data->GetLevels(), 4u);
    EXPECT_EQ(data->GetD3DTexture()->GetLevelCount(), 4u);

    // The same scene seeds the scene-file fuzz target.
    if (const char* root = std::getenv("QM_FUZZ_CORPUS_DIR"))
    {
        const std::filesystem::path folder = std::filesystem::path(root) / "nif_reader";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "persistent_texture.nif", std::ios::binary)
            .write(reinterpret_cast<const char*>(scene.data()), static_cast<std::streamsize>(scene.size()));
    }
}

TEST_F(TextureDataTest, DestroyedTexturesLeaveNoStageBound)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiSourceTexture* texture = SourceTexture(MakePixels(4, 4));
    NiDX9SourceTextureData* data = MakeData(texture);
    ASSERT_NE(data, nullptr);
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    state->SetTexture(3, data->GetD3DTexture());
    Log().Clear();
    m_textures.clear();
    EXPECT_EQ(state->GetTexture(3), nullptr);
    EXPECT_EQ(Calls("SetTexture"), std::vector<std::string>{"SetTexture(3, null)"});
}

TEST_F(TextureDataTest, PurgesDropSourceDataAndTheTexturesMakeItAgain)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiSourceTexture* texture = SourceTexture(MakePixels(4, 4));
    ASSERT_NE(MakeData(texture), nullptr);
    EXPECT_TRUE(m_spRenderer->PurgeAllTextures(false));
    EXPECT_EQ(texture->GetRendererData(), nullptr);
    EXPECT_TRUE(m_spRenderer->IsTextureReady(texture));
    EXPECT_NE(texture->GetRendererData(), nullptr);
    EXPECT_TRUE(m_spRenderer->PurgeTexture(texture));
    EXPECT_EQ(texture->GetRendererData(), nullptr);
}

TEST_F(TextureDataTest, TwoThreadsPreparingOneTextureMakeOneRecord)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiSourceTexture* texture = SourceTexture(MakePixels(32, 32));
    texture->SetStatic(false);
    Log().Clear();
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    const auto prepare = [&]
    {
        ++ready;
        while (ready.load() < 2)
        {
        }
        for (int i = 0; i < 50; ++i)
        {
            bool created = false;
            bool mipmaps = false;
            bool notPowerOfTwo = false;
            if (m_spRenderer->GetTextureManager()->PrepareTextureForRendering(texture, created, mipmaps,
                                                                              notPowerOfTwo) == nullptr)
            {
                ++failures;
            }
        }
    };
    std::thread first(prepare);
    std::thread second(prepare);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Calls("CreateTexture").size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Cube maps

TEST_F(TextureDataTest, CubeMapsNeedSquarePowerOfTwoFacesAndACubeFormat)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiSourceCubeMapPtr good =
        NiSourceCubeMap::Create(MakePixels(16, 16, 1, 6), nullptr, MakePrefs(Prefs::TRUE_COLOR_32));
    ASSERT_NE(good, nullptr);
    ASSERT_TRUE(m_spRenderer->CreateSourceCubeMapRendererData(good));
    auto* data = static_cast<NiDX9SourceCubeMapData*>(NiDX9TextureData::GetFrom(good));
    EXPECT_FALSE(data->IsReplacementData());
    ASSERT_NE(data->GetD3DTexture(), nullptr);
    EXPECT_EQ(data->GetD3DTexture()->GetType(), d3d::RTYPE_CUBETEXTURE);
    d3d::Surface* face = nullptr;
    ASSERT_EQ(static_cast<d3d::CubeTexture*>(data->GetD3DTexture())
                  ->GetCubeMapSurface(d3d::CUBEMAP_FACE_NEGATIVE_Z, 0, &face),
              d3d::kOk);
    d3d::LockedRect locked;
    ASSERT_EQ(face->LockRect(locked, nullptr, d3d::LOCK_READONLY), d3d::kOk);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.bits)[0], static_cast<uint8_t>(5 * 7));
    face->UnlockRect();
    face->Release();

    AskedKinds().clear();
    NiSourceCubeMapPtr flat =
        NiSourceCubeMap::Create(MakePixels(256, 128, 1, 6), nullptr, MakePrefs(Prefs::TRUE_COLOR_32));
    ASSERT_NE(flat, nullptr);
    ASSERT_TRUE(m_spRenderer->CreateSourceCubeMapRendererData(flat));
    EXPECT_TRUE(static_cast<NiDX9SourceCubeMapData*>(NiDX9TextureData::GetFrom(flat))->IsReplacementData());
    EXPECT_EQ(AskedKinds(), std::vector<uint32_t>{NiDX9SourceCubeMapData::kErrorCubeSize});
}

// The recording adapter with cube textures refused in every format.
class NoCubeDirect3D : public d3d::Direct3D
{
public:
    explicit NoCubeDirect3D(d3d::Direct3D* inner) : m_inner(inner) {}
    ~NoCubeDirect3D() override { m_inner->Release(); }
    uint32_t GetAdapterCount() const override { return m_inner->GetAdapterCount(); }
    d3d::Result GetAdapterIdentifier(uint32_t a, uint32_t f, d3d::AdapterIdentifier& i) const override
    {
        return m_inner->GetAdapterIdentifier(a, f, i);
    }
    uint32_t GetAdapterModeCount(uint32_t a, d3d::Format f) const override
    {
        return m_inner->GetAdapterModeCount(a, f);
    }
    d3d::Result EnumAdapterModes(uint32_t a, d3d::Format f, uint32_t m, d3d::DisplayMode& d) const override
    {
        return m_inner->EnumAdapterModes(a, f, m, d);
    }
    d3d::Result GetAdapterDisplayMode(uint32_t a, d3d::DisplayMode& d) const override
    {
        return m_inner->GetAdapterDisplayMode(a, d);
    }
    d3d::Result CheckDeviceType(uint32_t a, d3d::DeviceType t, d3d::Format d, d3d::Format b,
                                bool w) const override
    {
        return m_inner->CheckDeviceType(a, t, d, b, w);
    }
    d3d::Result CheckDeviceFormat(uint32_t a, d3d::DeviceType t, d3d::Format af, uint32_t u,
                                  d3d::ResourceType r, d3d::Format f) const override
    {
        return r == d3d::RTYPE_CUBETEXTURE ? d3d::kErrorNotAvailable
                                           : m_inner->CheckDeviceFormat(a, t, af, u, r, f);
    }
    d3d::Result CheckDeviceMultiSampleType(uint32_t a, d3d::DeviceType t, d3d::Format f, bool w,
                                           d3d::MultiSampleType m, uint32_t* q) const override
    {
        return m_inner->CheckDeviceMultiSampleType(a, t, f, w, m, q);
    }
    d3d::Result CheckDepthStencilMatch(uint32_t a, d3d::DeviceType t, d3d::Format af, d3d::Format r,
                                       d3d::Format d) const override
    {
        return m_inner->CheckDepthStencilMatch(a, t, af, r, d);
    }
    d3d::Result GetDeviceCaps(uint32_t a, d3d::DeviceType t, d3d::Caps& c) const override
    {
        return m_inner->GetDeviceCaps(a, t, c);
    }
    d3d::Result CreateDevice(uint32_t a, d3d::DeviceType t, void* w, uint32_t b, d3d::PresentParameters& p,
                             d3d::Device** d) override
    {
        return m_inner->CreateDevice(a, t, w, b, p, d);
    }

private:
    d3d::Direct3D* m_inner;
};

TEST_F(TextureDataTest, WithoutCubeFormatsNoCubeMapData)
{
    RestartLibrary();
    dx9test::Factory() = []
    { return new NoCubeDirect3D(d3d::CreateRecordingDirect3D(32, dx9test::Profile())); };
    ASSERT_NE(CreateRenderer(), nullptr);
    EXPECT_EQ(m_spRenderer->GetDefaultTextureFormat(2), nullptr);
    NiSourceCubeMapPtr cube =
        NiSourceCubeMap::Create(MakePixels(16, 16, 1, 6), nullptr, MakePrefs(Prefs::TRUE_COLOR_32));
    ASSERT_NE(cube, nullptr);
    EXPECT_FALSE(m_spRenderer->CreateSourceCubeMapRendererData(cube));
    EXPECT_EQ(cube->GetRendererData(), nullptr);
    EXPECT_EQ(NiRenderedCubeMap::Create(16, m_spRenderer), nullptr);
    m_spRenderer = nullptr;
    RestartLibrary();
}

// ---------------------------------------------------------------------------------------------
// Rendered and dynamic textures, reset

TEST_F(TextureDataTest, RenderedAndDynamicTexturesHaveDataAgainAfterAReset)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiRenderedTexturePtr rendered = NiRenderedTexture::Create(m_spRenderer, 64, 32, 0);
    ASSERT_NE(rendered, nullptr);
    NiRenderedCubeMapPtr cube = NiRenderedCubeMap::Create(16, m_spRenderer);
    ASSERT_NE(cube, nullptr);
    NiDynamicTexturePtr dynamic = NiDynamicTexture::Create(8, 8, MakePrefs(Prefs::TRUE_COLOR_32));
    ASSERT_NE(dynamic, nullptr);
    EXPECT_NE(rendered->GetBuffer()->GetRendererData(), nullptr);
    EXPECT_NE(cube->GetFaceBuffer(5)->GetRendererData(), nullptr);
    EXPECT_EQ(m_spRenderer->GetRenderedTextures().size(), 1u);

    ASSERT_TRUE(NiDX9Renderer::Recreate(m_spRenderer));
    EXPECT_NE(rendered->GetRendererData(), nullptr);
    EXPECT_NE(cube->GetRendererData(), nullptr);
    EXPECT_NE(dynamic->GetRendererData(), nullptr);
    EXPECT_NE(rendered->GetBuffer()->GetRendererData(), nullptr);
    EXPECT_EQ(m_spRenderer->GetRenderedTextures().size(), 1u);
    EXPECT_EQ(m_spRenderer->GetDynamicTextures().size(), 1u);

    // Released textures leave the lists.
    rendered = nullptr;
    cube = nullptr;
    dynamic = nullptr;
    EXPECT_TRUE(m_spRenderer->GetRenderedTextures().empty());
    EXPECT_TRUE(m_spRenderer->GetRenderedCubeMaps().empty());
    EXPECT_TRUE(m_spRenderer->GetDynamicTextures().empty());
}

TEST_F(TextureDataTest, DynamicTexturesLockOnceAndCopyUpWithoutDynamicSupport)
{
    for (const bool dynamicCapable : {true, false})
    {
        RestartLibrary();
        dx9test::Profile().caps.caps2 = dynamicCapable ? d3d::CAPS2_DYNAMICTEXTURES : 0;
        ASSERT_NE(CreateRenderer(), nullptr);
        Log().Clear();
        NiDynamicTexturePtr texture = NiDynamicTexture::Create(8, 4, MakePrefs(Prefs::TRUE_COLOR_32));
        ASSERT_NE(texture, nullptr);
        const std::vector<std::string> made = Calls("CreateTexture");
        ASSERT_EQ(made.size(), dynamicCapable ? 1u : 2u);
        EXPECT_NE(made[0].find(dynamicCapable ? "(8, 4, 1, 0x200, 22, 0," : "(8, 4, 1, 0x0, 22, 0,"),
                  std::string::npos)
            << made[0];
        if (!dynamicCapable)
        {
            EXPECT_NE(made[1].find("(8, 4, 1, 0x0, 22, 2,"), std::string::npos) << made[1];
        }
        int32_t pitch = -1;
        void* bits = texture->Lock(pitch);
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(pitch, 32);
        int32_t secondPitch = -1;
        EXPECT_EQ(texture->Lock(secondPitch), nullptr);
        EXPECT_EQ(secondPitch, 0);
        EXPECT_TRUE(texture->UnLock());
        EXPECT_FALSE(texture->UnLock());
        EXPECT_EQ(Calls("UpdateTexture").size(), dynamicCapable ? 0u : 1u);
        texture = nullptr;
    }
}

TEST_F(TextureDataTest, ATiledDynamicTextureGetsNoRendererData)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    Log().Clear();
    EXPECT_EQ(NiDynamicTexture::Create(8, 8, MakePrefs(Prefs::TRUE_COLOR_32), true), nullptr);
    EXPECT_TRUE(Calls("CreateTexture").empty()) << "no device texture is made for it";
    EXPECT_TRUE(m_spRenderer->GetDynamicTextures().empty());
    // The same texture untiled gets its data.
    NiDynamicTexturePtr untiled = NiDynamicTexture::Create(8, 8, MakePrefs(Prefs::TRUE_COLOR_32));
    ASSERT_NE(untiled, nullptr);
    EXPECT_NE(untiled->GetRendererData(), nullptr);
    EXPECT_EQ(m_spRenderer->GetDynamicTextures().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Wrappers and slots

// A texture in a palettised format, which renderer data refuses.
class PalettisedTexture : public d3d::BaseTexture
{
public:
    d3d::ResourceType GetType() const override { return d3d::RTYPE_TEXTURE; }
    uint32_t GetLevelCount() const override { return 1; }
    d3d::Result GetLevelDesc(uint32_t, d3d::SurfaceDesc& desc) const override
    {
        desc.width = 8;
        desc.height = 8;
        desc.format = d3d::FMT_P8;
        return d3d::kOk;
    }
};

TEST_F(TextureDataTest, WrappersTakeTheSizeOfReadableTexturesOnly)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    d3d::Texture* plain = nullptr;
    ASSERT_EQ(Device().CreateTexture(32, 16, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &plain), d3d::kOk);
    NiDX9Direct3DTexturePtr wrapper = m_spRenderer->CreateD3DTextureWrapper(plain);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetWidth(), 32u);
    EXPECT_EQ(wrapper->GetHeight(), 16u);
    EXPECT_EQ(NiDX9TextureData::GetFrom(wrapper)->GetD3DTexture(), plain);
    plain->Release();
    EXPECT_EQ(m_spRenderer->CreateD3DTextureWrapper(nullptr), nullptr);
    EXPECT_FALSE(m_spRenderer->RecreateD3DTextureWrapper(nullptr, nullptr));

    PalettisedTexture* palettised = new PalettisedTexture;
    NiDX9Direct3DTexturePtr none = m_spRenderer->CreateD3DTextureWrapper(palettised);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetRendererData(), nullptr);
    EXPECT_EQ(none->GetWidth(), 0u);
    EXPECT_EQ(none->GetHeight(), 0u);
    EXPECT_EQ(palettised->GetRefCount(), 1u);
    palettised->Release();
}

TEST_F(TextureDataTest, ScreenshotRectanglesThatAreEmptyOrInvertedAreRefused)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    for (const NiRect<uint32_t>& rect : {NiRect<uint32_t>(10, 10, 0, 8), NiRect<uint32_t>(10, 5, 0, 8),
                                         NiRect<uint32_t>(0, 8, 6, 6), NiRect<uint32_t>(0, 8, 6, 2)})
    {
        EXPECT_EQ(m_spRenderer->TakeScreenShot(&rect, nullptr), nullptr)
            << rect.m_left << " " << rect.m_right;
    }
    const NiRect<uint32_t> clamped(1000, 5000, 1020, 5000);
    NiPixelDataPtr shot = m_spRenderer->TakeScreenShot(&clamped, nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetWidth(), 24u);
    EXPECT_EQ(shot->GetHeight(), 4u);
}

TEST_F(TextureDataTest, SaveScreenShotWritesPngOrJpegAndMakesTheFolder)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    ScopedTempFolder folder;
    const std::string png = folder.Path() + "/shots/today/first.png";
    EXPECT_TRUE(m_spRenderer->SaveScreenShot(png.c_str(), 1));
    EXPECT_TRUE(NiFile::Access(png.c_str(), NiFile::READ_ONLY));
    const std::string jpeg = folder.Path() + "/shots/second.jpg";
    EXPECT_TRUE(m_spRenderer->SaveScreenShot(jpeg.c_str(), 2));
    EXPECT_TRUE(NiFile::Access(jpeg.c_str(), NiFile::READ_ONLY));
    const std::string other = folder.Path() + "/untouched/third.bmp";
    EXPECT_FALSE(m_spRenderer->SaveScreenShot(other.c_str(), 3));
    EXPECT_FALSE(NiFile::DirectoryExists((folder.Path() + "/untouched").c_str()));
}
} // namespace

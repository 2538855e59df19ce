// Persistent texture data: creation for a target platform, and its scene-file form in the current
// and older layouts, with stored tables that do not fit refused.
#include "engine/core/NiPersistentSrcTextureRendererData.h"

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureRendererServices.h"

#include "tests/engine/core/MemoryStream.h"
#include "tests/support/NifBuilder.h"

#include <gtest/gtest.h>

namespace
{
class PersistentDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        ServiceSlot<NiTextureRendererServices>::Install(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
    }
    void TearDown() override
    {
        NiPersistentSrcTextureRendererData::SetKeepLoadedData(false);
        NiShutdown();
    }

    // A texture over 4 × 2 RGB24 pixels whose bytes count up from `seed`.
    static NiPointer<NiSourceTexture> MakeTexture(const NiPixelFormat& format = NiPixelFormat::RGB24,
                                                  uint8_t seed = 1)
    {
        NiPixelDataPtr pixels = new NiPixelData(4, 2, format);
        for (uint32_t i = 0; i < pixels->GetSizeInBytes(); ++i)
        {
            pixels->GetPixels()[i] = static_cast<uint8_t>(seed + i);
        }
        return NiSourceTexture::Create(pixels);
    }
};

// The record of a 4 × 2 BGRX32 object with one level, in the layout of `version`.
std::vector<uint8_t> PixelRecord(uint32_t version, uint32_t storedWidth = 4, uint32_t faceSize = 32,
                                 uint32_t levels = 1, uint32_t dataBytes = 32)
{
    niftest::NifBytes bytes;
    // BGRX32: RGB format code, 32 bits, renderer hint, extra, flags, tiling.
    bytes.U32(0).U8(32).U32(0xFFFFFFFF).U32(0).U8(0).U32(0);
    if (version >= 0x14030004)
    {
        bytes.U8(0);
    }
    const uint32_t kinds[4] = {2, 1, 0, 14}; // blue, green, red, padding
    const uint32_t reps[4] = {0, 0, 0, 5};
    for (int i = 0; i < 4; ++i)
    {
        bytes.U32(kinds[i]).U32(reps[i]).U8(8).U8(0);
    }
    bytes.U32(0xFFFFFFFF); // no palette
    bytes.U32(levels).U32(4);
    for (uint32_t level = 0; level < levels; ++level)
    {
        bytes.U32(storedWidth).U32(2).U32(0);
    }
    bytes.U32(faceSize);
    if (version >= 0x14020006)
    {
        bytes.U32(faceSize + 96);
    }
    bytes.U32(1).U32(3);
    for (uint32_t i = 0; i < dataBytes; ++i)
    {
        bytes.U8(static_cast<uint8_t>(i));
    }
    return bytes.Get();
}

// Loads one record directly, as the reader does after creating the object.
bool LoadRecord(NiPersistentSrcTextureRendererData& data, uint32_t version, const std::vector<uint8_t>& bytes)
{
    MemoryStream input(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    NiStream stream;
    stream.SetFileVersion(version);
    stream.SetInputStream(&input);
    data.LoadBinary(stream);
    const bool ok = !stream.IsCorrupt();
    stream.SetInputStream(nullptr);
    return ok;
}
} // namespace

TEST_F(PersistentDataTest, CreateRefusesPlatformsItCannotTarget)
{
    NiPointer<NiSourceTexture> texture = MakeTexture();
    NiImageConverterBase::SetImageConverter(nullptr);
    EXPECT_EQ(NiPersistentSrcTextureRendererData::Create(texture, 3), nullptr);
    NiImageConverterBase::SetImageConverter(new NiImageConverter);
    for (uint32_t platform : {0u, 4u, 99u})
    {
        EXPECT_EQ(NiPersistentSrcTextureRendererData::Create(texture, platform), nullptr) << platform;
    }
    EXPECT_NE(texture->GetSourcePixelData(), nullptr);
    EXPECT_EQ(texture->GetPersistentSourceRendererData(), nullptr);
    EXPECT_EQ(NiPersistentSrcTextureRendererData::Create(nullptr, 3), nullptr);
}

TEST_F(PersistentDataTest, CreateForDX9ConvertsAndReplacesThePixelData)
{
    struct Case
    {
        const NiPixelFormat* source;
        const NiPixelFormat* expected;
    };
    const Case cases[] = {{&NiPixelFormat::RGB24, &NiPixelFormat::BGRX32},
                          {&NiPixelFormat::RGBA32, &NiPixelFormat::BGRA32}};
    for (const Case& test : cases)
    {
        NiPointer<NiSourceTexture> texture = MakeTexture(*test.source, 10);
        auto data = NiPersistentSrcTextureRendererData::Create(texture, 3);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->GetPixelFormat() == *test.expected);
        EXPECT_EQ(texture->GetPersistentSourceRendererData(), data);
        EXPECT_TRUE(texture->GetPersistentSourceData());
        EXPECT_EQ(texture->GetSourcePixelData(), nullptr);
        EXPECT_EQ(data->GetSourceTexture(), texture);
        EXPECT_EQ(data->GetWidth(), 4u);
        EXPECT_EQ(data->GetHeight(), 2u);
        EXPECT_EQ(data->GetNumMipmapLevels(), 1u);
        EXPECT_EQ(data->GetNumFaces(), 1u);
        EXPECT_EQ(data->GetFaceSize(), 32u);
        EXPECT_EQ(data->GetPaddedFaceSize(), 32u);
        EXPECT_EQ(data->GetTargetPlatform(), 3u);
        // The first source pixel (10, 11, 12) lands as blue, green, red.
        const uint8_t* pixel = data->GetPixels();
        ASSERT_NE(pixel, nullptr);
        EXPECT_EQ(pixel[0], 12);
        EXPECT_EQ(pixel[1], 11);
        EXPECT_EQ(pixel[2], 10);
        // Made once: the texture now has persistent data and no pixels.
        EXPECT_EQ(NiPersistentSrcTextureRendererData::Create(texture, 3), nullptr);
    }
}

TEST_F(PersistentDataTest, SavedWithItsTextureAndLoadedBackEqual)
{
    NiPointer<NiSourceTexture> texture = MakeTexture(NiPixelFormat::RGBA32, 40);
    auto data = NiPersistentSrcTextureRendererData::Create(texture, 3);
    ASSERT_NE(data, nullptr);
    const auto bytes = niftest::SaveScene({texture});
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* loaded = NiDynamicCast(NiSourceTexture, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    NiPersistentSrcTextureRendererData* loadedData = loaded->GetPersistentSourceRendererData();
    ASSERT_NE(loadedData, nullptr);
    EXPECT_TRUE(loadedData->IsEqual(data));
    EXPECT_EQ(loadedData->GetWidth(), 4u);
    EXPECT_EQ(loadedData->GetTargetPlatform(), 3u);
    EXPECT_EQ(loaded->GetWidth(), 4u);
    // Saving the loaded scene gives the same bytes.
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

TEST_F(PersistentDataTest, OlderFilesHaveAPaddedSizeEqualToTheFaceSize)
{
    NiPointer<NiPersistentSrcTextureRendererData> older = new NiPersistentSrcTextureRendererData;
    ASSERT_TRUE(LoadRecord(*older, 0x14020005, PixelRecord(0x14020005)));
    EXPECT_EQ(older->GetFaceSize(), 32u);
    EXPECT_EQ(older->GetPaddedFaceSize(), 32u);
    EXPECT_EQ(older->GetPixels()[5], 5);

    NiPointer<NiPersistentSrcTextureRendererData> newer = new NiPersistentSrcTextureRendererData;
    ASSERT_TRUE(LoadRecord(*newer, 0x14030009, PixelRecord(0x14030009)));
    EXPECT_EQ(newer->GetPaddedFaceSize(), 128u);
    EXPECT_EQ(newer->GetPixelFormat().GetFormat(), NiPixelFormat::FORMAT_RGB);
    EXPECT_EQ(newer->GetPixelFormat().GetBitsPerPixel(), 32);
}

TEST_F(PersistentDataTest, TablesThatDoNotFitTheLayoutAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"width table", PixelRecord(0x14030009, 8)},
        {"face size", PixelRecord(0x14030009, 4, 64, 1, 64)},
        {"too many levels", PixelRecord(0x14030009, 4, 32, 16)},
        {"bytes missing", PixelRecord(0x14030009, 4, 32, 1, 16)},
    };
    for (const Case& test : cases)
    {
        NiPointer<NiPersistentSrcTextureRendererData> data = new NiPersistentSrcTextureRendererData;
        EXPECT_FALSE(LoadRecord(*data, 0x14030009, test.bytes)) << test.what;
        EXPECT_EQ(data->GetPixels(), nullptr) << test.what;
    }
}

TEST_F(PersistentDataTest, KeepLoadedModeSavesTheBytesAsRead)
{
    NiPersistentSrcTextureRendererData::SetKeepLoadedData(true);
    NiPointer<NiPersistentSrcTextureRendererData> data = new NiPersistentSrcTextureRendererData;
    ASSERT_TRUE(LoadRecord(*data, 0x14030009, PixelRecord(0x14030009)));
    data->GetPixels()[3] = 0xEE; // the renderer may change its working copy
    NiPointer<NiSourceTexture> texture = new NiSourceTexture;
    texture->SetPersistentSourceRendererData(data);
    texture->SetPersistentSourceData(true);
    const auto bytes = niftest::SaveScene({texture});
    NiPersistentSrcTextureRendererData::SetKeepLoadedData(false);
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* loaded = NiDynamicCast(NiSourceTexture, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetPersistentSourceRendererData(), nullptr);
    EXPECT_EQ(loaded->GetPersistentSourceRendererData()->GetPixels()[3], 3);
    EXPECT_EQ(loaded->GetPersistentSourceRendererData()->GetPaddedFaceSize(), 128u);
}

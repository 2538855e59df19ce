#include "tools/assetdb/image/SourceTextureCache.h"

#include "engine/dx9/NiDX9ImageDecoders.h"
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3dx/D3DXTexture.h"
#include "tests/support/ImageWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using tessmor::SourceTextureCache;

class SourceTextureCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiDX9ImageDecoders::Install();
        m_log = std::make_shared<plat::d3d9::CallLog>();
        plat::d3d9::PresentParameters parameters;
        m_device =
            new plat::d3d9::RecordingDevice(m_log, plat::d3d9::AdapterProfile::MakeDefault(), parameters);
        m_cache.SetDevice(m_device);
    }
    void TearDown() override
    {
        // The cache releases its textures before the device goes.
        m_owned.reset();
        m_device->Release();
        plat::d3dx::SetImageDecoder(nullptr);
    }

    // A 32-bit 8 x 4 TGA file.
    static std::vector<uint8_t> TgaFile()
    {
        imagetest::TgaOptions options;
        options.depth = 32;
        return imagetest::WriteTgaTrueColor(imagetest::MakePattern(8, 4, 3), options);
    }

    std::shared_ptr<plat::d3d9::CallLog> m_log;
    plat::d3d9::RecordingDevice* m_device = nullptr;
    std::unique_ptr<SourceTextureCache> m_owned = std::make_unique<SourceTextureCache>();
    SourceTextureCache& m_cache = *m_owned;
};

TEST_F(SourceTextureCacheTest, KeepsTheTwentyOneMostRecentSources)
{
    for (int source = 0; source < 22; ++source)
    {
        EXPECT_EQ(m_cache.GetImageInfo(source, nullptr), SourceTextureCache::kNoData);
    }
    EXPECT_EQ(m_cache.EntryCount(), 21);
    EXPECT_EQ(m_cache.Sources().front(), 1);
    EXPECT_EQ(m_cache.Sources().back(), 21);
    // The oldest asked again becomes the newest, so the next eviction takes the one after it.
    m_cache.FindOrMake(1);
    m_cache.FindOrMake(100);
    const std::vector<int> sources = m_cache.Sources();
    EXPECT_EQ(sources.size(), 21u);
    EXPECT_EQ(sources.front(), 3);
    EXPECT_EQ(sources[sources.size() - 2], 1);
    EXPECT_EQ(sources.back(), 100);
}

TEST_F(SourceTextureCacheTest, NegativeSourcesAndEntriesWithoutBytesAnswerNoData)
{
    plat::d3d9::Texture* texture = reinterpret_cast<plat::d3d9::Texture*>(&m_cache);
    EXPECT_EQ(m_cache.GetTexture(-1, 8, 4, -1, nullptr, &texture), SourceTextureCache::kNoData);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(m_cache.EntryCount(), 0);
    EXPECT_EQ(m_cache.GetTexture(5, -1, -1, -1, nullptr, &texture), SourceTextureCache::kNoData);
    EXPECT_EQ(m_cache.GetImageInfo(5, nullptr), SourceTextureCache::kNoData);
    EXPECT_EQ(m_cache.EntryCount(), 1);
    EXPECT_EQ(m_log->Count("CreateTexture"), 0u);
}

TEST_F(SourceTextureCacheTest, FileSizeAndFormatAreUsedForMinusOneAndTheItemIsReused)
{
    m_cache.SetFileData(7, TgaFile());
    plat::d3dx::ImageInfo info;
    ASSERT_EQ(m_cache.GetImageInfo(7, &info), 0);
    EXPECT_EQ(info.width, 8u);
    EXPECT_EQ(info.height, 4u);

    plat::d3d9::Texture* first = nullptr;
    ASSERT_EQ(m_cache.GetTexture(7, -1, -1, -1, &info, &first), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLevelCount(), 1u);
    EXPECT_EQ(m_log->Count("CreateTexture"), 1u);

    plat::d3d9::Texture* second = nullptr;
    ASSERT_EQ(m_cache.GetTexture(7, 8, 4, static_cast<int>(info.format), nullptr, &second), 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(m_log->Count("CreateTexture"), 1u);
    EXPECT_EQ(m_cache.FindOrMake(7)->textures.size(), 1u);

    // A halved size is a second item.
    plat::d3d9::Texture* half = nullptr;
    ASSERT_EQ(m_cache.GetTexture(7, 4, 2, -1, nullptr, &half), 0);
    ASSERT_NE(half, nullptr);
    EXPECT_NE(half, first);
    EXPECT_EQ(m_cache.FindOrMake(7)->textures.size(), 2u);
    first->Release();
    second->Release();
    half->Release();
}

TEST_F(SourceTextureCacheTest, FailuresAreKeptAndAnsweredAgain)
{
    m_cache.SetFileData(3, TgaFile());
    plat::d3d9::Texture* texture = nullptr;
    const int32_t result = m_cache.GetTexture(3, 3, 3, -1, nullptr, &texture);
    EXPECT_NE(result, 0);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(m_cache.GetTexture(3, 3, 3, -1, nullptr, &texture), result);
    EXPECT_EQ(m_cache.FindOrMake(3)->textures.size(), 1u);

    // Bytes that are no image: the description fails, and so does every texture.
    m_cache.SetFileData(4, std::vector<uint8_t>(40, 0x11));
    EXPECT_NE(m_cache.GetImageInfo(4, nullptr), 0);
    EXPECT_NE(m_cache.GetTexture(4, -1, -1, -1, nullptr, &texture), 0);
    EXPECT_EQ(texture, nullptr);
}

TEST(SourceTextureCacheGlobal, OpenGetAndClose)
{
    EXPECT_EQ(tessmor::GetTextureCache(), nullptr);
    ASSERT_TRUE(tessmor::OpenTextureCache());
    SourceTextureCache* cache = tessmor::GetTextureCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(tessmor::OpenTextureCache());
    EXPECT_EQ(tessmor::GetTextureCache(), cache);
    tessmor::CloseTextureCache();
    EXPECT_EQ(tessmor::GetTextureCache(), nullptr);
    tessmor::CloseTextureCache();
}

} // namespace

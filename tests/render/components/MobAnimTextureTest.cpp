// Composed mobile pictures: the box of the draw records, the power-of-two sizes within 8:1 and
// the side cap, the composition of several layers byte for byte, the blank picture of no
// records, the cache's least-recently-used eviction under its byte budget and the properties
// made with the cache.
#include "render/components/MobAnimTexture.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "tests/support/BlobBytes.h"
#include "tools/datalib/MobFrameTableWriter.h"
#include "world/definitions/QMMobFrameSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::shared_ptr<QMMobFrameSet> TableOf(std::vector<MobFrameImageRecord> frames)
{
    MobFrameTableRecord record;
    record.frames = std::move(frames);
    return std::make_shared<QMMobFrameSet>(MakeBlobFromBytes(WriteMobFrameTable(record)));
}

MobFrameImageRecord BlankFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t number = 1)
{
    MobFrameImageRecord frame;
    frame.number = number;
    frame.left = left;
    frame.top = top;
    frame.right = right;
    frame.bottom = bottom;
    frame.runs = EncodeMobFrameRuns(right - left, bottom - top, {});
    return frame;
}

MobDrawRecord RecordOf(const std::shared_ptr<QMMobFrameSet>& table, uint16_t number, int32_t x, int32_t y,
                       bool mirrored = false, std::shared_ptr<PaletteData> palette = nullptr)
{
    MobDrawRecord record;
    record.frameTable = table;
    record.frame = *FindFrameEntry(*table, 0, number);
    record.x = x;
    record.y = y;
    record.mirrored = mirrored;
    static const auto kNoColours = std::make_shared<PaletteData>();
    record.palette = palette != nullptr ? std::move(palette) : kNoColours;
    return record;
}

// Textures and properties are engine objects.
class MobAnimTextureCacheTest : public testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

TEST(MobAnimTextureTest, TheBoxCoversEveryRecordWidenedByOne)
{
    const auto table = TableOf({BlankFrame(0, -40, 20, 0, 1), BlankFrame(2, -5, 10, 3, 2)});
    const struct
    {
        std::string name;
        MobDrawRecords records;
        MobDrawBounds expected;
    } cases[] = {
        {"no records", {}, {-12, -46, 12, 1}},
        {"one frame at the anchor", {RecordOf(table, 1, 0, 0)}, {-1, -41, 21, 1}},
        {"mirrored 2..10 covers -10..-2", {RecordOf(table, 2, 0, 0, true)}, {-11, -6, -1, 4}},
        {"moved right and up", {RecordOf(table, 1, 5, 15)}, {4, -56, 26, -14}},
        {"two frames", {RecordOf(table, 1, 0, 0), RecordOf(table, 2, 30, 0)}, {-1, -41, 41, 4}},
    };
    for (const auto& c : cases)
    {
        const MobDrawBounds box = GetDrawRecordBounds(c.records);
        EXPECT_EQ(c.expected.left, box.left) << c.name;
        EXPECT_EQ(c.expected.top, box.top) << c.name;
        EXPECT_EQ(c.expected.right, box.right) << c.name;
        EXPECT_EQ(c.expected.bottom, box.bottom) << c.name;
    }
}

TEST(MobAnimTextureTest, SidesArePowersOfTwoWithinEightToOneAndCapped)
{
    const struct
    {
        int64_t width, height;
        uint32_t expectedWidth, expectedHeight;
    } cases[] = {
        {3, 200, 32, 256}, {300, 10, 512, 64}, {1, 1, 4, 4},          {5, 4, 8, 4},
        {64, 64, 64, 64},  {0, 0, 4, 4},       {70000, 2, 4096, 512}, {70000, 70000, 4096, 4096},
    };
    for (const auto& c : cases)
    {
        uint32_t w = 0;
        uint32_t h = 0;
        GetMobTextureSize(c.width, c.height, w, h);
        EXPECT_EQ(c.expectedWidth, w) << c.width << " x " << c.height;
        EXPECT_EQ(c.expectedHeight, h) << c.width << " x " << c.height;
    }
}

TEST(MobAnimTextureTest, LayersAreComposedInListOrderAtTheirPlaces)
{
    // A 2 x 2 red body and a 1 x 1 blue item drawn over its top-right texel, 10 texels up.
    MobFrameImageRecord body = BlankFrame(-1, -2, 1, 0, 1);
    body.runs = EncodeMobFrameRuns(2, 2, {1, 1, 1, 1});
    MobFrameImageRecord item = BlankFrame(0, -1, 1, 0, 2);
    item.runs = EncodeMobFrameRuns(1, 1, {2});
    const auto table = TableOf({body, item});
    auto palette = std::make_shared<PaletteData>(PaletteData{{0, 0xFFFF0000u, 0xFF0000FFu}, 3});
    const MobDrawRecords records = {RecordOf(table, 1, 0, -10, false, palette),
                                    RecordOf(table, 2, 0, -9, false, palette)};
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(MobAnimTextureCache::ComposePixels(records, width, height, pixels));
    // Box: left -2, top 7, right 2, bottom 11; 4 x 4.
    ASSERT_EQ(4u, width);
    ASSERT_EQ(4u, height);
    const std::vector<uint32_t> expected = {
        0, 0,           0,           0, //
        0, 0xFFFF0000u, 0xFF0000FFu, 0, //
        0, 0xFFFF0000u, 0xFFFF0000u, 0, //
        0, 0,           0,           0,
    };
    EXPECT_EQ(expected, pixels);
}

TEST_F(MobAnimTextureCacheTest, NoRecordsGiveABlankSixtyFourSquare)
{
    MobAnimTextureCache cache;
    cache.SetBudget(1u << 20);
    const NiPointer<MobAnimTexture> texture = cache.GetTexture({});
    ASSERT_NE(nullptr, texture);
    NiPixelData* const pixels = texture->GetSourcePixelData();
    ASSERT_NE(nullptr, pixels);
    EXPECT_EQ(64u, pixels->GetWidth());
    EXPECT_EQ(64u, pixels->GetHeight());
    const uint8_t* const bytes = pixels->GetPixels();
    for (size_t i = 0; i < 64 * 64 * 4; ++i)
        ASSERT_EQ(0, bytes[i]) << i;
    // Asked again, the same texture.
    EXPECT_EQ(texture, cache.GetTexture({}));
    EXPECT_EQ(1u, cache.GetTextureCount());
}

TEST_F(MobAnimTextureCacheTest, TheLeastRecentlyUsedGoFirstAndAnOversizeTextureStillEnters)
{
    // 510 x 510 frames make 512 x 512 textures of 1 MiB; different places make different keys.
    const auto table = TableOf({BlankFrame(0, -510, 510, 0, 1), BlankFrame(0, -1022, 1022, 0, 2)});
    MobAnimTextureCache cache;
    cache.SetBudget(MobAnimTextureCache::BudgetForCacheSize(32));
    ASSERT_EQ(3u << 20, cache.GetBudget());
    const auto key = [&](int32_t x) { return MobDrawRecords{RecordOf(table, 1, x, 0)}; };

    const NiPointer<MobAnimTexture> a = cache.GetTexture(key(1));
    const NiPointer<MobAnimTexture> b = cache.GetTexture(key(2));
    const NiPointer<MobAnimTexture> c = cache.GetTexture(key(3));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1u << 20, a->GetByteSize());
    EXPECT_EQ(3u << 20, cache.GetBytesUsed());
    // A hit moves a to the head: b is now the oldest.
    EXPECT_EQ(a, cache.GetTexture(key(1)));
    const NiPointer<MobAnimTexture> d = cache.GetTexture(key(4));
    EXPECT_EQ((std::vector<MobAnimTexture*>{d, a, c}), cache.GetRing());
    EXPECT_EQ(3u << 20, cache.GetBytesUsed());
    // The evicted texture lives on while someone holds it, and is made anew when asked again.
    EXPECT_EQ(key(2), b->GetKey());
    EXPECT_NE(b, cache.GetTexture(key(2)));
    EXPECT_EQ((std::vector<MobAnimTexture*>{cache.GetRing().front(), d, a}), cache.GetRing());

    // 1024 x 1024 is 4 MiB, more than the whole budget: everything else goes, and it stays.
    const NiPointer<MobAnimTexture> big = cache.GetTexture({RecordOf(table, 2, 0, 0)});
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(4u << 20, big->GetByteSize());
    EXPECT_EQ((std::vector<MobAnimTexture*>{big}), cache.GetRing());
    EXPECT_EQ(4u << 20, cache.GetBytesUsed());
    EXPECT_EQ(1u, cache.GetTextureCount());
}

TEST_F(MobAnimTextureCacheTest, TheBudgetAndTheSharedPropertiesComeWithTheCache)
{
    MobAnimTextureCache::SetBudgetBytes(5u << 20);
    MobAnimTextureCache::Create();
    MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance();
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(5u << 20, cache->GetBudget());
    MobAnimTextureCache::SetBudgetBytes(7u << 20);
    EXPECT_EQ(7u << 20, cache->GetBudget());

    ASSERT_NE(nullptr, cache->GetTexturingProperty());
    EXPECT_NE(nullptr, cache->GetTexturingProperty()->GetShaderMap(0));
    const struct
    {
        bool translucent;
        NiAlphaProperty::AlphaFunction destination;
    } alphas[] = {{false, NiAlphaProperty::ALPHA_ZERO}, {true, NiAlphaProperty::ALPHA_INVSRCALPHA}};
    for (const auto& a : alphas)
    {
        NiAlphaProperty* const alpha = cache->GetAlphaProperty(a.translucent);
        ASSERT_NE(nullptr, alpha);
        EXPECT_TRUE(alpha->GetAlphaBlending());
        EXPECT_EQ(NiAlphaProperty::ALPHA_ONE, alpha->GetSrcBlendMode());
        EXPECT_EQ(a.destination, alpha->GetDestBlendMode());
        EXPECT_TRUE(alpha->GetAlphaTesting());
        EXPECT_EQ(NiAlphaProperty::TEST_GREATER, alpha->GetTestMode());
        EXPECT_EQ(10, alpha->GetTestRef());
    }
    ASSERT_NE(nullptr, cache->GetZBufferProperty());
    EXPECT_TRUE(cache->GetZBufferProperty()->GetZBufferTest());
    EXPECT_FALSE(cache->GetZBufferProperty()->GetZBufferWrite());
    ASSERT_NE(nullptr, cache->GetStencilProperty());
    EXPECT_NE(nullptr, cache->GetVertexColourProperty());

    MobAnimTextureCache::Destroy();
    EXPECT_EQ(nullptr, MobAnimTextureCache::GetInstance());
    MobAnimTextureCache::SetBudgetBytes(0);
}
} // namespace

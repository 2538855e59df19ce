// The texture-pair hash index (hash values, growth, bounded probes) and the lookup by texture
// file names that the shader library makes.
#include "assetdb/database/Database.h"
#include "assetdb/database/TexturePairIndex.h"

#include "tests/assetdb/database/DatabaseBytes.h"
#include "tools/datalib/AssetDatabaseWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace CorvAssets;

namespace
{
TEST(TexturePairIndexTest, KeysHashWithLookup2OverTheirLittleEndianBytes)
{
    struct Case
    {
        int32_t key0, key1, key2;
        uint32_t hash;
    };
    const Case cases[] = {{-1, 3, 7, 0x88e43c46u}, {-1, 0, 1, 0xa6dc1186u}, {1, 2, 3, 0x23a7138fu}};
    for (const Case& c : cases)
        EXPECT_EQ(HashTexturePairKey(static_cast<uint32_t>(c.key0), static_cast<uint32_t>(c.key1),
                                     static_cast<uint32_t>(c.key2)),
                  c.hash);
}

TEST(TexturePairIndexTest, TheTenthInsertGrowsToTwentyThreeSlotsAndEveryKeyIsFound)
{
    // Ten keys with ten different start slots among 13, so that no probe meets another key and
    // only the load decides the growth.
    std::vector<uint32_t> keys;
    bool startTaken[13] = {};
    for (uint32_t j = 0; keys.size() < 10; ++j)
    {
        const uint32_t start = HashTexturePairKey(0xFFFFFFFFu, j, j + 1) % 13;
        if (!startTaken[start])
        {
            startTaken[start] = true;
            keys.push_back(j);
        }
    }
    TexturePairIndex index;
    EXPECT_EQ(index.Capacity(), 13u);
    EXPECT_EQ(index.Step(), 7u);
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(index.Insert(0xFFFFFFFFu, keys[i], keys[i] + 1, i));
    EXPECT_EQ(index.Capacity(), 13u) << "9 / 13 is not above 0.75";
    ASSERT_TRUE(index.Insert(0xFFFFFFFFu, keys[9], keys[9] + 1, 9));
    EXPECT_EQ(index.Capacity(), 23u);
    EXPECT_EQ(index.Step(), 13u);
    EXPECT_EQ(index.Count(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(index.Find(0xFFFFFFFFu, keys[i], keys[i] + 1), i);
    EXPECT_EQ(index.Find(0xFFFFFFFFu, keys[9] + 1, keys[9] + 2), -1);
}

TEST(TexturePairIndexTest, InsertingInOrderFindsWhatInsertingOneByOneFinds)
{
    // Keys with repeats (each third key equals the one before) and the all-zero key among them.
    const auto keyAt = [](uint32_t j)
    {
        const uint32_t k = j % 3 == 2 ? j - 1 : j;
        return k == 7 ? std::array<uint32_t, 3>{0, 0, 0}
                      : std::array<uint32_t, 3>{0xFFFFFFFFu, k % 97, k / 97};
    };
    constexpr uint32_t kCount = 30000;
    TexturePairIndex single;
    TexturePairIndex many;
    single.Reserve(kCount);
    many.Reserve(kCount);
    for (uint32_t j = 0; j < kCount; ++j)
    {
        const std::array<uint32_t, 3> key = keyAt(j);
        single.Insert(key[0], key[1], key[2], static_cast<int32_t>(j));
    }
    many.InsertInOrder(kCount, keyAt);
    EXPECT_EQ(many.Count(), single.Count());
    EXPECT_EQ(many.Capacity(), single.Capacity());
    for (uint32_t j = 0; j < kCount; ++j)
    {
        const std::array<uint32_t, 3> key = keyAt(j);
        ASSERT_EQ(many.Find(key[0], key[1], key[2]), single.Find(key[0], key[1], key[2])) << j;
    }
    EXPECT_EQ(many.Find(0xFFFFFFFFu, 4, 0), 4) << "the first of two equal keys (4 and 5)";
    EXPECT_EQ(many.Find(0xFFFFFFFFu, 5, 0), -1) << "never a key";
    EXPECT_EQ(many.Find(0, 0, 0), -1);

    // Without a reservation both grow, the in-order one in the middle of a block of keys.
    TexturePairIndex singleGrowing;
    TexturePairIndex manyGrowing;
    for (uint32_t j = 0; j < kCount; ++j)
    {
        const std::array<uint32_t, 3> key = keyAt(j);
        singleGrowing.Insert(key[0], key[1], key[2], static_cast<int32_t>(j));
    }
    manyGrowing.InsertInOrder(kCount, keyAt);
    EXPECT_EQ(manyGrowing.Count(), singleGrowing.Count());
    EXPECT_EQ(manyGrowing.Capacity(), singleGrowing.Capacity());
    for (uint32_t j = 0; j < kCount; ++j)
    {
        const std::array<uint32_t, 3> key = keyAt(j);
        ASSERT_EQ(manyGrowing.Find(key[0], key[1], key[2]), singleGrowing.Find(key[0], key[1], key[2])) << j;
    }
}

TEST(TexturePairIndexTest, InsertingInOrderGrowsWhereAProbeComesBackToItsStart)
{
    // Copies of one key share one probe, which at capacity 389 reaches 194 slots before it comes
    // back to its start: the 195th copy finds none free while the table is far below its growth
    // load, and the index grows to 769.
    // The distinct keys after the copies go in at the new capacity.
    constexpr uint32_t kCopies = 250;
    constexpr uint32_t kCount = 290;
    const auto keyAt = [](uint32_t j) {
        return j < kCopies ? std::array<uint32_t, 3>{1, 2, 3} : std::array<uint32_t, 3>{0xFFFFFFFFu, j, 7};
    };
    TexturePairIndex single;
    TexturePairIndex many;
    single.Reserve(kCount);
    many.Reserve(kCount);
    ASSERT_EQ(many.Capacity(), 389u);
    for (uint32_t j = 0; j < kCount; ++j)
    {
        const std::array<uint32_t, 3> key = keyAt(j);
        single.Insert(key[0], key[1], key[2], static_cast<int32_t>(j));
    }
    many.InsertInOrder(kCount, keyAt);
    EXPECT_EQ(single.Capacity(), 769u);
    EXPECT_EQ(many.Capacity(), single.Capacity());
    EXPECT_EQ(many.Count(), kCount);
    EXPECT_EQ(single.Count(), kCount);
    // Growth re-places the copies in slot order, so which copy is found first is the one-by-one
    // index's answer, not necessarily copy 0.
    EXPECT_EQ(many.Find(1, 2, 3), single.Find(1, 2, 3));
    EXPECT_GE(many.Find(1, 2, 3), 0);
    for (uint32_t j = kCopies; j < kCount; ++j)
    {
        EXPECT_EQ(many.Find(0xFFFFFFFFu, j, 7), static_cast<int32_t>(j));
        EXPECT_EQ(single.Find(0xFFFFFFFFu, j, 7), static_cast<int32_t>(j));
    }
}

TEST(TexturePairIndexTest, TheProbeGrowsItsIncrementBeforeEachStep)
{
    // A new index has 13 slots and step 7. From start s the probe visits s, s + 2*7, s + 5*7,
    // s + 9*7, ... : the slots s + {0, 1, 9, 11, 7, 10} (mod 13), then s again. A key parked at
    // s + 9 leaves five of them free for copies of a key starting at s: the sixth copy comes back
    // to its start and grows the index, although 7 of 13 is below the growth load. (A probe that
    // moved before growing its increment would reach s + {0, 7, 8, 3, 5, 1, 4}, never s + 9.)
    const std::array<uint32_t, 3> copy{1, 2, 3};
    const uint32_t start = HashTexturePairKey(copy[0], copy[1], copy[2]) % 13;
    uint32_t parked = 0;
    while (HashTexturePairKey(0xFFFFFFFFu, parked, 7) % 13 != (start + 9) % 13)
    {
        ++parked;
    }
    TexturePairIndex index;
    ASSERT_EQ(index.Capacity(), 13u);
    ASSERT_TRUE(index.Insert(0xFFFFFFFFu, parked, 7, 100));
    for (int32_t i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(index.Insert(copy[0], copy[1], copy[2], i));
    }
    EXPECT_EQ(index.Capacity(), 13u);
    EXPECT_EQ(index.Find(copy[0], copy[1], copy[2]), 0);
    ASSERT_TRUE(index.Insert(copy[0], copy[1], copy[2], 5));
    EXPECT_EQ(index.Capacity(), 23u);
    EXPECT_EQ(index.Count(), 7u);
    EXPECT_EQ(index.Find(0xFFFFFFFFu, parked, 7), 100);
    EXPECT_GE(index.Find(copy[0], copy[1], copy[2]), 0);
}

TEST(TexturePairIndexTest, TheAllZeroKeyIsNeitherStoredNorFound)
{
    TexturePairIndex index;
    EXPECT_FALSE(index.Insert(0, 0, 0, 5));
    EXPECT_EQ(index.Find(0, 0, 0), -1);
    EXPECT_EQ(index.Count(), 0u);
}

TEST(TexturePairIndexTest, ManyKeysGrowThroughThePrimesAndStayFindable)
{
    TexturePairIndex index;
    for (uint32_t i = 1; i <= 20000; ++i)
        ASSERT_TRUE(index.Insert(0xFFFFFFFFu, i, i * 7u, static_cast<int32_t>(i)));
    EXPECT_EQ(index.Capacity(), 49157u);
    for (uint32_t i = 1; i <= 20000; i += 97)
        EXPECT_EQ(index.Find(0xFFFFFFFFu, i, i * 7u), static_cast<int32_t>(i));
}

TEST(TexturePairIndexTest, AtTheLargestCapacityTheIndexRefusesRatherThanGrowing)
{
    TexturePairIndex index;
    uint32_t stored = 0;
    for (uint32_t i = 1; i <= 400000; ++i)
    {
        if (!index.Insert(1, i, 0, static_cast<int32_t>(i)))
            break;
        ++stored;
    }
    EXPECT_EQ(index.Capacity(), TexturePairIndex::kMaxCapacity);
    EXPECT_LT(stored, 400000u) << "the index cannot hold more keys than slots";
    EXPECT_EQ(index.Count(), stored);
    // A full index still answers: a missing key ends after one probe per slot.
    EXPECT_EQ(index.Find(2, 2, 2), -1);
    EXPECT_EQ(index.Find(1, 1, 0), 1);
    EXPECT_EQ(index.Find(1, stored, 0), static_cast<int32_t>(stored));
}

TEST(TexturePairLookupTest, WithoutADatabaseNothingIsFoundOrMade)
{
    EXPECT_EQ(FindTexturePair("a.dds", nullptr, "b.dds"), nullptr);
    EXPECT_EQ(FindTexturePair(nullptr, nullptr, nullptr), nullptr);
}

TEST(TexturePairLookupTest, NamesWithAnyFolderExtensionOrCaseFindThePair)
{
    const std::vector<uint8_t> bytes = MakeExampleAssetDatabase();
    Database db;
    ASSERT_TRUE(LoadDatabaseBytes(db, bytes));
    TexturePairRecord* record = FindTexturePair("Tex\\A.TGA", &db, "b.png");
    EXPECT_EQ(reinterpret_cast<uint8_t*>(record), db.texturePairs.Get(0));
    EXPECT_EQ(FindTexturePair("art/B.dds", &db, "a"), nullptr) << "the pair has an order";
    EXPECT_EQ(db.FindTexturePairIndex(-1, 0, 1), 0);
    EXPECT_EQ(db.FindTexturePairIndex(-1, -1, 1), -1);
    EXPECT_EQ(db.sources.size(), 2u);
}

TEST(TexturePairLookupTest, UnknownNamesBecomeTwoDdsFixtureSourcesOnce)
{
    const std::vector<uint8_t> bytes = MakeExampleAssetDatabase();
    Database db;
    ASSERT_TRUE(LoadDatabaseBytes(db, bytes));
    EXPECT_EQ(FindTexturePair("Stone.tga", &db, "Moss.png"), nullptr);
    ASSERT_EQ(db.sources.size(), 4u);
    EXPECT_STREQ(db.GetSourceName(2), "stone.dds");
    EXPECT_STREQ(db.GetSourceName(3), "moss.dds");
    EXPECT_EQ(SourceKeyKind(db.sources[2].key), kKindFixtures);
    EXPECT_EQ(db.sources[2].record, -1);
    EXPECT_EQ(FindTexturePair("stone.TGA", &db, "MOSS"), nullptr);
    EXPECT_EQ(db.sources.size(), 4u);
}

TEST(TexturePairLookupTest, AMissingOrEmptyNameFindsNothing)
{
    const std::vector<uint8_t> bytes = MakeExampleAssetDatabase();
    Database db;
    ASSERT_TRUE(LoadDatabaseBytes(db, bytes));
    EXPECT_EQ(FindTexturePair(nullptr, &db, "b.dds"), nullptr);
    EXPECT_EQ(FindTexturePair("a.dds", &db, ""), nullptr);
    EXPECT_EQ(FindTexturePair("a.dds", &db, "folder\\.png"), nullptr);
    EXPECT_EQ(db.sources.size(), 2u);
}
} // namespace

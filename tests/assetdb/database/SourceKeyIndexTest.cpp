// The source key hash table: keys equal in every compared part are one key, the first stored
// stays, and growth keeps every key.
#include "assetdb/database/SourceKeyIndex.h"

#include "assetdb/database/SourceKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace CorvAssets;

namespace
{
std::vector<uint8_t> Key(uint16_t number, uint16_t zone, uint8_t kind, const std::string& name)
{
    std::vector<uint8_t> key(name.size() + kSourceKeyExtraSize);
    WriteSourceKey(key.data(), number, zone, kind, name.c_str(), name.size());
    return key;
}

TEST(SourceKeyIndexTest, EachComparedPartTellsKeysApartAndTheFirstOfEqualKeysStays)
{
    const std::vector<std::vector<uint8_t>> keys = {
        Key(0, 0, 2, "rock.nif"), Key(1, 0, 2, "rock.nif"), Key(0, 3, 2, "rock.nif"),
        Key(0, 0, 4, "rock.nif"), Key(0, 0, 2, "rock.ni"),  Key(0, 0, 2, "rock.nif2"),
        Key(0, 0, 2, "Rock.nif"),
    };
    SourceKeyIndex index;
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(index.Insert(keys[i].data(), static_cast<int32_t>(i))) << i;
    std::vector<uint8_t> again = Key(0, 0, 2, "rock.nif");
    again.back() = 0x5A; // the byte after the name's end is not compared
    EXPECT_FALSE(index.Insert(again.data(), 99));
    EXPECT_EQ(index.Size(), keys.size());
    EXPECT_EQ(index.Find(again.data()), 0);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(index.Find(keys[i].data()), static_cast<int32_t>(i)) << i;
    EXPECT_EQ(index.Find(Key(0, 0, 2, "sand.nif").data()), -1);
}

TEST(SourceKeyIndexTest, KeysHashedFromTheirNameLengthAreFoundByTheirBytes)
{
    const std::vector<std::string> names = {"a", "rock.nif", "", "tile_0042.dds"};
    SourceKeyIndex index;
    index.Reserve(names.size());
    std::vector<std::vector<uint8_t>> keys;
    for (const std::string& name : names)
        keys.push_back(Key(7, 3, 2, name));
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const uint32_t hash = HashSourceKey(keys[i].data(), names[i].size());
        EXPECT_EQ(hash, HashSourceKey(keys[i].data())) << names[i];
        index.FetchSlot(hash);
        EXPECT_TRUE(index.InsertHashed(keys[i].data(), hash, static_cast<int32_t>(i)));
    }
    EXPECT_FALSE(index.InsertHashed(keys[1].data(), HashSourceKey(keys[1].data(), 8), 9))
        << "the first stays";
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(index.Find(keys[i].data()), static_cast<int32_t>(i)) << names[i];
}

TEST(SourceKeyIndexTest, GrowingKeepsEveryKeyAndClearingForgetsThem)
{
    std::vector<std::vector<uint8_t>> keys;
    for (int i = 0; i < 3000; ++i)
        keys.push_back(Key(0, static_cast<uint16_t>(i % 40), static_cast<uint8_t>(1 + i % 6),
                           "tile_" + std::to_string(i) + ".dds"));
    SourceKeyIndex index;
    EXPECT_EQ(index.Find(keys[0].data()), -1) << "an empty index";
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(index.Insert(keys[i].data(), static_cast<int32_t>(i)));
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(index.Find(keys[i].data()), static_cast<int32_t>(i)) << i;
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(keys[5].data()), -1);
    index.Reserve(10);
    EXPECT_TRUE(index.Insert(keys[5].data(), 1));
    EXPECT_EQ(index.Find(keys[5].data()), 1);
}
} // namespace

// The per-shard disk cache of house designs: its file, its records, and loading from it.
#include "core/events/Event.h"
#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "tests/support/world/MultiTestWorld.h"
#include "tests/world/multis/MultiTestMessages.h"
#include "world/multis/MultiDesignMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

uint32_t CacheWord(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

std::vector<uint8_t> ReadCacheFront(const std::string& path, size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    return bytes;
}

uint64_t CacheFileSize(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

class MultiDiskCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (uint32_t type = 100; type < 130; ++type)
        {
            multis.world.services.AddDefinition(type);
        }
        multis.assets.Add(kTestCollection, {{100, 0, 0, 0}});
    }

    // Logs out and in again: a new manager over the same cache folder, the house sent again.
    void NewSession()
    {
        GetService<IObjectManagerMultis>().StopMultiManager();
        multis.world.manager->DeleteObject(MakeObjectId(kTestHouse, 0));
        RunMultiMainThreadCommands();
        GetService<IObjectManagerMultis>().StartMultiManager();
        multis.manager = GetMultiManager();
        multis.clock->AdvanceMs(10000);
        multis.shell.Clear();
    }

    ScopedMultiWorld multis;
};
} // namespace

TEST_F(MultiDiskCacheTest, ANewFileHasTheFullSizeAndReadsAsAnEmptyPool)
{
    ASSERT_TRUE(multis.manager->OpenDiskCache());
    const std::string path = multis.manager->GetDiskCachePath();
    EXPECT_EQ(path, multis.temp.Path() + "/multiDataEmber Vale.qmd");
    EXPECT_EQ(CacheFileSize(path), QMMultiManager::kMultiCacheFileSize);
    const std::vector<uint8_t> header = ReadCacheFront(path, 20);
    EXPECT_EQ(CacheWord(header, 0), 1u);
    EXPECT_EQ(CacheWord(header, 4), 20u);
    EXPECT_EQ(CacheWord(header, 8), 52428780u);
    EXPECT_EQ(CacheWord(header, 12), 0u);
    EXPECT_EQ(CacheWord(header, 16), 0u);
    EXPECT_EQ(multis.shell.Count("MULTI:    creating new version\n"), 1u);
}

TEST_F(MultiDiskCacheTest, AFileOfAnyOtherSizeIsReplacedByANewEmptyOne)
{
    const std::string path = multis.temp.Path() + "/multiDataEmber Vale.qmd";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        ASSERT_EQ(truncate(path.c_str(), 52428801), 0);
    }
    ASSERT_TRUE(multis.manager->OpenDiskCache());
    EXPECT_EQ(CacheFileSize(path), QMMultiManager::kMultiCacheFileSize);
    EXPECT_EQ(CacheWord(ReadCacheFront(path, 20), 4), 20u);
}

TEST_F(MultiDiskCacheTest, OnlyARegularFileIsEverReplaced)
{
    const std::string path = multis.temp.Path() + "/multiDataEmber Vale.qmd";
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(multis.manager->OpenDiskCache());
    struct stat info
    {
    };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(MultiDiskCacheTest, AShardNameNeverLeavesTheCacheFolder)
{
    multis.host.SetShard("../../el/sewhere");
    multis.manager->OnShardChange();
    const std::string path = multis.manager->GetDiskCachePath();
    EXPECT_EQ(path.rfind(multis.temp.Path() + "/multiData", 0), 0u);
    EXPECT_EQ(path.find('/', multis.temp.Path().size() + 1), std::string::npos);
    EXPECT_TRUE(multis.manager->OpenDiskCache());
}

TEST_F(MultiDiskCacheTest, NoCacheOpensWhileTheStoredShardDiffersFromTheLogins)
{
    multis.host.SetShard("Other Shard");
    EXPECT_FALSE(multis.manager->OpenDiskCache());
    ASSERT_NE(multis.host.handler, nullptr);
    Event shardChange(QMMultiManager::kEventShardChange);
    multis.host.handler->HandleEvent(shardChange);
    EXPECT_EQ(multis.manager->GetShardName(), "Other Shard");
    EXPECT_TRUE(multis.manager->OpenDiskCache());
}

TEST_F(MultiDiskCacheTest, AStoredDesignServesTheNextSessionAndTheEqualVersionAsksNothing)
{
    multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 12, 1, {0x00, 0x6E, 1, 1, 3}));
    RunMultiMainThreadCommands();

    NewSession();
    multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    EXPECT_EQ(multis.shell.Count(
                  "MULTI:    Loading 1073741825 from the on disk cache (size 13), now in visible map\n"),
              1u);
    const auto multi = multis.manager->FindVisibleMulti(kTestHouse);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetVersion(), 12u);
    EXPECT_EQ(multi->GetComponents(), (std::vector<MultiComponent>{{0x6E, 1, 1, 3}}));
    std::vector<QMObjectPtr> tiles;
    multis.manager->CollectMultiObjectsAt(11, 11, tiles);
    ASSERT_EQ(tiles.size(), 1u) << ::testing::PrintToString(multis.shell.Lines());
    EXPECT_EQ(tiles[0]->GetType(), 0x6Eu);

    HandleMultiVersion(MultiVersionMessage(kTestHouse, 12));
    EXPECT_EQ(multis.shell.CountPrefix("MULTI:    Ask server"), 0u);
    EXPECT_EQ(multis.shell.Count("MULTI: object 1073741825 same version as server\n"), 1u);
}

TEST_F(MultiDiskCacheTest, StoringASerialTwiceRetiresTheFirstRecord)
{
    multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 1, 1, {0x00, 0x6E, 1, 2, 3}));
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 2, 0, {}));
    const std::string path = multis.manager->GetDiskCachePath();
    const std::vector<uint8_t> front = ReadCacheFront(path, 20 + 16 + 13 + 16 + 8);
    EXPECT_EQ(CacheWord(front, 12), 20u) << "oldest";
    EXPECT_EQ(CacheWord(front, 20), 0xFFFFFFFFu) << "the first record's key";
    EXPECT_EQ(CacheWord(front, 20 + 16 + 13), kTestHouse) << "the second record's key";

    NewSession();
    multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    EXPECT_EQ(multis.manager->FindVisibleMulti(kTestHouse)->GetVersion(), 2u);
}

TEST_F(MultiDiskCacheTest, ARecordOfTheWrongLengthIsBuiltFromScratchAndReported)
{
    ASSERT_TRUE(multis.manager->OpenDiskCache());
    const std::string path = multis.manager->GetDiskCachePath();
    GetService<IObjectManagerMultis>().StopMultiManager();
    {
        CircularPoolMemoryMappedFile pool(path.c_str());
        ASSERT_NE(pool.Open(), nullptr);
        const uint8_t payload[9] = {5, 0, 0, 0, 1, 0, 0, 0, 0x6E};
        ASSERT_TRUE(pool.PutRecord(static_cast<int32_t>(kTestHouse), payload, sizeof(payload)));
    }
    GetService<IObjectManagerMultis>().StartMultiManager();
    multis.manager = GetMultiManager();
    multis.shell.Clear();
    multis.assets.Add(kTestCollection, {{100, 0, 0, 0}});
    const QMObjectPtr house = multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    bool ok = true;
    multis.manager->RemoveMulti(kTestHouse, 0);
    multis.manager->RegisterMultiComponent(kTestHouse, ScopedMultiWorld::MultiOf(house));
    const auto multi = multis.manager->GetOrBuildMulti(ScopedMultiWorld::MultiOf(house), ok);
    EXPECT_FALSE(ok);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetVersion(), 0u);
    EXPECT_EQ(multis.shell.Count("MULTI:    Creating 1073741825 from scratch, now in visible map\n"), 2u);
}

TEST(MultiCachePoolTest, AWalkThatMeetsDamageResetsThePoolAndSaysSo)
{
    ScopedTempFolder temp;
    const std::string path = temp.Path() + "/pool.qmd";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        ASSERT_EQ(truncate(path.c_str(), 4096), 0);
    }
    CircularPoolMemoryMappedFile pool(path.c_str());
    ASSERT_NE(pool.Open(), nullptr);
    const uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_TRUE(pool.PutRecord(7, payload, 4));
    ASSERT_TRUE(pool.PutRecord(8, payload, 4));
    ASSERT_TRUE(pool.PutRecord(9, payload, 4));
    // The third record's next link points back at the second: a cycle the walk cannot end.
    uint8_t* view = pool.GetView();
    view[20 + 2 * 20 + 8] = 20 + 20;
    bool damaged = false;
    int32_t length = 0;
    EXPECT_EQ(pool.GetRecord(10, &length, &damaged), nullptr);
    EXPECT_TRUE(damaged);
    const CircularPoolMemoryMappedFile::Header header = pool.ReadHeader();
    EXPECT_EQ(header.writePosition, 20u);
    EXPECT_EQ(header.freeBytes, 4096u - 20u);
    EXPECT_EQ(header.oldest, 0u);
    EXPECT_EQ(pool.GetRecord(7, &length, &damaged), nullptr);
    EXPECT_FALSE(damaged) << "an empty pool is a plain miss";
}

TEST(MultiCachePoolTest, ReplacingAKeyWritesTheNewRecordBeforeRetiringTheOld)
{
    ScopedTempFolder temp;
    const std::string path = temp.Path() + "/pool.qmd";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        ASSERT_EQ(truncate(path.c_str(), 100), 0);
    }
    CircularPoolMemoryMappedFile pool(path.c_str());
    ASSERT_NE(pool.Open(), nullptr);
    const uint8_t small[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(pool.PutRecord(7, small, 8));
    // Too big for the pool: refused, and the stored record keeps its key.
    const std::vector<uint8_t> huge(200, 2);
    EXPECT_FALSE(pool.PutRecord(7, huge.data(), static_cast<int32_t>(huge.size())));
    int32_t length = 0;
    ASSERT_NE(pool.GetRecord(7, &length), nullptr);
    EXPECT_EQ(length, 8);
    // Evicting the old record to make room for its own replacement leaves just the new one.
    const std::vector<uint8_t> bigger(50, 3);
    ASSERT_TRUE(pool.PutRecord(7, bigger.data(), 50));
    const uint8_t* found = pool.GetRecord(7, &length);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(length, 50);
    EXPECT_EQ(found[0], 3);
}

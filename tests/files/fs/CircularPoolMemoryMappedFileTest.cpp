#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "files/fs/ReadOnlyMemoryMappedFile.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace
{
using Pool = CircularPoolMemoryMappedFile;

std::vector<uint8_t> Data(int32_t size, uint8_t fill)
{
    return std::vector<uint8_t>(static_cast<size_t>(size), fill);
}

class PoolTest : public ::testing::Test
{
protected:
    std::string MakeFile(size_t size, const std::vector<uint8_t>& prefix = {})
    {
        std::vector<uint8_t> bytes(size, 0);
        std::copy(prefix.begin(), prefix.end(), bytes.begin());
        EXPECT_TRUE(m_folder.WriteFile("pool.qmd", bytes));
        return m_folder / "pool.qmd";
    }
    bool Holds(Pool& pool, int32_t key, int32_t size, uint8_t fill)
    {
        int32_t got = -1;
        const uint8_t* data = pool.GetRecord(key, &got);
        if (data == nullptr || got != size)
            return false;
        for (int32_t i = 0; i < size; ++i)
        {
            if (data[i] != fill)
                return false;
        }
        return true;
    }

    ScopedTempFolder m_folder;
    FileLogCapture m_log;
};

TEST_F(PoolTest, NewFileOfZerosIsFormatted)
{
    Pool pool(MakeFile(1000).c_str());
    uint8_t* first = pool.Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, pool.GetView() + 20);
    const Pool::Header h = pool.ReadHeader();
    EXPECT_EQ(h.marker, 1u);
    EXPECT_EQ(h.writePosition, 20u);
    EXPECT_EQ(h.freeBytes, 980u);
    EXPECT_EQ(h.oldest, 0u);
    EXPECT_EQ(h.newest, 0u);
}

TEST_F(PoolTest, TooSmallOrMissingFilesDoNotOpen)
{
    Pool small(MakeFile(20).c_str());
    EXPECT_EQ(small.Open(), nullptr);
    const std::string missing = m_folder / "new.qmd";
    Pool created(missing.c_str());
    EXPECT_EQ(created.Open(), nullptr); // created empty, cannot be mapped
    std::ifstream check(missing);
    EXPECT_TRUE(check.good());
}

TEST_F(PoolTest, PuttingAnExistingKeyReplacesItsRecord)
{
    Pool pool(MakeFile(1000).c_str());
    ASSERT_NE(pool.Open(), nullptr);
    ASSERT_TRUE(pool.PutRecord(5, Data(10, 1).data(), 10));
    ASSERT_TRUE(pool.PutRecord(5, Data(12, 2).data(), 12));
    EXPECT_TRUE(Holds(pool, 5, 12, 2));
    int32_t oldKey = 0;
    std::memcpy(&oldKey, pool.GetView() + 20, 4);
    EXPECT_EQ(oldKey, -1);
    EXPECT_FALSE(pool.PutRecord(-1, Data(1, 0).data(), 1));
    EXPECT_EQ(pool.GetRecord(-1, nullptr), nullptr);
    EXPECT_EQ(pool.GetRecord(77, nullptr), nullptr);
}

TEST_F(PoolTest, FullPoolDropsItsOldestRecordsAndWrapsAround)
{
    Pool pool(MakeFile(1000).c_str());
    ASSERT_NE(pool.Open(), nullptr);
    for (int32_t key = 1; key <= 4; ++key)
        ASSERT_TRUE(pool.PutRecord(key, Data(200, static_cast<uint8_t>(key)).data(), 200));
    EXPECT_EQ(pool.ReadHeader().writePosition, 884u);
    EXPECT_EQ(pool.ReadHeader().freeBytes, 116u);

    ASSERT_TRUE(pool.PutRecord(5, Data(200, 5).data(), 200));
    EXPECT_EQ(pool.ReadHeader().newest, 20u);
    EXPECT_EQ(pool.ReadHeader().oldest, 236u);
    EXPECT_EQ(pool.GetRecord(1, nullptr), nullptr);
    for (int32_t key = 2; key <= 5; ++key)
        EXPECT_TRUE(Holds(pool, key, 200, static_cast<uint8_t>(key))) << key;

    // Keys 6 and 7 drop 2 and 3; key 8 drops 4, the last record before the end, which gives
    // back the abandoned tail as well.
    for (int32_t key = 6; key <= 8; ++key)
        ASSERT_TRUE(pool.PutRecord(key, Data(200, static_cast<uint8_t>(key)).data(), 200));
    EXPECT_EQ(pool.ReadHeader().writePosition, 884u);
    EXPECT_EQ(pool.ReadHeader().freeBytes, 116u);
    for (int32_t key = 1; key <= 4; ++key)
        EXPECT_EQ(pool.GetRecord(key, nullptr), nullptr) << key;
    for (int32_t key = 5; key <= 8; ++key)
        EXPECT_TRUE(Holds(pool, key, 200, static_cast<uint8_t>(key))) << key;
    EXPECT_EQ(m_log.ErrorCount(), 0u);
}

TEST_F(PoolTest, RememberedKeysAnswerLikeAFreshWalkWhileThePoolWrapsAndReplaces)
{
    // Lookups after every store answer from the keys the pool remembers; every tenth round the
    // pool is reopened, which forgets them, and must then answer every key the same by walking.
    const std::string path = MakeFile(1500);
    Pool pool(path.c_str());
    ASSERT_NE(pool.Open(), nullptr);
    constexpr int32_t kKeys = 17;
    std::vector<std::pair<int32_t, uint8_t>> latest(kKeys, {-1, 0});
    auto answers = [&]
    {
        std::vector<bool> found;
        for (int32_t probe = 0; probe < kKeys; ++probe)
        {
            const bool present = pool.GetRecord(probe, nullptr) != nullptr;
            // Whatever is found is the key's latest record, never an older or a foreign one.
            if (present)
            {
                EXPECT_TRUE(Holds(pool, probe, latest[probe].first, latest[probe].second)) << probe;
            }
            found.push_back(present);
        }
        return found;
    };
    for (int32_t round = 0; round < 120; ++round)
    {
        const int32_t key = round % kKeys;
        const int32_t size = 40 + (round * 37) % 150;
        const uint8_t fill = static_cast<uint8_t>(round);
        ASSERT_TRUE(pool.PutRecord(key, Data(size, fill).data(), size));
        latest[key] = {size, fill};
        ASSERT_TRUE(Holds(pool, key, size, fill)) << round;
        const std::vector<bool> remembered = answers();
        if (round % 10 == 9)
        {
            pool.Close();
            ASSERT_NE(pool.Open(), nullptr);
            EXPECT_EQ(answers(), remembered) << round;
        }
    }
    EXPECT_EQ(m_log.ErrorCount(), 0u);
}

TEST_F(PoolTest, RecordsSurviveClosingAndReopening)
{
    const std::string path = MakeFile(600);
    {
        Pool pool(path.c_str());
        ASSERT_NE(pool.Open(), nullptr);
        ASSERT_TRUE(pool.PutRecord(42, Data(30, 9).data(), 30));
    }
    Pool pool(path.c_str());
    ASSERT_NE(pool.Open(), nullptr);
    EXPECT_TRUE(Holds(pool, 42, 30, 9));
}

TEST_F(PoolTest, OversizedRecordIsRefusedBeforeAnythingIsDropped)
{
    Pool pool(MakeFile(1000).c_str());
    ASSERT_NE(pool.Open(), nullptr);
    ASSERT_TRUE(pool.PutRecord(1, Data(100, 1).data(), 100));
    ASSERT_TRUE(pool.PutRecord(2, Data(100, 2).data(), 100));
    EXPECT_FALSE(pool.PutRecord(3, Data(965, 3).data(), 965));
    EXPECT_TRUE(Holds(pool, 1, 100, 1));
    EXPECT_TRUE(Holds(pool, 2, 100, 2));
    EXPECT_FALSE(pool.PutRecord(3, Data(1, 3).data(), -5));
    // The largest record that fits takes the whole pool.
    EXPECT_TRUE(pool.PutRecord(3, Data(964, 3).data(), 964));
    EXPECT_TRUE(Holds(pool, 3, 964, 3));
    EXPECT_EQ(pool.GetRecord(1, nullptr), nullptr);
}

TEST_F(PoolTest, DroppingTheLastRecordLeavesAUsablePool)
{
    Pool pool(MakeFile(1000).c_str());
    ASSERT_NE(pool.Open(), nullptr);
    ASSERT_TRUE(pool.PutRecord(1, Data(900, 1).data(), 900));
    ASSERT_TRUE(pool.PutRecord(2, Data(200, 2).data(), 200));
    EXPECT_TRUE(Holds(pool, 2, 200, 2));
    ASSERT_TRUE(pool.PutRecord(3, Data(200, 3).data(), 200));
    EXPECT_TRUE(Holds(pool, 2, 200, 2));
    EXPECT_TRUE(Holds(pool, 3, 200, 3));
}

TEST_F(PoolTest, DamagedHeaderIsReportedAndThePoolStartsEmpty)
{
    // Formatted marker, write position far beyond the file.
    Pool pool(MakeFile(500, {1, 0, 0, 0, 0xff, 0xff, 0, 0}).c_str());
    ASSERT_NE(pool.Open(), nullptr);
    EXPECT_EQ(pool.ReadHeader().writePosition, 20u);
    EXPECT_EQ(pool.ReadHeader().freeBytes, 480u);
    EXPECT_EQ(m_log.ErrorCount(), 1u);
}

TEST_F(PoolTest, DamagedRecordChainsEndTheWalk)
{
    struct Case
    {
        const char* what;
        size_t offset; // of a 32-bit field to overwrite after two records were stored
        uint32_t value;
    };
    const Case cases[] = {
        {"next points back at itself", 20 + 8, 20},         {"data size beyond the file", 20 + 4, 100000},
        {"negative data size", 20 + 4, 0xfffffff0},         {"next outside the file", 20 + 8, 0x7ffffff0},
        {"two records pointing at each other", 56 + 8, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_log.Clear();
        const std::string path = MakeFile(300);
        {
            Pool pool(path.c_str());
            ASSERT_NE(pool.Open(), nullptr);
            ASSERT_TRUE(pool.PutRecord(1, Data(20, 1).data(), 20));
            ASSERT_TRUE(pool.PutRecord(2, Data(20, 2).data(), 20));
            std::memcpy(pool.GetView() + c.offset, &c.value, 4);
        }
        Pool pool(path.c_str());
        ASSERT_NE(pool.Open(), nullptr);
        int32_t size = 0;
        const uint8_t* data = pool.GetRecord(99, &size);
        EXPECT_EQ(data, nullptr);
        // Whatever is found lies inside the file.
        for (int32_t key : {1, 2})
        {
            const uint8_t* found = pool.GetRecord(key, &size);
            if (found != nullptr)
            {
                EXPECT_LE(found + size, pool.GetView() + pool.GetSize());
            }
        }
        // Putting more records terminates, stored or refused.
        for (int32_t key = 10; key < 30; ++key)
            pool.PutRecord(key, Data(40, 7).data(), 40);
    }
}

TEST_F(PoolTest, ReadOnlyMappingShowsTheFile)
{
    ASSERT_TRUE(m_folder.WriteFile("map.bin", std::string("mapped bytes")));
    ReadOnlyMemoryMappedFile file((m_folder / "map.bin").c_str());
    const uint8_t* view = file.Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(file.GetSize(), 12u);
    EXPECT_EQ(std::memcmp(view, "mapped bytes", 12), 0);
    file.Close();
    EXPECT_EQ(file.GetView(), nullptr);
    ReadOnlyMemoryMappedFile unnamed(nullptr);
    EXPECT_EQ(unnamed.Open(), nullptr);
    EXPECT_EQ(unnamed.GetFilename(), nullptr);
}
} // namespace

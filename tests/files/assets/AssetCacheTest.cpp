#include "files/assets/AssetCache.h"
#include "core/threads/Timer.h"
#include "files/assets/AllocationCounterHooks.h"
#include "files/assets/IAsset.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
thread_local uint32_t* t_counter = nullptr;

// An asset that charges and gives back its size through the thread's counter, as the
// program's allocators do for real blocks.
class SizedAsset final : public IAsset
{
public:
    SizedAsset(uint32_t size, bool canRelease) : m_size(size), m_canRelease(canRelease)
    {
        if (t_counter != nullptr)
            *t_counter += size;
    }
    ~SizedAsset() override
    {
        if (t_counter != nullptr)
            *t_counter = *t_counter >= m_size ? *t_counter - m_size : 0;
    }
    uint32_t GetMemorySize() const override { return m_size; }
    bool CanRelease() const override { return m_canRelease; }

private:
    uint32_t m_size;
    bool m_canRelease;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AssetCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAllocationCounterHooks({[](uint32_t* c) { t_counter = c; }, [] { return t_counter; }});
        InitTimer();
        m_clock->AdvanceMs(5000);
    }
    void TearDown() override
    {
        SetAllocationCounterHooks({});
        ResetTimer();
    }
    // Inserts a sized asset and charges its size as a load would.
    void Add(uint32_t number, uint32_t size, bool canRelease = true)
    {
        const AssetKey key = AssetKey::Make(number, 6);
        m_cache.Insert(key, std::make_shared<SizedAsset>(size, canRelease));
        m_cache.AddLoadCost(key, size);
    }
    bool Has(uint32_t number)
    {
        std::shared_ptr<IAsset> out;
        // A lookup refreshes the entry; look through the log instead would be heavier, so the
        // tests call this only after the pass they check.
        return m_cache.Lookup(AssetKey::Make(number, 6), out);
    }

    ScopedWorkingFolder m_folder;
    ScopedManualClock m_clock;
    AssetCache m_cache;
};

TEST_F(AssetCacheTest, FailedLoadIsAHitWithAnEmptyAsset)
{
    std::shared_ptr<IAsset> out = std::make_shared<SizedAsset>(1, true);
    EXPECT_FALSE(m_cache.Lookup(AssetKey::Make(1, 6), out));
    m_cache.Insert(AssetKey::Make(1, 6), nullptr);
    EXPECT_TRUE(m_cache.Lookup(AssetKey::Make(1, 6), out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(AssetCacheTest, WithoutABudgetNothingIsEvicted)
{
    Add(1, 1000);
    Add(2, 1000);
    m_clock->AdvanceMs(5000);
    m_cache.Maintain();
    EXPECT_EQ(m_cache.GetEntryCount(), 2u);
    EXPECT_EQ(m_cache.GetTotalBytes(), 2000u);
}

TEST_F(AssetCacheTest, EvictsLeastRecentlyUsedUntilUnderBudgetAndGivesBackTheirBytes)
{
    Add(1, 1000);
    Add(2, 1000);
    Add(3, 1000);
    m_cache.SetByteBudget(1500);
    m_clock->AdvanceMs(2000);
    m_cache.Maintain();
    EXPECT_EQ(m_cache.GetEntryCount(), 1u);
    EXPECT_EQ(m_cache.GetTotalBytes(), 1000u);
    EXPECT_TRUE(Has(3));
}

TEST_F(AssetCacheTest, HeldAndUnreleasableAssetsAreSkippedAndEntriesBehindThemStillConsidered)
{
    Add(1, 1000, /*canRelease=*/false);
    Add(2, 1000);
    Add(3, 1000);
    std::shared_ptr<IAsset> held;
    ASSERT_TRUE(m_cache.Lookup(AssetKey::Make(2, 6), held)); // 2 becomes most recent and in use
    m_cache.Insert(AssetKey::Make(4, 6), nullptr);           // empty entries are never evicted
    m_cache.SetByteBudget(1);
    m_clock->AdvanceMs(2000);
    m_cache.Maintain();
    EXPECT_EQ(m_cache.GetEntryCount(), 3u); // only 3 went
    EXPECT_EQ(m_cache.GetTotalBytes(), 2000u);
    held.reset();
    EXPECT_TRUE(Has(1));
    EXPECT_TRUE(Has(2));
    EXPECT_FALSE(Has(3));
}

TEST_F(AssetCacheTest, RecentEntryStopsThePass)
{
    Add(1, 1000);
    m_clock->AdvanceMs(2000);
    Add(2, 1000); // just used
    Add(3, 1000);
    std::shared_ptr<IAsset> out;
    m_cache.SetByteBudget(10);
    m_clock->AdvanceMs(500);
    m_cache.Maintain();
    EXPECT_EQ(m_cache.GetEntryCount(), 2u);
    EXPECT_FALSE(Has(1));
}

TEST_F(AssetCacheTest, MaintenanceRunsAtMostOnceASecond)
{
    m_cache.Maintain();
    m_cache.Maintain();
    EXPECT_EQ(m_cache.GetPassCount(), 1u);
    m_clock->AdvanceMs(999);
    m_cache.Maintain();
    EXPECT_EQ(m_cache.GetPassCount(), 1u);
    m_clock->AdvanceMs(1);
    m_cache.Maintain();
    EXPECT_EQ(m_cache.GetPassCount(), 2u);
}

TEST_F(AssetCacheTest, StatisticsLogHasTheHeaderAndOneRowPerPass)
{
    Add(1, 300);
    m_cache.Insert(AssetKey::Make(2, 6), nullptr);
    m_cache.StartStatsLog();
    m_cache.Maintain();
    m_clock->AdvanceMs(1000);
    m_cache.Maintain();
    m_cache.StopStatsLog();
    m_clock->AdvanceMs(1000);
    m_cache.Maintain(); // log off: no row
    EXPECT_EQ(ReadFile("AssetCacheStatsLog.csv"),
              "iter,count,bytes,# Empty,Empty bytes,# InUse,InUse bytes,# Inactive,Inactive bytes,"
              "# Releasable,Releasable bytes\n"
              "1,2,300,1,0,0,0,0,0,1,300\n"
              "2,2,300,1,0,0,0,0,0,1,300\n");
}

TEST_F(AssetCacheTest, EntriesLogsAreNumberedAndListEveryEntry)
{
    const AssetKey key = AssetKey::Make(7, 9);
    m_cache.Insert(key, std::make_shared<SizedAsset>(50, true));
    m_cache.AddLoadCost(key, 64);
    std::shared_ptr<IAsset> held;
    ASSERT_TRUE(m_cache.Lookup(key, held));
    m_clock->AdvanceMs(3);
    m_cache.WriteEntriesLog();
    held.reset();
    m_cache.WriteEntriesLog();
    const std::string first = ReadFile("AssetCacheEntriesLog0.csv");
    const std::string second = ReadFile("AssetCacheEntriesLog1.csv");
    const int64_t access = static_cast<int64_t>(GetTime100us()) - 30;
    const std::string header = "iter,count,bytes,# Empty,Empty bytes,# InUse,InUse bytes,# Inactive,"
                               "Inactive bytes,# Releasable,Releasable bytes\n";
    EXPECT_EQ(first, header +
                         "0,1,64,0,0,1,64,0,0,0,0\n"
                         "asset id,res type,res id,size,num accesses,ref count,status,last access time,"
                         "time since\n" +
                         std::to_string(key.GetAssetId()) + ",SectorTerrainStatic,7,64,2,2,InUse," +
                         std::to_string(access) + ",30,\n");
    EXPECT_NE(second.find(",SectorTerrainStatic,7,64,2,1,Releasable,"), std::string::npos) << second;
}

TEST_F(AssetCacheTest, ClearDropsEverythingAndStopsTheStatisticsLog)
{
    Add(1, 100);
    m_cache.StartStatsLog();
    m_cache.Clear();
    EXPECT_EQ(m_cache.GetEntryCount(), 0u);
    EXPECT_EQ(m_cache.GetTotalBytes(), 0u);
    EXPECT_FALSE(m_cache.IsStatsLogOn());
}
} // namespace

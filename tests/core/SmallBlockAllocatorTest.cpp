// The pool allocator: pool selection and upgrades, core ordering and release, aligned items,
// realloc rules, address checks, validation and reports.
#include "core/heap/SmallBlockAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

using QN::Allocator::SmallBlockAllocator;

namespace
{
struct CoreLedger
{
    int allocated = 0;
    int released = 0;
    bool failNext = false;
};

void* AllocateCore(SmallBlockAllocator*, size_t size, size_t alignment, size_t, void* user)
{
    auto* ledger = static_cast<CoreLedger*>(user);
    if (ledger->failNext)
    {
        return nullptr;
    }
    ++ledger->allocated;
    const size_t align = alignment < 64 ? 64 : alignment;
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

void ReleaseCore(SmallBlockAllocator*, void* core, size_t, void* user)
{
    ++static_cast<CoreLedger*>(user)->released;
    std::free(core);
}

// The seven pools of the SMB allocator with small cores so that core turnover shows.
class SmallBlockAllocatorTest : public ::testing::Test
{
protected:
    void SetUp() override { Build(4096); }

    void Build(uint32_t coreSize)
    {
        pools.Shutdown();
        ledger = {};
        SmallBlockAllocator::Parameters p;
        const uint32_t sizes[] = {8, 16, 24, 32, 64, 96, 128};
        p.poolCount = 7;
        for (int i = 0; i < 7; ++i)
        {
            p.itemSize[i] = sizes[i];
            p.coreSize[i] = coreSize;
        }
        p.wasteAllowance = 4;
        p.upgradeAllowance = 4;
        ASSERT_TRUE(pools.Init(p, AllocateCore, ReleaseCore, &ledger));
        pools.SetReleaseEmptyCores(true);
    }

    CoreLedger ledger;
    SmallBlockAllocator pools;
};

TEST_F(SmallBlockAllocatorTest, RequestsGoToTheFirstPoolLargeEnough)
{
    struct Case
    {
        size_t request;
        size_t itemSize;
    };
    const Case cases[] = {{1, 8},   {8, 8},   {9, 16},  {24, 24},  {25, 32},
                          {33, 64}, {64, 64}, {65, 96}, {97, 128}, {128, 128}};
    for (const Case& c : cases)
    {
        void* p = pools.Alloc(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(pools.GetItemSize(p), c.itemSize) << c.request;
    }
    EXPECT_TRUE(pools.Validate());
}

TEST_F(SmallBlockAllocatorTest, PoolBoundaryIsTheLargestItemSize)
{
    EXPECT_NE(pools.Alloc(128), nullptr);
    EXPECT_EQ(pools.Alloc(129), nullptr);
    EXPECT_EQ(pools.AllocAligned(129, 8), nullptr);
}

TEST_F(SmallBlockAllocatorTest, ALargerPoolServesOnlyWithinTheAllowance)
{
    // 33 bytes go to the 64-byte pool; 61 bytes too, and when that pool has no free item no
    // larger pool serves them: 96 is not below 61 + 4.
    EXPECT_EQ(pools.GetItemSize(pools.Alloc(33)), 64u);
    void* big = pools.Alloc(96);
    ASSERT_NE(big, nullptr);
    ledger.failNext = true;
    size_t served = 0;
    while (void* p = pools.Alloc(61))
    {
        EXPECT_EQ(pools.GetItemSize(p), 64u);
        ++served;
    }
    EXPECT_GT(served, 0u);
    EXPECT_EQ(pools.Alloc(61), nullptr);
    EXPECT_TRUE(pools.Validate());
}

TEST_F(SmallBlockAllocatorTest, EmptyConfigurationGivesSixteenPoolsAndAnUpgradeAllowanceOfTwelve)
{
    SmallBlockAllocator defaults;
    CoreLedger local;
    ASSERT_TRUE(defaults.Init({}, AllocateCore, ReleaseCore, &local));
    SmallBlockAllocator::Parameters config;
    defaults.GetConfig(config);
    EXPECT_EQ(config.poolCount, 16);
    EXPECT_EQ(config.itemSize[0], 8u);
    EXPECT_EQ(config.itemSize[15], 128u);
    EXPECT_EQ(config.coreSize[3], 288u + 256u * 3);
    EXPECT_EQ(config.wasteAllowance, 8);
    EXPECT_EQ(config.upgradeAllowance, 12);
    // With the 8-byte pool out of items, an 8-byte request may take a 16-byte item (16 < 8 + 12).
    void* sixteen = defaults.Alloc(16);
    ASSERT_NE(sixteen, nullptr);
    local.failNext = true;
    void* eight = defaults.Alloc(8);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(defaults.GetItemSize(eight), 16u);
    local.failNext = false;
    defaults.Shutdown();
    EXPECT_EQ(local.allocated, local.released);
}

TEST_F(SmallBlockAllocatorTest, FreeingTheLastItemOfANonCurrentCoreReturnsTheCore)
{
    std::vector<void*> first;
    void* p = pools.Alloc(32);
    ASSERT_NE(p, nullptr);
    first.push_back(p);
    const int coresBefore = ledger.allocated;
    // Fill the first core and spill into a second one.
    while (ledger.allocated == coresBefore)
    {
        first.push_back(pools.Alloc(32));
    }
    void* inSecond = first.back();
    first.pop_back();
    EXPECT_EQ(pools.GetCoreCount(), 2u);
    // Free every item of the first core: it is not current (the new core is), so it goes back.
    for (void* item : first)
    {
        pools.Free(item);
    }
    EXPECT_EQ(ledger.released, 1);
    EXPECT_TRUE(pools.Validate());
    pools.Free(inSecond);
    EXPECT_TRUE(pools.Validate());
}

TEST_F(SmallBlockAllocatorTest, ReallocKeepsAnItemOnlyWithinTheAllowance)
{
    void* item = pools.Alloc(24);
    std::memset(item, 0x11, 24);
    EXPECT_EQ(pools.Realloc(item, 22), item);
    void* same = pools.Realloc(item, 24);
    EXPECT_NE(same, item);
    EXPECT_EQ(pools.GetItemSize(same), 24u);
    void* bigger = pools.Realloc(same, 30);
    EXPECT_EQ(pools.GetItemSize(bigger), 32u);
    EXPECT_EQ(static_cast<unsigned char*>(bigger)[23], 0x11);
    EXPECT_NE(pools.Realloc(nullptr, 10), nullptr);
    EXPECT_TRUE(pools.Validate());
}

TEST_F(SmallBlockAllocatorTest, AlignedItemsComeFromTheMiddleOfFreeLists)
{
    for (size_t alignment : {8u, 16u, 32u, 64u})
    {
        void* p = pools.AllocAligned(24, alignment);
        ASSERT_NE(p, nullptr) << alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        EXPECT_TRUE(pools.Validate());
    }
    // An alignment larger than half the largest item is refused.
    EXPECT_EQ(pools.AllocAligned(8, 128), nullptr);
}

TEST_F(SmallBlockAllocatorTest, ValidateAddressAnswersByMode)
{
    char* item = static_cast<char*>(pools.Alloc(64));
    char* other = static_cast<char*>(pools.Alloc(64));
    EXPECT_EQ(pools.ValidateAddress(item + 3, -1), item + 3);
    EXPECT_EQ(pools.ValidateAddress(item + 3, 0), item);
    EXPECT_EQ(pools.ValidateAddress(item + 3, 1), nullptr);
    EXPECT_EQ(pools.ValidateAddress(item, 1), item);
    pools.Free(other);
    EXPECT_EQ(pools.ValidateAddress(other, 0), nullptr);
    int outside = 0;
    EXPECT_EQ(pools.ValidateAddress(&outside, -1), nullptr);
    pools.Free(&outside); // no core holds it: nothing happens
    SmallBlockAllocator::Pool* pool = nullptr;
    EXPECT_EQ(pools.FindItem(item + 10, 0, &pool), item);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->itemSize, 64u);
}

TEST_F(SmallBlockAllocatorTest, ReportListsItemsBySelection)
{
    void* a = pools.Alloc(128);
    void* b = pools.Alloc(128);
    pools.Free(b);
    std::vector<std::string> lines;
    auto trace = [](const char* text, void* context)
    { static_cast<std::vector<std::string>*>(context)->push_back(text); };
    const size_t inUse = pools.ReportItems(trace, &lines, 2);
    EXPECT_EQ(inUse, 1u);
    ASSERT_EQ(lines.size(), 1u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "addr: 0x%016llx\t\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a)));
    EXPECT_EQ(lines[0], expected);
    const size_t free = pools.ReportItems(trace, &lines, 4);
    const SmallBlockAllocator::Pool* pool = pools.GetPool(6);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(free, pool->first->itemCount - 1u);
}

TEST_F(SmallBlockAllocatorTest, ValidateFindsACorruptedFreeList)
{
    void* a = pools.Alloc(16);
    void* b = pools.Alloc(16);
    pools.Free(a);
    EXPECT_TRUE(pools.Validate());
    void* saved = *static_cast<void**>(a);
    *static_cast<void**>(a) = static_cast<char*>(b) + 3;
    EXPECT_FALSE(pools.Validate());
    *static_cast<void**>(a) = saved;
    EXPECT_TRUE(pools.Validate());
}

TEST_F(SmallBlockAllocatorTest, RandomizedSequenceKeepsPoolsValidAndReturnsEveryCore)
{
    std::mt19937 random(7);
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int step = 0; step < 20000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            const size_t size = 1 + random() % 128;
            unsigned char* p = static_cast<unsigned char*>(
                random() % 5 == 0 ? pools.AllocAligned(size, size_t{8} << (random() % 3))
                                  : pools.Alloc(size));
            ASSERT_NE(p, nullptr);
            std::memset(p, static_cast<int>(size), size);
            live.emplace_back(p, size);
        }
        else
        {
            const size_t index = random() % live.size();
            auto [p, size] = live[index];
            for (size_t i = 0; i < size; ++i)
            {
                ASSERT_EQ(p[i], static_cast<unsigned char>(size));
            }
            pools.Free(p);
            live[index] = live.back();
            live.pop_back();
        }
        if (step % 1000 == 0)
        {
            ASSERT_TRUE(pools.Validate()) << step;
        }
    }
    for (auto [p, size] : live)
    {
        pools.Free(p);
    }
    EXPECT_TRUE(pools.Validate());
    pools.Shutdown();
    EXPECT_EQ(ledger.allocated, ledger.released);
}
} // namespace

namespace
{
// The bytes in use count items by their pools' sizes, across cores, and drop as items are freed.
TEST_F(SmallBlockAllocatorTest, BytesInUseCountItemsByTheirPoolsSizes)
{
    EXPECT_EQ(pools.GetBytesInUse(), 0u);
    std::vector<void*> items;
    for (int i = 0; i < 200; ++i)
        items.push_back(pools.Alloc(20)); // the 24-byte pool, over several 4 KiB cores
    void* const large = pools.Alloc(100);
    EXPECT_GT(pools.GetCoreCount(), 2u);
    EXPECT_EQ(pools.GetBytesInUse(), 200u * 24 + 128);
    for (int i = 0; i < 150; ++i)
        pools.Free(items[static_cast<size_t>(i)]);
    pools.Free(large);
    EXPECT_EQ(pools.GetBytesInUse(), 50u * 24);
    for (int i = 150; i < 200; ++i)
        pools.Free(items[static_cast<size_t>(i)]);
    EXPECT_EQ(pools.GetBytesInUse(), 0u);
}
} // namespace

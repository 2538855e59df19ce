// The prime rehash policy: the prime table's shape and the growth decisions hash tables rely on.
#include "QNSTL/HashPolicy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
bool IsPrime(uint32_t n)
{
    if (n < 2)
        return false;
    for (uint64_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}
} // namespace

TEST(PrimeTable, IsAscendingPrimesFromTwoToTheLargest32BitPrime)
{
    const uint32_t* const begin = qnstl::kPrimeNumberArray;
    const uint32_t* const end = begin + qnstl::kPrimeCount;
    EXPECT_TRUE(std::is_sorted(begin, end, [](uint32_t a, uint32_t b) { return a <= b; }));
    EXPECT_EQ(begin[0], 2u);
    EXPECT_EQ(begin[60], 1031u);
    EXPECT_EQ(end[-8], 2557710269u);
    EXPECT_EQ(end[-1], 4294967291u);
    // The top of the table: checking every entry by trial division would be slow, so check the
    // small ones fully and the large ones at a stride.
    for (uint32_t i = 0; i < qnstl::kPrimeCount; i += (begin[i] < 1000000u ? 1 : 17))
        EXPECT_TRUE(IsPrime(begin[i])) << begin[i];
    EXPECT_TRUE(IsPrime(end[-1]));
}

TEST(PrimeTable, GrowsBetweenSixAndNinePercentPerEntryPastTheDenseStart)
{
    const uint32_t* const p = qnstl::kPrimeNumberArray;
    // The last entry is the 32-bit cap rather than a step of the progression.
    for (uint32_t i = 61; i + 2 < qnstl::kPrimeCount; ++i)
    {
        const double ratio = static_cast<double>(p[i + 1]) / p[i];
        EXPECT_GT(ratio, 1.05) << i;
        EXPECT_LT(ratio, 1.09) << i;
    }
}

TEST(PrimeRehashPolicy, PrimeLookupsBisectTheTable)
{
    qnstl::PrimeRehashPolicy policy(1.0f);
    EXPECT_EQ(qnstl::PrimeRehashPolicy::PrevPrimeBucketCount(100), 97u);
    EXPECT_EQ(qnstl::PrimeRehashPolicy::PrevPrimeBucketCount(97), 97u);
    EXPECT_EQ(qnstl::PrimeRehashPolicy::PrevPrimeBucketCount(0), 2u);
    EXPECT_EQ(policy.NextBucketCountAndResize(100), 103u);
    EXPECT_EQ(policy.mnNextResize, 103u);
    EXPECT_EQ(policy.NextBucketCountAndResize(103), 103u);
    EXPECT_EQ(policy.PrevBucketCountAndResize(100), 97u);
    EXPECT_EQ(policy.mnNextResize, 97u);
}

TEST(PrimeRehashPolicy, HintsPastTheLastPrimeYieldTheLastPrime)
{
    qnstl::PrimeRehashPolicy policy(1.0f);
    EXPECT_EQ(policy.NextBucketCountAndResize(4294967295u), 4294967291u);
    EXPECT_EQ(qnstl::PrimeRehashPolicy::PrevPrimeBucketCount(4294967295u), 4294967291u);
    // The resize point saturates instead of wrapping past the 32-bit range.
    EXPECT_EQ(policy.mnNextResize, std::numeric_limits<uint32_t>::max());
}

TEST(PrimeRehashPolicy, ResizePointFollowsTheLoadFactor)
{
    qnstl::PrimeRehashPolicy policy(0.5f);
    EXPECT_EQ(policy.BucketCountForElements(10), 23u); // 10 / 0.5 = 20 -> 23
    EXPECT_EQ(policy.mnNextResize, 12u);               // ceil(23 * 0.5)
}

struct RehashCase
{
    float maxLoad;
    float growth;
    uint32_t nextResize;
    uint32_t buckets;
    uint32_t elements;
    bool expectRehash;
    uint32_t expectBuckets;
    uint32_t expectNextResize;
};

class HashRehashRequiredTest : public testing::TestWithParam<RehashCase>
{
};

TEST_P(HashRehashRequiredTest, DecidesGrowthForTheNextInsert)
{
    const RehashCase& c = GetParam();
    qnstl::PrimeRehashPolicy policy(c.maxLoad, c.growth);
    policy.mnNextResize = c.nextResize;
    const auto [rehash, buckets] = policy.HashRehashRequired(c.buckets, c.elements);
    EXPECT_EQ(rehash, c.expectRehash);
    EXPECT_EQ(buckets, c.expectBuckets);
    EXPECT_EQ(policy.mnNextResize, c.expectNextResize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HashRehashRequiredTest,
    testing::Values(
        // An empty table (the shared single bucket) gets its first own buckets.
        RehashCase{1.0f, 2.0f, 0, 1, 0, true, 2, 2},
        // 11 buckets holding 11: the growth factor doubles to 22, raised to the next prime.
        RehashCase{1.0f, 2.0f, 11, 11, 11, true, 23, 23},
        // Below the resize point nothing changes.
        RehashCase{1.0f, 2.0f, 11, 11, 5, false, 0, 11},
        // Past the resize point but the buckets still suffice: only the resize point moves.
        RehashCase{1.0f, 2.0f, 5, 11, 7, false, 0, 11},
        // A minimum above the grown count wins over the growth factor.
        RehashCase{0.25f, 1.5f, 0, 7, 7, true, 37, 10}));

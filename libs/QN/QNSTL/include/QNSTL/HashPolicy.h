// The prime rehash policy shared by every qnstl hash table: bucket counts are primes from
// one fixed table, and a table grows once its element count passes the policy's next resize.
#pragma once

#include <cstdint>
#include <utility>

namespace qnstl
{

constexpr uint32_t kPrimeCount = 256;
// The ascending bucket counts, from 2 to the largest 32-bit prime.
extern const uint32_t kPrimeNumberArray[kPrimeCount];

struct PrimeRehashPolicy
{
    explicit PrimeRehashPolicy(float maxLoadFactor = 1.0f, float growthFactor = 2.0f)
        : mfMaxLoadFactor(maxLoadFactor), mfGrowthFactor(growthFactor)
    {
    }

    // The largest table prime not above the hint (the first prime when the hint is below it).
    static uint32_t PrevPrimeBucketCount(uint32_t hint);

    uint32_t PrevBucketCountAndResize(uint32_t hint);
    uint32_t NextBucketCountAndResize(uint32_t hint);
    uint32_t BucketCountForElements(uint32_t elementCount);

    // Whether adding one element to a table of `bucketCount` buckets holding `elementCount`
    // elements needs a rehash, and to how many buckets.
    std::pair<bool, uint32_t> HashRehashRequired(uint32_t bucketCount, uint32_t elementCount);

    float mfMaxLoadFactor;
    float mfGrowthFactor;
    uint32_t mnNextResize = 0;

private:
    uint32_t ResizeAt(uint32_t bucketCount) const;
};

} // namespace qnstl

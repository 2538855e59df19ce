// MT19937 against the standard library's reference engine and the published array-seed output,
// and the draws built on it.
#include "core/threads/MersenneTwister.h"
#include "core/threads/Rand15.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <thread>

TEST(MersenneTwisterTest, MatchesTheReferenceEngineForSeveralSeeds)
{
    for (uint32_t seed : {5489u, 0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu})
    {
        MersenneTwister mt;
        mt.Seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i)
        {
            ASSERT_EQ(mt.RandInt(), reference()) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(MersenneTwisterTest, PublishedCheckValues)
{
    MersenneTwister mt;
    mt.Seed(5489u);
    EXPECT_EQ(mt.RandInt(), 3499211612u);
    for (int i = 2; i < 10000; ++i)
    {
        mt.RandInt();
    }
    EXPECT_EQ(mt.RandInt(), 4123659995u);

    const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    mt.Seed(key, 4);
    EXPECT_EQ(mt.RandInt(), 1067595299u);
    EXPECT_EQ(mt.RandInt(), 955945823u);
    EXPECT_EQ(mt.RandInt(), 477289528u);
}

TEST(MersenneTwisterTest, RandIntMaxRejectsDrawsAboveTheBoundUnderTheMask)
{
    MersenneTwister mt;
    mt.Seed(42u);
    MersenneTwister twin;
    twin.Seed(42u);
    for (int i = 0; i < 500; ++i)
    {
        uint32_t expected = 0;
        do
        {
            expected = twin.RandInt() & 7u;
        } while (expected > 5u);
        ASSERT_EQ(mt.RandIntMax(5), expected);
    }
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(mt.RandIntMax(0), 0u);
    }
}

TEST(MersenneTwisterTest, EqualRangeBoundsReturnTheBoundWithoutDrawing)
{
    MersenneTwister mt;
    mt.Seed(7u);
    MersenneTwister twin;
    twin.Seed(7u);
    EXPECT_EQ(mt.RandRange(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(mt.RandRange(9u, 9u), 9u);
    EXPECT_EQ(mt.RandInt(), twin.RandInt());
}

TEST(MersenneTwisterTest, RealDrawsFollowTheirFormulas)
{
    MersenneTwister mt;
    mt.Seed(99u);
    MersenneTwister twin;
    twin.Seed(99u);
    for (int i = 0; i < 200; ++i)
    {
        const uint32_t d = twin.RandInt();
        ASSERT_DOUBLE_EQ(mt.Rand(), d * (1.0 / 4294967295.0));
        const uint32_t e = twin.RandInt();
        const double exc = mt.RandExc();
        ASSERT_DOUBLE_EQ(exc, e / 4294967296.0);
        ASSERT_LT(exc, 1.0);
        const uint32_t f = twin.RandInt();
        const double open = mt.RandDblExc();
        ASSERT_DOUBLE_EQ(open, (f + 0.5) / 4294967296.0);
        ASSERT_GT(open, 0.0);
        const uint32_t a = twin.RandInt() >> 5;
        const uint32_t b = twin.RandInt() >> 6;
        ASSERT_DOUBLE_EQ(mt.Rand53(), (a * 67108864.0 + b) / 9007199254740992.0);
    }
    const float lo = 2.0f;
    const float hi = 4.0f;
    for (int i = 0; i < 200; ++i)
    {
        const float r = mt.RandRange(lo, hi);
        ASSERT_GE(r, lo);
        ASSERT_LE(r, hi);
        const uint32_t u = mt.RandRange(10u, 20u);
        ASSERT_GE(u, 10u);
        ASSERT_LE(u, 20u);
    }
}

TEST(MersenneTwisterTest, NormalDrawsCentreOnTheMean)
{
    MersenneTwister mt;
    mt.Seed(1234u);
    double sum = 0.0;
    const int n = 20000;
    const double mean = 5.0;
    const double variance = 2.0;
    for (int i = 0; i < n; ++i)
    {
        sum += mt.RandNorm(mean, variance);
    }
    EXPECT_NEAR(sum / n, mean, 0.1);
}

TEST(MersenneTwisterTest, HashFoldsTheTimeBytesAndCountsCalls)
{
    MersenneTwister mt;
    // Time 1 is the byte 01 followed by seven zeros: 257^7 modulo 2^32; clock 0 folds to 0.
    EXPECT_EQ(mt.Hash(1, 0), 588580609u);
    EXPECT_EQ(mt.Hash(1, 0), 588580610u);
    // The clock's fold is XORed in: clock bytes 01 00 00 00 give 257^3.
    EXPECT_EQ(mt.Hash(0, 1), (0u + 2u) ^ 16974593u);
}

TEST(Rand15Test, FifteenBitSequencePerThread)
{
    Rand15Seed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
    {
        EXPECT_EQ(Rand15(), value);
    }
    int first = -1;
    std::thread other([&first] { first = Rand15(); });
    other.join();
    EXPECT_EQ(first, 41) << "a new thread starts from seed 1";
    for (int i = 0; i < 1000; ++i)
    {
        const int v = Rand15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRand15Max);
    }
}

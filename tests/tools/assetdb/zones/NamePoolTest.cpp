#include "tools/assetdb/zones/NamePool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using tessmor::NamePool;

std::string PoolText(const NamePool& pool)
{
    return std::string(pool.Data(), pool.Size());
}

TEST(NamePool, AFoldingPoolKeepsOneLowerCaseCopyWithoutTheSuffix)
{
    NamePool pool(true);
    const uint32_t first = pool.Intern("rock.nif", ".nif");
    const uint32_t second = pool.Intern("ROCK.NIF", ".NIF");
    const uint32_t third = pool.Intern("Rock", nullptr);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first);
    EXPECT_EQ(PoolText(pool), std::string("rock\0", 5));
}

TEST(NamePool, OffsetsFollowTheOrderOfEntry)
{
    NamePool pool(false);
    EXPECT_EQ(pool.Intern("boulder", nullptr), 0u);
    EXPECT_EQ(pool.Intern("fern", nullptr), 8u);
    EXPECT_EQ(pool.Intern("boulder", nullptr), 0u);
    EXPECT_EQ(pool.Intern("ash", nullptr), 13u);
    EXPECT_EQ(PoolText(pool), std::string("boulder\0fern\0ash\0", 17));
    EXPECT_EQ(pool.Size(), 17u);
}

TEST(NamePool, WithoutFoldingLetterCaseMakesDistinctNames)
{
    NamePool pool(false);
    const uint32_t lower = pool.Intern("moss", nullptr);
    const uint32_t upper = pool.Intern("MOSS", nullptr);
    EXPECT_NE(lower, upper);
    // The suffix still matches in any case, and the rest keeps its own.
    EXPECT_EQ(pool.Intern("MOSS.Dds", ".dds"), upper);
    EXPECT_EQ(PoolText(pool), std::string("moss\0MOSS\0", 10));
}

struct PoolSuffixCase
{
    const char* name;
    const char* suffix;
    const char* stored;
};

class NamePoolSuffix : public ::testing::TestWithParam<PoolSuffixCase>
{
};

TEST_P(NamePoolSuffix, CutsOnlyAStrictlyShorterMatchingEnd)
{
    const PoolSuffixCase& c = GetParam();
    NamePool pool(false);
    pool.Intern(c.name, c.suffix);
    EXPECT_EQ(PoolText(pool), std::string(c.stored) + '\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, NamePoolSuffix,
                         ::testing::Values(PoolSuffixCase{".nif", ".nif", ".nif"},
                                           PoolSuffixCase{"a.nif", ".NIF", "a"},
                                           PoolSuffixCase{"tree.dds", ".nif", "tree.dds"},
                                           PoolSuffixCase{"nif", ".nif", "nif"},
                                           PoolSuffixCase{"shrub.nif", "", "shrub.nif"},
                                           PoolSuffixCase{"x.nif.nif", ".nif", "x.nif"}));

TEST(NamePool, TheEmptyAndTheNullNameAreOneZeroByte)
{
    NamePool pool(true);
    EXPECT_EQ(pool.Intern(nullptr, nullptr), 0u);
    EXPECT_EQ(pool.Intern("", ".nif"), 0u);
    EXPECT_EQ(pool.Size(), 1u);
    EXPECT_EQ(pool.Data()[0], '\0');
    EXPECT_EQ(pool.Intern("lichen", nullptr), 1u);
}

TEST(NamePool, ManyNamesKeepTheirOffsets)
{
    NamePool pool(true);
    std::vector<uint32_t> offsets;
    for (int i = 0; i < 5000; ++i)
        offsets.push_back(pool.Intern(("Stone" + std::to_string(i) + ".nif").c_str(), ".nif"));
    for (int i = 0; i < 5000; ++i)
    {
        const std::string lowered = "stone" + std::to_string(i);
        ASSERT_EQ(pool.Intern(lowered.c_str(), nullptr), offsets[i]);
        ASSERT_STREQ(pool.Data() + offsets[i], lowered.c_str());
    }
}
} // namespace

// The target list's index against the standard map, through long runs of insertions and removals
// that crowd its table so that removals have runs of neighbours to shift back.
#include "game_ui/actions/TargetListIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
// Every id the map holds is found with its value, and no other id of the pool is.
void ExpectSameAs(const qm_actions::TargetListIndex<int>& index,
                  const std::unordered_map<uint64_t, int>& model, const std::vector<uint64_t>& pool)
{
    ASSERT_EQ(index.Size(), model.size());
    for (const uint64_t id : pool)
    {
        const int* value = index.Find(id);
        const auto expected = model.find(id);
        if (expected == model.end())
        {
            EXPECT_EQ(value, nullptr) << id;
            continue;
        }
        ASSERT_NE(value, nullptr) << id;
        EXPECT_EQ(*value, expected->second) << id;
    }
}

TEST(TargetListIndex, FollowsTheStandardMapThroughInsertionsAndRemovals)
{
    struct Pool
    {
        const char* what;
        std::vector<uint64_t> ids;
    };
    std::mt19937_64 random(7);
    std::vector<uint64_t> spread;
    for (int i = 0; i < 300; ++i)
        spread.push_back(random());
    std::vector<uint64_t> serials;
    for (uint64_t i = 0; i < 300; ++i)
        serials.push_back(0x40000000 + i);
    // Ids whose products with the index's multiplier share their top bits share their home slot
    // in every table size, so every probe and removal runs through a crowd.
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    uint64_t inverse = kMultiplier; // Newton's steps double the bits that are right
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - kMultiplier * inverse;
    std::vector<uint64_t> crowded;
    for (uint64_t i = 0; i < 40; ++i)
        crowded.push_back((0xABCDEull << 40 | i) * inverse);
    const Pool pools[] = {
        {"random ids", spread}, {"consecutive serials", serials}, {"one home slot", crowded}};
    for (const Pool& pool : pools)
    {
        SCOPED_TRACE(pool.what);
        qm_actions::TargetListIndex<int> index;
        std::unordered_map<uint64_t, int> model;
        std::uniform_int_distribution<size_t> pick(0, pool.ids.size() - 1);
        for (int step = 0; step < 20000; ++step)
        {
            const uint64_t id = pool.ids[pick(random)];
            if (random() % 3 != 0)
            {
                EXPECT_EQ(index.Insert(id, step), model.emplace(id, step).second);
            }
            else
            {
                EXPECT_EQ(index.Erase(id), model.erase(id) == 1);
            }
            if (step % 997 == 0)
                ExpectSameAs(index, model, pool.ids);
        }
        ExpectSameAs(index, model, pool.ids);
        for (const uint64_t id : pool.ids)
            index.Erase(id);
        EXPECT_EQ(index.Size(), 0u);
        EXPECT_EQ(index.Find(pool.ids.front()), nullptr);
    }
}

TEST(TargetListIndex, AnInsertedIdKeepsItsFirstValueAndClearEmpties)
{
    qm_actions::TargetListIndex<int> index;
    EXPECT_EQ(index.Find(5), nullptr) << "an empty index has no table yet";
    EXPECT_FALSE(index.Erase(5));
    EXPECT_TRUE(index.Insert(5, 1));
    EXPECT_FALSE(index.Insert(5, 2));
    ASSERT_NE(index.Find(5), nullptr);
    EXPECT_EQ(*index.Find(5), 1);
    EXPECT_TRUE(index.Insert(0, 3)) << "id 0 is an id like any other";
    EXPECT_TRUE(index.Contains(0));
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_FALSE(index.Contains(5));
    EXPECT_TRUE(index.Insert(5, 4));
    EXPECT_EQ(*index.Find(5), 4);
}
} // namespace

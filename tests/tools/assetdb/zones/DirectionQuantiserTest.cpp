#include "tools/assetdb/zones/DirectionQuantiser.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{
using tessmor::DirectionBest;
using tessmor::DirectionOctree;
using tessmor::QuantizeDirection;

float ScaledDot(int index, const float d[3])
{
    float e[3];
    tessmor::DirectionTableEntry(index, e);
    const float s[3] = {e[0] * 1000.0f, e[1] * 1000.0f, e[2] * 1000.0f};
    return s[0] * d[0] + s[1] * d[1] + s[2] * d[2];
}

// The table's entries in table order, scaled to length 1000, as the quantiser inserts them.
void InsertTable(DirectionOctree& tree)
{
    for (int i = 0; i < tessmor::kDirectionCount; ++i)
    {
        float e[3];
        tessmor::DirectionTableEntry(i, e);
        const float scaled[3] = {e[0] * 1000.0f, e[1] * 1000.0f, e[2] * 1000.0f};
        tree.Insert(i, scaled);
    }
}

// The nearest table entry by the same dot product the quantiser uses, first entry on a tie.
int NearestByScan(const float d[3])
{
    int best = -1;
    float bestDot = -INFINITY;
    for (int i = 0; i < tessmor::kDirectionCount; ++i)
    {
        const float dot = ScaledDot(i, d);
        if (dot > bestDot)
        {
            bestDot = dot;
            best = i;
        }
    }
    return best;
}

TEST(DirectionQuantiserTest, TableIsRingsOfUnitDirectionsOnTheLowerHemisphere)
{
    float e[3];
    tessmor::DirectionTableEntry(0, e);
    EXPECT_EQ(e[0], 0.0f);
    EXPECT_EQ(e[1], 0.0f);
    EXPECT_EQ(e[2], -1.0f);
    tessmor::DirectionTableEntry(1, e);
    EXPECT_FLOAT_EQ(e[0], 0.19509f);
    EXPECT_EQ(e[1], 0.0f);
    EXPECT_FLOAT_EQ(e[2], -0.980785f);
    tessmor::DirectionTableEntry(133, e);
    EXPECT_EQ(e[0], 1.0f);
    EXPECT_EQ(e[2], 0.0f);
    for (int i = 0; i < tessmor::kDirectionCount; ++i)
    {
        tessmor::DirectionTableEntry(i, e);
        EXPECT_NEAR(std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]), 1.0, 2e-6) << i;
        EXPECT_LE(e[2], 0.0f) << i;
    }
}

TEST(DirectionQuantiserTest, KnownDirectionsMapToTheirEntries)
{
    struct Case
    {
        float x, y, z;
        int index;
    };
    const Case cases[] = {
        {0, 0, -5, 0},    {0, 0, -0.001f, 0}, {1, 0, 0, 133},  {40, 0, 0, 133},
        {0, 1, 0, 141},   {-1, 0, 0, 149},    {0, -1, 0, 157}, {0.19509f, 0, -0.980785f, 1},
        {0, 0.2f, -1, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuantizeDirection(c.x, c.y, c.z), c.index) << c.x << " " << c.y << " " << c.z;
}

TEST(DirectionQuantiserTest, DirectionsWithoutALengthGetNoEntry)
{
    EXPECT_EQ(QuantizeDirection(0, 0, 0), 255);
    EXPECT_EQ(QuantizeDirection(NAN, 0, -1), 255);
}

TEST(DirectionQuantiserTest, AgreesWithAScanOverEveryTableEntry)
{
    std::mt19937 rng(20261215);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_real_distribution<float> length(0.01f, 100.0f);
    int compared = 0;
    while (compared < 100000)
    {
        float d[3] = {normal(rng), normal(rng), normal(rng)};
        const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (n < 1e-3f)
            continue;
        const float scale = length(rng) / n;
        d[0] *= scale;
        d[1] *= scale;
        d[2] = -std::fabs(d[2]) * scale;
        // Two entries at exactly the same dot may be examined in either order.
        const int quantised = QuantizeDirection(d);
        const int scanned = NearestByScan(d);
        if (quantised != scanned)
        {
            ASSERT_LT(quantised, tessmor::kDirectionCount) << d[0] << " " << d[1] << " " << d[2];
            ASSERT_EQ(ScaledDot(quantised, d), ScaledDot(scanned, d)) << d[0] << " " << d[1] << " " << d[2];
        }
        ++compared;
    }
}

TEST(DirectionQuantiserTest, ReleasedIndexIsBuiltAgainAndAnswersAsBefore)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    float dirs[200][3];
    uint8_t before[200];
    for (int i = 0; i < 200; ++i)
    {
        dirs[i][0] = u(rng);
        dirs[i][1] = u(rng);
        dirs[i][2] = -std::fabs(u(rng)) - 0.01f;
        before[i] = QuantizeDirection(dirs[i]);
    }
    tessmor::ReleaseDirectionIndex();
    tessmor::ReleaseDirectionIndex();
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(QuantizeDirection(dirs[i]), before[i]) << i;
}

TEST(DirectionQuantiserTest, AnEqualDotDoesNotReplaceTheBest)
{
    DirectionOctree tree;
    const float point[3] = {0, 0, -1000};
    tree.Insert(4, point);
    const float query[3] = {0, 0, -1000};

    DirectionBest best;
    best.direction[2] = -1.0f;
    best.dot = 1000.0f;
    best.index = 9;
    DirectionOctree::FindBest(query, best, tree);
    EXPECT_EQ(best.index, 9);

    best.dot = 999.0f;
    DirectionOctree::FindBest(query, best, tree);
    EXPECT_EQ(best.index, 4);
    EXPECT_EQ(best.dot, 1000.0f);
}

TEST(DirectionQuantiserTest, OctreeExaminesNothingForAQueryOutsideItsRoot)
{
    DirectionOctree tree;
    DirectionBest best;
    best.direction[0] = 1.0f;
    best.dot = -INFINITY;
    const float query[3] = {1000, 0, 0};
    DirectionOctree::FindBest(query, best, tree);
    EXPECT_EQ(best.index, -1);

    const float point[3] = {1000, 0, 0};
    tree.Insert(3, point);
    const float far[3] = {1e7f, 0, 0};
    DirectionOctree::FindBest(far, best, tree);
    EXPECT_EQ(best.index, -1);
    DirectionOctree::FindBest(query, best, tree);
    EXPECT_EQ(best.index, 3);
    tree.Release();
    EXPECT_EQ(tree.root, nullptr);
}
// Queries read a flat copy of the items once it is made: it must answer exactly as the rings do
// (ties included: the same items in the same order), and an insertion must not leave it stale.
TEST(DirectionQuantiserTest, TheFlatCopyAnswersAsTheRingsAndAnInsertionRetiresIt)
{
    DirectionOctree tree;
    InsertTable(tree);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Grid points give exact ties between neighbouring entries; random ones the general case.
    std::vector<std::array<float, 3>> queries = {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {1, 1, -1}, {-1, 0, 0}};
    for (int i = 0; i < 2000; ++i)
        queries.push_back({unit(random), unit(random), -std::fabs(unit(random))});
    const auto answer = [&tree](const std::array<float, 3>& d)
    {
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float query[3] = {d[0] * 1000.0f / length, d[1] * 1000.0f / length, d[2] * 1000.0f / length};
        DirectionBest best;
        for (int a = 0; a < 3; ++a)
            best.direction[a] = d[a];
        best.dot = -INFINITY;
        DirectionOctree::FindBest(query, best, tree);
        return std::pair<int32_t, float>(best.index, best.dot);
    };
    std::vector<std::pair<int32_t, float>> fromRings;
    for (const auto& d : queries)
        fromRings.push_back(answer(d));
    tree.Flatten();
    for (size_t i = 0; i < queries.size(); ++i)
        EXPECT_EQ(answer(queries[i]), fromRings[i]) << i;

    // A new entry straight down wins there; the flat copy made before it does not know it.
    const float down[3] = {0, 0, -1001.0f};
    tree.Insert(500, down);
    EXPECT_EQ(answer({0, 0, -1}).first, 500);
    tree.Flatten();
    EXPECT_EQ(answer({0, 0, -1}).first, 500);
    tree.Release();
}

// The quantiser's index as the octree alone answers it: the walk from the query point.
int QuantiseByWalk(const DirectionOctree& tree, const float d[3])
{
    const float f = 1000.0f / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float query[3] = {d[0] * f, d[1] * f, d[2] * f};
    DirectionBest best;
    for (int a = 0; a < 3; ++a)
        best.direction[a] = d[a];
    best.dot = std::numeric_limits<float>::lowest();
    best.index = -1;
    DirectionOctree::FindBest(query, best, tree);
    return best.index & 0xFF;
}

// The quantiser scans the whole table where that gives the walk's answer: it must answer every
// direction exactly as the walk over the octree, ties, unreachable entries and directions
// without a length included.
TEST(DirectionQuantiserTest, AnswersEveryDirectionExactlyAsTheOctreeWalk)
{
    DirectionOctree tree;
    InsertTable(tree);
    tree.Flatten();
    std::vector<std::array<float, 3>> directions;
    // The benchmark's directions.
    std::mt19937 benchRandom(99);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    for (int i = 0; i < 200000; ++i)
    {
        const float x = normal(benchRandom);
        const float y = normal(benchRandom);
        directions.push_back({x, y, -std::fabs(normal(benchRandom)) - 1e-3f});
    }
    // Any direction of the whole sphere, at lengths from tiny to huge.
    std::mt19937 random(157);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float lengths[] = {1e-30f, 1e-3f, 1.0f, 1e3f, 1e25f, 1e35f};
    for (int i = 0; i < 60000; ++i)
    {
        const float length = lengths[i % 6];
        directions.push_back({unit(random) * length, unit(random) * length, unit(random) * length});
    }
    // Grid points, which give exact ties between neighbouring entries, and the table's own
    // entries and the midpoints of neighbours.
    for (int x = -4; x <= 4; ++x)
        for (int y = -4; y <= 4; ++y)
            for (int z = -4; z <= 4; ++z)
                directions.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    for (int i = 0; i < tessmor::kDirectionCount; ++i)
    {
        float e[3];
        float f[3];
        tessmor::DirectionTableEntry(i, e);
        tessmor::DirectionTableEntry((i + 1) % tessmor::kDirectionCount, f);
        directions.push_back({e[0], e[1], e[2]});
        directions.push_back({e[0] + f[0], e[1] + f[1], e[2] + f[2]});
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();
    for (const std::array<float, 3>& special : std::vector<std::array<float, 3>>{{0, 0, 0},
                                                                                 {-0.0f, 0, -0.0f},
                                                                                 {NAN, 0, -1},
                                                                                 {inf, 0, -1},
                                                                                 {0, -inf, 0},
                                                                                 {denormal, 0, -denormal},
                                                                                 {3e38f, 3e38f, -3e38f},
                                                                                 {1, 0, 1e-40f}})
        directions.push_back(special);
    for (size_t i = 0; i < directions.size(); ++i)
    {
        const std::array<float, 3>& d = directions[i];
        ASSERT_EQ(QuantizeDirection(d.data()), QuantiseByWalk(tree, d.data()))
            << i << ": " << d[0] << " " << d[1] << " " << d[2];
    }
    tree.Release();
}
} // namespace

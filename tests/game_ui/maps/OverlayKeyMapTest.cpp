// The overlay key map: values found by key through growth and clearing, key 0 a key like any
// other, and a cleared map holding nothing until refilled.
#include "game_ui/maps/OverlayKeyMap.h"

#include <gtest/gtest.h>

#include <map>

namespace OverlayKeyMapTest
{
namespace
{
using Map = qm_maps::OverlayKeyMap<int>;

// The keys of a 300 x 300 cell square as the radar makes them, with their values.
std::map<uint32_t, int> Square(int32_t left, int32_t top, int side)
{
    std::map<uint32_t, int> cells;
    for (int32_t y = top; y < top + side; ++y)
        for (int32_t x = left; x < left + side; ++x)
            cells[static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y)] = x * 1000 + y;
    return cells;
}

TEST(OverlayKeyMap, KeepsEveryValueThroughGrowthAndFindsNoOtherKey)
{
    const std::map<uint32_t, int> cells = Square(0, 0, 300);
    Map map;
    for (const auto& [key, value] : cells)
        map[key] = value;
    ASSERT_EQ(map.Size(), cells.size());
    for (const auto& [key, value] : cells)
    {
        const int* found = map.Find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, value) << key;
    }
    EXPECT_EQ(map.Find(300u << 16 | 5u), nullptr);
    std::map<uint32_t, int> walked;
    for (const auto& [key, value] : map)
        walked[key] = value;
    EXPECT_EQ(walked, cells);
}

TEST(OverlayKeyMap, AClearedMapHoldsNothingAndRefillsWithNewValues)
{
    Map map;
    for (const auto& [key, value] : Square(0, 0, 20))
        map[key] = value;
    map.Clear();
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(map.Find(0), nullptr) << "key 0 of the old fill";
    EXPECT_EQ(map.begin(), map.end());

    const std::map<uint32_t, int> second = Square(5, 7, 10);
    for (const auto& [key, value] : second)
        EXPECT_EQ(map[key], 0) << "a new key starts from the default value";
    for (const auto& [key, value] : second)
        map[key] = -value;
    EXPECT_EQ(map.Size(), second.size());
    EXPECT_EQ(map.Find(0), nullptr);
    ASSERT_NE(map.Find(5u << 16 | 7u), nullptr);
    EXPECT_EQ(*map.Find(5u << 16 | 7u), -5007);
}
} // namespace
} // namespace OverlayKeyMapTest

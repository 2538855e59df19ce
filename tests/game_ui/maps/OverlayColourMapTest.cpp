// The radar's colour map: cells found by key on both sides of block borders, negative and wrapped
// coordinates among them, each block's cells found together, and a cleared map holding nothing.
#include "game_ui/maps/OverlayColourMap.h"

#include "game_ui/maps/FacetMapImages.h"

#include <gtest/gtest.h>

#include <utility>

namespace OverlayColourMapTest
{
namespace
{
using qm_maps::CellKey;
using qm_maps::OverlayCell;

OverlayCell CellFor(int32_t x, int32_t y)
{
    return OverlayCell{static_cast<int8_t>(x - y),
                       {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255}};
}

TEST(OverlayColourMap, FindsEachCellItWasGivenAndNoOther)
{
    qm_maps::OverlayColourMap map;
    // Every other cell of a square across block borders and the zero lines.
    for (int32_t y = -6; y < 6; ++y)
    {
        for (int32_t x = -6; x < 6; ++x)
        {
            if ((x + y) % 2 == 0)
                map[CellKey(x, y)] = CellFor(x, y);
        }
    }
    for (int32_t y = -6; y < 6; ++y)
    {
        for (int32_t x = -6; x < 6; ++x)
        {
            const OverlayCell* found = std::as_const(map).Find(CellKey(x, y));
            if ((x + y) % 2 != 0)
            {
                EXPECT_EQ(found, nullptr) << x << "," << y;
                continue;
            }
            ASSERT_NE(found, nullptr) << x << "," << y;
            EXPECT_EQ(found->height, CellFor(x, y).height) << x << "," << y;
            EXPECT_EQ(found->colour[0], static_cast<uint8_t>(x)) << x << "," << y;
            EXPECT_EQ(found->colour[1], static_cast<uint8_t>(y)) << x << "," << y;
        }
    }
    // Keys keep 16 bits of each coordinate: x + 65536 is the same cell.
    ASSERT_NE(map.Find(CellKey(65536 - 6, -6)), nullptr);
    EXPECT_EQ(map.Find(CellKey(65536 - 6, -6)), map.Find(CellKey(-6, -6)));
}

TEST(OverlayColourMap, ABlocksCellsAreFoundTogetherByItsCorner)
{
    qm_maps::OverlayColourMap map;
    map[CellKey(-4, 8)] = CellFor(-4, 8);
    map[CellKey(-1, 11)] = CellFor(-1, 11);
    map[CellKey(0, 8)] = CellFor(0, 8);
    const qm_maps::OverlayCellGroup* group = map.FindGroup(CellKey(-4, 8));
    ASSERT_NE(group, nullptr);
    for (int32_t j = 0; j < 4; ++j)
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            const bool set = (i == 0 && j == 0) || (i == 3 && j == 3);
            ASSERT_EQ(group->Find(i, j) != nullptr, set) << i << "," << j;
            if (set)
            {
                EXPECT_EQ(group->Find(i, j), map.Find(CellKey(-4 + i, 8 + j)));
            }
        }
    }
    EXPECT_EQ(map.FindGroup(CellKey(4, 8)), nullptr);

    map.Clear();
    EXPECT_EQ(map.FindGroup(CellKey(-4, 8)), nullptr);
    EXPECT_EQ(map.Find(CellKey(0, 8)), nullptr);
    // A cell given again after clearing starts from the default.
    EXPECT_EQ(map[CellKey(0, 8)].height, 0);
    EXPECT_EQ(map[CellKey(0, 8)].colour[3], 0);
    EXPECT_EQ(map.Find(CellKey(-1, 11)), nullptr);
}
} // namespace
} // namespace OverlayColourMapTest

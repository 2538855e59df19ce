// House design validation: a full 31 x 31 x 4 design (a wall, a roof and a post on every tile)
// validated as on every drag move, against one plain read pass over the same grid for scale.
// Goal: under 2 ms, a sixteenth of a frame at 30 frames per second.
#include "game/systems/HousingSystem.h"
#include "tests/support/net/FakeHousingServices.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32_t kBenchWall = 2001;
constexpr int32_t kBenchRoof = 2002;
constexpr int32_t kBenchPost = 2003;

// A customised house whose every tile holds a piece of each class.
struct FullHouse
{
    FullHouse()
    {
        housing.SetTileTableEntry(kBenchWall, 4, 0);
        housing.SetTileTableEntry(kBenchRoof, 2, 0);
        housing.SetTileTableEntry(kBenchPost, 5, 0);
        const uint16_t edges = kHouseCorner | kHouseWestEdge | kHouseNorthEdge;
        services.definitions[kBenchWall] = edges | kHouseBlocking;
        services.definitions[kBenchRoof] = edges;
        // Posts on every other tile, so that the walks have runs to bridge.
        services.definitions[kBenchPost] =
            edges | kHouseBlocking | kHouseCarrying | kHouseEastA | kHouseWestA;
        services.PlaceHouse(kHouseGridSize, kHouseGridSize);
        const HouseGeometry& g = services.geometry;
        for (int32_t floor = 0; floor < kHouseFloorCount; ++floor)
        {
            for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
            {
                for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
                {
                    const int32_t x = g.minX + dx - g.centreX;
                    const int32_t y = g.minY + dy - g.centreY;
                    const int32_t z = kHouseFloorBase + kHouseFloorHeight * floor;
                    services.design.push_back({kBenchWall, x, y, z});
                    services.design.push_back({kBenchRoof, x, y, z + 4});
                    if ((dx + dy) % 2 == 0)
                    {
                        services.design.push_back({kBenchPost, x, y, z});
                    }
                }
            }
        }
        housing.SetCustomizingFlag(true);
        housing.SetHouse(1);
        housing.LoadHouseFromMultiData();
    }

    qm::test::FakeHousingServices services;
    HousingSystem housing;
};

void BM_ValidateFullDesign(benchmark::State& state)
{
    FullHouse house;
    for (auto _ : state)
    {
        house.housing.ValidateDesign();
        benchmark::DoNotOptimize(house.housing.GetTile(15, 15, 3).floorMark);
    }
}
BENCHMARK(BM_ValidateFullDesign)->Unit(benchmark::kMicrosecond);

// The floor under the validation's cost: every tile's slots read once.
void BM_ReadFullGrid(benchmark::State& state)
{
    FullHouse house;
    for (auto _ : state)
    {
        int32_t sum = 0;
        for (int32_t floor = 0; floor < kHouseFloorCount; ++floor)
        {
            for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
            {
                for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
                {
                    const HouseTile& tile = house.housing.GetTile(dx, dy, floor);
                    for (const HouseComponentSlot& slot : tile.slots)
                    {
                        sum += slot.kind + (slot.object != nullptr ? 1 : 0);
                    }
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadFullGrid)->Unit(benchmark::kMicrosecond);
} // namespace

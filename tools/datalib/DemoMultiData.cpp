// The demonstration world's house and boat: multi collections of a small stone foundation with
// corner posts and of a deck with a mast, and the object definitions of their tiles and of the
// tiles the test shard's house design adds. Text ids lie in the range the other demo records use for invented
// names.
#include "tools/datalib/DemoArtData.h"
#include "tools/datalib/WorldDataWriter.h"

using namespace demo_multis;

namespace
{
constexpr uint64_t kDemoMultiSurfaceFlag = 0x200;
constexpr uint64_t kDemoMultiImpassableFlag = 0x40;
constexpr uint8_t kDemoMultiHeightProperty = 3;
} // namespace

void AddDemoMultis(WorldDataSet& data)
{
    const auto addTile = [&data](uint32_t graphic, const char* name, uint64_t tileFlags, uint32_t height)
    {
        ObjectDefinitionRecord tile;
        tile.nameId = data.Strings().Id(name);
        tile.tileFlags = tileFlags;
        if (height != 0)
            tile.properties.emplace_back(kDemoMultiHeightProperty, height);
        // Only the design's pieces are drawn: a user customising the house sees and picks them.
        if (graphic == kDesignWallGraphic || graphic == kDesignFloorGraphic)
            SetDemoSpriteArt(data.Strings(), tile, graphic);
        data.AddObject(graphic, tile);
    };
    addTile(kFoundationGraphic, "granite flagstone", kDemoMultiSurfaceFlag, 0);
    addTile(kPostGraphic, "granite post", kDemoMultiImpassableFlag, 20);
    addTile(kDesignWallGraphic, "cedar wall", kDemoMultiImpassableFlag, 20);
    addTile(kDesignFloorGraphic, "cedar floor", kDemoMultiSurfaceFlag, 0);

    // A 7 x 7 foundation from -3 to 3 with a post on each corner.
    MultiCollectionRecord house;
    house.collectionId = kHouseCollection;
    for (int16_t x = -kHouseHalfWidth; x <= kHouseHalfWidth; ++x)
    {
        for (int16_t y = -kHouseHalfWidth; y <= kHouseHalfWidth; ++y)
        {
            house.components.push_back(
                MultiComponentRecord{static_cast<uint16_t>(kFoundationGraphic), x, y, 0, 0, 0, {}});
        }
    }
    for (const int16_t x : {static_cast<int16_t>(-kHouseHalfWidth), kHouseHalfWidth})
    {
        for (const int16_t y : {static_cast<int16_t>(-kHouseHalfWidth), kHouseHalfWidth})
        {
            house.components.push_back(
                MultiComponentRecord{static_cast<uint16_t>(kPostGraphic), x, y, 1, 0, 0, {}});
        }
    }
    data.AddMultiCollection(kHouseCollection, house);

    addTile(kBoatDeckGraphic, "oak deck", kDemoMultiSurfaceFlag, 0);
    addTile(kBoatMastGraphic, "oak mast", kDemoMultiImpassableFlag, 20);
    MultiCollectionRecord boat;
    boat.collectionId = kBoatCollection;
    for (int16_t x = -kBoatHalfLength; x <= kBoatHalfLength; ++x)
    {
        for (int16_t y = -kBoatHalfBeam; y <= kBoatHalfBeam; ++y)
        {
            boat.components.push_back(
                MultiComponentRecord{static_cast<uint16_t>(kBoatDeckGraphic), x, y, 0, 0, 0, {}});
        }
    }
    boat.components.push_back(
        MultiComponentRecord{static_cast<uint16_t>(kBoatMastGraphic), 0, 0, 1, 0, 0, {}});
    data.AddMultiCollection(kBoatCollection, boat);
}

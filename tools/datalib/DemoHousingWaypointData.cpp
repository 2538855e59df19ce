// The demonstration world's housing catalogue and waypoint table. Text ids lie in the range the
// other demo records use for invented names.
#include "tools/datalib/WorldDataWriter.h"

using namespace demo_housing;

namespace
{

constexpr uint64_t kImpassableFlag = 0x40;
constexpr uint64_t kSurfaceFlag = 0x200;
constexpr uint8_t kHeightProperty = 3;

void AddDemoHousingPieces(WorldDataSet& data)
{
    const auto addPiece = [&data](uint32_t graphic, const char* name, uint64_t tileFlags, uint32_t height)
    {
        ObjectDefinitionRecord piece;
        piece.nameId = data.Strings().Id(name);
        piece.tileFlags = tileFlags;
        if (height != 0)
            piece.properties.emplace_back(kHeightProperty, height);
        data.AddObject(graphic, piece);
    };
    addPiece(kWallGraphic, "plaster wall", kImpassableFlag, 20);
    addPiece(kWallCornerGraphic, "plaster wall corner", kImpassableFlag, 20);
    addPiece(kWindowGraphic, "plaster wall window", kImpassableFlag, 20);
    addPiece(kRoofGraphic, "slate roof", 0, 3);
    for (uint32_t step = 0; step < 3; ++step)
        addPiece(kStairsStepGraphic + step, "oak step", kSurfaceFlag, 5 * (step + 1));

    // Three steps climbing north.
    MultiCollectionRecord stairs;
    stairs.collectionId = kStairsMulti;
    for (int16_t step = 0; step < 3; ++step)
    {
        stairs.components.push_back(MultiComponentRecord{
            static_cast<uint16_t>(kStairsStepGraphic + step), 0, static_cast<int16_t>(-step), 0, 0, 0, {}});
    }
    data.AddMultiCollection(kStairsMulti, stairs);

    HousingPieceSetRecord walls;
    walls.expansionBits = kExpansionBit;
    walls.tooltip = 1079001;
    walls.tiles = {{0, kWallGraphic}, {1, kWallCornerGraphic}};
    walls.windows = {{0, kWindowGraphic}};
    HousingPieceSetRecord floors;
    floors.expansionBits = kExpansionBit;
    floors.tooltip = 1079002;
    floors.tiles = {{0, kFloorGraphic}};
    HousingPieceSetRecord roofs;
    roofs.expansionBits = kExpansionBit;
    roofs.tooltip = 1079003;
    roofs.tiles = {{0, kRoofGraphic}};
    // The cedar pieces of the test shard's house design, each kind's second category, offered
    // with another expansion than the rest.
    HousingPieceSetRecord cedarWalls;
    cedarWalls.category = 1;
    cedarWalls.expansionBits = kDesignExpansionBit;
    cedarWalls.tooltip = 1079005;
    cedarWalls.tiles = {{0, demo_multis::kDesignWallGraphic}};
    HousingPieceSetRecord cedarFloors;
    cedarFloors.category = 1;
    cedarFloors.expansionBits = kDesignExpansionBit;
    cedarFloors.tooltip = 1079006;
    cedarFloors.tiles = {{0, demo_multis::kDesignFloorGraphic}};
    HousingPieceSetRecord stairSets;
    stairSets.expansionBits = kExpansionBit;
    stairSets.tooltip = 1079004;
    stairSets.multis = {{0, kStairsMulti}};

    CustomHousingPiecesRecord catalogue;
    catalogue.components = {{kStairsComponent, {stairSets}, {}},
                            {kRoofComponent, {roofs}, {}},
                            {kWallComponent, {walls, cedarWalls}, {}},
                            {kFloorComponent, {floors, cedarFloors}, {}}};
    data.SetCustomHousingPieces(catalogue);
}

void AddDemoWaypoints(WorldDataSet& data)
{
    WaypointInitDataRecord table;
    table.icons = {{1, 1079101}, {2, 1079102}};
    table.effects = {{0, 1079201}};
    // Type 0: the world's own landmarks; type 1: the player's marks.
    table.types = {{1079301, 0, {{{0, 1}, {0, 1}, {0, 0}}}}, {1079302, 1, {{{1, 1}, {1, 1}, {0, 1}}}}};
    table.waypoints = {{kTownWaypointX, kTownWaypointY, 0, 0, 0, 0, 1075001}};
    data.SetWaypointInitData(table);
}

} // namespace

void AddDemoHousingAndWaypoints(WorldDataSet& data)
{
    AddDemoHousingPieces(data);
    AddDemoWaypoints(data);
}

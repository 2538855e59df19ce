// The house design grid: loading a design, support and marks, placing, removing, copying,
// picking, floor visibility and the server's tile edits, against fake objects and definitions.
#include "game/systems/HousingSystem.h"
#include "tests/support/net/FakeHousingServices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using qm::test::FakeHouseObject;
using qm::test::FakeHousingServices;
using qm::test::SentHouseCommand;

constexpr uint16_t kAllEdges = kHouseCorner | kHouseWestEdge | kHouseNorthEdge;

// The test catalogue.
constexpr int32_t kGridWall = 200;  // kind 4, floor slot
constexpr int32_t kBeam = 300;      // kind 5, third slot, carries the floor above
constexpr int32_t kLamp = 310;      // kind 3, third slot fixture, hangs from walls
constexpr int32_t kRoof = 400;      // kind 2
constexpr int32_t kPedestal = 600;  // kind 6, floor slot fixture, not blocking
constexpr int32_t kFixedStep = 800; // kind 8
constexpr int32_t kFrontStep = 900; // kind 1 single piece for the front row
constexpr int32_t kStair = 5000;    // a three-part multi
constexpr int32_t kStairParts[3] = {501, 502, 503};
constexpr int32_t kShortMulti = 5100; // a single-part multi
constexpr int32_t kShortPart = 511;

class HouseDesignGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        housing.SetTileTableEntry(kGridWall, 4, 0);
        housing.SetTileTableEntry(kBeam, 5, 1);
        housing.SetTileTableEntry(kLamp, 3, 2);
        housing.SetTileTableEntry(kRoof, 2, 0);
        housing.SetTileTableEntry(kPedestal, 6, 0);
        housing.SetTileTableEntry(kFixedStep, 8, 0);
        housing.SetTileTableEntry(kFrontStep, 1, 3);
        for (int32_t part : kStairParts)
        {
            housing.SetTileTableEntry(part, 1, 0);
            services.definitions[part] = kAllEdges | kHouseBlocking;
        }
        housing.SetTileTableEntry(kShortPart, 1, 0);
        services.definitions[kShortPart] = kAllEdges | kHouseBlocking;
        housing.SetMultiTableEntry(
            kStair, {{kStairParts[0], 0, 0, 0}, {kStairParts[1], 1, 0, 5}, {kStairParts[2], 2, 0, 10}});
        housing.SetMultiTableEntry(kShortMulti, {{kShortPart, 0, 0, 0}});
        services.definitions[kGridWall] = kAllEdges | kHouseBlocking;
        services.definitions[kBeam] = kAllEdges | kHouseBlocking | kHouseCarrying;
        services.definitions[kLamp] = kAllEdges | kHouseBlocking;
        services.definitions[kRoof] = kAllEdges;
        services.definitions[kPedestal] = kAllEdges;
        services.definitions[kFixedStep] = kAllEdges;
        services.definitions[kFrontStep] = kAllEdges;
        services.PlaceHouse(10, 10);
    }

    // A design part at grid tile (dx, dy) on a floor, as offsets from the house object.
    HouseMultiPart Part(int32_t graphic, int32_t dx, int32_t dy, int32_t floor, int32_t zInFloor = 0) const
    {
        const HouseGeometry& g = services.geometry;
        return HouseMultiPart{graphic, g.minX + dx - g.centreX, g.minY + dy - g.centreY,
                              kHouseFloorBase + kHouseFloorHeight * floor + zInFloor, false};
    }

    // Starts customising the placed house (10 x 10 unless a test places another first).
    bool Begin(const std::vector<HouseMultiPart>& design = {})
    {
        services.design = design;
        housing.SetCustomizingFlag(true);
        return housing.SetHouse(77) && housing.LoadHouseFromMultiData();
    }

    const HouseComponentSlot& SlotAt(int32_t dx, int32_t dy, int32_t floor, int32_t slot) const
    {
        return housing.GetTile(dx, dy, floor).slots[slot];
    }

    FakeHouseObject* ObjectAt(int32_t dx, int32_t dy, int32_t floor, int32_t slot) const
    {
        return static_cast<FakeHouseObject*>(SlotAt(dx, dy, floor, slot).object.get());
    }

    static HousePickCandidate Candidate(const FakeHouseObject* object)
    {
        return HousePickCandidate{object, true, object->x, object->y, object->z, object->graphic};
    }

    // The world position on whose floor object (dx, dy) a piece is placed.
    void PlaceAt(int32_t dx, int32_t dy) { housing.PlaceSelection(X(dx), Y(dy), 0); }
    int32_t X(int32_t dx) const { return services.geometry.minX + dx; }
    int32_t Y(int32_t dy) const { return services.geometry.minY + dy; }
    // Relative x, y of a tile as the design commands carry them.
    int32_t RelX(int32_t dx) const { return X(dx) - services.geometry.centreX; }
    int32_t RelY(int32_t dy) const { return Y(dy) - services.geometry.centreY; }

    void Select(int32_t id)
    {
        HouseTileTableEntry entry;
        ASSERT_TRUE(housing.FindTileTableEntry(id, entry));
        ASSERT_TRUE(housing.SelectTile(entry.kind, id, entry.subtype));
    }

    FakeHousingServices services;
    HousingSystem housing;
};

TEST_F(HouseDesignGridTest, FootprintDecidesStoriesAndOddSizesAreRefused)
{
    struct Case
    {
        int32_t width;
        int32_t depth;
        bool accepted;
        int32_t stories;
    };
    const Case cases[] = {{13, 13, true, 3}, {13, 14, true, 4},  {14, 13, true, 4},  {1, 1, true, 3},
                          {31, 31, true, 4}, {32, 10, false, 4}, {10, 40, false, 4}, {0, 5, false, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth);
        services.PlaceHouse(c.width, c.depth);
        EXPECT_EQ(housing.SetHouse(3), c.accepted);
        EXPECT_EQ(housing.GetNumberOfStories(), c.stories);
    }
}

TEST_F(HouseDesignGridTest, LimitsFollowTheHouseSize)
{
    struct Case
    {
        int32_t width;
        int32_t depth;
        int32_t components;
        int32_t fixtures;
    };
    const Case cases[] = {{10, 10, 456, 22}, {14, 14, 1118, 55}, {13, 14, 1042, 52}};
    for (const Case& c : cases)
    {
        services.PlaceHouse(c.width, c.depth);
        ASSERT_TRUE(housing.SetHouse(3));
        int32_t components = 0;
        int32_t fixtures = 0;
        housing.GetLimits(components, fixtures);
        EXPECT_EQ(components, c.components) << c.width << " x " << c.depth;
        EXPECT_EQ(fixtures, c.fixtures) << c.width << " x " << c.depth;
    }
}

TEST_F(HouseDesignGridTest, AFixtureBeyondTheLimitIsRefusedAndNotSent)
{
    ASSERT_TRUE(Begin());
    Select(kPedestal);
    for (int32_t n = 0; n < 22; ++n)
    {
        PlaceAt(1 + n % 8, 1 + n / 8);
    }
    ASSERT_EQ(housing.GetFixtureCount(), 22);
    ASSERT_EQ(services.sent.size(), 22u);
    PlaceAt(8, 8);
    EXPECT_EQ(housing.GetFixtureCount(), 22);
    EXPECT_EQ(services.sent.size(), 22u);
    EXPECT_TRUE(SlotAt(8, 8, 0, kHouseSlotFloor).IsEmpty());
    // Components still have room.
    Select(kGridWall);
    PlaceAt(8, 8);
    EXPECT_EQ(housing.GetComponentCount(), 1);
}

TEST_F(HouseDesignGridTest, NothingIsPlacedAboveTheTopStorey)
{
    ASSERT_TRUE(Begin());
    Select(kGridWall);
    housing.RefreshVisibility(2);
    EXPECT_TRUE(housing.CanPlaceSelection(X(3), Y(3), 0));
    housing.RefreshVisibility(3);
    EXPECT_FALSE(housing.CanPlaceSelection(X(3), Y(3), 0));
    PlaceAt(3, 3);
    EXPECT_TRUE(services.sent.empty());
}

TEST_F(HouseDesignGridTest, TheGridsFirstColumnAndRowNeedTheirEdgeTests)
{
    struct Case
    {
        int32_t dx;
        int32_t dy;
        uint16_t flags;
        bool placeable;
    };
    const Case cases[] = {
        {0, 3, kHouseWestEdge, true},  {0, 3, kHouseNorthEdge, false},
        {3, 0, kHouseNorthEdge, true}, {3, 0, kHouseWestEdge, false},
        {0, 0, kAllEdges, true},       {0, 0, kHouseWestEdge | kHouseNorthEdge, false},
        {0, 0, kHouseCorner, false},   {3, 3, 0, true},
        {-1, 3, kAllEdges, false},     {3, 10, kAllEdges, false},
    };
    ASSERT_TRUE(Begin());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " flags " << c.flags);
        services.definitions[kGridWall] = c.flags;
        housing.ClearDesign(); // forgets the definitions it read
        Select(kGridWall);
        EXPECT_EQ(housing.CanPlaceSelection(X(c.dx), Y(c.dy), 0), c.placeable);
    }
}

TEST_F(HouseDesignGridTest, AMultiCannotStandOnAMultiBelow)
{
    ASSERT_TRUE(Begin({Part(kStairParts[0], 3, 3, 0), Part(kStairParts[1], 4, 3, 0, 5),
                       Part(kStairParts[2], 5, 3, 0, 10)}));
    ASSERT_EQ(housing.GetTile(4, 3, 0).multiId, kStair);
    housing.SelectMulti(kShortMulti);
    housing.RefreshVisibility(1);
    EXPECT_FALSE(housing.CanPlaceSelection(X(4), Y(3), 0));
    EXPECT_TRUE(housing.CanPlaceSelection(X(4), Y(5), 0));
    // A single piece of kind 1 is never placed inside the footprint.
    housing.SelectTile(1, kFrontStep, 3);
    EXPECT_FALSE(housing.CanPlaceSelection(X(4), Y(5), 0));
}

TEST_F(HouseDesignGridTest, ARoofIsRaisedByItsOffset)
{
    ASSERT_TRUE(Begin());
    Select(kRoof);
    housing.SetRoofZOffset(2);
    PlaceAt(4, 4);
    ASSERT_EQ(services.sent.size(), 1u);
    EXPECT_EQ(services.sent[0], (SentHouseCommand{0x13, kRoof, RelX(4), RelY(4), 3}));
    const FakeHouseObject* roof = ObjectAt(4, 4, 0, kHouseSlotRoof);
    ASSERT_NE(roof, nullptr);
    EXPECT_EQ(roof->z, kHouseFloorBase + 3);
    EXPECT_EQ(SlotAt(4, 4, 0, kHouseSlotRoof).z, 3);
}

TEST_F(HouseDesignGridTest, PlacingSendsTheComponentAndItsPositionFromTheHouse)
{
    ASSERT_TRUE(Begin());
    Select(kGridWall);
    PlaceAt(2, 5);
    Select(kLamp);
    PlaceAt(2, 6);
    housing.SelectMulti(kStair);
    PlaceAt(5, 5);
    Select(kFrontStep);
    PlaceAt(3, 10);
    const std::vector<SentHouseCommand> expected = {{0x06, kGridWall, RelX(2), RelY(5), 0},
                                                    {0x06, kLamp, RelX(2), RelY(6), 0},
                                                    {0x0D, kStair, RelX(5), RelY(5), 0},
                                                    {0x06, kFrontStep, RelX(3), RelY(10), 0}};
    EXPECT_EQ(services.sent, expected);
    EXPECT_EQ(housing.GetTile(7, 5, 0).multiId, kStair);
    EXPECT_EQ(housing.GetFrontRowSlot(3).id, kFrontStep);
    EXPECT_EQ(housing.GetComponentCount(), 5); // the wall, three stair tiles and the step
    EXPECT_EQ(housing.GetFixtureCount(), 1);
    EXPECT_TRUE(housing.TakeDesignChanged());
    EXPECT_FALSE(housing.TakeDesignChanged());
}

TEST_F(HouseDesignGridTest, RemovingOnePartOfAMultiClearsTheWholeMultiWithOneMessage)
{
    ASSERT_TRUE(Begin({Part(kStairParts[0], 3, 3, 0), Part(kStairParts[1], 4, 3, 0, 5),
                       Part(kStairParts[2], 5, 3, 0, 10), Part(kGridWall, 6, 3, 0)}));
    const size_t before = services.CountLive();
    const FakeHouseObject* middle = ObjectAt(4, 3, 0, kHouseSlotFloor);
    ASSERT_NE(middle, nullptr);
    const HousePickCandidate picked = Candidate(middle);
    ASSERT_TRUE(housing.RemoveAt(picked));
    for (int32_t dx : {3, 4, 5})
    {
        EXPECT_EQ(housing.GetTile(dx, 3, 0).multiId, -1);
        EXPECT_TRUE(SlotAt(dx, 3, 0, kHouseSlotFloor).IsEmpty());
    }
    EXPECT_EQ(SlotAt(6, 3, 0, kHouseSlotFloor).id, kGridWall);
    EXPECT_EQ(services.CountLive(), before - 3);
    ASSERT_EQ(services.sent.size(), 1u);
    EXPECT_EQ(services.sent[0], (SentHouseCommand{0x05, kStairParts[1], picked.x - services.geometry.centreX,
                                                  picked.y - services.geometry.centreY, picked.z}));
}

TEST_F(HouseDesignGridTest, RaisingTheFloorShowsItAndHidesTheFloorsAbove)
{
    services.PlaceHouse(14, 14);
    ASSERT_TRUE(Begin({Part(kGridWall, 2, 2, 0), Part(kGridWall, 2, 2, 1), Part(kGridWall, 2, 2, 2),
                       Part(kGridWall, 2, 2, 3)}));
    housing.RefreshVisibility(1);
    EXPECT_EQ(housing.GetCurrentFloor(), 1);
    const bool expected[4] = {true, true, false, false};
    for (int32_t floor = 0; floor < 4; ++floor)
    {
        EXPECT_EQ(ObjectAt(2, 2, floor, kHouseSlotFloor)->shown, expected[floor]) << "floor " << floor;
    }
}

TEST_F(HouseDesignGridTest, FloorVisibilityLevelsGiveAlphaPerClass)
{
    ASSERT_TRUE(Begin({Part(kGridWall, 2, 2, 0), Part(kLamp, 2, 2, 0), Part(kRoof, 2, 2, 0)}));
    housing.SetFloorVisibility(0, 0, 1); // walls see-through
    housing.SetFloorVisibility(0, 1, 2); // third class hidden
    housing.RefreshVisibility(0);
    EXPECT_TRUE(ObjectAt(2, 2, 0, kHouseSlotFloor)->shown);
    EXPECT_FLOAT_EQ(ObjectAt(2, 2, 0, kHouseSlotFloor)->alpha, 0.7f);
    EXPECT_FALSE(ObjectAt(2, 2, 0, kHouseSlotThird)->shown);
    EXPECT_FLOAT_EQ(ObjectAt(2, 2, 0, kHouseSlotRoof)->alpha, 1.0f);
}

TEST_F(HouseDesignGridTest, FixedFrontStepsAreSeeThroughCannotBeCopiedButCanBeRemoved)
{
    // The ground in front of the house lies below the first floor's base.
    ASSERT_TRUE(Begin({Part(kFixedStep, 4, 10, -1)}));
    const HouseComponentSlot& slot = housing.GetFrontRowSlot(4);
    ASSERT_EQ(slot.kind, 8);
    const auto* object = static_cast<const FakeHouseObject*>(slot.object.get());
    EXPECT_FLOAT_EQ(object->alpha, 0.7f);
    housing.RefreshVisibility(0);
    EXPECT_FLOAT_EQ(object->alpha, 0.7f);

    const HousePickCandidate picked = Candidate(object);
    Select(kGridWall);
    EXPECT_FALSE(housing.CopyAt(picked));
    EXPECT_EQ(housing.GetSelection().id, kGridWall);
    EXPECT_TRUE(services.published.empty());

    ASSERT_TRUE(housing.RemoveAt(picked));
    EXPECT_TRUE(housing.GetFrontRowSlot(4).IsEmpty());
    ASSERT_EQ(services.sent.size(), 1u);
    EXPECT_EQ(services.sent[0].subCommand, 0x05);
    EXPECT_EQ(services.sent[0].id, kFixedStep);
}

TEST_F(HouseDesignGridTest, CopyingSelectsThePieceOrTheWholeMulti)
{
    ASSERT_TRUE(Begin({Part(kLamp, 2, 2, 0), Part(kStairParts[0], 3, 3, 0), Part(kStairParts[1], 4, 3, 0, 5),
                       Part(kStairParts[2], 5, 3, 0, 10)}));
    ASSERT_TRUE(housing.CopyAt(Candidate(ObjectAt(2, 2, 0, kHouseSlotThird))));
    EXPECT_EQ(housing.GetSelection().id, kLamp);
    EXPECT_EQ(housing.GetSelection().kind, 3);
    EXPECT_EQ(housing.GetSelection().subtype, 2);
    ASSERT_EQ(services.previewTiles.size(), 1u);
    EXPECT_FLOAT_EQ(services.previewTiles[0].alpha, 0.75f);

    ASSERT_TRUE(housing.CopyAt(Candidate(ObjectAt(5, 3, 0, kHouseSlotFloor))));
    EXPECT_TRUE(housing.GetSelection().isMulti);
    EXPECT_EQ(housing.GetSelection().id, kStair);
    EXPECT_EQ(services.previewTiles.size(), 3u);
    EXPECT_EQ(services.published, (std::vector<int32_t>{29, 29}));
}

// Loading ----------------------------------------------------------------------------------------

TEST_F(HouseDesignGridTest, LoadingPutsEachPieceIntoTheSlotOfItsClass)
{
    services.componentParts = {{1234, -6, 0, 0}, {12788, -7, 0, 0}, {1235, 0, 0, 0, true}};
    ASSERT_TRUE(Begin({Part(kGridWall, 1, 2, 0), Part(kBeam, 1, 2, 0), Part(kRoof, 1, 2, 1, 6)}));
    EXPECT_EQ(SlotAt(1, 2, 0, kHouseSlotFloor).id, kGridWall);
    EXPECT_EQ(SlotAt(1, 2, 0, kHouseSlotThird).id, kBeam);
    EXPECT_EQ(SlotAt(1, 2, 0, kHouseSlotThird).subtype, 1);
    const HouseComponentSlot& roof = SlotAt(1, 2, 1, kHouseSlotRoof);
    EXPECT_EQ(roof.id, kRoof);
    EXPECT_EQ(roof.z, 6);
    EXPECT_EQ(static_cast<FakeHouseObject*>(roof.object.get())->z, kHouseFloorBase + kHouseFloorHeight + 6);
    EXPECT_EQ(static_cast<FakeHouseObject*>(SlotAt(1, 2, 0, kHouseSlotThird).object.get())->x, X(1));
    // Only the house's own visible part that is not the left-out graphic is drawn around it.
    EXPECT_EQ(housing.GetOutsideObjectCount(), 1u);
}

TEST_F(HouseDesignGridTest, PiecesOutsideTheGridAreShownButNotEdited)
{
    services.componentParts = {
        {kGridWall, Part(kGridWall, 12, 2, 0).x, Part(kGridWall, 12, 2, 0).y, Part(kGridWall, 12, 2, 0).z}};
    ASSERT_TRUE(Begin({Part(kGridWall, 12, 2, 0), Part(kGridWall, 2, 2, 5)}));
    // The design's own piece replaces the house part at the same place.
    EXPECT_EQ(housing.GetOutsideObjectCount(), 2u);
    size_t lowered = 0;
    for (const auto& weak : services.created)
    {
        if (auto object = weak.lock())
        {
            lowered += object->belowOthers ? 1 : 0;
            // The house's multi is hidden while customised: whatever lies outside the grid is
            // drawn by these objects.
            EXPECT_TRUE(object->shown) << object->graphic << " at " << object->x << ", " << object->y;
        }
    }
    EXPECT_EQ(lowered, 2u);
    EXPECT_EQ(housing.GetComponentCount(), 0);
}

TEST_F(HouseDesignGridTest, LooseMultiPartsAreMatchedToTheirMultis)
{
    // Two stairs, interleaved, and a one-part multi.
    ASSERT_TRUE(
        Begin({Part(kStairParts[2], 5, 3, 0, 10), Part(kStairParts[0], 3, 6, 0),
               Part(kStairParts[0], 3, 3, 0), Part(kShortPart, 8, 8, 0), Part(kStairParts[1], 4, 3, 0, 5),
               Part(kStairParts[1], 4, 6, 0, 5), Part(kStairParts[2], 5, 6, 0, 10)}));
    for (int32_t dy : {3, 6})
    {
        for (int32_t dx : {3, 4, 5})
        {
            EXPECT_EQ(housing.GetTile(dx, dy, 0).multiId, kStair) << dx << ", " << dy;
            EXPECT_EQ(housing.GetTile(dx, dy, 0).multiBaseX, 3);
            EXPECT_EQ(housing.GetTile(dx, dy, 0).multiBaseY, dy);
        }
    }
    EXPECT_EQ(housing.GetTile(8, 8, 0).multiId, kShortMulti);
    // Each part keeps its own height above the floor.
    EXPECT_EQ(ObjectAt(5, 3, 0, kHouseSlotFloor)->z, kHouseFloorBase + 10);
}

TEST_F(HouseDesignGridTest, BadDesignsFailTheLoadWithAScriptError)
{
    struct Case
    {
        const char* what;
        std::vector<HouseMultiPart> design;
    };
    const HouseMultiPart farStep = Part(kFrontStep, 12, 10, -1);
    const Case cases[] = {
        {"an unknown piece", {Part(kGridWall, 2, 2, 0), Part(4444, 3, 3, 0)}},
        {"a stair without its other parts",
         {Part(kStairParts[0], 3, 3, 0), Part(kStairParts[1], 4, 3, 0, 5)}},
        {"a multi part outside the footprint", {Part(kShortPart, 11, 3, 0)}},
        {"a multi running off the footprint",
         {Part(kStairParts[0], 8, 3, 0), Part(kStairParts[1], 9, 3, 0, 5),
          Part(kStairParts[2], 10, 3, 0, 10)}},
        {"a multi part above the top floor", {Part(kShortPart, 3, 3, 4)}},
        {"a front step beside the house", {farStep}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Begin(c.design));
    }
    // The sound parts of a failed design are still there.
    Begin(cases[0].design);
    EXPECT_EQ(SlotAt(2, 2, 0, kHouseSlotFloor).id, kGridWall);
}

TEST_F(HouseDesignGridTest, AMultiWithFewerThanTenPartsUsesOnlyItsOwn)
{
    ASSERT_TRUE(Begin({Part(kShortPart, 4, 4, 0)}));
    housing.SelectMulti(kShortMulti);
    ASSERT_EQ(services.previewTiles.size(), 1u);
    const size_t before = services.CountLive();
    PlaceAt(6, 6);
    // One object, no graphic-0 parts on the base tile.
    EXPECT_EQ(services.CountLive(), before + 1);
    EXPECT_EQ(housing.GetTile(6, 6, 0).multiObjects.size(), 1u);
}

TEST_F(HouseDesignGridTest, LoadingDoesNothingUnlessCustomising)
{
    services.PlaceHouse(10, 10);
    services.design = {Part(kGridWall, 2, 2, 0)};
    ASSERT_TRUE(housing.SetHouse(77));
    EXPECT_FALSE(housing.LoadHouseFromMultiData());
    EXPECT_TRUE(SlotAt(2, 2, 0, kHouseSlotFloor).IsEmpty());
    housing.SetCustomizingFlag(true);
    services.hasDesign = false;
    EXPECT_FALSE(housing.LoadHouseFromMultiData());
    EXPECT_EQ(services.CountLive(), 0u);
}

// Picking and the mouse --------------------------------------------------------------------------

TEST_F(HouseDesignGridTest, PickingTakesTheFirstOwnPieceOnTheCurrentFloor)
{
    services.PlaceHouse(14, 14);
    ASSERT_TRUE(Begin({Part(kGridWall, 2, 2, 0), Part(kLamp, 2, 2, 0), Part(kGridWall, 3, 3, 1)}));
    const FakeHouseObject* wall = ObjectAt(2, 2, 0, kHouseSlotFloor);
    const FakeHouseObject* lamp = ObjectAt(2, 2, 0, kHouseSlotThird);
    const FakeHouseObject* upper = ObjectAt(3, 3, 1, kHouseSlotFloor);
    HousePickCandidate server = Candidate(wall);
    server.clientSide = false;
    const std::vector<HousePickCandidate> list = {server, Candidate(upper), Candidate(lamp), Candidate(wall)};
    HousePickCandidate picked;
    ASSERT_TRUE(housing.Pick(list, false, picked));
    EXPECT_EQ(picked.identity, lamp);
    ASSERT_TRUE(housing.Pick(list, true, picked));
    EXPECT_EQ(picked.identity, wall);
    housing.RefreshVisibility(1);
    ASSERT_TRUE(housing.Pick(list, false, picked));
    EXPECT_EQ(picked.identity, upper);
    // In the remove and copy modes a see-through piece is passed over.
    housing.SetFloorVisibility(1, 0, 1);
    housing.RefreshVisibility(1);
    housing.SetMode(2);
    EXPECT_FALSE(housing.Pick(list, false, picked));
    housing.SetMode(1);
    EXPECT_TRUE(housing.Pick(list, false, picked));
}

TEST_F(HouseDesignGridTest, DraggingPlacesAlongThePathOncePerTile)
{
    std::vector<HouseMultiPart> floorTiles;
    for (int32_t dx = 1; dx <= 4; ++dx)
    {
        floorTiles.push_back(Part(kGridWall, dx, 2, 0));
    }
    ASSERT_TRUE(Begin(floorTiles));
    Select(kLamp);
    housing.SetMode(1);
    housing.SetTargeting(true);
    auto under = [this](int32_t dx)
    { return std::vector<HousePickCandidate>{Candidate(ObjectAt(dx, 2, 0, kHouseSlotFloor))}; };
    housing.OnMouseMove(under(1));
    EXPECT_TRUE(services.sent.empty()); // moving without the button places nothing
    EXPECT_EQ(services.previewMarker, 0);
    EXPECT_FALSE(services.previewHidden);
    EXPECT_TRUE(housing.OnButtonDown(under(1)));
    housing.OnMouseMove(under(1));
    housing.OnMouseMove(under(2));
    housing.OnMouseMove(under(3));
    EXPECT_TRUE(housing.OnButtonUp(under(3)));
    housing.OnMouseMove(under(4));
    ASSERT_EQ(services.sent.size(), 3u);
    for (int32_t dx = 1; dx <= 3; ++dx)
    {
        EXPECT_EQ(services.sent[dx - 1], (SentHouseCommand{0x06, kLamp, RelX(dx), RelY(2), 0}));
    }
    EXPECT_TRUE(SlotAt(4, 2, 0, kHouseSlotThird).IsEmpty());
    // Nothing under the cursor hides the preview.
    housing.OnMouseMove({});
    EXPECT_TRUE(services.previewHidden);
}

TEST_F(HouseDesignGridTest, TheTargetMarkerFollowsTheMode)
{
    ASSERT_TRUE(Begin({Part(kGridWall, 2, 2, 0), Part(kLamp, 3, 2, 0), Part(kStairParts[0], 5, 5, 0),
                       Part(kStairParts[1], 6, 5, 0, 5), Part(kStairParts[2], 7, 5, 0, 10)}));
    housing.SetTargeting(true);
    const std::vector<HousePickCandidate> onWall = {Candidate(ObjectAt(2, 2, 0, kHouseSlotFloor))};
    struct Case
    {
        int32_t mode;
        int32_t marker;
    };
    Select(kLamp);
    for (const Case& c : {Case{1, 0}, Case{2, kHouseRemoveMarker}, Case{3, kHouseCopyMarker}})
    {
        housing.SetMode(c.mode);
        housing.OnMouseMove(onWall);
        EXPECT_EQ(services.previewMarker, c.marker) << "mode " << c.mode;
    }
    // A blocking piece over a stair would fail: the refusal marker.
    housing.SetMode(1);
    Select(kGridWall);
    housing.OnMouseMove({Candidate(ObjectAt(6, 5, 0, kHouseSlotFloor))});
    EXPECT_EQ(services.previewMarker, kHouseRefusedMarker);
    // In the remove mode the preview lines up with the multi's base.
    housing.SetMode(2);
    housing.OnMouseMove({Candidate(ObjectAt(7, 5, 0, kHouseSlotFloor))});
    EXPECT_EQ(services.previewX, X(5));
    EXPECT_EQ(services.previewY, Y(5));
    EXPECT_TRUE(housing.GetSelection().isMulti);
}

TEST_F(HouseDesignGridTest, ARoofPreviewFloatsAtTheRoofHeight)
{
    ASSERT_TRUE(Begin({Part(kGridWall, 2, 2, 0)}));
    housing.SetTargeting(true);
    housing.SetMode(1);
    housing.SetRoofZOffset(3);
    Select(kRoof);
    housing.OnMouseMove({Candidate(ObjectAt(2, 2, 0, kHouseSlotFloor))});
    EXPECT_EQ(services.previewZ, 3 * 3 + 0 + services.geometry.centreZ + 4);
}

// Server edits -----------------------------------------------------------------------------------

TEST_F(HouseDesignGridTest, TemplateEditsAddRemoveAndClearTiles)
{
    ASSERT_TRUE(Begin({Part(kGridWall, 2, 2, 0), Part(kLamp, 2, 2, 0)}));
    const int32_t x = RelX(4);
    const int32_t y = RelY(4);
    struct Case
    {
        int32_t action;
        int32_t id;
        int32_t x;
        int32_t y;
        int32_t z;
        bool ok;
    };
    const Case cases[] = {
        {1, kGridWall, x, y, 7, true},         // added
        {1, kFixedStep, x, y + 1, 7, true},    // kind 8 ignored
        {1, kGridWall, x, RelY(10), 0, true},  // the front row ignored
        {2, kGridWall, x, RelY(10), 0, false}, // but removing there fails
        {1, kGridWall, RelX(11), y, 7, false}, // outside the grid
        {2, 4444, x, y, 7, false},             // unknown piece
        {6, kGridWall, x, y, 7, false},        // unknown action
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(housing.ApplyTemplateEdit(c.action, c.id, c.x, c.y, c.z), c.ok)
            << "action " << c.action << " id " << c.id;
    }
    EXPECT_EQ(SlotAt(4, 4, 0, kHouseSlotFloor).id, kGridWall);
    EXPECT_TRUE(SlotAt(4, 5, 0, kHouseSlotFloor).IsEmpty());
    EXPECT_TRUE(housing.ApplyTemplateEdit(2, kGridWall, x, y, 7));
    EXPECT_TRUE(SlotAt(4, 4, 0, kHouseSlotFloor).IsEmpty());

    const FakeHouseObject* lamp = ObjectAt(2, 2, 0, kHouseSlotThird);
    const std::weak_ptr<IHouseDesignObject> watched = SlotAt(2, 2, 0, kHouseSlotThird).object;
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(housing.ApplyTemplateEdit(3, 0, RelX(2), RelY(2), 7));
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(SlotAt(2, 2, 0, kHouseSlotFloor).IsEmpty());
    EXPECT_TRUE(SlotAt(2, 2, 0, kHouseSlotThird).IsEmpty());
    EXPECT_TRUE(services.sent.empty()); // the server's own edits are not echoed
}

TEST_F(HouseDesignGridTest, ClearingTheDesignRemovesEveryObject)
{
    services.componentParts = {{1234, -6, 0, 0}};
    ASSERT_TRUE(Begin({Part(kGridWall, 2, 2, 0), Part(kStairParts[0], 3, 3, 0),
                       Part(kStairParts[1], 4, 3, 0, 5), Part(kStairParts[2], 5, 3, 0, 10)}));
    ASSERT_GT(services.CountLive(), 0u);
    housing.ClearDesign();
    EXPECT_EQ(services.CountLive(), 0u);
    EXPECT_EQ(housing.GetOutsideObjectCount(), 0u);
}

// Support and marks ------------------------------------------------------------------------------

constexpr int32_t kPost = 320; // kind 5, carries the floor above, no edge properties
constexpr int32_t kVine = 330; // kind 7, hangs only by its connections

class HouseSupportTest : public HouseDesignGridTest
{
protected:
    void SetUp() override
    {
        HouseDesignGridTest::SetUp();
        housing.SetTileTableEntry(kPost, 5, 0);
        housing.SetTileTableEntry(kVine, 7, 0);
        services.definitions[kPost] = kHouseBlocking | kHouseCarrying;
        services.PlaceHouse(31, 31);
    }

    // Pieces of one kind on floor 1 along column 5, rows from..to except the gaps, with posts
    // below them at the given rows.
    std::vector<HouseMultiPart> Line(int32_t graphic, int32_t from, int32_t to,
                                     const std::vector<int32_t>& posts,
                                     const std::vector<int32_t>& gaps) const
    {
        std::vector<HouseMultiPart> design;
        for (int32_t dy = from; dy <= to; ++dy)
        {
            if (std::find(gaps.begin(), gaps.end(), dy) == gaps.end())
            {
                design.push_back(Part(graphic, 5, dy, 1, graphic == kRoof ? 4 : 0));
            }
        }
        for (int32_t dy : posts)
        {
            design.push_back(Part(kPost, 5, dy, 0));
        }
        return design;
    }

    std::vector<int32_t> MarkedRows(int32_t from, int32_t to, bool roofs) const
    {
        std::vector<int32_t> rows;
        for (int32_t dy = from; dy <= to; ++dy)
        {
            const HouseTile& tile = housing.GetTile(5, dy, 1);
            if ((roofs ? tile.roofMark : tile.floorMark) != 0)
            {
                rows.push_back(dy);
            }
        }
        return rows;
    }
};

struct LineCase
{
    const char* what;
    int32_t from;
    int32_t to;
    std::vector<int32_t> posts;
    std::vector<int32_t> gaps;
    std::vector<int32_t> marked;
};

std::vector<int32_t> Rows(int32_t from, int32_t to)
{
    std::vector<int32_t> rows;
    for (int32_t dy = from; dy <= to; ++dy)
    {
        rows.push_back(dy);
    }
    return rows;
}

TEST_F(HouseSupportTest, UpstairsWallsNeedAPostBelowOrARunBetweenTwoSupports)
{
    const LineCase cases[] = {
        {"one post holds itself and its neighbours", 5, 10, {5}, {}, {5, 6}},
        {"two posts hold the run between them", 5, 10, {5, 10}, {}, Rows(5, 10)},
        {"a gap breaks the run", 5, 10, {5, 10}, {8}, {5, 6, 9, 10}},
        {"a run of 18 steps between the posts' neighbours", 2, 22, {2, 22}, {}, Rows(2, 22)},
        {"a run of 19 steps is too long", 2, 23, {2, 23}, {}, {2, 3, 22, 23}},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Begin(Line(kGridWall, c.from, c.to, c.posts, c.gaps)));
        EXPECT_EQ(MarkedRows(c.from, c.to, false), c.marked);
        for (int32_t dy = c.from; dy <= c.to; ++dy)
        {
            if (const FakeHouseObject* wall = ObjectAt(5, dy, 1, kHouseSlotFloor))
            {
                const bool marked = std::find(c.marked.begin(), c.marked.end(), dy) != c.marked.end();
                EXPECT_EQ(wall->hue, marked ? 0 : kHouseInvalidHue) << "row " << dy;
            }
        }
        const size_t pieces = static_cast<size_t>(c.to - c.from + 1) - c.gaps.size();
        EXPECT_EQ(housing.HasUnsupportedComponent(), c.marked.size() != pieces);
    }
}

TEST_F(HouseSupportTest, UpstairsRoofsNeedSupportAtBothEndsOfTheirRun)
{
    // Each line starts one row before `from`, where the first post's support around it reaches.
    const LineCase cases[] = {
        {"a post holds the roofs above and around it", 5, 10, {5}, {}, {4, 5, 6}},
        {"posts at both ends hold the whole run", 5, 10, {5, 10}, {}, Rows(4, 10)},
        {"a missing roof breaks the run", 5, 12, {5, 12}, {9}, {4, 5, 6, 11, 12}},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Begin(Line(kRoof, c.from - 1, c.to, c.posts, c.gaps)));
        EXPECT_EQ(MarkedRows(c.from - 1, c.to, true), c.marked);
        for (int32_t dy = c.from - 1; dy <= c.to; ++dy)
        {
            if (const FakeHouseObject* roof = ObjectAt(5, dy, 1, kHouseSlotRoof))
            {
                EXPECT_EQ(roof->hue, housing.GetTile(5, dy, 1).roofMark != 0 ? 0 : kHouseInvalidHue)
                    << "row " << dy;
                EXPECT_EQ(roof->z, kHouseFloorBase + kHouseFloorHeight + 4);
            }
        }
    }
}

TEST_F(HouseSupportTest, AnEdgePostSupportsTheTileBesideIt)
{
    struct Case
    {
        uint16_t flags;
        int32_t supportedDx;
        int32_t supportedDy;
    };
    // A west-edge post lends support east, a north-edge post south; west wins over north.
    for (const Case& c : {Case{kHouseWestEdge, 6, 5}, Case{kHouseNorthEdge, 5, 6},
                          Case{kHouseWestEdge | kHouseNorthEdge, 6, 5}})
    {
        services.definitions[kPost] = kHouseBlocking | kHouseCarrying | c.flags;
        ASSERT_TRUE(Begin({Part(kPost, 5, 5, 0), Part(kGridWall, 6, 5, 1), Part(kGridWall, 5, 6, 1)}));
        EXPECT_EQ(housing.GetTile(c.supportedDx, c.supportedDy, 1).floorMark, 1) << c.flags;
        const int32_t otherDx = c.supportedDx == 6 ? 5 : 6;
        const int32_t otherDy = c.supportedDy == 6 ? 5 : 6;
        EXPECT_EQ(housing.GetTile(otherDx, otherDy, 1).floorMark, 0) << c.flags;
    }
}

TEST_F(HouseSupportTest, GroundPiecesAreMarkedExceptOnTheGridsFirstRowAndColumn)
{
    ASSERT_TRUE(Begin({Part(kGridWall, 0, 4, 0), Part(kGridWall, 4, 0, 0), Part(kGridWall, 4, 4, 0),
                       Part(kFixedStep, 6, 6, 0), Part(kStairParts[0], 8, 8, 2),
                       Part(kStairParts[1], 9, 8, 2, 5), Part(kStairParts[2], 10, 8, 2, 10)}));
    EXPECT_EQ(housing.GetTile(0, 4, 0).floorMark, 0);
    EXPECT_EQ(housing.GetTile(4, 0, 0).floorMark, 0);
    EXPECT_EQ(housing.GetTile(4, 4, 0).floorMark, 1);
    // The fixed parts are never marked nor tinted, and do not block the commit.
    EXPECT_EQ(housing.GetTile(6, 6, 0).floorMark, 0);
    EXPECT_EQ(ObjectAt(6, 6, 0, kHouseSlotFloor)->hue, 0);
    EXPECT_FLOAT_EQ(ObjectAt(6, 6, 0, kHouseSlotFloor)->alpha, 0.7f);
    // No stair leads off the top floor (a 31 x 31 house has four; floor 2 of three would be top).
    EXPECT_EQ(housing.GetNumberOfStories(), 4);
    services.PlaceHouse(12, 12);
    ASSERT_TRUE(Begin({Part(kStairParts[0], 3, 3, 2), Part(kStairParts[1], 4, 3, 2, 5),
                       Part(kStairParts[2], 5, 3, 2, 10), Part(kPost, 3, 3, 1)}));
    EXPECT_EQ(housing.GetNumberOfStories(), 3);
    EXPECT_EQ(housing.GetTile(3, 3, 2).floorMark, 0);
    EXPECT_EQ(ObjectAt(3, 3, 2, kHouseSlotFloor)->hue, kHouseInvalidHue);
}

TEST_F(HouseSupportTest, ThirdClassPiecesHangFromMarkedWallsBesideThem)
{
    struct Case
    {
        uint16_t flags;
        int32_t wallDx;
        int32_t wallDy;
        bool marked;
    };
    const Case cases[] = {
        {kHouseBlocking, 5, 5, true},                   // on its own wall
        {kHouseBlocking | kHouseNorthEdge, 5, 6, true}, // the wall south of it
        {kHouseBlocking | kHouseWestEdge, 6, 5, true},  // the wall east of it
        {kHouseBlocking | kHouseCorner, 6, 6, true},    // the wall south-east of it
        {kHouseBlocking, 6, 5, false},                  // a wall beside it is not enough
        {kHouseNorthEdge, 5, 5, false},                 // not blocking: only connections hold it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " wall " << c.wallDx << ", " << c.wallDy);
        services.definitions[kLamp] = c.flags;
        // The wall stands between two posts so that it is marked itself.
        ASSERT_TRUE(Begin({Part(kPost, c.wallDx, c.wallDy, 0), Part(kGridWall, c.wallDx, c.wallDy, 1),
                           Part(kLamp, 5, 5, 1)}));
        ASSERT_EQ(housing.GetTile(c.wallDx, c.wallDy, 1).floorMark, 1);
        EXPECT_EQ(housing.GetTile(5, 5, 1).thirdMark, c.marked ? 1 : 0);
    }
}

TEST_F(HouseSupportTest, ThirdClassPiecesOnBlockedTilesAreNotMarked)
{
    ASSERT_TRUE(Begin({Part(kPedestal, 4, 4, 0), Part(kLamp, 4, 4, 0), Part(kLamp, 6, 6, 0),
                       Part(kShortPart, 8, 8, 0), Part(kLamp, 8, 8, 1), Part(kPost, 8, 8, 0)}));
    EXPECT_EQ(housing.GetTile(4, 4, 0).thirdMark, 0);
    EXPECT_EQ(housing.GetTile(6, 6, 0).thirdMark, 1);
    EXPECT_EQ(housing.GetTile(8, 8, 1).thirdMark, 0); // a stair below
    EXPECT_TRUE(housing.HasUnsupportedComponent());
}

TEST_F(HouseSupportTest, ConnectedNeighboursHoldEachOther)
{
    struct Case
    {
        const char* what;
        int32_t vineDx; // the vine's offset from the anchored lamp
        int32_t vineDy;
        uint16_t vine;
        uint16_t lamp;
        bool marked;
    };
    const Case cases[] = {
        {"west of it, A", -1, 0, kHouseEastA, kHouseWestA, true},
        {"west of it, B", -1, 0, kHouseEastB, kHouseWestB, true},
        {"west of it, A to B", -1, 0, kHouseEastA, kHouseWestB, false},
        {"east of it, A", 1, 0, kHouseWestA, kHouseEastA, true},
        {"east of it, wrong side", 1, 0, kHouseEastA, kHouseWestA, false},
        {"north of it, A", 0, -1, kHouseSouthA, kHouseNorthA, true},
        {"south of it, B", 0, 1, kHouseNorthB, kHouseSouthB, true},
        {"south of it, wrong side", 0, 1, kHouseSouthB, kHouseNorthB, false},
        {"diagonal", 1, 1, 0x1FE0, 0x1FE0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        services.definitions[kVine] = c.vine;
        services.definitions[kLamp] = kHouseBlocking | c.lamp;
        ASSERT_TRUE(Begin({Part(kLamp, 5, 5, 0), Part(kVine, 5 + c.vineDx, 5 + c.vineDy, 0)}));
        ASSERT_EQ(housing.GetTile(5, 5, 0).thirdMark, 1);
        EXPECT_EQ(housing.GetTile(5 + c.vineDx, 5 + c.vineDy, 0).thirdMark, c.marked ? 1 : 0);
    }
}

TEST_F(HouseSupportTest, ConnectionsSpreadOnlyInTheSweepsDirection)
{
    services.definitions[kVine] = kHouseEastA | kHouseWestA;
    services.definitions[kLamp] = kHouseBlocking | kHouseEastA | kHouseWestA;
    // Vines on both sides of the lamp: the sweep reaches the outer western one before its
    // neighbour is marked, and does not come back to it.
    ASSERT_TRUE(Begin({Part(kVine, 3, 5, 0), Part(kVine, 4, 5, 0), Part(kLamp, 5, 5, 0), Part(kVine, 6, 5, 0),
                       Part(kVine, 7, 5, 0)}));
    const int32_t expected[] = {0, 1, 1, 1, 1};
    for (int32_t dx = 3; dx <= 7; ++dx)
    {
        EXPECT_EQ(housing.GetTile(dx, 5, 0).thirdMark, expected[dx - 3]) << "column " << dx;
    }
}

TEST_F(HouseSupportTest, CarryingPiecesOnlyCarryWhenMarkedThemselves)
{
    // A post on the grid's first column without the west-edge property is not marked, so it
    // carries nothing.
    ASSERT_TRUE(Begin({Part(kPost, 0, 5, 0), Part(kGridWall, 0, 5, 1), Part(kGridWall, 1, 5, 1),
                       Part(kPost, 3, 5, 0), Part(kGridWall, 3, 5, 1)}));
    EXPECT_EQ(housing.GetTile(0, 5, 0).thirdMark, 0);
    EXPECT_EQ(housing.GetTile(1, 5, 1).fromBelow, 0);
    EXPECT_EQ(housing.GetTile(3, 5, 1).fromBelow, 1);
    EXPECT_EQ(housing.GetTile(3, 5, 1).floorMark, 1);
}

} // namespace

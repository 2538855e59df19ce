// The housing system around the grid: its script functions on a live Lua host, the housing
// commands and their rate limit, the catalogue, and beginning and ending a customisation.
#include "game/systems/HousingSystem.h"
#include "core/events/Event.h"
#include "script/LuaScriptHost.h"
#include "tests/support/net/FakeHousingServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using qm::test::FakeHousingServices;
using qm::test::SentHouseCommand;

constexpr uint64_t kHouse = 0x40001234;
constexpr int32_t kPlank = 1200;

class HousingSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.OpenState());
        host.SetRaiseErrorMode(true);
        host.SetMessageSink([this](int, std::string_view text) { messages.emplace_back(text); });
        HouseCatalogueCategory floors{4, 0, 0, 1061000, {}};
        floors.groups.push_back({0, {{0, kPlank}, {1, kPlank + 1}}, {{0, kPlank + 2}}, {{0, 7000}}});
        services.catalogue.push_back(floors);
        services.multiParts[7000] = {
            {kPlank + 10, 0, 0, 0}, {kPlank + 11, 1, 0, 0, true}, {kPlank + 12, 0, 1, 0}};
        services.definitions[kPlank] = kHouseCorner | kHouseWestEdge | kHouseNorthEdge | kHouseBlocking;
        services.PlaceHouse(10, 10);
        SetHousingSystem(&housing);
        housing.SetClock([this] { return now; });
        housing.Initialize(&host);
    }
    void TearDown() override
    {
        housing.Shutdown();
        SetHousingSystem(nullptr);
    }

    bool Run(const std::string& script) { return host.RunString(script.c_str(), script.size(), "test"); }
    bool SawMessage(const char* text) const
    {
        for (const std::string& message : messages)
        {
            if (message.find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    // The design commands sent, without the values.
    std::vector<int32_t> SubCommands() const
    {
        std::vector<int32_t> result;
        for (const SentHouseCommand& command : services.sent)
        {
            result.push_back(command.subCommand);
        }
        return result;
    }

    FakeHousingServices services;
    LuaScriptHost host;
    HousingSystem housing;
    int64_t now = 100000;
    std::vector<std::string> messages;
};

TEST_F(HousingSystemTest, ModesOneToFourShowTheTargetCursor)
{
    struct Case
    {
        int32_t mode;
        int32_t cursor;
        bool targeting;
    };
    const Case cases[] = {{1, 4, true}, {0, 0, false}, {2, 4, true}, {3, 4, true},
                          {4, 4, true}, {5, 0, false}, {5, 0, false}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Run("SetHousingMode(" + std::to_string(c.mode) + ")"));
        EXPECT_EQ(services.cursorKind, c.cursor) << c.mode;
        EXPECT_EQ(housing.IsTargeting(), c.targeting) << c.mode;
        EXPECT_EQ(housing.GetMode(), c.mode);
    }
    // The cursor is set only when it changes.
    EXPECT_EQ(services.cursorChanges, 4);
}

TEST_F(HousingSystemTest, TheFloorViewSendsItsIndexForFloorsOneToFour)
{
    ASSERT_TRUE(Run("SetCurrentHouseFloorView(5) SetCurrentHouseFloorView(0) SetCurrentHouseFloorView(1) "
                    "SetCurrentHouseFloorView(4)"));
    const std::vector<SentHouseCommand> expected = {{0x12, 0, 0, 0, 0}, {0x12, 3, 0, 0, 0}};
    EXPECT_EQ(services.sent, expected);
}

TEST_F(HousingSystemTest, FloorVisibilityIsStoredPerFloorAndClass)
{
    ASSERT_TRUE(Run("SetFloorVisibility(2, 3, 5)"));
    EXPECT_EQ(housing.GetFloorVisibility(1, 1), 2);
    EXPECT_EQ(housing.GetFloorVisibility(1, 0), 0);
    ASSERT_TRUE(Run("SetFloorVisibility(1, 2, 2)"));
    EXPECT_EQ(housing.GetFloorVisibility(0, 2), 1);
    for (const char* bad : {"SetFloorVisibility(2, 4, 5)", "SetFloorVisibility(0, 1, 1)",
                            "SetFloorVisibility(5, 1, 1)", "SetFloorVisibility(1, 1, 9)"})
    {
        messages.clear();
        EXPECT_FALSE(Run(bad)) << bad;
        EXPECT_TRUE(SawMessage("error")) << bad;
    }
    EXPECT_EQ(housing.GetFloorVisibility(1, 1), 2);
}

TEST_F(HousingSystemTest, ArgumentsOfTheWrongNumberOrKindAreReported)
{
    for (const char* bad : {"SetHousingMode()", "SetHousingMode('x')", "SetFloorVisibility(1, 1)",
                            "SetIsCustomizingHouse(1)", "HousingSetRoofZOffset(1, 2)"})
    {
        messages.clear();
        EXPECT_FALSE(Run(bad)) << bad;
        EXPECT_TRUE(SawMessage("Invalid Parameters")) << bad;
    }
    EXPECT_EQ(housing.GetRoofZOffset(), 1);
    ASSERT_TRUE(Run("HousingSetRoofZOffset(2.7)"));
    EXPECT_EQ(housing.GetRoofZOffset(), 2);
}

TEST_F(HousingSystemTest, ARapidSeriesOfCommandsStopsTheCustomisation)
{
    for (int32_t command = 0; command < 6; ++command)
    {
        EXPECT_TRUE(housing.SendHousingSystemMsg(command % 4));
        now += 2999;
    }
    EXPECT_EQ(SubCommands(), (std::vector<int32_t>{0x02, 0x03, 0x0E, 0x10, 0x02, 0x0C}));
    // A pause of three seconds starts a new series.
    now += 3000;
    services.sent.clear();
    EXPECT_TRUE(housing.SendHousingSystemMsg(5));
    EXPECT_EQ(SubCommands(), (std::vector<int32_t>{0x1A}));
}

TEST_F(HousingSystemTest, TheScriptCommandReturnsTrueOrRaisesAnError)
{
    ASSERT_TRUE(Run("result = SendHousingSystemMsg(1)"));
    EXPECT_EQ(SubCommands(), (std::vector<int32_t>{0x03}));
    now += 5000;
    EXPECT_FALSE(Run("SendHousingSystemMsg(7)"));
    EXPECT_TRUE(SawMessage("error"));
    EXPECT_EQ(services.sent.size(), 1u);
}

TEST_F(HousingSystemTest, TheCommitIsRefusedWhileAPieceIsUnsupported)
{
    // A wall on the grid's first row is never supported.
    services.design = {{kPlank, -5 + 3, -5, 7}};
    ASSERT_TRUE(housing.HandleTemplateEdit(kHouse, 4, 0, 0, 0, 0));
    ASSERT_TRUE(housing.HasUnsupportedComponent());
    EXPECT_FALSE(housing.SendHousingSystemMsg(4));
    EXPECT_TRUE(housing.SendHousingSystemMsg(0));
    now += 5000;
    ASSERT_TRUE(housing.ApplyTemplateEdit(3, 0, -5 + 3, -5, 7));
    EXPECT_TRUE(housing.SendHousingSystemMsg(4));
    EXPECT_EQ(SubCommands(), (std::vector<int32_t>{0x02, 0x04}));
}

TEST_F(HousingSystemTest, TheCatalogueFillsTheTablesWithEntitlements)
{
    HouseTileTableEntry entry;
    ASSERT_TRUE(housing.FindTileTableEntry(kPlank + 1, entry));
    EXPECT_EQ(entry.kind, 4);
    EXPECT_EQ(entry.subtype, 1);
    ASSERT_TRUE(housing.FindTileTableEntry(kPlank + 2, entry));
    EXPECT_EQ(entry.subtype, 0);
    const HouseMultiParts* parts = housing.FindMultiTableEntry(7000);
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->size(), 2u); // the hidden part is left out
    EXPECT_EQ((*parts)[1].graphic, kPlank + 12);
    EXPECT_FALSE(housing.FindTileTableEntry(7000, entry));

    struct Case
    {
        uint32_t bits;
        uint32_t mask;
        bool entitlement;
        uint32_t text;
    };
    const Case cases[] = {{0x80000, 0x80000, true, 1150773},
                          {0x40000, 0x80000, false, 1150774},
                          {0x400000, 0x400001, true, 1156114},
                          {0x3, 0x1, true, 1062930},
                          {0, 0xFFFFFFFF, false, 1062930}};
    for (const Case& c : cases)
    {
        services.catalogue[0].requiredBits = c.bits;
        services.entitlementMask = c.mask;
        housing.Initialize(nullptr);
        const HouseCatalogueEntry& category = housing.GetCatalogue().at(4).at(0);
        EXPECT_EQ(category.entitlement, c.entitlement) << std::hex << c.bits;
        EXPECT_EQ(category.entitlementTid, c.text) << std::hex << c.bits;
        EXPECT_EQ(category.tooltip, 1061000u);
    }
}

TEST_F(HousingSystemTest, SelectingUnknownPiecesRaisesAnError)
{
    ASSERT_TRUE(Run("SetHousingTileSelected(" + std::to_string(kPlank + 1) + ")"));
    EXPECT_EQ(housing.GetSelection().id, kPlank + 1);
    ASSERT_TRUE(Run("SetHousingTileSelected(7000)"));
    EXPECT_TRUE(housing.GetSelection().isMulti);
    ASSERT_TRUE(Run("SetHousingMultiSelected(7000)"));
    EXPECT_FALSE(Run("SetHousingTileSelected(99)"));
    EXPECT_FALSE(Run("SetHousingMultiSelected(" + std::to_string(kPlank) + ")"));
    EXPECT_EQ(housing.GetSelection().id, 7000);
}

TEST_F(HousingSystemTest, BeginningAndEndingACustomisation)
{
    services.lightLevel = 0.25f;
    services.nightSightAmount = 0.5f;
    services.design = {{kPlank, 0, 0, 7}};
    ASSERT_TRUE(housing.HandleTemplateEdit(kHouse, 4, 0, 0, 0, 0));
    EXPECT_TRUE(housing.IsCustomizing());
    EXPECT_EQ(housing.GetHouseSerial(), kHouse);
    EXPECT_TRUE(services.windowOpen);
    EXPECT_FLOAT_EQ(services.lightLevel, 1.0f);
    EXPECT_FLOAT_EQ(services.nightSightAmount, 1.0f);
    EXPECT_EQ(housing.GetTile(5, 5, 0).slots[kHouseSlotFloor].id, kPlank);

    // A second begin fails and the house is rebuilt from the server's design.
    EXPECT_FALSE(housing.HandleTemplateEdit(kHouse, 4, 0, 0, 0, 0));
    EXPECT_EQ(services.rebuilt, (std::vector<uint64_t>{kHouse}));
    EXPECT_TRUE(housing.IsCustomizing());

    services.cursorKind = 4;
    ASSERT_TRUE(housing.HandleTemplateEdit(kHouse, 5, 0, 0, 0, 0));
    EXPECT_FALSE(housing.IsCustomizing());
    EXPECT_FALSE(services.windowOpen);
    EXPECT_FLOAT_EQ(services.lightLevel, 0.25f);
    EXPECT_FLOAT_EQ(services.nightSightAmount, 0.5f);
    EXPECT_EQ(SubCommands(), (std::vector<int32_t>{0x0C}));
    EXPECT_EQ(services.rebuilt, (std::vector<uint64_t>{kHouse, kHouse}));
    EXPECT_EQ(services.targetCancels, 1);
    EXPECT_EQ(services.CountLive(), 0u);
    EXPECT_EQ(services.previewClears, 1);

    // Ending again, or an unknown action, fails and rebuilds.
    EXPECT_FALSE(housing.HandleTemplateEdit(kHouse, 5, 0, 0, 0, 0));
    EXPECT_FALSE(housing.HandleTemplateEdit(kHouse, 9, 0, 0, 0, 0));
    EXPECT_EQ(services.rebuilt.size(), 4u);
}

TEST_F(HousingSystemTest, AHouseTooLargeForTheGridIsNotCustomised)
{
    services.PlaceHouse(32, 10);
    EXPECT_FALSE(housing.HandleTemplateEdit(kHouse, 4, 0, 0, 0, 0));
    EXPECT_FALSE(housing.IsCustomizing());
    EXPECT_FALSE(services.windowOpen);
    EXPECT_EQ(services.rebuilt, (std::vector<uint64_t>{kHouse}));
}

TEST_F(HousingSystemTest, StoriesFollowTheFootprint)
{
    struct Case
    {
        int32_t width;
        int32_t depth;
        int32_t stories;
    };
    for (const Case& c : {Case{13, 13, 3}, Case{13, 14, 4}})
    {
        services.PlaceHouse(c.width, c.depth);
        ASSERT_TRUE(housing.HandleTemplateEdit(kHouse, 4, 0, 0, 0, 0));
        EXPECT_EQ(housing.GetNumberOfStories(), c.stories);
        ASSERT_TRUE(housing.HandleTemplateEdit(kHouse, 5, 0, 0, 0, 0));
    }
}

TEST_F(HousingSystemTest, TheViewFollowsThePlayersFloorAndChangesArePublishedOnce)
{
    services.PlaceHouse(14, 14);
    ASSERT_TRUE(housing.HandleTemplateEdit(kHouse, 4, 0, 0, 0, 0));
    services.hasPlayer = true;
    struct Case
    {
        int32_t z;
        int32_t floor;
    };
    // Floors begin 7 above the house and are 20 apart; heights outside the four floors are ignored.
    const Case cases[] = {{27, 1}, {26, 0}, {67, 3}, {87, 3}, {-20, 3}, {47, 2}};
    for (const Case& c : cases)
    {
        services.playerZ = c.z;
        housing.UpdateVisibleFloor();
        EXPECT_EQ(housing.GetCurrentFloor(), c.floor) << "z " << c.z;
    }
    EXPECT_EQ(services.published, (std::vector<int32_t>{28}));
    ASSERT_TRUE(housing.ApplyTemplateEdit(1, kPlank, 0, 0, 7));
    housing.UpdateVisibleFloor();
    housing.UpdateVisibleFloor();
    EXPECT_EQ(services.published, (std::vector<int32_t>{28, 28}));
}

TEST_F(HousingSystemTest, StoppingFromTheScriptAsksTheServer)
{
    ASSERT_TRUE(Run("SetIsCustomizingHouse(false)"));
    EXPECT_EQ(SubCommands(), (std::vector<int32_t>{0x0C}));
    EXPECT_FALSE(Run("SetIsCustomizingHouse(true)"));
    EXPECT_TRUE(SawMessage("no longer needed"));
    EXPECT_EQ(services.sent.size(), 1u);
    services.cursorKind = 4;
    ASSERT_TRUE(Run("HousingClearCurrentTarget() HS_ShowTargetingCursor() HousingTileIDTableBuilt()"));
    EXPECT_EQ(services.targetCancels, 1);
    EXPECT_EQ(services.targetClears, 1);
}

TEST_F(HousingSystemTest, TheCatalogueReachesTheScripts)
{
    services.multiParts[7000][0].graphic = 4321;
    housing.Initialize(&host);
    ASSERT_TRUE(Run("local c = WindowData.CustomizedHousing.Type[4].Category[1] "
                    "assert(c.previewTile == 1200 and c.tooltip == 1061000 and c.entitlement == false) "
                    "assert(c.entitlementTID == 1062930) "
                    "local g = c.Group[1] "
                    "assert(g.Solid[0].id == 1200 and g.Solid[1].id == 1201 and g.Window[0].id == 1202) "
                    "assert(g.Multi[0].id == 7000 and g.Multi[0].appearance == 4321) "
                    "assert(WindowData.CustomizedHousing.Type[1] == nil) "
                    "local ids = ReturnWindowData.CustomizedHousing.TileID "
                    "local kinds = ReturnWindowData.CustomizedHousing.TileType "
                    "local subtypes = ReturnWindowData.CustomizedHousing.TileSubtype "
                    "assert(#ids == 3 and ids[1] == 1200 and ids[3] == 1202) "
                    "assert(kinds[2] == 4 and subtypes[2] == 1 and subtypes[3] == 0)"));
    // Initialising again replaces the tree rather than adding to it.
    services.catalogue[0].kind = 2;
    housing.Initialize(&host);
    ASSERT_TRUE(Run("assert(WindowData.CustomizedHousing.Type[4] == nil) "
                    "assert(WindowData.CustomizedHousing.Type[2].Category[1].Group[1].Solid[0].id == 1200)"));
}

TEST_F(HousingSystemTest, HouseInfoGoesBothWaysThroughTheScriptValues)
{
    housing.SetHouseInfo(HouseInfo{11, 22, 3, 44});
    ASSERT_TRUE(Run("local h = ReturnWindowData.HousingSystem "
                    "assert(h.UserId == 11 and h.HouseId == 22 and h.Command == 3 and h.Value == 44) "
                    "h.Command = 9 h.Value = 4000000000"));
    qm_housing_system::HousingSystemEventProcessor processor;
    Event event(qm_housing_system::kHouseInfoChangeEvent);
    processor.HandleEvent(event);
    ASSERT_EQ(services.housingCommands.size(), 1u);
    EXPECT_EQ(services.housingCommands[0], (std::array<uint32_t, 4>{11, 22, 9, 4000000000u}));
}

TEST_F(HousingSystemTest, TheNumberOfStoriesIsPublishedWhenCustomisingBegins)
{
    services.PlaceHouse(12, 13);
    ASSERT_TRUE(housing.HandleTemplateEdit(kHouse, 4, 0, 0, 0, 0));
    ASSERT_TRUE(Run("assert(WindowData.CustomizedHousing.NumberOfStories == 3)"));
}

} // namespace

// The multi manager: registry, lookups, the range pass, design messages and version sync.
#include "tests/support/world/MultiTestWorld.h"
#include "tests/world/multis/MultiTestMessages.h"
#include "world/movement/MultiMover.h"
#include "world/multis/MultiDesignMessages.h"
#include "world/multis/MultiRequest.h"

#include <gtest/gtest.h>

namespace
{
const std::string kAskPrefix = "MULTI:    Ask server for multi template for ";

class QMMultiManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (uint32_t type = 100; type < 130; ++type)
        {
            multis.world.services.AddDefinition(type);
        }
        multis.assets.Add(kTestCollection, {{100, -1, -1, 0}, {101, 1, 1, 0}});
    }

    QMObjectPtr AddHouse(uint32_t serial = kTestHouse, int32_t x = 10, int32_t y = 10)
    {
        return multis.AddHouse(serial, kTestCollection, x, y);
    }

    static std::vector<uint8_t> OneEntry(uint16_t id, int8_t x, int8_t y, int8_t z)
    {
        return {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), static_cast<uint8_t>(x),
                static_cast<uint8_t>(y), static_cast<uint8_t>(z)};
    }

    size_t Asks() { return multis.shell.CountPrefix(kAskPrefix); }

    ScopedMultiWorld multis;
};
} // namespace

TEST_F(QMMultiManagerTest, AHouseIsBuiltFromScratchAndAsksForItsDesign)
{
    const QMObjectPtr house = AddHouse();
    ASSERT_NE(house, nullptr);
    const auto multi = multis.manager->FindVisibleMulti(kTestHouse);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetVersion(), 0u);
    EXPECT_EQ(multis.shell.Count("MULTI:    Creating 1073741825 from scratch, now in visible map\n"), 1u);
    EXPECT_EQ(Asks(), 1u);
    EXPECT_EQ(multis.manager->GetRegisteredComponentCount(), 1u);
    std::vector<QMObjectPtr> tiles;
    multis.manager->CollectMultiObjectsAt(9, 9, tiles);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0]->GetType(), 100u);
}

TEST_F(QMMultiManagerTest, GetOrBuildMultiAnswersTheSameBuiltMultiWhileItIsVisible)
{
    const auto component = ScopedMultiWorld::MultiOf(AddHouse());
    bool ok = true;
    const auto first = multis.manager->GetOrBuildMulti(component, ok);
    const auto second = multis.manager->GetOrBuildMulti(component, ok);
    EXPECT_EQ(first, second);
    EXPECT_EQ(multis.manager->GetOrBuildMulti(nullptr, ok), nullptr);
}

TEST_F(QMMultiManagerTest, AMultiIsKeyedByTheLowWordOfItsId)
{
    QMObjectCreateInfo info(77, 5, kTestCollection, true, 0, 10, 10, 0, 0, false, false);
    info.isMulti = true;
    info.multiArg = kTestCollection;
    const QMObjectPtr boat = multis.world.manager->CreateOrReplace(info);
    ASSERT_NE(boat, nullptr);
    EXPECT_NE(multis.manager->FindVisibleMulti(77), nullptr);
    multis.manager->RemoveMulti(77, 5);
    EXPECT_EQ(multis.manager->FindVisibleMulti(77), nullptr);
    EXPECT_EQ(multis.manager->GetRegisteredComponentCount(), 0u);
}

TEST_F(QMMultiManagerTest, ARemovedMultiStopsAndDropsItsMover)
{
    MultiMoverRegistry* const movers = CreateMultiMoverRegistry();
    const QMObjectPtr boat = multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    ASSERT_NE(boat, nullptr);
    MultiMover* const mover = movers->Create(boat->GetId());
    ASSERT_NE(mover, nullptr);
    ASSERT_TRUE(
        mover->StartStep(3, QMCellPosition{11, 10, 0}, MultiPassengerMap{{boat->GetId(), {11, 10, 0}}}));

    multis.manager->RemoveMulti(kTestHouse, 0);
    EXPECT_EQ(movers->Find(boat->GetId()), nullptr);
    EXPECT_EQ(movers->GetMoverCount(), 0u);
    DestroyMultiMoverRegistry();
}

TEST_F(QMMultiManagerTest, TheLaterComponentOfASerialReplacesTheEarlierInTheRegistry)
{
    const QMObjectPtr house = AddHouse();
    const QMObjectPtr other = AddHouse(kTestHouse + 1, 40, 40);
    multis.manager->RegisterMultiComponent(kTestHouse, ScopedMultiWorld::MultiOf(other));
    EXPECT_EQ(multis.manager->GetRegisteredComponentCount(), 2u);
    EXPECT_EQ(multis.manager->FindMultiAt(10, 10), 0u);
    EXPECT_EQ(multis.manager->FindMultiAt(40, 40), kTestHouse)
        << "the lowest serial whose bounds hold the cell";
}

TEST_F(QMMultiManagerTest, TheLowestSerialWhoseBoundsHoldTheCellWins)
{
    AddHouse(kTestHouse + 5, 10, 10);
    AddHouse(kTestHouse + 2, 11, 11);
    EXPECT_EQ(multis.manager->FindMultiAt(11, 11), kTestHouse + 2);
    EXPECT_EQ(multis.manager->FindMultiAt(9, 9), kTestHouse + 5);
    EXPECT_EQ(multis.manager->FindMultiAt(30, 30), 0u);
    EXPECT_EQ(multis.manager->FindMultiAtObject(nullptr), 0u);
}

TEST_F(QMMultiManagerTest, CollectVisibleMultiIdsKeepsTheCallersValues)
{
    AddHouse(kTestHouse);
    AddHouse(kTestHouse + 1, 20, 20);
    // Serials around the visible ones stay in order; the new one goes between them.
    std::vector<std::pair<uint32_t, bool>> ids{
        {kTestHouse - 1, true}, {kTestHouse, true}, {kTestHouse + 2, true}};
    multis.manager->CollectVisibleMultiIds(ids);
    EXPECT_EQ(
        ids,
        (std::vector<std::pair<uint32_t, bool>>{
            {kTestHouse - 1, true}, {kTestHouse, true}, {kTestHouse + 1, false}, {kTestHouse + 2, true}}));
}

TEST_F(QMMultiManagerTest, AFarMultiHeldElsewhereSurvivesAPassAndGoesOnceReleased)
{
    const QMObjectPtr house = AddHouse();
    const auto component = ScopedMultiWorld::MultiOf(house);
    std::shared_ptr<QMMultiStatics> held = multis.manager->FindVisibleMulti(kTestHouse);
    ASSERT_NE(held, nullptr);
    multis.manager->UpdateVisibleMultis(2000, 2000);
    EXPECT_NE(multis.manager->FindVisibleMulti(kTestHouse), nullptr);
    EXPECT_FALSE(component->IsFrozen());
    held.reset();
    multis.manager->UpdateVisibleMultis(2000, 2000);
    EXPECT_EQ(multis.manager->FindVisibleMulti(kTestHouse), nullptr);
    EXPECT_TRUE(component->IsFrozen());

    // Frozen: coming near again builds nothing until the server lists the multi again.
    multis.manager->UpdateVisibleMultis(10, 10);
    EXPECT_EQ(multis.manager->FindVisibleMulti(kTestHouse), nullptr);
    component->SetFrozen(false);
    multis.manager->UpdateVisibleMultis(10, 10);
    EXPECT_NE(multis.manager->FindVisibleMulti(kTestHouse), nullptr);
    EXPECT_EQ(multis.shell.Count("MULTI: Force construction of 1073741825\n"), 1u);
}

TEST_F(QMMultiManagerTest, AFormatZeroDesignWithoutTilesClearsAndSetsTheVersion)
{
    AddHouse();
    const auto multi = multis.manager->FindVisibleMulti(kTestHouse);
    multi->AddComponent(MultiComponent{105, 0, 0, 0});
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 5, 0, {}));
    EXPECT_EQ(multi->GetVersion(), 5u);
    EXPECT_EQ(multi->GetComponentCount(), 0u);
    EXPECT_EQ(multis.shell.Count("MULTI: clear for new version (0 -> 5)\n"), 1u);
}

TEST_F(QMMultiManagerTest, AFormatZeroDesignIsAppliedBuiltAndStoredInTheCache)
{
    AddHouse();
    std::vector<uint8_t> data = OneEntry(110, 0, 0, 0);
    const std::vector<uint8_t> more = OneEntry(111, 1, 0, 7);
    data.insert(data.end(), more.begin(), more.end());
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 9, 2, data));
    RunMultiMainThreadCommands();
    const auto multi = multis.manager->FindVisibleMulti(kTestHouse);
    EXPECT_EQ(multi->GetComponents(), (std::vector<MultiComponent>{{110, 0, 0, 0}, {111, 1, 0, 7}}));
    std::vector<QMObjectPtr> tiles;
    multis.manager->CollectMultiObjectsAt(11, 10, tiles);
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles[0]->GetType(), 111u);
    EXPECT_EQ(multis.shell.Count("MULTI: archiving 1073741825, size 18: \n"), 1u);

    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 9, 2, data));
    EXPECT_EQ(multis.shell.Count("MULTI: Ignoring multi template packet, object 1073741825, version 9\n"),
              1u);
}

TEST_F(QMMultiManagerTest, AnUnknownFormatAppliesNothingButStillAcknowledgesWhenFlagged)
{
    AddHouse();
    HandleHouseDesign(HouseDesignMessage(7, 1, kTestHouse, 4, 1, OneEntry(110, 0, 0, 0)));
    RunMultiMainThreadCommands();
    EXPECT_EQ(multis.manager->FindVisibleMulti(kTestHouse)->GetVersion(), 0u);
    EXPECT_EQ(multis.housing.commands0F.load(), 1);
    HandleHouseDesign(HouseDesignMessage(7, 0, kTestHouse, 4, 1, OneEntry(110, 0, 0, 0)));
    RunMultiMainThreadCommands();
    EXPECT_EQ(multis.housing.commands0F.load(), 1);
}

TEST_F(QMMultiManagerTest, AFormatThreeDesignFillsItsPlanes)
{
    AddHouse();
    std::vector<uint8_t> design = {3};
    AppendDesignPlane(design, 0, 0, OneEntry(110, 0, 0, 3));
    AppendDesignPlane(design, 1, 5, {0x00, 0x70, 1, 1});
    AppendDesignPlane(design, 2, 0, std::vector<uint8_t>(2 * 3 * 4, 0));
    HandleHouseDesign(HouseDesignMessage(3, 0, kTestHouse, 2, 2, design));
    const auto multi = multis.manager->FindVisibleMulti(kTestHouse);
    EXPECT_EQ(multi->GetVersion(), 2u);
    EXPECT_EQ(multi->GetComponents(), (std::vector<MultiComponent>{{110, 0, 0, 3}, {0x70, 1, 1, 7}}));
}

TEST_F(QMMultiManagerTest, ADamagedFormatThreeDesignKeepsTheOldDesignAndVersion)
{
    AddHouse();
    const auto multi = multis.manager->FindVisibleMulti(kTestHouse);
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 3, 1, OneEntry(110, 0, 0, 0)));
    std::vector<uint8_t> design = {2};
    AppendDesignPlane(design, 0, 0, OneEntry(111, 0, 0, 0));
    design.push_back(0x00); // a second plane that is cut off inside its header
    HandleHouseDesign(HouseDesignMessage(3, 0, kTestHouse, 4, 1, design));
    EXPECT_EQ(multi->GetVersion(), 3u);
    EXPECT_EQ(multi->GetComponents(), (std::vector<MultiComponent>{{110, 0, 0, 0}}));
}

TEST_F(QMMultiManagerTest, DesignRequestsGoOutAtMostOnceASecond)
{
    AddHouse();
    const auto multi = multis.manager->FindVisibleMulti(kTestHouse);
    ASSERT_EQ(Asks(), 1u);
    multis.clock->AdvanceMs(999);
    QMMultiStatics::RequestTemplate(kTestHouse, *multi);
    EXPECT_EQ(Asks(), 1u);
    multis.clock->AdvanceMs(1);
    QMMultiStatics::RequestTemplate(kTestHouse, *multi);
    EXPECT_EQ(Asks(), 2u);
    EXPECT_EQ(multis.shell.Count(kAskPrefix + "1073741825 (previous request was 1000ms ago)\n"), 1u);
    multis.shell.Clear();
    multis.clock->AdvanceMs(60000);
    QMMultiStatics::RequestTemplate(kTestHouse, *multi);
    EXPECT_EQ(multis.shell.Count(kAskPrefix + "1073741825 (previous request was >5000ms ago)\n"), 1u);
}

TEST_F(QMMultiManagerTest, VersionSyncComparesAndAsksOnceASecond)
{
    AddHouse();
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 6, 0, {}));
    multis.clock->AdvanceMs(5000);
    multis.shell.Clear();
    HandleMultiVersion(MultiVersionMessage(kTestHouse, 6));
    EXPECT_EQ(multis.shell.Lines(),
              (std::vector<std::string>{"MULTI: Version sync, object 1073741825\n",
                                        "MULTI: object 1073741825 same version as server\n"}));
    HandleMultiVersion(MultiVersionMessage(kTestHouse, 7));
    HandleMultiVersion(MultiVersionMessage(kTestHouse, 7));
    EXPECT_EQ(multis.shell.Count("MULTI: object 1073741825 -- client version 6 != server version 7\n"), 2u);
    EXPECT_EQ(Asks(), 1u);
}

TEST_F(QMMultiManagerTest, VersionSyncOfAnUnknownSerialOnlyLogs)
{
    multis.shell.Clear();
    HandleMultiVersion(MultiVersionMessage(0x40000999, 1));
    EXPECT_EQ(multis.shell.Lines(), (std::vector<std::string>{"MULTI: Version sync, object 1073744281\n"}));
    HandleSubCommand1F(MultiMessage(0xBF, {1, 2, 3}, 0x1F));
    EXPECT_EQ(multis.shell.Lines().size(), 1u);
}

TEST_F(QMMultiManagerTest, CustomHouseMessagesReachTheHousingSystemWithMissingValuesZero)
{
    multis.manager->OnCustomHouseMessage(
        MultiMessage(0xBF, {0x40, 0, 0, 1, 4, 0x12, 0x34, 0xFF, 0xFE, 0x00, 0x05, 0xF0}, 0x20));
    multis.manager->OnCustomHouseMessage(MultiMessage(0xBF, {0x40, 0, 0, 2, 5}, 0x20));
    EXPECT_EQ(multis.housing.messages,
              (std::vector<std::string>{"1073741825 4 4660 -2 5 -16", "1073741826 5 0 0 0 0"}));
}

TEST_F(QMMultiManagerTest, TheHouseBeingCustomisedReloadsTheEditorInsteadOfRebuilding)
{
    const QMObjectPtr house = AddHouse();
    multis.housing.customizing = true;
    multis.housing.house = house->GetId();
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 8, 1, OneEntry(110, 0, 0, 0)));
    RunMultiMainThreadCommands();
    EXPECT_EQ(multis.housing.editorReloads.load(), 1);
}

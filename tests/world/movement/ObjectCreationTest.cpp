// The creation and update messages through their handlers: what they create, and what a re-sent
// description does to an existing plain item, mobile and player.
#include "world/movement/QMMovementManager.h"

#include "tests/support/world/ObjectMessageWorld.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/StatusAccessors.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kItemType = 3821;
constexpr uint32_t kHuman = kMobileTypeBase + 400;

class ObjectCreationTest : public ::testing::Test
{
protected:
    ObjectCreationTest()
    {
        for (uint32_t type : {kItemType, kItemType + 1, 0x1517u, 100u, kHuman, kHuman + 1,
                              kMobileTypeBase + 200, kMobileTypeBase + 0x190 + 0x80u})
        {
            scope.world.services.AddDefinition(type);
        }
        manager().SetGridCenter(1000, 2000);
    }

    QMObjectManager& manager() { return *scope.world.manager; }
    QMMovementManager& movement() { return *scope.movement; }
    QMObjectPtr Find(uint32_t serial) { return manager().FindObject(serial); }

    void Item(const WorldItem& item) { movement().Receive_ITEM(ReceiveBuilt(BuildItemMessage(item), true)); }
    void Mobile(const WorldMobile& mobile)
    {
        movement().Receive_MOBILE(ReceiveBuilt(BuildMobileMessage(mobile), true));
    }
    void WorldObject(uint8_t kind, uint32_t serial, uint16_t graphic)
    {
        const MessageBytes record = BuildWorldObjectRecord(kind, serial, graphic, 1, 1001, 2001, 0, 0, 1);
        movement().Receive_WORLD_OBJ(ReceiveBuilt(FrameMessage(0xF3, record, false), false));
    }
    QMObjectPtr MakePlayer(uint32_t serial)
    {
        QMObjectCreateInfo info(serial, 0, kHuman, true, 0, 1000, 2000, 0, 2, false, false);
        return manager().CreatePlayer(info);
    }

    void UseMovementComponents()
    {
        scope.world.services.mobileMovement = [] { return std::make_shared<RecordingMobileMovement>(); };
        scope.world.services.playerMovement = [this]
        {
            playerMovement = std::make_shared<RecordingPlayerMovement>();
            return playerMovement;
        };
    }
    std::shared_ptr<RecordingMobileMovement> MobileMoves(uint32_t serial)
    {
        return std::dynamic_pointer_cast<RecordingMobileMovement>(
            Find(serial)->GetComponent(kComponentMovement));
    }

    ScopedObjectMessageWorld scope;
    std::shared_ptr<RecordingPlayerMovement> playerMovement;
};

TEST_F(ObjectCreationTest, AnItemMessagePlacesTheItemInTheGrid)
{
    Item(WorldItem{0x40000010, kItemType, 1, 1002, 2001, 0, 0});
    const QMObjectPtr item = Find(0x40000010);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), kItemType);
    EXPECT_EQ(item->GetPosition(), (QMCellPosition{1002, 2001, 0}));
    EXPECT_EQ(item->GetAmount(), 1);
    std::vector<QMObjectPtr> cell;
    ASSERT_TRUE(manager().GetObjectsAt(1002, 2001, cell));
    EXPECT_EQ(cell, std::vector<QMObjectPtr>{item});
}

TEST_F(ObjectCreationTest, AMultiGraphicInAnItemMessageMakesAPlainObjectOfTheReducedGraphic)
{
    Item(WorldItem{7, static_cast<uint16_t>(0x4000 + 100), 1, 1001, 2001, 0, 0});
    ASSERT_NE(Find(7), nullptr);
    EXPECT_EQ(Find(7)->GetType(), 100u);
    EXPECT_FALSE(Find(7)->HasComponent(kComponentMulti));
}

TEST_F(ObjectCreationTest, TheCorpseGraphicMakesACorpseOfTheBodyInTheAmount)
{
    movement().Receive_ITEM(ReceiveBuilt(FrameMessage(0x1A,
                                                      BigEndianWriter()
                                                          .U32(0x80000020)
                                                          .U16(0x2006)
                                                          .U16(200)
                                                          .U16(0x8000 | 1001)
                                                          .U16(2001)
                                                          .U8(0x84)
                                                          .U8(0)
                                                          .bytes,
                                                      true),
                                         true));
    const QMObjectPtr corpse = Find(0x20);
    ASSERT_NE(corpse, nullptr);
    EXPECT_TRUE(corpse->IsCorpse());
    EXPECT_EQ(corpse->GetType(), kMobileTypeBase + 200);
    EXPECT_EQ(corpse->GetAmount(), 1);
    EXPECT_EQ(corpse->GetDirection(), 4);
}

TEST_F(ObjectCreationTest, AReSentItemChangesOnlyItsHueWhenNothingElseDiffers)
{
    Item(WorldItem{9, kItemType, 1, 1001, 2001, 0, 0});
    const QMObjectPtr first = Find(9);
    Item(WorldItem{9, kItemType, 1, 1001, 2001, 0, 0x33});
    EXPECT_EQ(Find(9), first);
    EXPECT_EQ(first->GetHue(), 0x33u);
}

TEST_F(ObjectCreationTest, AReSentItemThatDiffersIsBuiltAgain)
{
    struct Case
    {
        const char* name;
        MessageBytes body;
    };
    const std::vector<Case> cases = {
        {"other amount",
         BigEndianWriter().U32(0x80000009).U16(kItemType).U16(3).U16(1001).U16(2001).U8(0).bytes},
        {"other position", BigEndianWriter().U32(9).U16(kItemType).U16(1002).U16(2001).U8(0).bytes},
        {"running bit in the direction",
         BigEndianWriter().U32(9).U16(kItemType).U16(0x8000 | 1001).U16(2001).U8(0x85).U8(0).bytes},
    };
    for (const Case& c : cases)
    {
        Item(WorldItem{9, kItemType, 1, 1001, 2001, 0, 0});
        Find(9)->SetDirection(5);
        Item(WorldItem{9, kItemType, 1, 1001, 2001, 0, 0}); // stored direction 5 differs from 0: rebuilt
        const QMObjectPtr before = Find(9);
        ASSERT_NE(before, nullptr) << c.name;
        movement().Receive_ITEM(ReceiveBuilt(FrameMessage(0x1A, c.body, true), true));
        ASSERT_NE(Find(9), nullptr) << c.name;
        EXPECT_NE(Find(9), before) << c.name;
    }
}

TEST_F(ObjectCreationTest, TheNextFrameOfAnAnimatedItemKeepsTheObject)
{
    scope.world.services.definitions[kItemType + 1]->tileFlags = 1ull << 24;
    Item(WorldItem{11, static_cast<uint16_t>(kItemType + 1), 1, 1001, 2001, 0, 0});
    const QMObjectPtr first = Find(11);
    ASSERT_NE(first, nullptr);
    Item(WorldItem{11, kItemType, 1, 1001, 2001, 0, 0});
    EXPECT_EQ(Find(11), first);
    EXPECT_EQ(first->GetType(), kItemType);
    EXPECT_EQ(first->GetDisplayGraphic(), kItemType);
}

TEST_F(ObjectCreationTest, RecordKindsDecideMobileCountingAndTheListAddsTheMobileOffset)
{
    WorldObject(3, 21, 100);
    ASSERT_NE(Find(21), nullptr);
    EXPECT_TRUE(Find(21)->CountsAsMobile());
    WorldObject(1, 22, 100);
    EXPECT_EQ(Find(22)->GetType(), 100u);

    BigEndianWriter list;
    list.U16(1).U8(0);
    const MessageBytes record = BuildWorldObjectRecord(1, 23, 400, 1, 1001, 2001, 0, 0, 1);
    list.bytes.insert(list.bytes.end(), record.begin(), record.end());
    movement().Receive_WORLD_OBJ_LIST(ReceiveBuilt(FrameMessage(0xF7, list.bytes, true), true));
    ASSERT_NE(Find(23), nullptr);
    EXPECT_EQ(Find(23)->GetType(), kHuman);
}

TEST_F(ObjectCreationTest, AListCountBeyondItsRecordsCreatesNothingForTheMissingOnes)
{
    movement().Receive_WORLD_OBJ_LIST(
        ReceiveBuilt(FrameMessage(0xF7, BigEndianWriter().U16(65535).bytes, true), true));
    EXPECT_EQ(Find(0), nullptr);
    EXPECT_EQ(manager().GetObjectCount(), 0u);
}

TEST_F(ObjectCreationTest, AMobileWearsItsEntriesAndSkipsZeroSerials)
{
    WorldMobile mobile{0x2000, 400, 1001, 2000, 0, 2, 0, 0x40, 1, {{0, 0, 0, 0}, {0x40000001, 0x1517, 5, 0}}};
    Mobile(mobile);
    const QMObjectPtr created = Find(0x2000);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetType(), kHuman);
    EXPECT_EQ(created->GetDirection(), 2);
    EXPECT_EQ(GetObjectNotoriety(0x2000), 1);
    int32_t war = 0;
    ASSERT_TRUE(GetMobileWarMode(war, created));
    EXPECT_EQ(war, 1);
    auto equipment =
        std::dynamic_pointer_cast<QMObjectComponentEquipment>(created->GetComponent(kComponentEquipment));
    ASSERT_NE(equipment, nullptr);
    EXPECT_EQ(equipment->GetLayerItem(5), 0x40000001u);
    ASSERT_NE(Find(0x40000001), nullptr);
    EXPECT_EQ(Find(0x40000001)->GetWearerId(), 0x2000u);
}

TEST_F(ObjectCreationTest, AMobileMessageForThePlayerWithItsBodyChangesOnlyFlagsAndHue)
{
    const QMObjectPtr player = MakePlayer(0x1000);
    ASSERT_NE(player, nullptr);
    Mobile(WorldMobile{0x1000, 400, 1010, 2010, 5, 6, 0x21, 0x01, 1, {}});
    EXPECT_EQ(Find(0x1000), player);
    EXPECT_EQ(player->GetPosition(), (QMCellPosition{1000, 2000, 0}));
    EXPECT_EQ(player->GetDirection(), 2);
    EXPECT_EQ(player->GetHue(), 0x21u);
    EXPECT_EQ(player->GetStatusFlags(), 0x01u);
    EXPECT_EQ(scope.services.log, std::vector<std::string>{"paperdoll 4096"});
}

TEST_F(ObjectCreationTest, AMobileWhoseNewBodyHasNoDefinitionKeepsItsType)
{
    UseMovementComponents();
    Mobile(WorldMobile{0x2000, 400, 1001, 2000, 0, 2, 0, 0, 1, {}});
    Mobile(WorldMobile{0x2000, 999, 1001, 2000, 0, 2, 0, 0, 1, {}});
    ASSERT_NE(Find(0x2000), nullptr);
    EXPECT_EQ(Find(0x2000)->GetType(), kHuman);
}

TEST_F(ObjectCreationTest, AMobileAtANewPositionQueuesAMoveInsteadOfBeingRebuilt)
{
    UseMovementComponents();
    Mobile(WorldMobile{0x2000, 400, 1001, 2000, 0, 2, 0, 0, 1, {}});
    const QMObjectPtr mobile = Find(0x2000);
    movement().Receive_MOBILE_UPDATE(
        ReceiveBuilt(BuildMobileUpdateMessage(0x2000, 400, 1002, 2000, 0, 0x82, 0, 0, 1), false));
    EXPECT_EQ(Find(0x2000), mobile);
    EXPECT_EQ(MobileMoves(0x2000)->moves, std::vector<std::string>{"1002,2000 d2 s2"});
}

TEST_F(ObjectCreationTest, AnUpdateNamingThePlayerSetsItsPositionDirectly)
{
    UseMovementComponents();
    const QMObjectPtr player = MakePlayer(0x1000);
    WorldObject(0, 0x1000, 400); // a record for the player: kind 0, type 400 + offset
    EXPECT_EQ(Find(0x1000), player);
    EXPECT_EQ(player->GetPosition(), (QMCellPosition{1001, 2001, 0}));
    movement().Receive_PLAYER_UPDATE(
        ReceiveBuilt(BuildPlayerUpdateMessage(0x1000, 400, 0, 0, 1003, 2003, 0x84, 0), false));
    EXPECT_EQ(player->GetPosition(), (QMCellPosition{1003, 2003, 0}));
    EXPECT_EQ(playerMovement->log, std::vector<std::string>{"reset 1003,2003,0 d4"});
}

TEST_F(ObjectCreationTest, CombatantsTurnThePlayerTowardsItsDefenderOnly)
{
    UseMovementComponents();
    MakePlayer(0x1000);
    Mobile(WorldMobile{0x2000, 400, 1000, 2003, 0, 2, 0, 0, 1, {}});
    auto combat = [&](uint32_t attacker, uint32_t defender)
    {
        movement().Receive_COMBATANTS(ReceiveBuilt(
            FrameMessage(0x2F, BigEndianWriter().U8(0).U32(attacker).U32(defender).bytes, false), false));
    };
    combat(0x2000, 0x1000);
    EXPECT_TRUE(playerMovement->log.empty());
    playerMovement->activeEmpty = false;
    combat(0x1000, 0x2000);
    EXPECT_TRUE(playerMovement->log.empty());
    playerMovement->activeEmpty = true;
    combat(0x1000, 0x2000);
    EXPECT_EQ(playerMovement->log, std::vector<std::string>{"step d4 s0"});
}

TEST_F(ObjectCreationTest, MoveModeBitsGoToThePlayersMovement)
{
    UseMovementComponents();
    MakePlayer(0x1000);
    movement().Receive_MOVE_MODE(ReceiveBuilt(FrameGeneralCommand(0x26, MessageBytes{0x05}), true, true));
    EXPECT_EQ(playerMovement->log, std::vector<std::string>{"speed bits 5"});
}

TEST_F(ObjectCreationTest, MobileUpdateFlagsBecomeAmountAndIncrement)
{
    movement().Receive_MOBILE_UPDATE(
        ReceiveBuilt(BuildMobileUpdateMessage(0x80002000, 0x8190, 1001, 2000, 0, 2, 0, 0, 3), false));
    const QMObjectPtr mobile = Find(0x2000);
    ASSERT_NE(mobile, nullptr);
    EXPECT_EQ(mobile->GetType(), kHuman + 1);
    EXPECT_EQ(GetObjectNotoriety(0x2000), 3);
}

TEST_F(ObjectCreationTest, PlayerUpdateIsIgnoredOutsideThePlayStateAndCreatesWithoutTheMobileOffset)
{
    scope.services.inPlay = false;
    movement().Receive_PLAYER_UPDATE(
        ReceiveBuilt(BuildPlayerUpdateMessage(0x3000, 100, 0, 0, 1001, 2001, 4, 0), false));
    EXPECT_EQ(Find(0x3000), nullptr);
    scope.services.inPlay = true;
    movement().Receive_PLAYER_UPDATE(
        ReceiveBuilt(BuildPlayerUpdateMessage(0x3000, 100, 0, 0, 1001, 2001, 4, 0), false));
    ASSERT_NE(Find(0x3000), nullptr);
    EXPECT_EQ(Find(0x3000)->GetType(), 100u);
}

TEST_F(ObjectCreationTest, PlayerUpdateForThePlayerEndsTheWeatherWithoutAMovementComponent)
{
    MakePlayer(0x1000);
    movement().Receive_PLAYER_UPDATE(
        ReceiveBuilt(BuildPlayerUpdateMessage(0x1000, 400, 0, 0, 1000, 2000, 2, 0), false));
    // The update of the player object marks the radar first.
    EXPECT_EQ(scope.services.log, (std::vector<std::string>{"radar", "end weather"}));
}

TEST_F(ObjectCreationTest, DeleteRemovesObjectsButNeverThePlayer)
{
    MakePlayer(0x1000);
    Item(WorldItem{0x40000010, kItemType, 1, 1002, 2001, 0, 0});
    movement().Receive_DELETE_OBJ(ReceiveBuilt(BuildDeleteMessage(0x1000), false));
    movement().Receive_DELETE_OBJ(ReceiveBuilt(BuildDeleteMessage(0x40000010), false));
    EXPECT_NE(Find(0x1000), nullptr);
    EXPECT_EQ(Find(0x40000010), nullptr);
}

TEST_F(ObjectCreationTest, SetFacetActsOnlyInPlayAndOnAChange)
{
    movement().Receive_SET_FACET(ReceiveBuilt(BuildSetFacetMessage(1), true, true));
    movement().Receive_SET_FACET(ReceiveBuilt(BuildSetFacetMessage(1), true, true));
    scope.services.inPlay = false;
    movement().Receive_SET_FACET(ReceiveBuilt(BuildSetFacetMessage(2), true, true));
    EXPECT_EQ(scope.services.log, std::vector<std::string>{"facet 1"});
}

TEST_F(ObjectCreationTest, SpeedFlagFollowsItsByte)
{
    movement().Receive_SPEED_FLAG(ReceiveBuilt({0x32, 0x07}, false));
    EXPECT_TRUE(GetMovementSpeedUp());
    movement().Receive_SPEED_FLAG(ReceiveBuilt({0x32, 0x00}, false));
    EXPECT_FALSE(GetMovementSpeedUp());
}

TEST(DirectionFromVectorAngleTest, EightWaysClockwiseFromNorth)
{
    const int32_t expected[3][3] = {{7, 0, 1}, {6, 8, 2}, {5, 4, 3}};
    for (int32_t dy = -1; dy <= 1; ++dy)
    {
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            EXPECT_EQ(DirectionFromVectorAngle(dx * 3, dy * 3), expected[dy + 1][dx + 1]) << dx << "," << dy;
        }
    }
}

} // namespace

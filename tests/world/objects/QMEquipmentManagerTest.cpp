// The equipment manager: mount bodies, worn items moving between wearers, the wearer that does
// not exist, corpse equipment, deletion of what a mobile wore, and the mobile action's 16-bit
// serial.
#include "world/objects/QMEquipmentManager.h"

#include "tests/support/world/ObjectMessageWorld.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kEquippedHuman = kMobileTypeBase + 400;

TEST(MountBodyTest, TheTableMapsMountGraphicsAndEverythingElseIsTwoHundred)
{
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {
        {16016, 276},  {16036, 218}, {16037, 219}, {16040, 117},  {16057, 200},  {16058, 187},
        {16063, 200},  {16068, 200}, {16069, 213}, {16078, 1434}, {16079, 1440}, {16090, 1424},
        {16098, 1657}, {16015, 200}, {16099, 200}, {0, 200}};
    for (const auto& [graphic, body] : cases)
    {
        EXPECT_EQ(MountBody(graphic), body) << graphic;
    }
    EXPECT_TRUE(IsSpecialMountGraphic(16022));
    EXPECT_TRUE(IsMountBody(kMobileTypeBase + 193));
    EXPECT_TRUE(IsMountBody(284));
    EXPECT_FALSE(IsMountBody(kMobileTypeBase + 196));
}

class EquipmentManagerTest : public ::testing::Test
{
protected:
    EquipmentManagerTest()
    {
        for (uint32_t type : {kEquippedHuman, 0x1517u, 16022u, kMobileTypeBase + 117, 3701u, 3702u})
        {
            scope.world.services.AddDefinition(type);
        }
        scope.world.services.definitions[kEquippedHuman]->tileFlags =
            0x1000000; // animated: mobiles get a body
        scope.world.manager->SetGridCenter(1000, 2000);
    }

    QMObjectPtr AddMobile(uint32_t serial)
    {
        QMObjectCreateInfo info(serial, 0, kEquippedHuman, true, 0, 1000, 2000, 0, 2, false, false);
        return scope.world.manager->CreateAndPlace(info);
    }
    void Worn(uint32_t item, uint16_t graphic, uint8_t layer, uint32_t wearer)
    {
        scope.equipment->OnWornItem(
            ReceiveBuilt(BuildWornItemMessage(item, graphic, layer, wearer, 0), false));
    }
    std::shared_ptr<QMObjectComponentEquipment> Equipment(uint32_t mobile)
    {
        return scope.equipment->GetOrCreateEquipment(mobile, false);
    }
    QMObjectPtr Find(uint32_t serial) { return scope.world.manager->FindObject(serial); }

    ScopedObjectMessageWorld scope;
};

TEST_F(EquipmentManagerTest, AMountGraphicOnTheMountLayerBecomesAMountBody)
{
    AddMobile(0x2000);
    Worn(0x40000001, 16040, 25, 0x2000);
    ASSERT_NE(Find(0x40000001), nullptr);
    EXPECT_EQ(Find(0x40000001)->GetType(), kMobileTypeBase + 117);
    EXPECT_EQ(Equipment(0x2000)->GetLayerItem(25), 0x40000001u);
    EXPECT_TRUE(scope.equipment->IsMounted(0x2000));
    EXPECT_FALSE(scope.equipment->IsOnSpecialMount(0x2000));
}

TEST_F(EquipmentManagerTest, TheSpecialMountKeepsItsGraphic)
{
    AddMobile(0x2000);
    Worn(0x40000001, 16022, 25, 0x2000);
    EXPECT_EQ(Find(0x40000001)->GetType(), 16022u);
    EXPECT_TRUE(scope.equipment->IsOnSpecialMount(0x2000));
}

TEST_F(EquipmentManagerTest, LayerThirtyMakesTheItemButPutsItOnNoLayer)
{
    AddMobile(0x2000);
    Worn(0x40000001, 0x1517, 30, 0x2000);
    ASSERT_NE(Find(0x40000001), nullptr);
    EXPECT_EQ(Find(0x40000001)->GetWearerId(), 0u);
    EXPECT_FALSE(Equipment(0x2000)->HasItem(0x40000001));
}

TEST_F(EquipmentManagerTest, AnItemWornByAnotherMobileMovesToTheNewWearer)
{
    AddMobile(0x2000);
    AddMobile(0x2001);
    Worn(0x40000001, 0x1517, 5, 0x2000);
    Worn(0x40000001, 0x1517, 5, 0x2001);
    EXPECT_EQ(Equipment(0x2000)->GetLayerItem(5), 0u);
    EXPECT_EQ(Equipment(0x2001)->GetLayerItem(5), 0x40000001u);
    EXPECT_EQ(Find(0x40000001)->GetWearerId(), 0x2001u);
}

TEST_F(EquipmentManagerTest, EquipmentForAWearerThatDoesNotExistIsNotMade)
{
    Worn(0x40000001, 0x1517, 5, 0x2999);
    EXPECT_EQ(Find(0x40000001), nullptr);
    EXPECT_EQ(scope.world.manager->GetObjectCount(), 0u);
}

TEST_F(EquipmentManagerTest, DeletingAMobileDeletesWhatItWoreButNotWhatAnotherWears)
{
    AddMobile(0x2000);
    AddMobile(0x2001);
    Worn(0x40000001, 0x1517, 5, 0x2000);
    Worn(0x40000002, 0x1517, 6, 0x2000);
    Find(0x40000002)->SetWearerId(0x2001); // taken over without the first wearer knowing
    scope.world.manager->DeleteObject(0x2000);
    EXPECT_EQ(Find(0x40000001), nullptr);
    EXPECT_NE(Find(0x40000002), nullptr);
}

TEST_F(EquipmentManagerTest, DeletingAWornItemClearsItsLayer)
{
    AddMobile(0x2000);
    Worn(0x40000001, 0x1517, 5, 0x2000);
    scope.world.manager->DeleteObject(0x40000001);
    EXPECT_EQ(Equipment(0x2000)->GetLayerItem(5), 0u);
}

TEST_F(EquipmentManagerTest, FindLayerOfItemScansOnlyTheLowerLayers)
{
    AddMobile(0x2000);
    Worn(0x40000001, 0x1517, 29, 0x2000);
    EXPECT_EQ(Equipment(0x2000)->GetLayerItem(29), 0x40000001u);
    EXPECT_EQ(Equipment(0x2000)->FindLayerOfItem(0x40000001), 26);
}

TEST_F(EquipmentManagerTest, CorpseEquipmentLeavesItemsWornByTheLivingAlone)
{
    AddMobile(0x2000);
    Worn(0x40000001, 0x1517, 5, 0x2000);
    QMObjectCreateInfo corpseInfo(0x40000050, 0, kEquippedHuman, true, 0, 1001, 2000, 0, 0, false, false);
    corpseInfo.corpseBody = kEquippedHuman;
    ASSERT_NE(scope.world.manager->CreateAndPlace(corpseInfo), nullptr);
    BigEndianWriter body;
    body.U32(0x40000050).U8(5).U32(0x40000001).U8(6).U32(0x40000060).U8(0);
    scope.equipment->OnCorpseEquipment(ReceiveBuilt(FrameMessage(0x89, body.bytes, true), true));
    const auto equipment = Equipment(0x40000050);
    ASSERT_NE(equipment, nullptr);
    EXPECT_EQ(equipment->GetLayerItem(5), 0u);
    EXPECT_EQ(equipment->GetLayerItem(6), 0x40000060u);
    EXPECT_EQ(Find(0x40000001)->GetWearerId(), 0x2000u);
}

TEST_F(EquipmentManagerTest, TheActionMessageReachesOnlySixteenBitSerials)
{
    AddMobile(0x2000);
    AddMobile(0x12000);
    auto action = [&](uint16_t serial)
    {
        scope.equipment->OnMobileAction(ReceiveBuilt(
            FrameGeneralCommand(0x2B, BigEndianWriter().U16(serial).U8(9).U8(0).U8(2).bytes), true, true));
    };
    action(0x2000);
    action(0x2001);
    EXPECT_EQ(scope.services.log, std::vector<std::string>{"action 9 2"});
}

} // namespace

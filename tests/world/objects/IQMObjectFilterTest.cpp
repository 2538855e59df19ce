// The five object filters, the collecting walk and the unselectable-item rules.
#include "world/objects/IQMObjectFilter.h"

#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/StatusAccessors.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kFilterItemType = 3000;
constexpr uint32_t kFilterMobileType = kMobileTypeBase + 400;

class ObjectFilterTest : public ::testing::Test
{
protected:
    ObjectFilterTest()
    {
        world.services.AddDefinition(kFilterItemType);
        world.services.AddDefinition(kFilterMobileType);
    }

    QMObjectPtr Make(uint32_t low, uint32_t high, uint32_t type, uint8_t notoriety = 0, bool corpse = false)
    {
        QMObjectCreateInfo info(low, high, type, false, 0, 0, 0, 0, 0, false, false);
        info.corpseBody = corpse ? 400 : 0;
        const QMObjectPtr object = world.manager->CreateOrReplace(info);
        if (notoriety != 0)
        {
            SetObjectNotoriety(object->GetId(), notoriety);
        }
        return object;
    }

    // A bare object with chosen flags, not in the manager.
    static QMObjectPtr WithFlags(uint32_t type, uint64_t flags)
    {
        auto object = std::make_shared<QMObject>();
        object->SetType(type);
        object->SetFlags(flags);
        return object;
    }

    ScopedObjectManagerWorld world;
};

TEST_F(ObjectFilterTest, EachFilterAcceptsItsKindOfServerObjectOnly)
{
    const QMObjectPtr item = Make(1, 0, kFilterItemType);
    const QMObjectPtr corpse = Make(2, 0, kFilterMobileType, 0, true);
    const QMObjectPtr npc = Make(3, 0, kFilterMobileType, 7);
    const QMObjectPtr murderer = Make(4, 0, kFilterMobileType, 6);
    const QMObjectPtr clientMobile = Make(5, 1, kFilterMobileType, 7);
    ASSERT_NE(corpse, nullptr);
    // The item is movable through its status flags so that it is selectable.
    item->SetStatusFlags(0x20);

    QMDynamicFilter dynamic;
    QMCorpseFilter corpses;
    QMNPCFilter npcs;
    QMMobileFilter mobiles;
    struct Row
    {
        IQMObjectFilter* filter;
        QMObjectPtr object;
        bool accepted;
    };
    const Row rows[] = {
        {&dynamic, item, true},   {&dynamic, clientMobile, false}, {&dynamic, nullptr, false},
        {&corpses, corpse, true}, {&corpses, item, false},         {&npcs, npc, true},
        {&npcs, murderer, false}, {&npcs, clientMobile, false},    {&mobiles, murderer, true},
        {&mobiles, npc, true},    {&mobiles, corpse, false},       {&mobiles, clientMobile, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.filter->Accept(row.object), row.accepted)
            << (row.object != nullptr ? row.object->GetId() : 0) << " " << typeid(*row.filter).name();
    }
}

TEST_F(ObjectFilterTest, AVendorHasItemsOnLayerTwentySixOrTheVendorTextEarlyInItsProperties)
{
    const QMObjectPtr plain = Make(1, 0, kFilterMobileType, 7);
    const QMObjectPtr byText = Make(2, 0, kFilterMobileType, 7);
    const QMObjectPtr lateText = Make(3, 0, kFilterMobileType, 7);
    const QMObjectPtr byLayer = Make(4, 0, kFilterMobileType, 7);
    const QMObjectPtr notNpc = Make(5, 0, kFilterMobileType, 1);
    world.services.propertyLists[2] = {5, 1062449};
    world.services.propertyLists[3] = {5, 6, 1062449};
    world.services.propertyLists[5] = {1062449};
    byLayer->AddComponent(kComponentEquipment,
                          std::make_shared<RecordingComponent>(kComponentEquipment, world.fake.world.log));
    world.services.layerItems[{4, 26}] = 0x99;

    QMNPCVendorFilter vendors;
    EXPECT_FALSE(vendors.Accept(plain));
    EXPECT_TRUE(vendors.Accept(byText));
    EXPECT_FALSE(vendors.Accept(lateText));
    EXPECT_TRUE(vendors.Accept(byLayer));
    EXPECT_FALSE(vendors.Accept(notNpc));
}

TEST_F(ObjectFilterTest, CollectingWalksTheMapInIdOrder)
{
    Make(3, 0, kFilterMobileType);
    Make(1, 0, kFilterMobileType);
    Make(2, 0, kFilterItemType);
    std::vector<QMObjectPtr> list;
    QMMobileFilter mobiles;
    world.manager->CollectObjects(mobiles, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetId(), 1u);
    EXPECT_EQ(list[1]->GetId(), 3u);
}

TEST_F(ObjectFilterTest, UnselectableItemRules)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        uint64_t flags;
        bool unselectable;
    };
    const Case cases[] = {
        {"ground type 0", 0, 0x20000000, true},
        {"listed type 8605 whatever its flags", 8605, 0x200000, true},
        {"listed type in the high word's low half", 0x10000 + 42338, 0x200000, true},
        {"nodraw without light", kFilterItemType, 1ull << 33, true},
        {"nodraw with light, a container", kFilterItemType, (1ull << 33) | 0x800000 | 0x200000, false},
        {"hover-over for a non-gargoyle", kFilterItemType, 0x2000000 | 0x1000000 | 0x200000, true},
        {"wet", kFilterItemType, 0x80 | 0x200000, true},
        {"container", kFilterItemType, 0x200000, false},
        {"door", kFilterItemType, 0x20000000, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(world.manager->IsUnselectableItem(WithFlags(c.type, c.flags)), c.unselectable) << c.name;
    }
    EXPECT_FALSE(world.manager->IsUnselectableItem(nullptr));
    EXPECT_FALSE(world.manager->IsUnselectableItem(WithFlags(kFilterMobileType, 1ull << 33)));
}

TEST_F(ObjectFilterTest, HoverOverAnimatedItemsAreSelectableForGargoylesOnly)
{
    QMObjectCreateInfo playerInfo(9, 0, kFilterMobileType, false, 0, 0, 0, 0, 0, false, false);
    const QMObjectPtr player = world.manager->CreatePlayer(playerInfo);
    ASSERT_NE(player, nullptr);
    const QMObjectPtr item = WithFlags(kFilterItemType, 0x2000000 | 0x1000000 | 0x200000);
    EXPECT_TRUE(world.manager->IsUnselectableItem(item));
    GetMobileStatus(player)->Race = 3;
    EXPECT_FALSE(world.manager->IsUnselectableItem(item));
}

TEST_F(ObjectFilterTest, TheDynamicFilterTakesHiddenItemsOnlyWhileHiddenItemsAreShown)
{
    world.services.AddDefinition(8605);
    const QMObjectPtr hidden = Make(1, 0, 8605);
    ASSERT_NE(hidden, nullptr);
    QMDynamicFilter dynamic;
    EXPECT_FALSE(dynamic.Accept(hidden));
    world.rendering->showHidden = true;
    EXPECT_TRUE(dynamic.Accept(hidden));
}

TEST_F(ObjectFilterTest, DisplayGraphicComesFromTheDefinitionOrTheTypeItself)
{
    world.services.AddDefinition(kFilterItemType)->artId = 0x12345;
    EXPECT_EQ(GetItemDisplayGraphic(kFilterItemType, 5), 0x2345);
    EXPECT_EQ(GetItemDisplayGraphic(0x10077, 5), 0x0077);
}

TEST_F(ObjectFilterTest, TheMovementComponentIsThePlayersOnly)
{
    EXPECT_EQ(GetMovementComponent(world.manager), nullptr);
    EXPECT_EQ(GetMovementComponent(nullptr), nullptr);
    QMObjectCreateInfo playerInfo(9, 0, kFilterMobileType, false, 0, 0, 0, 0, 0, false, false);
    const QMObjectPtr player = world.manager->CreatePlayer(playerInfo);
    ASSERT_NE(player, nullptr);
    auto movement = std::make_shared<RecordingComponent>(kComponentMovement, world.fake.world.log);
    player->AddComponent(kComponentMovement, movement);
    EXPECT_EQ(GetMovementComponent(world.manager), movement);
}
} // namespace

// Container component: add and remove rules, deletion of the contents with the container,
// visibility of contained items, bandage search and the player's backpack and bank box.
#include "world/objects/QMObjectComponentContainer.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace
{

class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = MakeObject(kOwnerId, 3701);
        owner->SetFlags(kObjectFlagContainer);
        container = std::make_shared<QMObjectComponentContainer>();
        ASSERT_TRUE(container->Attach(owner, nullptr));
        owner->AddComponent(kComponentContainer, container);
        ownerLog = std::make_shared<RecordingComponent>(4, changes);
        ownerLog->Attach(owner, nullptr);
        owner->AddComponent(4, ownerLog);
    }

    std::shared_ptr<QMObject> MakeObject(uint64_t id, uint32_t type)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        fake.world.objects[id] = object;
        return object;
    }

    static constexpr uint64_t kOwnerId = 500;
    // Declared before the fake world, whose objects write into them while they die.
    std::vector<std::string> changes;
    std::vector<std::string> itemChanges;
    ScopedFakeObjectWorld fake;
    std::shared_ptr<QMObject> owner;
    std::shared_ptr<QMObjectComponentContainer> container;
    std::shared_ptr<RecordingComponent> ownerLog;
};

TEST_F(ContainerTest, AddingANewItemListsItAndTellsEveryone)
{
    auto item = MakeObject(1, 100);
    auto itemLog = std::make_shared<RecordingComponent>(4, itemChanges);
    item->AddComponent(4, itemLog);

    container->AddItem(1);

    EXPECT_EQ(kOwnerId, item->GetContainerId());
    EXPECT_EQ((std::vector<std::string>{"change 5 to 4"}), itemChanges);
    EXPECT_EQ((std::vector<uint64_t>{1}), container->GetContents());
    EXPECT_EQ((std::vector<std::string>{"change 8 to 4"}), changes);
    EXPECT_EQ((std::vector<std::string>{"index add 500 1", "queue mini-model 15 1"}), fake.world.log);
}

TEST_F(ContainerTest, AddingAListedItemUpdatesItsContainerButListsItOnce)
{
    auto item = MakeObject(1, 100);
    container->AddItem(1);
    item->SetContainerId(0);
    changes.clear();
    fake.world.log.clear();

    container->AddItem(1);
    EXPECT_EQ(kOwnerId, item->GetContainerId());
    EXPECT_EQ((std::vector<uint64_t>{1}), container->GetContents());
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(fake.world.log.empty());
}

TEST_F(ContainerTest, AnUnknownItemIsStillListed)
{
    container->AddItem(42);
    EXPECT_TRUE(container->Contains(42));
    EXPECT_EQ((std::vector<std::string>{"change 8 to 4"}), changes);
}

TEST_F(ContainerTest, AContainerCannotHoldItself)
{
    container->AddItem(kOwnerId);
    EXPECT_FALSE(container->Contains(kOwnerId));
    EXPECT_EQ(0u, owner->GetContainerId());
    EXPECT_TRUE(changes.empty());
}

TEST_F(ContainerTest, NothingHappensWithoutALiveOwner)
{
    auto orphan = std::make_shared<QMObjectComponentContainer>();
    {
        auto gone = std::make_shared<QMObject>();
        gone->SetId(77);
        orphan->Attach(gone, nullptr);
    }
    MakeObject(1, 100);
    orphan->AddItem(1);
    EXPECT_TRUE(orphan->GetContents().empty());
    EXPECT_EQ(nullptr, orphan->GetOwner());
}

TEST_F(ContainerTest, RemovingAListedItemClearsItsContainerAndRaisesContentsChange)
{
    auto item = MakeObject(1, 100);
    MakeObject(2, 100);
    container->AddItem(1);
    container->AddItem(2);
    changes.clear();
    fake.world.log.clear();

    container->RemoveItem(1);
    EXPECT_EQ(0u, item->GetContainerId());
    EXPECT_EQ((std::vector<uint64_t>{2}), container->GetContents());
    EXPECT_EQ((std::vector<std::string>{"index remove 500 1"}), fake.world.log);
    EXPECT_EQ((std::vector<std::string>{"change 8 to 4"}), changes);
}

TEST_F(ContainerTest, RemovingAnUnlistedItemStillRaisesContentsChangeUnlessEmpty)
{
    container->RemoveItem(9);
    EXPECT_TRUE(changes.empty());

    MakeObject(1, 100);
    container->AddItem(1);
    changes.clear();
    container->RemoveItem(9);
    EXPECT_EQ((std::vector<std::string>{"change 8 to 4"}), changes);
    EXPECT_EQ((std::vector<uint64_t>{1}), container->GetContents());
}

TEST_F(ContainerTest, DetachClosesTheWindowAndDeletesTheContentsNewestFirst)
{
    for (uint64_t id : {1, 2, 3})
    {
        MakeObject(id, 100);
        container->AddItem(id);
    }
    container->AddItem(4); // unknown: dropped from the list without a deletion
    fake.world.log.clear();

    owner->RemoveComponent(kComponentContainer);
    EXPECT_EQ((std::vector<std::string>{"close window 500", "index remove 500 3", "delete 3",
                                        "index remove 500 2", "delete 2", "index remove 500 1", "delete 1"}),
              fake.world.log);
    EXPECT_TRUE(container->GetContents().empty());
    EXPECT_EQ(0u, fake.world.objects.count(1));
}

TEST_F(ContainerTest, NestedContainersDieWithTheirParent)
{
    auto bag = MakeObject(1, 3702);
    auto bagContainer = std::make_shared<QMObjectComponentContainer>();
    bagContainer->Attach(bag, nullptr);
    bag->AddComponent(kComponentContainer, bagContainer);
    container->AddItem(1);
    MakeObject(2, 100);
    bagContainer->AddItem(2);

    owner->Destroy();
    EXPECT_EQ(0u, fake.world.objects.count(1));
    EXPECT_EQ(0u, fake.world.objects.count(2));
}

TEST_F(ContainerTest, VisibilityOfContainedItemsFollowsTheDefinition)
{
    struct Case
    {
        const char* name;
        uint64_t flags;
        int32_t slot; // -1: no slot property
        bool visible;
    };
    const Case cases[] = {
        {"plain", 0, -1, true},
        {"wearable without slot", kTileFlagWearable, -1, true},
        {"wearable slot 5", kTileFlagWearable, 5, true},
        {"wearable slot 11", kTileFlagWearable, 11, false},
        {"wearable slot 15", kTileFlagWearable, 15, false},
        {"wearable slot 16", kTileFlagWearable, 16, false},
        {"slot 11 not wearable", 0, 11, true},
        {"nodraw", kTileFlagNoDraw, -1, false},
    };
    uint32_t type = 1000;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto definition = fake.world.AddDefinition(type);
        definition->tileFlags = test.flags;
        if (test.slot >= 0)
        {
            definition->properties[kPropertySlot] = static_cast<uint32_t>(test.slot);
        }
        MakeObject(type, type);
        EXPECT_EQ(test.visible, container->IsVisibleContent(type));
        ++type;
    }
    EXPECT_FALSE(container->IsVisibleContent(99999));
    EXPECT_TRUE(container->IsVisibleContent(MakeObject(77, 77)->GetId())); // no definition
}

TEST_F(ContainerTest, FreeformTextureIsToldOfVisibleItemsOnly)
{
    fake.world.freeformTextures.insert(kOwnerId);
    fake.world.AddDefinition(200)->tileFlags = kTileFlagNoDraw;
    MakeObject(1, 100);
    MakeObject(2, 200);
    container->AddItem(1);
    container->AddItem(2);
    container->RemoveItem(1);
    container->RemoveItem(2);
    const std::vector<std::string>& log = fake.world.log;
    EXPECT_NE(std::find(log.begin(), log.end(), "texture add 500 1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "texture remove 500 1"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "texture add 500 2"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "texture remove 500 2"), log.end());
}

TEST_F(ContainerTest, FindBandageTakesTheFirstVisibleBandage)
{
    fake.world.AddDefinition(kBandageType);
    MakeObject(1, 100);
    MakeObject(2, kBandageType);
    MakeObject(3, kBandageType);
    container->AddItem(1);
    EXPECT_EQ(0u, container->FindBandage());
    container->AddItem(3);
    container->AddItem(2);
    EXPECT_EQ(3u, container->FindBandage());

    fake.world.definitions[kBandageType]->tileFlags = kTileFlagNoDraw;
    EXPECT_EQ(0u, container->FindBandage());
}

TEST_F(ContainerTest, PlayerBackpackAndBankBoxComeFromThePlayersLayers)
{
    EXPECT_FALSE(container->IsPlayerBackpack());
    fake.world.playerLayers[21] = kOwnerId;
    EXPECT_FALSE(container->IsPlayerBackpack()); // no player
    fake.world.player = MakeObject(9, kMobileTypeBase + 400);
    EXPECT_TRUE(container->IsPlayerBackpack());
    EXPECT_FALSE(container->IsPlayerBankBox());
    fake.world.playerLayers[29] = kOwnerId;
    EXPECT_TRUE(container->IsPlayerBankBox());
}

} // namespace

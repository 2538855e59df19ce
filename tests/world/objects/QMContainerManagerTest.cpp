// The container manager: items put into containers and container lists, windows with their
// sounds and slot counts, nested windows closing frame by frame, windows closing when the player
// walks away, the reopen list, and the container queries with their script answers.
#include "world/objects/QMContainerManager.h"

#include "tests/support/world/ObjectMessageWorld.h"
#include "tests/support/world/WorldStateRecorders.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"
#include "world/data/WorldDataServices.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <gtest/gtest.h>

namespace container_manager_test
{
constexpr uint32_t kHuman = kMobileTypeBase + 400;
constexpr uint32_t kCorpseType = kMobileTypeBase + 401;
constexpr uint32_t kBackpackGraphic = 0x0E75;
constexpr uint32_t kChestGraphic = 0x0E42;
constexpr uint32_t kPouchGraphic = 0x0E79;
constexpr uint32_t kBankGraphic = 0x0E7C;
constexpr uint32_t kCoinGraphic = 0x0EED;
constexpr uint32_t kGemGraphic = 0x0F26;
constexpr uint64_t kPlayer = 0x00000ABC;
constexpr uint64_t kBackpack = 0x40000100;
constexpr uint64_t kBankBox = 0x40000101;
constexpr uint64_t kChest = 0x40000200;
constexpr uint64_t kFarChest = 0x40000201;
constexpr uint64_t kPouch = 0x40000300;
constexpr uint64_t kInnerPouch = 0x40000301;
constexpr int32_t kX = 1000;
constexpr int32_t kY = 2000;

class ContainerManagerTest : public ::testing::Test
{
protected:
    ContainerManagerTest()
    {
        for (uint32_t type : {kHuman, kCorpseType, kCoinGraphic, kGemGraphic})
        {
            scope.world.services.AddDefinition(type);
        }
        for (uint32_t type : {kBackpackGraphic, kChestGraphic, kPouchGraphic, kBankGraphic})
        {
            scope.world.services.AddDefinition(type)->tileFlags = 0x200000; // container
        }
        scope.world.services.definitions[kHuman]->tileFlags = 0x1000000;
        scope.world.manager->SetGridCenter(kX, kY);
        containers = CreateContainerManager();
    }
    ~ContainerManagerTest() override
    {
        DestroyObjectManager();
        DestroyContainerManager();
    }

    QMObjectPtr MakePlayer()
    {
        QMObjectCreateInfo info(ObjectIdLow(kPlayer), 0, kHuman, true, 0, kX, kY, 0, 2, false, false);
        const QMObjectPtr player = scope.world.manager->CreatePlayer(info);
        scope.equipment->EquipItem(kBackpack, kBackpackGraphic, 0, 21, kPlayer);
        scope.equipment->EquipItem(kBankBox, kBankGraphic, 0, 29, kPlayer);
        return player;
    }
    QMObjectPtr Place(uint64_t id, uint32_t type, int32_t x, int32_t y)
    {
        QMObjectCreateInfo info(ObjectIdLow(id), 0, type, true, 0, x, y, 0, 0, false, false);
        return scope.world.manager->CreateAndPlace(info);
    }
    void Put(uint64_t item, uint32_t graphic, uint64_t container, uint16_t amount = 1, uint16_t hue = 0)
    {
        containers->AddItemToContainer(item, container, graphic, hue, 10, 20, 0, 0, amount);
    }
    void Receive(const MessageBytes& bytes, bool variable)
    {
        const QMNetMessageReceivePtr message = ReceiveBuilt(bytes, variable);
        if (bytes[0] == 0x25)
        {
            containers->OnAddItemToContainer(message);
        }
        else
        {
            containers->OnContainerContents(message);
        }
    }
    QMObjectPtr Find(uint64_t id) { return scope.world.manager->FindObject(id); }
    std::shared_ptr<QMObjectComponentContainer> Contents(uint64_t id)
    {
        return containers->GetContainerComponent(id);
    }
    static ContainerItemRecord Record(uint64_t item, uint32_t graphic, uint64_t container,
                                      uint16_t amount = 1, uint16_t hue = 0, uint8_t grid = 0)
    {
        ContainerItemRecord r;
        r.serial = ObjectIdLow(item);
        r.graphic = static_cast<uint16_t>(graphic);
        r.amount = amount;
        r.x = 30;
        r.y = 40;
        r.gridIndex = grid;
        r.container = ObjectIdLow(container);
        r.hue = hue;
        return r;
    }

    ScopedObjectMessageWorld scope;
    ScopedWorldStateRecorders recorders;
    QMContainerManager* containers = nullptr;
};

TEST(ContainerSoundTest, GumpsPlayTheirOpenAndCloseSounds)
{
    struct Case
    {
        uint32_t gump;
        uint32_t open;
        uint32_t close;
    };
    const Case cases[] = {{60, 72, 88},  {259, 72, 88},     {62, 47, 46},  {81, 47, 46}, {262, 47, 46},
                          {270, 47, 46}, {63, 79, 88},      {264, 79, 88}, {66, 45, 44}, {79, 45, 44},
                          {267, 45, 44}, {10851, 391, 457}, {64, 0, 0},    {71, 0, 0},   {271, 0, 0},
                          {10852, 0, 0}, {0, 0, 0},         {48, 0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ContainerSound(true, c.gump), c.open) << c.gump;
        EXPECT_EQ(ContainerSound(false, c.gump), c.close) << c.gump;
    }
}

TEST_F(ContainerManagerTest, AnItemPutIntoAContainerAgainIsBuiltAfreshWithTheMessagesValues)
{
    Place(kChest, kChestGraphic, kX + 1, kY);
    Put(0x40000400, kCoinGraphic, kChest, 3, 0x10);
    const QMObjectPtr before = Find(0x40000400);
    ASSERT_NE(before, nullptr);
    recorders.log.Clear();

    Receive(BuildAddToContainerMessage(Record(0x40000400, kCoinGraphic, kChest, 250, 0x21, 7)), false);
    const QMObjectPtr after = Find(0x40000400);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->GetAmount(), 250);
    EXPECT_EQ(after->GetGridIndex(), 7u);
    EXPECT_EQ(after->GetHue(), 0x21u);
    EXPECT_EQ(after->GetContainerId(), kChest);
    EXPECT_FALSE(after->GetPosition().x == kX + 1 && after->GetPosition().y == kY);
    EXPECT_TRUE(Contents(kChest)->Contains(0x40000400));
    EXPECT_TRUE(recorders.log.Has("model 8 " + std::to_string(kChest)));
    EXPECT_TRUE(recorders.log.Has("properties " + std::to_string(0x40000400)));
}

TEST_F(ContainerManagerTest, AnItemForAContainerThatIsNotThereIsNotMade)
{
    Receive(BuildAddToContainerMessage(Record(0x40000400, kCoinGraphic, kChest)), false);
    EXPECT_EQ(Find(0x40000400), nullptr);
}

TEST_F(ContainerManagerTest, AnEmptyContentsListChangesNothing)
{
    Place(kChest, kChestGraphic, kX + 1, kY);
    Put(0x40000400, kCoinGraphic, kChest);
    Contents(kChest)->SetGumpId(QMContainerManager::kReplacingGump);
    recorders.log.Clear();
    Receive(BuildContainerContentsMessage({}), true);
    EXPECT_TRUE(Contents(kChest)->Contains(0x40000400));
    EXPECT_NE(Find(0x40000400), nullptr);
    EXPECT_TRUE(recorders.log.Lines().empty());
}

TEST_F(ContainerManagerTest, OnlyGump48ReplacesTheOldContents)
{
    for (const uint32_t gump : {QMContainerManager::kReplacingGump, 62u})
    {
        Place(kChest, kChestGraphic, kX + 1, kY);
        Put(0x40000400, kCoinGraphic, kChest);
        Contents(kChest)->SetGumpId(gump);
        Receive(BuildContainerContentsMessage({Record(0x40000401, kGemGraphic, kChest)}), true);
        EXPECT_NE(Find(0x40000401), nullptr) << gump;
        EXPECT_EQ(Find(0x40000400) != nullptr, gump != QMContainerManager::kReplacingGump) << gump;
        EXPECT_EQ(Contents(kChest)->Contains(0x40000400), gump != QMContainerManager::kReplacingGump) << gump;
        scope.world.manager->DeleteObject(kChest);
    }
}

TEST_F(ContainerManagerTest, ABackpackItemListedAgainKeepsItsObjectOnlyWithTheSameGraphic)
{
    MakePlayer();
    Put(0x40000400, kCoinGraphic, kBackpack);
    Put(0x40000401, kCoinGraphic, kBackpack);
    const QMObjectPtr kept = Find(0x40000400);
    const QMObjectPtr replaced = Find(0x40000401);
    recorders.log.Clear();

    Receive(BuildContainerContentsMessage({Record(0x40000400, kCoinGraphic, kBackpack, 4, 0x33),
                                           Record(0x40000401, kGemGraphic, kBackpack)}),
            true);
    EXPECT_EQ(Find(0x40000400), kept);
    EXPECT_EQ(kept->GetHue(), 0x33u);
    EXPECT_EQ(kept->GetAmount(), 4);
    ASSERT_NE(Find(0x40000401), nullptr);
    EXPECT_NE(Find(0x40000401), replaced);
    EXPECT_EQ(Find(0x40000401)->GetType(), kGemGraphic);
    // Both records name the backpack: it is published once.
    const std::vector<std::string> lines = recorders.log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "model 8 " + std::to_string(kBackpack)), 1);
}

TEST_F(ContainerManagerTest, AnItemOutsideTheBackpackListedAgainIsRebuilt)
{
    Place(kChest, kChestGraphic, kX + 1, kY);
    Put(0x40000400, kCoinGraphic, kChest);
    const QMObjectPtr before = Find(0x40000400);
    Receive(BuildContainerContentsMessage({Record(0x40000400, kCoinGraphic, kChest)}), true);
    ASSERT_NE(Find(0x40000400), nullptr);
    EXPECT_NE(Find(0x40000400), before);
}

TEST_F(ContainerManagerTest, AContentsListCutInsideARecordTakesOnlyTheWholeRecords)
{
    Place(kChest, kChestGraphic, kX + 1, kY);
    MessageBytes bytes = BuildContainerContentsMessage(
        {Record(0x40000400, kCoinGraphic, kChest), Record(0x40000401, kGemGraphic, kChest)});
    bytes.resize(bytes.size() - 6);
    bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[2] = static_cast<uint8_t>(bytes.size());
    Receive(bytes, true);
    EXPECT_NE(Find(0x40000400), nullptr);
    EXPECT_EQ(Find(0x40000401), nullptr);
    EXPECT_EQ(Find(0), nullptr);
    EXPECT_EQ(Contents(kChest)->GetContents().size(), 1u);
}

TEST_F(ContainerManagerTest, AnItemOnACorpseThatListsItIsWornByTheCorpse)
{
    scope.world.services.definitions[kCorpseType]->tileFlags = 0x200000; // corpses are containers
    QMObjectCreateInfo info(0x40000500, 0, kCorpseType, true, 0, kX + 1, kY, 0, 0, false, false);
    info.corpseBody = 401;
    ASSERT_NE(scope.world.manager->CreateAndPlace(info), nullptr);
    ASSERT_NE(Contents(0x40000500), nullptr);
    scope.equipment->GetOrCreateEquipment(0x40000500, true)->SetLayerItem(0x40000401, 5);

    Put(0x40000401, kGemGraphic, 0x40000500);
    Put(0x40000402, kCoinGraphic, 0x40000500);
    EXPECT_EQ(Find(0x40000401)->GetWearerId(), 0x40000500u);
    EXPECT_EQ(Find(0x40000402)->GetWearerId(), 0u);
}

TEST_F(ContainerManagerTest, OpeningSetsTheSlotCountShowsTheWindowAndPlaysTheSound)
{
    Place(kChest, kChestGraphic, kX + 1, kY);
    const std::string slots = "SystemData.ActiveContainer.NumSlots = ";
    containers->OpenContainer(kChest, 62, 0xFFFF);
    EXPECT_EQ(recorders.log.Lines(),
              (std::vector<std::string>{
                  slots + "125", "open window ContainerWindow_" + std::to_string(kChest), "sound 47"}));
    EXPECT_TRUE(containers->IsOpen(kChest));
    EXPECT_TRUE(Contents(kChest)->IsOpened());
    EXPECT_EQ(Contents(kChest)->GetGumpId(), 62u);

    recorders.log.Clear();
    containers->CloseContainer(kChest);
    EXPECT_EQ(recorders.log.Lines(), std::vector<std::string>{"sound 46"});
    EXPECT_FALSE(containers->IsOpen(kChest));

    recorders.log.Clear();
    containers->OpenContainer(kChest, 10852, 40);
    containers->CloseContainer(kChest);
    EXPECT_EQ(recorders.log.Lines(), (std::vector<std::string>{slots + "40", "open window ContainerWindow_" +
                                                                                 std::to_string(kChest)}));
}

TEST_F(ContainerManagerTest, WithoutAWindowTheContainerIsNotOpenAndPlaysNothing)
{
    Place(kChest, kChestGraphic, kX + 1, kY);
    recorders.gameInterface.windowsExist = false;
    containers->OpenContainer(kChest, 62, 10);
    containers->OpenContainer(0x4FFFFFFF, 62, 10); // unknown: nothing at all
    EXPECT_FALSE(containers->IsOpen(kChest));
    EXPECT_FALSE(recorders.log.Has("sound 47"));
    EXPECT_EQ(recorders.log.Lines().size(), 2u);
}

TEST_F(ContainerManagerTest, ClosingAContainerClosesTheOpenContainersInsideOnTheNextFrames)
{
    Place(kChest, kChestGraphic, kX + 1, kY);
    Put(kPouch, kPouchGraphic, kChest);
    Put(kInnerPouch, kPouchGraphic, kChest);
    Put(0x40000400, kCoinGraphic, kChest);
    for (const uint64_t id : {kChest, kPouch, kInnerPouch})
    {
        containers->OpenContainer(id, 62, 10);
    }
    recorders.log.Clear();
    containers->CloseContainer(kChest);
    EXPECT_EQ(containers->GetCloseQueueSize(), 2u);
    containers->Update(0.016f);
    EXPECT_EQ(recorders.log.Lines().back(), "destroy window ContainerWindow_" + std::to_string(kPouch));
    containers->Update(0.016f);
    EXPECT_EQ(recorders.log.Lines().back(), "destroy window ContainerWindow_" + std::to_string(kInnerPouch));
    const size_t lines = recorders.log.Lines().size();
    containers->Update(0.016f);
    EXPECT_EQ(recorders.log.Lines().size(), lines);
}

TEST_F(ContainerManagerTest, AfterAMoveDistantContainersAndTheBankBoxClose)
{
    MakePlayer();
    Place(kChest, kChestGraphic, kX + 2, kY - 2);
    Place(kFarChest, kChestGraphic, kX + 3, kY);
    Put(kPouch, kPouchGraphic, kBackpack);
    for (const uint64_t id : {kChest, kFarChest, kBankBox, kPouch, kBackpack})
    {
        containers->OpenContainer(id, 62, 10);
    }
    recorders.log.Clear();
    GetService<WorldDataServices>().CloseDistantContainers(); // what the world manager calls on a move
    const std::vector<std::string> lines = recorders.log.Lines();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"destroy window ContainerWindow_" + std::to_string(kBankBox),
                                        "destroy window ContainerWindow_" + std::to_string(kFarChest)}));
}

TEST_F(ContainerManagerTest, TheTopmostContainerIsTheOuterOneOrItsWearer)
{
    QMObjectCreateInfo info(0x2000, 0, kHuman, true, 0, kX + 1, kY, 0, 2, false, false);
    scope.world.manager->CreateAndPlace(info);
    scope.equipment->EquipItem(0x40000600, kBackpackGraphic, 0, 21, 0x2000);
    Put(kPouch, kPouchGraphic, 0x40000600);
    Put(0x40000400, kCoinGraphic, kPouch);
    EXPECT_EQ(containers->GetTopmostContainer(0x40000400, false), 0x40000600u);
    EXPECT_EQ(containers->GetTopmostContainer(0x40000400, true), 0x2000u);
    EXPECT_EQ(containers->GetTopmostContainer(0x4FFFFFFF, true), 0x4FFFFFFFu);
    // A container that is gone ends the walk.
    Find(kPouch)->SetContainerId(0x4FFFFFFE);
    EXPECT_EQ(containers->GetTopmostContainer(0x40000400, true), 0x4FFFFFFEu);
}

TEST_F(ContainerManagerTest, TheBackpackAndWhatItHoldsAreInThePlayersBackpack)
{
    EXPECT_FALSE(containers->IsInPlayerBackpack(kBackpack));
    MakePlayer();
    Put(kPouch, kPouchGraphic, kBackpack);
    Put(0x40000400, kCoinGraphic, kPouch);
    Place(kChest, kChestGraphic, kX + 1, kY);
    Put(0x40000401, kCoinGraphic, kChest);
    EXPECT_EQ(containers->GetPlayerBackpackId(), kBackpack);
    EXPECT_TRUE(containers->IsInPlayerBackpack(kBackpack));
    EXPECT_TRUE(containers->IsInPlayerBackpack(0x40000400));
    EXPECT_FALSE(containers->IsInPlayerBackpack(0x40000401));
    EXPECT_FALSE(containers->IsInPlayerBackpack(kBankBox));
    EXPECT_FALSE(containers->IsInPlayerLayer20Container(0x40000400));
    scope.equipment->EquipItem(0x40000700, kPouchGraphic, 0, 20, kPlayer);
    Put(0x40000402, kCoinGraphic, 0x40000700);
    EXPECT_TRUE(containers->IsInPlayerLayer20Container(0x40000402));
    EXPECT_FALSE(containers->IsInPlayerLayer12Container(0x40000402));
}

TEST_F(ContainerManagerTest, ScriptAnswersTruncateTheNumberAndGiveTheParentContainer)
{
    MakePlayer();
    Place(0x40000010, kCoinGraphic, kX + 1, kY);
    Put(0x40000400, kCoinGraphic, kBackpack);
    EXPECT_EQ(containers->GetParentContainerOf(QMContainerManager::ScriptObjectId(0x40000010 + 0.7)), 0);
    EXPECT_EQ(containers->GetParentContainerOf(QMContainerManager::ScriptObjectId(0x40000400)),
              static_cast<int32_t>(kBackpack));
    EXPECT_EQ(containers->GetParentContainerOf(0x4FFFFFFF), 0);
    EXPECT_EQ(QMContainerManager::ScriptObjectId(-5.9), 0xFFFFFFFFFFFFFFFBull);
    EXPECT_EQ(QMContainerManager::ScriptObjectId(2748.2), 2748u);
    EXPECT_EQ(QMContainerManager::ScriptObjectId(std::nan("")), 0u);
}

TEST_F(ContainerManagerTest, TheReopenListTakesOneContainerASecond)
{
    MakePlayer();
    Put(kPouch, kPouchGraphic, kBackpack);
    containers->RegisterHandlers(); // arms the timer
    containers->AddToReopenList({0x4FFFFFFF, kPouch, kBackpack});
    containers->Update(0.5f); // the armed timer passes 1.0: the unknown id goes
    EXPECT_EQ(containers->GetReopenList(), (std::vector<uint64_t>{kPouch, kBackpack}));
    containers->Update(0.9f);
    containers->Update(0.2f); // kPouch is asked for and stays until it opens
    EXPECT_EQ(containers->GetReopenList().size(), 2u);
    containers->OpenContainer(kPouch, 62, 10);
    EXPECT_EQ(containers->GetReopenList(), std::vector<uint64_t>{kBackpack});
}

TEST_F(ContainerManagerTest, ADeadPlayerReopensNothing)
{
    QMObjectCreateInfo info(ObjectIdLow(kPlayer), 0, kMobileTypeBase + 402, true, 0, kX, kY, 0, 2, false,
                            false);
    scope.world.services.AddDefinition(kMobileTypeBase + 402);
    scope.world.manager->CreatePlayer(info);
    containers->AddToReopenList({kPlayer});
    containers->Update(1.5f);
    EXPECT_TRUE(containers->GetReopenList().empty());
}

TEST_F(ContainerManagerTest, OpenBackpackContainersAreCollectedOuterFirst)
{
    MakePlayer();
    Put(kPouch, kPouchGraphic, kBackpack);
    Put(kInnerPouch, kPouchGraphic, kPouch);
    Place(kChest, kChestGraphic, kX + 1, kY);
    for (const uint64_t id : {kInnerPouch, kChest, kPouch, kBackpack})
    {
        containers->OpenContainer(id, 62, 10);
    }
    std::vector<uint64_t> open;
    containers->CollectOpenBackpackContainers(open);
    EXPECT_EQ(open, (std::vector<uint64_t>{kBackpack, kPouch, kInnerPouch}));
}

} // namespace container_manager_test

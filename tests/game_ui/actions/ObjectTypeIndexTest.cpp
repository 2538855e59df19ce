// The index of carried kinds: what it counts and chooses as items come and go, the use of a kind,
// and the saved form of that action.
#include "game_ui/actions/ObjectTypeIndex.h"

#include "game_ui/minimodels/GameSystemSources.h"
#include "tests/game_ui/actions/ActingActionsFixture.h"

#include <tinyxml.h>

#include <string>
#include <vector>

namespace
{
using namespace actingtest;
using qm_actions::GetObjectTypeIndex;
using qm_actions::MakeSpecialId;

constexpr uint32_t kPotion = 0x0F0C;
constexpr uint32_t kRed = 0x0021;
constexpr uint32_t kBlue = 0x0005;
constexpr uint64_t kBag = 0x4000'0400;
constexpr uint64_t kChest = 0x4000'0500; // on the ground

class ObjectTypeIndexTest : public ActingFixture
{
protected:
    uint32_t Quantity(uint32_t hue)
    {
        return GetObjectTypeIndex().GetObjectTypeQuantity(MakeSpecialId(kPotion, hue));
    }
    uint64_t Next(uint32_t hue) { return GetObjectTypeIndex().GetNextObjectId(MakeSpecialId(kPotion, hue)); }
    size_t Published(uint32_t specialId)
    {
        const std::string line = "mini-model 30 " + std::to_string(specialId);
        size_t count = 0;
        for (const std::string& entry : fake.world.log)
            count += entry == line ? 1 : 0;
        return count;
    }
};

TEST_F(ObjectTypeIndexTest, AWornItemCountsOneAndIsUsedFirst)
{
    Put(0x701, kPotion, kRed, 5, backpack);
    Wear(0x702, kPotion, kRed, 2);
    EXPECT_EQ(Quantity(kRed), 6u);
    EXPECT_EQ(Next(kRed), 0x702u);
    EXPECT_EQ(Quantity(kBlue), 0u) << "another hue is another kind";
    EXPECT_EQ(Next(kBlue), 0u);
}

TEST_F(ObjectTypeIndexTest, StacksAreChosenByContainerEntryAndArrival)
{
    Put(0x711, kPotion, kRed, 2, backpack);
    Put(0x712, kPotion, kRed, 3, backpack);
    Put(0x713, kPotion, kRed, 4, pouch);
    EXPECT_EQ(Quantity(kRed), 9u);
    EXPECT_EQ(Next(kRed), 0x711u);
    backpack->RemoveItem(0x711);
    EXPECT_EQ(Next(kRed), 0x712u);
    EXPECT_EQ(Quantity(kRed), 7u);
    backpack->RemoveItem(0x712);
    EXPECT_EQ(Next(kRed), 0x713u);
    pouch->RemoveItem(0x713);
    EXPECT_EQ(Quantity(kRed), 0u);
    EXPECT_EQ(GetObjectTypeIndex().FindKind(MakeSpecialId(kPotion, kRed)), nullptr)
        << "no empty kind is kept";
    EXPECT_EQ(Published(MakeSpecialId(kPotion, kRed)), 6u) << "each change republishes the kind";
}

TEST_F(ObjectTypeIndexTest, OnlyCarriedItemsOfUsableKindsAreIndexed)
{
    std::shared_ptr<QMObject> bag = AddObject(kBag, 0x0E76);
    backpack->AddItem(kBag);
    auto bagContents = MakeContainer(bag);
    Put(0x721, kPotion, kRed, 2, bagContents);
    const auto* entries = GetObjectTypeIndex().FindKind(MakeSpecialId(kPotion, kRed));
    ASSERT_NE(entries, nullptr) << "a bag inside the backpack is carried";
    EXPECT_EQ(entries->front().containerId, kBag) << "under the item's own container";

    auto chest = MakeContainer(AddObject(kChest, 0x0E42));
    Put(0x722, kPotion, kRed, 7, chest);
    Put(0x723, 0x2100, 0, 1, backpack);
    Put(0x724, 0xA407, 0, 1, backpack);
    std::shared_ptr<QMObject> hidden = AddObject(0x725, kPotion, kBlue, 1);
    hidden->SetFlags(0x200000);
    backpack->AddItem(0x725);
    AddObject(0x726, kPotion, kBlue, 1); // on the ground
    EXPECT_EQ(Quantity(kRed), 2u);
    EXPECT_EQ(GetObjectTypeIndex().GetObjectTypeQuantity(MakeSpecialId(0x2100, 0)), 0u);
    EXPECT_EQ(GetObjectTypeIndex().GetObjectTypeQuantity(MakeSpecialId(0xA407, 0)), 0u);
    EXPECT_EQ(Quantity(kBlue), 0u);
    EXPECT_EQ(GetObjectTypeIndex().GetObjectTypeQuantity(kRed), 0u) << "type 0 counts nothing";
}

TEST_F(ObjectTypeIndexTest, AVanishedItemLeavesEveryEntryOfItsContainer)
{
    Put(0x731, kPotion, kRed, 2, backpack);
    Put(0x732, kPotion, kRed, 3, backpack);
    fake.world.objects.erase(0x731);
    GetObjectTypeIndex().OnItemRemoved(kBackpack, 0x731);
    EXPECT_EQ(Next(kRed), 0x732u) << "the stale id would make every use fail";
    EXPECT_EQ(Quantity(kRed), 3u);
    fake.world.objects.erase(0x732);
    GetObjectTypeIndex().OnItemRemoved(kBackpack, 0x732);
    EXPECT_EQ(GetObjectTypeIndex().FindKind(MakeSpecialId(kPotion, kRed)), nullptr);
}

TEST_F(ObjectTypeIndexTest, AnItemAddedAgainRecountsItsEntry)
{
    std::shared_ptr<QMObject> stack = Put(0x741, kPotion, kRed, 2, backpack);
    stack->SetAmount(9);
    GetObjectTypeIndex().OnItemAdded(kBackpack, 0x741);
    EXPECT_EQ(Quantity(kRed), 9u);
    backpack->RemoveItem(0x741);
    EXPECT_EQ(Quantity(kRed), 0u);
}

TEST_F(ObjectTypeIndexTest, UsingAKindUsesItsNextItemAndIsRepeatedByKind)
{
    Put(0x751, kPotion, kRed, 2, backpack);
    Put(0x752, kPotion, kRed, 2, backpack);
    qm_actions::QMUserActionUseObjectType use;
    use.SetId(MakeSpecialId(kPotion, kRed));
    use.SetTargetType(3);
    EXPECT_EQ(use.Execute(0.0f, false), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(), UseObject(0x751)) << "targeted requests are off: the plain use";
    EXPECT_EQ(Number("GameData.UseRequests.UseItem"), 0x751);
    EXPECT_EQ(Number("GameData.UseRequests.UseTarget"), double(kPlayer)) << "the target is still published";
    EXPECT_EQ(world.events, (std::vector<uint32_t>{qm_actions::kEventItemUseRequest}));
    EXPECT_EQ(mountCandidate, 0x751u);

    backpack->RemoveItem(0x751);
    qm_actions::QMUserActionLastObject last;
    EXPECT_EQ(last.Execute(0.0f, false), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(), UseObject(0x752)) << "the next of the kind, not the same item";

    backpack->RemoveItem(0x752);
    world.ClearRecords();
    EXPECT_EQ(use.Execute(0.0f, false), qm_actions::kExecuteNoEffect);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(world.events.empty());
}

TEST_F(ObjectTypeIndexTest, UsingAKindWithTargetedRequestsSendsTheTargetedUse)
{
    characterListFlags = qm_actions::kCharacterListTargetedRequests;
    fake.world.mounted.insert(kPlayer);
    Put(0x761, kPotion, kRed, 2, backpack);
    qm_actions::QMUserActionUseObjectType use;
    use.SetId(MakeSpecialId(kPotion, kRed));
    use.SetTargetType(3);
    EXPECT_EQ(use.Execute(0.0f, false), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(), General(0x2C, Join({U32(0x761), U32(static_cast<uint32_t>(kPlayer))})));
    EXPECT_EQ(mountCandidate, 0u) << "mounted: nothing to mount";
    EXPECT_EQ(Number("WindowData.MountedObjId"), 0);
}

TEST_F(ObjectTypeIndexTest, TheKindActionSavesAndReadsItsIcon)
{
    qm_actions::QMUserActionUseObjectType use;
    use.SetId(MakeSpecialId(kPotion, kRed));
    use.SetIcon(kPotion, 70000 & 0xFFFF);
    TiXmlElement element("UserAction");
    use.Save(element);
    EXPECT_STREQ(element.Attribute("type"), "UseObjectType");
    EXPECT_STREQ(element.Attribute("iconObjectType"), "3852");
    const qm_actions::QMUserActionUseObjectTypeFactory factory;
    struct Case
    {
        const char* type;
        const char* hue;
        uint16_t expectedType;
        uint16_t expectedHue;
    };
    const Case cases[] = {
        {"3852", "4464", 3852, 4464}, {"70000x", "12abc", 4464, 12}, {nullptr, nullptr, 0, 0}};
    for (const Case& c : cases)
    {
        TiXmlElement saved("UserAction");
        saved.SetAttribute("id", "100");
        if (c.type != nullptr)
        {
            saved.SetAttribute("iconObjectType", c.type);
            saved.SetAttribute("iconObjectHue", c.hue);
        }
        const auto loaded = std::dynamic_pointer_cast<qm_actions::QMUserActionUseObjectType>(
            factory.CreateFromSettings(saved));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetIconObjectType(), c.expectedType) << (c.type ? c.type : "none");
        EXPECT_EQ(loaded->GetIconObjectHue(), c.expectedHue);
    }
}
} // namespace

namespace
{
TEST_F(ObjectTypeIndexTest, TheQuantityModelReadsTheIndexWhileItsSourceIsInstalled)
{
    Put(0x771, kPotion, kRed, 4, backpack);
    qm_actions::InstallObjectTypeModelSource();
    qm_minimodels::IMiniModelObjectTypes* source = qm_minimodels::GetGameSystemSources().objectTypes;
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetQuantity(MakeSpecialId(kPotion, kRed)), 4u);
    EXPECT_EQ(source->GetRepresentativeObject(MakeSpecialId(kPotion, kRed)), 0x771u);
    qm_actions::RemoveObjectTypeModelSource();
    EXPECT_EQ(qm_minimodels::GetGameSystemSources().objectTypes, nullptr);
}
} // namespace

// The container model: listed items, the name, the corpse flag and the one-step unregistration
// with the freeform view made and released beside it.
#include "MiniModelTestSupport.h"

#include "game_ui/minimodels/ContainerModel.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/QMObjectComponentContainer.h"

namespace ContainerModelTest
{
namespace
{
using namespace MiniModelTest;

constexpr uint32_t kPlayer = 0x1001;
constexpr uint32_t kPack = 0x4001;
constexpr uint32_t kCorpse = 0x4002;
constexpr uint32_t kBag = 0x4003;

class FakeFreeformViews final : public qm_minimodels::IMiniModelFreeformViews
{
public:
    void CreateView(uint64_t id) override { calls.push_back("create " + std::to_string(id)); }
    void ReleaseView(uint64_t id) override { calls.push_back("release " + std::to_string(id)); }
    std::vector<std::string> calls;
};

class ContainerModel : public MiniModelFixture
{
protected:
    void SetUp() override
    {
        MiniModelFixture::SetUp();
        ServiceSlot<qm_minimodels::IMiniModelFreeformViews>::Install(&views);
    }
    std::shared_ptr<QMObjectComponentContainer> MakeContainer(const std::shared_ptr<QMObject>& object,
                                                              uint32_t gump)
    {
        auto container = std::make_shared<QMObjectComponentContainer>();
        container->Attach(object, nullptr);
        object->AddComponent(kComponentContainer, container);
        container->SetGumpId(gump);
        return container;
    }
    std::shared_ptr<QMObject> AddItem(uint32_t id, uint32_t grid,
                                      const std::shared_ptr<QMObjectComponentContainer>& into)
    {
        auto item = AddObject(id, 0x0F0E, nullptr);
        item->SetGridIndex(grid);
        into->AddItem(id);
        return item;
    }
    std::string Field(uint32_t id, const std::string& field)
    {
        return "WindowData.ContainerWindow[" + std::to_string(id) + "]." + field;
    }
    std::string Item(uint32_t id, int n, const std::string& field)
    {
        return Field(id, "ContainedItems[" + std::to_string(n) + "]." + field);
    }

    FakeFreeformViews views;
};

TEST_F(ContainerModel, ListsThePresentItemsWithConsecutiveIndexes)
{
    auto pack = AddObject(kPack, 0x0E75, nullptr);
    auto container = MakeContainer(pack, 0x3C);
    AddItem(0x5001, 0, container);
    AddItem(0x5002, 4, container);
    AddItem(0x5003, 9, container);
    // The object manager dropped the middle one; the component still lists it.
    objects.world.objects.erase(0x5002);
    Listen(8);

    ASSERT_TRUE(Run("RegisterWindowData(8, " + std::to_string(kPack) + ")"));
    EXPECT_EQ(Number(Field(kPack, "numItems")), 2.0);
    EXPECT_EQ(Number(Item(kPack, 1, "objectId")), 0x5001);
    EXPECT_EQ(Number(Item(kPack, 1, "gridIndex")), 1.0);
    EXPECT_EQ(Number(Item(kPack, 2, "objectId")), 0x5003);
    EXPECT_EQ(Number(Item(kPack, 2, "gridIndex")), 10.0);
    EXPECT_TRUE(IsNil(Field(kPack, "ContainedItems[3]")));
    EXPECT_EQ(Number(Field(kPack, "gumpNum")), 0x3C);
    EXPECT_EQ(String("tostring(" + Field(kPack, "isSnooped") + ")"), "false");
    EXPECT_EQ(String("tostring(" + Field(kPack, "isCorpse") + ")"), "false");
}

TEST_F(ContainerModel, HiddenContentsAreNotListed)
{
    auto pack = AddObject(kPack, 0x0E75, nullptr);
    auto container = MakeContainer(pack, 0x3C);
    AddItem(0x5001, 0, container);
    auto hair = AddObject(0x5002, 0x203B, nullptr);
    auto hairDefinition = objects.world.AddDefinition(0x203B);
    hairDefinition->tileFlags = kTileFlagWearable;
    hairDefinition->properties[kPropertySlot] = 11;
    container->AddItem(0x5002);

    ASSERT_TRUE(Run("RegisterWindowData(8, " + std::to_string(kPack) + ")"));
    EXPECT_EQ(Number(Field(kPack, "numItems")), 1.0);
    EXPECT_EQ(Number(Item(kPack, 1, "objectId")), 0x5001);
}

TEST_F(ContainerModel, ARewriteOfAShrunkContainerLeavesNoStaleEntries)
{
    auto pack = AddObject(kPack, 0x0E75, nullptr);
    auto container = MakeContainer(pack, 0x3C);
    AddItem(0x5001, 0, container);
    AddItem(0x5002, 1, container);
    AddItem(0x5003, 2, container);
    ASSERT_TRUE(Run("RegisterWindowData(8, " + std::to_string(kPack) + ")"));
    ASSERT_EQ(Number(Field(kPack, "numItems")), 3.0);

    container->RemoveItem(0x5001);
    container->RemoveItem(0x5003);
    Listen(8);
    qm_minimodels::UpdateMiniModel(&Table(), 8, kPack);
    EXPECT_EQ(Heard(), "8:" + std::to_string(kPack));
    EXPECT_EQ(Number(Field(kPack, "numItems")), 1.0);
    EXPECT_EQ(Number(Item(kPack, 1, "objectId")), 0x5002);
    EXPECT_TRUE(IsNil(Field(kPack, "ContainedItems[2]")));
    EXPECT_TRUE(IsNil(Field(kPack, "ContainedItems[3]")));
}

TEST_F(ContainerModel, ThePlayersBackpackIsNamedUnlessItsPropertiesNameIt)
{
    AddPlayer(kPlayer);
    auto pack = AddObject(kPack, 0x0E75, nullptr);
    MakeContainer(pack, 0x3C);
    objects.world.playerLayers[21] = kPack;
    auto chest = AddObject(kBag, 0x0E40, nullptr);
    MakeContainer(chest, 0x49);

    ASSERT_TRUE(Run("RegisterWindowData(8, " + std::to_string(kPack) + ")"));
    ASSERT_TRUE(Run("RegisterWindowData(8, " + std::to_string(kBag) + ")"));
    EXPECT_EQ(String(Field(kPack, "containerName")), "Backpack");
    EXPECT_EQ(String(Field(kBag, "containerName")), "");

    neighbours.names[kPack] = u"Satchel of Orrin";
    qm_minimodels::UpdateMiniModel(&Table(), 8, kPack);
    EXPECT_EQ(String(Field(kPack, "containerName")), "Satchel of Orrin");
    // An entry without lines names the container with the empty string.
    neighbours.names[kBag] = u"";
    qm_minimodels::UpdateMiniModel(&Table(), 8, kBag);
    EXPECT_EQ(String(Field(kBag, "containerName")), "");
}

TEST_F(ContainerModel, ABagInACorpseIsACorpseBag)
{
    auto corpse = AddObject(kCorpse, 0x2006, nullptr);
    corpse->SetCorpse(true);
    auto corpseContainer = MakeContainer(corpse, 0x09);
    auto bag = AddObject(kBag, 0x0E76, nullptr);
    MakeContainer(bag, 0x3D);
    corpseContainer->AddItem(kBag);
    auto stray = AddObject(0x4004, 0x0E76, nullptr);
    MakeContainer(stray, 0x3D);
    // Its parent is gone: the container answers for itself.
    stray->SetContainerId(0x4999);

    ASSERT_TRUE(Run("RegisterWindowData(8, " + std::to_string(kCorpse) + ")"));
    ASSERT_TRUE(Run("RegisterWindowData(8, " + std::to_string(kBag) + ")"));
    ASSERT_TRUE(Run("RegisterWindowData(8, " + std::to_string(0x4004) + ")"));
    EXPECT_EQ(String("tostring(" + Field(kCorpse, "isCorpse") + ")"), "true");
    EXPECT_EQ(String("tostring(" + Field(kBag, "isCorpse") + ")"), "true");
    EXPECT_EQ(String("tostring(" + Field(0x4004, "isCorpse") + ")"), "false");
}

TEST_F(ContainerModel, NoContainerWritesNothing)
{
    AddObject(0x5001, 0x0F0E, nullptr);
    Listen(8);
    ASSERT_TRUE(Run("RegisterWindowData(8, 20481)"));
    qm_minimodels::UpdateMiniModel(&Table(), 8, 0x5001);
    EXPECT_EQ(Heard(), "");
    EXPECT_TRUE(IsNil("WindowData.ContainerWindow[20481]"));
}

TEST_F(ContainerModel, OneUnregistrationEndsEveryWindowsRegistrationAndReleasesTheView)
{
    auto pack = AddObject(kPack, 0x0E75, nullptr);
    auto container = MakeContainer(pack, 0x3C);
    container->SetOpened(true);
    const std::string id = std::to_string(kPack);

    ASSERT_TRUE(Run("RegisterWindowData(8, " + id + ")"));
    ASSERT_TRUE(Run("RegisterWindowData(8, " + id + ")"));
    EXPECT_EQ(views.calls, (std::vector<std::string>{"create " + id}));
    EXPECT_EQ(Model(8).GetRegistrationCount(kPack), 2u);

    ASSERT_TRUE(Run("UnregisterWindowData(8, " + id + ")"));
    EXPECT_FALSE(Model(8).IsRegistered(kPack));
    EXPECT_TRUE(IsNil("WindowData.ContainerWindow[" + id + "]"));
    EXPECT_EQ(views.calls, (std::vector<std::string>{"create " + id, "release " + id}));
    // The second window's unregistration finds nothing left.
    ASSERT_TRUE(Run("UnregisterWindowData(8, " + id + ")"));
    EXPECT_EQ(views.calls.size(), 2u);
}

TEST_F(ContainerModel, AContainerNotOpenedByTheServerGetsNoView)
{
    auto pack = AddObject(kPack, 0x0E75, nullptr);
    MakeContainer(pack, 0x3C);
    ASSERT_TRUE(Run("RegisterWindowData(8, " + std::to_string(kPack) + ")"));
    ASSERT_TRUE(Run("RegisterWindowData(8, 12345)"));
    EXPECT_TRUE(views.calls.empty());
}
} // namespace
} // namespace ContainerModelTest

// The drag slot: presses becoming drags, the quantity window, pick-up refusals, the messages and
// the drop targets, with an injected clock, cursor and neighbours.
#include "../minimodels/MiniModelTestSupport.h"

#include "files/gamedata/GameData.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/items/DragSlot.h"
#include "game_ui/items/DragSlotServices.h"
#include "net/core/QMNetMessage.h"
#include "tests/support/ScopedServices.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <cstring>
#include <optional>

namespace DragSlotTest
{
namespace
{
using namespace MiniModelTest;
using namespace qm_items;

constexpr uint32_t kPlayer = 0x1001;
constexpr uint32_t kStack = 0x4001;
constexpr uint32_t kPack = 0x4002;
constexpr uint32_t kSword = 0x4003;
constexpr uint32_t kLayoutGump = 0x3C;

class TestAction final : public qm_actions::QMUserAction
{
public:
    explicit TestAction(int32_t type) : m_type(type) {}
    bool HasTargetType() const override { return true; }
    int32_t GetType() const override { return m_type; }
    int32_t Execute(float, bool) override { return qm_actions::kExecuteFinished; }

private:
    int32_t m_type;
};

class TestNeighbours final : public IDragSlotShell,
                             public IDragSlotArt,
                             public IDragSlotWorld,
                             public IDragSlotUserActions,
                             public IDragSlotHotbar
{
public:
    double GetTimeSeconds() override { return now; }
    bool GetCursorPosition(int32_t& x, int32_t& y) override
    {
        x = cursorX;
        y = cursorY;
        return true;
    }
    bool IsShiftHeld() override { return shift; }
    bool HoldShiftToUnstack() override { return holdShift; }
    int32_t NextRandom() override { return randoms[randomIndex++ % 2]; }
    bool GetLegacyTileArtIcon(uint32_t artId, DragArtIcon& icon) override
    {
        ++iconReferences[artId];
        icon = DragArtIcon{"art" + std::to_string(artId), 44, 30};
        return true;
    }
    void ReleaseTileArtIcon(uint32_t artId) override { --iconReferences[artId]; }
    bool GetPickTarget(DragPickTarget& target) override
    {
        target = pick;
        return hasPick;
    }
    bool HasLineOfSight(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return sight; }
    int32_t GetTerrainAverageZ(int32_t, int32_t) override { return terrainZ; }
    void RestoreToContainer(const DragItemRecord& r) override
    {
        restores.push_back("container " + std::to_string(r.container));
    }
    void RestoreToWearer(const DragItemRecord& r) override
    {
        restores.push_back("wearer " + std::to_string(r.wearer));
    }
    void RestoreToGround(const DragItemRecord& r) override
    {
        restores.push_back("ground " + std::to_string(r.x));
    }
    UserActionPtr CreateAction(int32_t type) override { return std::make_shared<TestAction>(type); }
    UserActionPtr GetHotbarItem(int32_t hotbar, int32_t index) override
    {
        const auto found = hotbar_.find({hotbar, index});
        return found != hotbar_.end() ? found->second : nullptr;
    }
    void SetHotbarItem(int32_t hotbar, int32_t index, const UserActionPtr& action) override
    {
        hotbar_[{hotbar, index}] = action;
    }
    void RemoveHotbarItem(int32_t hotbar, int32_t index) override { hotbar_.erase({hotbar, index}); }

    double now = 100.0;
    int32_t cursorX = 50;
    int32_t cursorY = 60;
    bool shift = false;
    bool holdShift = false;
    int32_t randoms[2] = {0, 0};
    int randomIndex = 0;
    std::map<uint32_t, int> iconReferences;
    DragPickTarget pick;
    bool hasPick = false;
    bool sight = true;
    int32_t terrainZ = 0;
    std::vector<std::string> restores;
    std::map<std::pair<int32_t, int32_t>, UserActionPtr> hotbar_;
};

class DragSlotFixture : public MiniModelFixture
{
protected:
    void SetUp() override
    {
        MiniModelFixture::SetUp();
        ASSERT_TRUE(CreateGameServerConnection());
        dragSlots.emplace(drag);
        for (const char* name : {"DragWindowTemplate", "GenericQuantityWindowTemplate"})
            factory.templates[name] = [](const std::string& made)
            { return WindowTest::MakeDef(made, 40, 40); };
        slot = CreateDragSlot();
        slot->RegisterHandlers(ui->GetLuaHost());
        player = AddPlayer(kPlayer);
        player->SetPosition(QMCellPosition{100, 100, 0});
    }
    void TearDown() override
    {
        DestroyDragSlot();
        dragSlots.reset();
        ClearGameDataTable(GameDataTable::LegacyContainers);
        MiniModelFixture::TearDown();
    }
    std::shared_ptr<QMObject> AddItem(uint32_t id, uint32_t type, uint16_t amount, bool stacks,
                                      int32_t x = 101)
    {
        auto item = AddObject(id, type, nullptr);
        item->SetFlags(stacks ? 0x800 : 0);
        item->SetDisplayGraphic(type);
        item->SetAmount(amount);
        item->SetPosition(QMCellPosition{x, 100, 0});
        return item;
    }
    std::shared_ptr<QMObjectComponentContainer> MakeContainer(const std::shared_ptr<QMObject>& object)
    {
        auto container = std::make_shared<QMObjectComponentContainer>();
        container->Attach(object, nullptr);
        object->AddComponent(kComponentContainer, container);
        container->SetGumpId(kLayoutGump);
        return container;
    }
    // The bytes sent since the last call.
    Bytes TakeSent()
    {
        Bytes all = Sent();
        Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }
    bool HasWindow(const char* name) { return ui->FindWindow(name) != nullptr; }
    void Press(uint64_t id, int32_t source = kSourceObject)
    {
        slot->SetObjectMouseClickData(drag.cursorX, drag.cursorY, id, source);
    }

    TestNeighbours drag;
    std::optional<
        ScopedServices<IDragSlotShell, IDragSlotArt, IDragSlotWorld, IDragSlotUserActions, IDragSlotHotbar>>
        dragSlots;
    DragSlot* slot = nullptr;
    std::shared_ptr<QMObject> player;
    size_t m_seen = 0;
};

Bytes PickUpBytes(uint32_t id, uint16_t amount)
{
    return {0x07,        uint8_t(id >> 24),    uint8_t(id >> 16), uint8_t(id >> 8),
            uint8_t(id), uint8_t(amount >> 8), uint8_t(amount)};
}

Bytes DropBytes(uint32_t id, uint16_t x, uint16_t y, uint8_t z, uint8_t grid, uint32_t container)
{
    return {0x08,
            uint8_t(id >> 24),
            uint8_t(id >> 16),
            uint8_t(id >> 8),
            uint8_t(id),
            uint8_t(x >> 8),
            uint8_t(x),
            uint8_t(y >> 8),
            uint8_t(y),
            z,
            grid,
            uint8_t(container >> 24),
            uint8_t(container >> 16),
            uint8_t(container >> 8),
            uint8_t(container)};
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(DragSlotFixture, MessagesAreBuiltByteExact)
{
    auto pick = BuildPickUpItemRequest(0x40001234, 2);
    auto drop = BuildDropItemRequest(0x40001234, -1, -1, -1, -1, 0xFFFFFFFF);
    auto wear = BuildWearItemRequest(0x40001234, 5, 0x1001);
    const auto bytesOf = [](const QMNetMessageSendPtr& message)
    {
        const uint8_t* data = message->GetBuffer()->GetData();
        return Bytes(data, data + message->GetBuffer()->GetSize());
    };
    const Bytes pickBytes = bytesOf(pick);
    const Bytes dropBytes = bytesOf(drop);
    const Bytes wearBytes = bytesOf(wear);
    EXPECT_EQ(pickBytes, PickUpBytes(0x40001234, 2));
    EXPECT_EQ(dropBytes, DropBytes(0x40001234, 0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFFFFFFFF));
    EXPECT_EQ(wearBytes, (Bytes{0x13, 0x40, 0x00, 0x12, 0x34, 0x05, 0x00, 0x00, 0x10, 0x01}));
}

TEST_F(DragSlotFixture, AStackAsksForAQuantityOnceTheCursorMovesThreePixels)
{
    AddItem(kStack, 0x0EED, 5, true);
    Press(kStack);
    drag.cursorX += 2;
    slot->Update();
    EXPECT_FALSE(HasWindow("GenericQuantityWindow"));
    drag.cursorX += 1;
    slot->Update();
    EXPECT_TRUE(HasWindow("GenericQuantityWindow"));
    EXPECT_EQ(Number("SystemData.DragItem.GenericQuantity"), 5.0);
    EXPECT_TRUE(slot->IsQuantityPending());
    EXPECT_EQ(slot->GetClickData().kind, 0);

    ASSERT_TRUE(Run("DragSlotQuantityRequestResult(2)"));
    EXPECT_EQ(slot->GetState(), kDragItem);
    EXPECT_EQ(TakeSent(), PickUpBytes(kStack, 2));
    EXPECT_EQ(slot->GetRecord().dragAmount, 2);
    EXPECT_EQ(slot->GetRecord().objectAmount, 5);
    EXPECT_FALSE(slot->IsQuantityPending());
    EXPECT_TRUE(HasWindow("DragWindow"));
    // The dragged stack left the client's world.
    EXPECT_EQ(FindWorldObject(kStack), nullptr);
    EXPECT_EQ(Number("SystemData.DragItem.DragType"), 1.0);
    EXPECT_EQ(Number("SystemData.DragItem.itemId"), kStack);
    EXPECT_EQ(String("SystemData.DragItem.itemName"), "art3821");
    EXPECT_NEAR(Number("SystemData.DragItem.itemScale"), 1.2, 1e-6);
    EXPECT_NEAR(Number("SystemData.DragItem.itemWidth"), 44 * 1.2, 1e-4);
}

// The moves handled before a frame's check: their summed travel past 2 pixels starts the drag at
// once, whatever the cursor reads by then; travel back and forth within 2 pixels does not.
TEST_F(DragSlotFixture, MovesPastTwoPixelsStartTheDragBeforeTheFramesCheck)
{
    AddItem(kSword, 0x0F5E, 1, false);
    Press(kSword);
    slot->PointerMoved(2, 0);
    slot->PointerMoved(-2, 2);
    slot->PointerMoved(0, -1);
    EXPECT_EQ(slot->GetState(), kDragNone) << "travel of 0 across and 1 down";
    slot->PointerMoved(0, 2);
    EXPECT_EQ(slot->GetState(), kDragItem) << "3 down";
    EXPECT_EQ(TakeSent(), PickUpBytes(kSword, 1));
    EXPECT_EQ(slot->GetClickData().kind, 0);
    // No press: moves start nothing.
    slot->EndDrag();
    slot->PointerMoved(50, 50);
    EXPECT_EQ(slot->GetState(), kDragNone);
    // A new press starts its travel afresh.
    AddItem(kStack, 0x0EED, 5, true);
    drag.shift = true;
    Press(kStack);
    slot->PointerMoved(-2, 0);
    EXPECT_EQ(slot->GetState(), kDragNone);
    slot->PointerMoved(-1, 0);
    EXPECT_EQ(slot->GetState(), kDragItem);
}

TEST_F(DragSlotFixture, AnsweringZeroStartsNothingAndClosesTheWindowLater)
{
    AddItem(kStack, 0x0EED, 5, true);
    Press(kStack);
    drag.cursorY += 5;
    slot->Update();
    ASSERT_TRUE(HasWindow("GenericQuantityWindow"));
    ASSERT_TRUE(Run("DragSlotQuantityRequestResult(0)"));
    EXPECT_EQ(slot->GetState(), kDragNone);
    EXPECT_TRUE(TakeSent().empty());
    // Destroyed at the host's next update, since its own script gave the answer.
    EXPECT_TRUE(HasWindow("GenericQuantityWindow"));
    ui->Update(0.0f);
    EXPECT_FALSE(HasWindow("GenericQuantityWindow"));
}

struct ShiftCase
{
    bool shift;
    bool holdShift;
    bool asks;
};

class ShiftRules : public DragSlotFixture, public ::testing::WithParamInterface<ShiftCase>
{
};

TEST_P(ShiftRules, ShiftAndTheSettingDecideWhetherAQuantityIsAsked)
{
    AddItem(kStack, 0x0EED, 5, true);
    drag.shift = GetParam().shift;
    drag.holdShift = GetParam().holdShift;
    Press(kStack);
    drag.cursorX += 10;
    slot->Update();
    EXPECT_EQ(HasWindow("GenericQuantityWindow"), GetParam().asks);
    EXPECT_EQ(slot->GetState(), GetParam().asks ? kDragNone : kDragItem);
    EXPECT_EQ(TakeSent(), GetParam().asks ? Bytes() : PickUpBytes(kStack, 5));
}

INSTANTIATE_TEST_SUITE_P(DragSlot, ShiftRules,
                         ::testing::Values(ShiftCase{false, false, true}, ShiftCase{true, false, false},
                                           ShiftCase{false, true, false}, ShiftCase{true, true, true}));

TEST_F(DragSlotFixture, AHeldPressStartsAfterMoreThanTwoSeconds)
{
    AddItem(kSword, 0x0F5E, 1, false);
    Press(kSword);
    drag.now += 2.0;
    slot->Update();
    EXPECT_EQ(slot->GetState(), kDragNone);
    drag.now += 0.001;
    slot->Update();
    EXPECT_EQ(slot->GetState(), kDragItem);
    EXPECT_EQ(TakeSent(), PickUpBytes(kSword, 1));
}

TEST_F(DragSlotFixture, AMultiIsNeverPressedAndAGoneObjectKeepsThePress)
{
    auto house = AddItem(0x4444, 0x0064, 1, false);
    house->AddComponent(kComponentMulti,
                        std::make_shared<RecordingComponent>(kComponentMulti, objects.world.log));
    Press(0x4444);
    EXPECT_EQ(slot->GetClickData().kind, 0);
    Press(0x4999);
    drag.cursorX += 9;
    slot->Update();
    EXPECT_EQ(slot->GetClickData().kind, 1);
    EXPECT_EQ(slot->GetState(), kDragNone);
}

TEST_F(DragSlotFixture, AmountsOfZeroOrTooLargeDragTheWholeStack)
{
    AddItem(kStack, 0x0EED, 7, true);
    slot->StartItemDrag(kStack, 0);
    EXPECT_EQ(TakeSent(), PickUpBytes(kStack, 7));
    slot->EndDrag();
    AddItem(kStack, 0x0EED, 7, true);
    slot->StartItemDrag(kStack, 9);
    EXPECT_EQ(TakeSent(), PickUpBytes(kStack, 7));
}

TEST_F(DragSlotFixture, ForbiddenPickUpsChangeNothing)
{
    AddItem(0x5001, 8270, 1, false);
    AddItem(0x5002, 0x0F5E, 1, false, 109);
    AddMobile(0x5003, 10, 10)->SetPosition(QMCellPosition{101, 100, 0});
    auto heavy = AddItem(0x5004, 0x0A00, 1, false);
    objects.world.AddDefinition(0x0A00)->properties[kPropertyWeight] = 255;
    auto mobile = AddMobile(0x2002, 10, 10);
    mobile->SetPosition(QMCellPosition{101, 100, 0});
    auto equipment = std::make_shared<QMObjectComponentEquipment>();
    equipment->Attach(mobile, nullptr);
    mobile->AddComponent(kComponentEquipment, equipment);
    auto hair = AddItem(0x5005, 0x203B, 1, false);
    hair->SetWearerId(0x2002);
    equipment->SetLayerItem(0x5005, 11);

    for (uint32_t id : {0x5001u, 0x5002u, 0x5003u, 0x5004u, 0x5005u})
    {
        slot->StartItemDrag(id, 1);
        EXPECT_EQ(slot->GetState(), kDragNone) << id;
        EXPECT_NE(FindWorldObject(id), nullptr) << id;
    }
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_FALSE(HasWindow("DragWindow"));
}

struct RefusalCase
{
    Bytes message;
    bool restores;
};

class Refusals : public DragSlotFixture, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(Refusals, TheServersRefusalEndsTheDragAndPutsTheItemBack)
{
    files.clear();
    AddItem(kSword, 0x0F5E, 1, false);
    slot->StartItemDrag(kSword, 1);
    ASSERT_EQ(slot->GetState(), kDragItem);
    auto message = std::make_shared<QMNetMessageReceive>(MakeBuffer(GetParam().message), 1, 0x27);
    slot->OnPickUpRefused(message);
    EXPECT_EQ(slot->GetState(), kDragNone);
    EXPECT_EQ(Number("SystemData.DragItem.DragType"), 0.0);
    EXPECT_FALSE(HasWindow("DragWindow"));
    EXPECT_EQ(drag.iconReferences[0x0F5E], 0);
    EXPECT_EQ(drag.restores,
              GetParam().restores ? std::vector<std::string>{"ground 101"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(DragSlot, Refusals,
                         ::testing::Values(RefusalCase{{0x27, 5}, false}, RefusalCase{{0x27, 1}, true},
                                           RefusalCase{{0x27, 7}, true}, RefusalCase{{0x27}, true}));

TEST_F(DragSlotFixture, ContainerSlotsFollowTheLegacyLayoutWithTheRowOfTheNextSlot)
{
    const char table[] = "1,2,3,4,5,6\n60,44,65,186,159,Pack\n";
    ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::LegacyContainers, table, sizeof(table) - 1));
    ASSERT_NE(FindLegacyContainerRecord(kLayoutGump), nullptr);
    auto pack = AddItem(kPack, 0x0E75, 1, false);
    MakeContainer(pack);
    const auto layout = *FindLegacyContainerRecord(kLayoutGump);
    const int32_t cellW = (layout.right - layout.left) / 5;
    const int32_t cellH = static_cast<int32_t>(static_cast<float>(layout.bottom - layout.top) / 25.0f);
    ASSERT_TRUE(Run("SystemData.ActiveContainer = {}"));
    LuaVariablePath path;
    ASSERT_TRUE(ui->GetLuaHost()->MakeVariablePath(0, path, "SystemData.ActiveContainer.SlotsWide"));
    ScriptVarSetInt(path, 5);
    ASSERT_TRUE(ui->GetLuaHost()->MakeVariablePath(0, path, "SystemData.ActiveContainer.SlotsHigh"));
    ScriptVarSetInt(path, 25);

    struct
    {
        int slot;
        int column;
        int row;
    } cases[] = {{2, 1, 0}, {5, 4, 1}};
    for (const auto& c : cases)
    {
        AddItem(kSword, 0x0F5E, 1, false);
        slot->StartItemDrag(kSword, 1);
        TakeSent();
        ASSERT_TRUE(Run("DragSlotDropObjectToContainer(" + std::to_string(kPack) + ", " +
                        std::to_string(c.slot) + ")"));
        EXPECT_EQ(TakeSent(), DropBytes(kSword, uint16_t(layout.left + c.column * cellW),
                                        uint16_t(layout.top + c.row * cellH), 0, uint8_t(c.slot - 1), kPack))
            << c.slot;
        EXPECT_EQ(slot->GetState(), kDragNone);
    }
    // Slot 1: two random draws inside the width and height, measured from 0.
    drag.randoms[0] = 1000;
    drag.randoms[1] = 2000;
    AddItem(kSword, 0x0F5E, 1, false);
    slot->StartItemDrag(kSword, 1);
    TakeSent();
    ASSERT_TRUE(Run("DragSlotDropObjectToContainer(" + std::to_string(kPack) + ", 1)"));
    EXPECT_EQ(TakeSent(), DropBytes(kSword, uint16_t(1000 % (layout.right - layout.left)),
                                    uint16_t(2000 % (layout.bottom - layout.top)), 0, 0, kPack));
    // Positions far below the first drop as any position below it: the item keeps its own index.
    std::vector<Bytes> sent;
    for (const char* position : {"-1", "-2^31", "-1e30", "-1/0"})
    {
        drag.randomIndex = 0;
        AddItem(kSword, 0x0F5E, 1, false);
        slot->StartItemDrag(kSword, 1);
        TakeSent();
        ASSERT_TRUE(Run("DragSlotDropObjectToContainer(" + std::to_string(kPack) + ", " + position + ")"));
        sent.push_back(TakeSent());
    }
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], sent[0]) << i;
}

TEST_F(DragSlotFixture, ACancelledDragPutsTheItemBackAndEnds)
{
    auto pack = AddItem(kPack, 0x0E75, 1, false);
    MakeContainer(pack);
    auto sword = AddItem(kSword, 0x0F5E, 1, false, 44);
    sword->SetContainerId(kPack);
    sword->SetGridIndex(3);
    slot->StartItemDrag(kSword, 1);
    ASSERT_EQ(slot->GetState(), kDragItem);
    TakeSent();
    slot->CancelDrag();
    EXPECT_EQ(TakeSent(), DropBytes(kSword, 44, 100, 0, 3, kPack));
    EXPECT_EQ(slot->GetState(), kDragNone);
    EXPECT_FALSE(HasWindow("DragWindow"));

    // Nothing dragged: nothing to put back.
    slot->CancelDrag();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(slot->GetState(), kDragNone);
}

TEST_F(DragSlotFixture, AGridOfZeroWidthDropsAtTheLayoutsCorner)
{
    const char table[] = "1,2,3,4,5,6\n60,44,65,186,159,Pack\n";
    ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::LegacyContainers, table, sizeof(table) - 1));
    const auto layout = *FindLegacyContainerRecord(kLayoutGump);
    auto pack = AddItem(kPack, 0x0E75, 1, false);
    MakeContainer(pack);
    LuaVariablePath path;
    ASSERT_TRUE(ui->GetLuaHost()->MakeVariablePath(0, path, "SystemData.ActiveContainer.SlotsWide"));
    ScriptVarSetInt(path, 0);
    ASSERT_TRUE(ui->GetLuaHost()->MakeVariablePath(0, path, "SystemData.ActiveContainer.SlotsHigh"));
    ScriptVarSetInt(path, 0);
    AddItem(kSword, 0x0F5E, 1, false);
    slot->StartItemDrag(kSword, 1);
    TakeSent();
    ASSERT_TRUE(Run("DragSlotDropObjectToContainer(" + std::to_string(kPack) + ", 3)"));
    EXPECT_EQ(TakeSent(), DropBytes(kSword, uint16_t(layout.left), uint16_t(layout.top), 0, 2, kPack));
}

TEST_F(DragSlotFixture, AStackDroppedOnItsLikeGoesOntoIt)
{
    auto pack = AddItem(kPack, 0x0E75, 1, false);
    auto packContainer = MakeContainer(pack);
    auto target = AddItem(0x5010, 0x0EED, 3, true);
    target->SetPosition(QMCellPosition{33, 44, 0});
    target->SetGridIndex(6);
    packContainer->AddItem(0x5010);
    AddItem(kStack, 0x0EED, 5, true);
    slot->StartItemDrag(kStack, 5);
    TakeSent();
    EXPECT_TRUE(slot->DropObjectToObject(0x5010, 0, 0, 0));
    EXPECT_EQ(TakeSent(), DropBytes(kStack, 33, 44, 0, 6, 0x5010));
}

TEST_F(DragSlotFixture, MoveItemToContainerAsksForTheGivenAmount)
{
    auto pack = AddItem(kPack, 0x0E75, 1, false);
    MakeContainer(pack);
    struct
    {
        uint16_t stack;
        bool stacks;
        uint16_t asked;
        uint16_t sent;
    } cases[] = {{10, true, 4, 4}, {10, true, 12, 10}, {10, true, 0, 0}, {1, false, 3, 1}};
    for (const auto& c : cases)
    {
        AddItem(kStack, 0x0EED, c.stack, c.stacks);
        ASSERT_TRUE(Run("Moved = MoveItemToContainer(" + std::to_string(kStack) + ", " +
                        std::to_string(c.asked) + ", " + std::to_string(kPack) + ")"));
        EXPECT_EQ(String("Moved"), "true");
        EXPECT_EQ(TakeSent(),
                  Concat(PickUpBytes(kStack, c.sent), DropBytes(kStack, 0xFFFF, 0xFFFF, 0, 0, kPack)))
            << c.asked;
    }
    ASSERT_TRUE(Run("Moved = MoveItemToContainer(" + std::to_string(kStack) + ", 1, 12345)"));
    EXPECT_EQ(String("Moved"), "false");
}

TEST_F(DragSlotFixture, HotbarDropsSwapAndAnEmptyDropPicksUp)
{
    auto first = std::make_shared<TestAction>(1);
    auto second = std::make_shared<TestAction>(2);
    drag.hotbar_[{3, 1}] = first;
    slot->StartActionDrag(second);
    ASSERT_TRUE(Run("Dropped = DragSlotDropAction(3, 1, 0)"));
    EXPECT_EQ(String("Dropped"), "true");
    EXPECT_EQ(drag.GetHotbarItem(3, 1), second);
    EXPECT_EQ(slot->GetState(), kDragAction);
    EXPECT_EQ(slot->GetRecord().action, first);

    slot->EndDrag();
    ASSERT_TRUE(Run("DragSlotDropAction(3, 1, 0)"));
    EXPECT_EQ(drag.GetHotbarItem(3, 1), nullptr);
    EXPECT_EQ(slot->GetRecord().action, second);
    EXPECT_EQ(Number("SystemData.DragItem.DragType"), 2.0);
}

TEST_F(DragSlotFixture, AnItemFromTheGroundIsRefusedOnAHotbar)
{
    AddItem(kSword, 0x0F5E, 1, false);
    slot->StartItemDrag(kSword, 1);
    TakeSent();
    ASSERT_TRUE(Run("Dropped = DragSlotDropAction(3, 1, 0)"));
    EXPECT_EQ(String("Dropped"), "false");
    EXPECT_EQ(slot->GetState(), kDragItem);
    EXPECT_TRUE(drag.hotbar_.empty());
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(DragSlotFixture, AWorldDropOutOfReachIsSwallowed)
{
    AddItem(kSword, 0x0F5E, 1, false);
    slot->StartItemDrag(kSword, 1);
    TakeSent();
    auto floor = AddItem(0x6001, 0x0500, 1, false, 110);
    drag.hasPick = true;
    drag.pick.objects = {floor};
    drag.pick.x = 110;
    drag.pick.y = 100;
    EXPECT_TRUE(slot->DropOnWorld());
    EXPECT_EQ(slot->GetState(), kDragItem);
    EXPECT_TRUE(TakeSent().empty());

    // In reach on a surface: the surface's top.
    auto table = AddItem(0x6002, 0x0B3F, 1, false, 102);
    table->SetFlags(0x200);
    table->SetPosition(QMCellPosition{102, 100, 5});
    drag.pick.objects = {table};
    drag.pick.x = 102;
    EXPECT_TRUE(slot->DropOnWorld());
    EXPECT_EQ(slot->GetState(), kDragNone);
    EXPECT_EQ(TakeSent(), DropBytes(kSword, 102, 100, uint8_t(5 + table->GetHeight()), 0, 0xFFFFFFFF));
}

TEST_F(DragSlotFixture, BadScriptArgumentsDoNothing)
{
    AddItem(kStack, 0x0EED, 5, true);
    EXPECT_FALSE(Run("DragSlotAutoPickupObject('x')"));
    EXPECT_FALSE(Run("DragSlotQuantityRequestResult(1, 2)"));
    EXPECT_FALSE(Run("Moved = MoveItemToContainer(1)"));
    EXPECT_EQ(String("Moved"), "nil");
    EXPECT_TRUE(LogContains("Invalid Parameters to:"));
    EXPECT_TRUE(TakeSent().empty());
}
TEST_F(DragSlotFixture, TheServersAnswersReachTheSlotThroughTheConnection)
{
    AddItem(kSword, 0x0F5E, 1, false);
    slot->StartItemDrag(kSword, 1);
    ASSERT_EQ(slot->GetState(), kDragItem);
    ASSERT_TRUE(DispatchMessage(GetGameServerConnection()->GetHandlerMap(), 0x29,
                                std::make_shared<QMNetMessageReceive>(MakeBuffer({0x29}), 1, 0x29)));
    EXPECT_EQ(slot->GetState(), kDragNone);
    EXPECT_FALSE(HasWindow("DragWindow"));
}
} // namespace
} // namespace DragSlotTest

TEST(DefaultDragSlotNeighboursTest, TheTwoUserSettingsComeFromTheShell)
{
    struct SettingsShell final : qm_interface::IInterfaceSettings
    {
        bool IsHoldShiftToUnstack() override { return hold; }
        bool IsLegacyContainersEnabled() override { return legacy; }
        bool hold = false;
        bool legacy = false;
    } shell;
    const ScopedService<qm_interface::IInterfaceSettings> installed(&shell);
    qm_items::IDragSlotShell neighbours;
    for (const auto& [hold, legacy] : {std::pair{false, true}, std::pair{true, false}, std::pair{true, true}})
    {
        shell.hold = hold;
        shell.legacy = legacy;
        EXPECT_EQ(neighbours.HoldShiftToUnstack(), hold);
        EXPECT_EQ(neighbours.LegacyContainers(), legacy);
    }
}

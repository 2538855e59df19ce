// Drag and drop onto the hotbars through the services the client installs: dropped actions,
// macros and worn items fill a slot, a slot dragged elsewhere leaves it, and a dropped item
// answers the server's pending request for the next hotbar action.
#include "game_ui/hotbar/HotbarDragSlotItems.h"

#include "../minimodels/MiniModelTestSupport.h"
#include "game_ui/actions/UserActionServices.h"
#include "game_ui/hotbar/HotbarServices.h"
#include "game_ui/items/DragSlot.h"
#include "tests/game_ui/hotbar/HotbarFixture.h"
#include "tests/support/ScopedServices.h"
#include "world/objects/QMObjectComponentEquipment.h"

namespace HotbarDragSlotItemsTest
{
namespace
{
using namespace MiniModelTest;
using qm_actions::UserActionPtr;
using useractiontest::RecordingAction;

constexpr uint32_t kPlayer = 0x1001;
constexpr uint32_t kBandages = 0x4001;
constexpr uint32_t kBandageGraphic = 0x0E21;

// A clock and a cursor the test moves.
class MovingShell final : public qm_items::IDragSlotShell
{
public:
    double GetTimeSeconds() override { return now; }
    bool GetCursorPosition(int32_t& x, int32_t& y) override
    {
        x = cursorX;
        y = cursorY;
        return true;
    }
    double now = 10.0;
    int32_t cursorX = 50;
    int32_t cursorY = 60;
};

class HotbarDrops : public MiniModelFixture
{
protected:
    void SetUp() override
    {
        MiniModelFixture::SetUp();
        ASSERT_TRUE(CreateGameServerConnection());
        registry = &qm_actions::CreateUserActionRegistry();
        hotbars = &qm_hotbar::CreateHotbarSystem();
        qm_actions::InstallUserActionServices();
        qm_hotbar::InstallHotbarServices();
        slot = qm_items::CreateDragSlot();
    }
    void TearDown() override
    {
        qm_items::DestroyDragSlot();
        qm_hotbar::RemoveHotbarServices();
        qm_actions::RemoveUserActionServices();
        qm_hotbar::DestroyHotbarSystem();
        qm_actions::DestroyUserActionRegistry();
        MiniModelFixture::TearDown();
    }
    static std::shared_ptr<RecordingAction> Action(int32_t type, uint32_t id)
    {
        auto action = std::make_shared<RecordingAction>(type);
        action->SetId(id);
        return action;
    }
    // A stack of bandages the player wears on a layer, within reach.
    void WearBandages()
    {
        std::shared_ptr<QMObject> player = AddPlayer(kPlayer);
        player->SetPosition(QMCellPosition{100, 100, 0});
        auto equipment = std::make_shared<QMObjectComponentEquipment>();
        equipment->Attach(player, nullptr);
        player->AddComponent(kComponentEquipment, equipment);
        std::shared_ptr<QMObject> bandages = AddObject(kBandages, kBandageGraphic, nullptr);
        bandages->SetDisplayGraphic(kBandageGraphic);
        bandages->SetHue(0x21);
        bandages->SetAmount(1);
        bandages->SetPosition(QMCellPosition{100, 100, 0});
        bandages->SetWearerId(kPlayer);
        equipment->SetLayerItem(kBandages, 2);
    }

    useractiontest::RecordingFamily family;
    useractiontest::ScopedUserActionFamily plugged{&family};
    hotbartest::TestHotbarNeighbours neighbours;
    ScopedService<qm_hotbar::IHotbarNeighbours> installedNeighbours{&neighbours};
    MovingShell shell;
    ScopedService<qm_items::IDragSlotShell> installedShell{&shell};
    qm_actions::QMUserActionRegistry* registry = nullptr;
    qm_hotbar::HotbarSystem* hotbars = nullptr;
    qm_items::DragSlot* slot = nullptr;
};

struct DropCase
{
    const char* what;
    int32_t type;
    uint32_t id;
    int32_t storedType;
    bool sameObject;
};

TEST_F(HotbarDrops, ADroppedActionFillsTheSlotAndAMacroBecomesAReferenceToIt)
{
    const DropCase cases[] = {
        {"a spell", qm_actions::kTypeSpell, 4, qm_actions::kTypeSpell, true},
        {"a macro", qm_actions::kTypeMacro, 7, qm_actions::kTypeMacroReference, false},
        {"a macro reference", qm_actions::kTypeMacroReference, 8, qm_actions::kTypeMacroReference, true},
    };
    for (const DropCase& c : cases)
    {
        const UserActionPtr dragged = Action(c.type, c.id);
        dragged->SetIconId(30);
        slot->StartActionDrag(dragged);
        ASSERT_TRUE(slot->DropAction(1, 2, 0)) << c.what;
        const UserActionPtr stored = hotbars->GetItem(1, 2);
        ASSERT_NE(stored, nullptr) << c.what;
        EXPECT_EQ(stored->GetType(), c.storedType) << c.what;
        EXPECT_EQ(stored->GetId(), c.id) << c.what;
        EXPECT_EQ(stored->GetIconId(), 30u) << c.what;
        EXPECT_EQ(stored == dragged, c.sameObject) << c.what;
        hotbars->ClearItem(1, 2);
        slot->EndDrag();
    }
    EXPECT_TRUE(neighbours.requests.empty()) << "only a dropped item answers the server's request";
}

TEST_F(HotbarDrops, AnOccupiedSlotSwapsAndAnEmptyDropPicksTheActionUp)
{
    const UserActionPtr first = Action(qm_actions::kTypeSpell, 1);
    const UserActionPtr second = Action(qm_actions::kTypeSpell, 2);
    hotbars->SetItem(3, 1, first);
    slot->StartActionDrag(second);
    ASSERT_TRUE(slot->DropAction(3, 1, 0));
    EXPECT_EQ(hotbars->GetItem(3, 1), second);
    EXPECT_EQ(slot->GetRecord().action, first) << "the displaced action is dragged";

    slot->EndDrag();
    ASSERT_TRUE(slot->DropAction(3, 1, 0));
    EXPECT_EQ(hotbars->GetItem(3, 1), nullptr);
    EXPECT_TRUE(hotbars->GetHotbars().at(3).empty()) << "no empty handle is kept, so nothing is saved";
    EXPECT_EQ(slot->GetRecord().action, second);
}

TEST_F(HotbarDrops, ASlotDraggedElsewhereLeavesItsSlot)
{
    const UserActionPtr spell = Action(qm_actions::kTypeSpell, 5);
    hotbars->SetItem(1, 1, spell);
    slot->SetExistingActionMouseClickData(shell.cursorX, shell.cursorY, 1, 1, 0);
    slot->Update();
    EXPECT_EQ(hotbars->GetItem(1, 1), spell) << "a press that has not moved is not a drag";

    shell.cursorX += 3;
    slot->Update();
    EXPECT_EQ(slot->GetState(), qm_items::kDragAction);
    EXPECT_EQ(hotbars->GetItem(1, 1), nullptr);
    ASSERT_TRUE(slot->DropAction(2, 4, 0));
    EXPECT_EQ(hotbars->GetItem(2, 4), spell);
    EXPECT_EQ(slot->GetState(), qm_items::kDragNone);
}

TEST_F(HotbarDrops, AWornItemBecomesAUseByKindSlotAndAnswersThePendingRequestOnce)
{
    WearBandages();
    neighbours.requestPending = true;
    slot->StartItemDrag(kBandages, 1);
    ASSERT_EQ(slot->GetState(), qm_items::kDragItem);
    ASSERT_TRUE(slot->DropAction(1, 3, 0));
    const UserActionPtr stored = hotbars->GetItem(1, 3);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetType(), qm_actions::kTypeUseObjectType);
    EXPECT_EQ(stored->GetId(), (kBandageGraphic << 16) | 0x21u);
    EXPECT_TRUE(hotbars->IsBandageItem(1, 3));
    EXPECT_EQ(neighbours.requests,
              (std::vector<std::pair<uint32_t, uint32_t>>{{qm_actions::kTypeUseObjectType, kBandages}}));

    WearBandages(); // the pick-up took them out of the world until the server answers
    slot->StartItemDrag(kBandages, 1);
    ASSERT_EQ(slot->GetState(), qm_items::kDragItem);
    ASSERT_TRUE(slot->DropAction(1, 4, 0));
    EXPECT_NE(hotbars->GetItem(1, 4), nullptr);
    EXPECT_EQ(neighbours.requests.size(), 1u) << "the request was answered and disarmed";
}

TEST_F(HotbarDrops, AUseItemSlotIsABandageWhenItsItemIs)
{
    WearBandages();
    hotbars->SetItem(1, 6, Action(qm_actions::kTypeUseItem, kBandages));
    hotbars->SetItem(1, 7, Action(qm_actions::kTypeUseItem, kPlayer));
    EXPECT_TRUE(hotbars->IsBandageItem(1, 6));
    EXPECT_FALSE(hotbars->IsBandageItem(1, 7));
}

} // namespace
} // namespace HotbarDragSlotItemsTest

// The user actions' services around them: the interface's life cycle parts, the input routing's
// start by type, the drag slot's new actions and the key actions' three calls.
#include "game_ui/actions/UserActionServices.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "tests/support/game_ui/RecordingUserActions.h"

#include <gtest/gtest.h>

namespace
{
using namespace useractiontest;

class UserActionServices : public ::testing::Test
{
protected:
    void SetUp() override { qm_actions::InstallUserActionServices(); }
    void TearDown() override
    {
        qm_actions::RemoveUserActionServices();
        qm_actions::DestroyUserActionRegistry();
    }

    RecordingFamily family;
    ScopedUserActionFamily plugged{&family};
};

TEST_F(UserActionServices, TheLifeCyclePartsRunTheRegistryHotbarsAndMacros)
{
    qm_actions::UserActionInterfaceParts parts;
    parts.UpdateActiveAction(0.1f);
    parts.CreateUserActionRegistry();
    ASSERT_NE(qm_actions::GetUserActionRegistry(), nullptr);
    auto action = std::make_shared<RecordingAction>(1);
    action->results = {qm_actions::kExecuteRunning};
    qm_actions::GetUserActionRegistry()->SetActiveAction(action);
    parts.UpdateActiveAction(0.5f);
    parts.UpdateActiveAction(0.25f);
    ASSERT_EQ(action->steps.size(), 2u);
    EXPECT_FLOAT_EQ(action->steps[1].elapsedSeconds, 0.25f);
    parts.DestroyUserActionRegistry();
    EXPECT_EQ(qm_actions::GetUserActionRegistry(), nullptr);
    parts.UpdateActiveAction(0.1f);

    parts.RegisterHotbarHandlers();
    parts.PublishHotbarIds();
    parts.UnregisterHotbarHandlers();
    parts.CreateHotbarSystem();
    ASSERT_NE(qm_hotbar::GetHotbarSystem(), nullptr);
    parts.RegisterHotbarHandlers();
    EXPECT_EQ(qm_hotbar::GetHotbarSystem()->GetHotbars().count(1), 1u);
    qm_hotbar::GetHotbarSystem()->SetDefaultBindings();
    parts.UnregisterHotbarHandlers();
    EXPECT_TRUE(qm_hotbar::GetHotbarSystem()->GetHotbars().empty());
    EXPECT_TRUE(qm_hotbar::GetHotbarSystem()->GetBindings().empty());
    parts.DestroyHotbarSystem();
    EXPECT_EQ(qm_hotbar::GetHotbarSystem(), nullptr);
    parts.CreateMacroList();
    ASSERT_NE(qm_actions::GetMacroSystem(), nullptr);
    qm_actions::GetMacroSystem()->AddMacro();
    parts.ClearMacroList();
    EXPECT_EQ(qm_actions::GetMacroSystem()->GetNumMacros(), 0u);
    parts.DestroyMacroList();
    EXPECT_EQ(qm_actions::GetMacroSystem(), nullptr);
    parts.RequestAllNames();
}

TEST_F(UserActionServices, ActionsStartedByTypeRunThroughTheRegistry)
{
    qm_interface::IInterfaceInputUserActions& input = GetService<qm_interface::IInterfaceInputUserActions>();
    input.StartUserAction(29);
    EXPECT_EQ(qm_actions::GetActiveUserActionType(), -1) << "no registry";
    qm_actions::CreateUserActionRegistry();
    input.StartUserAction(58);
    EXPECT_EQ(qm_actions::GetActiveUserActionType(), -1) << "no factory";
    qm_actions::StartUserActionOfType(96);
    input.StartUserAction(29);
    EXPECT_EQ(qm_actions::GetActiveUserActionType(), 96);
    const std::shared_ptr<RecordingAction> reference = family.factories.at(96)->made.back().lock();
    ASSERT_NE(reference, nullptr);
    reference->finalResult = qm_actions::kExecuteRunning;
    qm_actions::InterruptActiveUserAction();
    qm_actions::GetUserActionRegistry()->Update(0.1f);
    ASSERT_EQ(reference->steps.size(), 1u);
    EXPECT_TRUE(reference->steps[0].interrupt);
    const std::shared_ptr<RecordingAction> waiting = family.factories.at(29)->made.back().lock();
    ASSERT_NE(waiting, nullptr) << "the second start waits";
    EXPECT_EQ(qm_actions::GetUserActionRegistry()->GetPendingAction(), waiting);
}

TEST_F(UserActionServices, TheDragSlotsNewActionsComeFromTheRegistrysFactories)
{
    qm_items::IDragSlotUserActions& drag = GetService<qm_items::IDragSlotUserActions>();
    EXPECT_EQ(drag.CreateAction(5), nullptr) << "no registry";
    qm_actions::CreateUserActionRegistry();
    const UserActionPtr made = drag.CreateAction(5);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), 5);
    EXPECT_EQ(drag.CreateAction(0), nullptr);
    EXPECT_FALSE(drag.IsUiActionRequestPending()) << "the UI action requests keep their default";
    qm_actions::RemoveUserActionServices();
    EXPECT_EQ(GetService<qm_items::IDragSlotUserActions>().CreateAction(5), nullptr);
}
} // namespace

// The user-action registry as the client wires it: made by the interface start with the shell's
// services installed, stepped once per interface update, reached by the key actions (a started
// action, CANCEL on a running macro reference) and released with the interface.
#include "tests/app/ShellTestFixture.h"

#include "app/settings/SettingsServices.h"
#include "app/shell/AppInterfaceShell.h"
#include "app/shell/ProcessServices.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/interface/GameInterface.h"
#include "render/world/KeyActionServices.h"
#include "render/world/QMKeyActions.h"
#include "script/LuaScriptHost.h"
#include "tests/support/game_ui/RecordingUserActions.h"
#include "ui/core/CorvelInterface.h"

#include <gtest/gtest.h>

namespace
{
using namespace useractiontest;

constexpr uint16_t kCursorTargetSelfKey = 59; // starts type 29
constexpr int32_t kCursorTargetSelf = 29;

class UserActionWiring : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The client starts the engine before the interface, whose start makes engine textures.
        StartEngine();
        InstallProcessServices();
        InstallAppInterfaceShell();
        qm_interface::InitializeInterface();
    }
    void TearDown() override
    {
        qm_interface::ShutdownInterface();
        RemoveAppInterfaceShell();
        ShellTest::TearDown();
    }

    static qm_actions::QMUserActionRegistry& Registry() { return *qm_actions::GetUserActionRegistry(); }
    // The last action the factory of that type made.
    std::shared_ptr<RecordingAction> Made(int32_t type)
    {
        const auto& made = family.factories.at(type)->made;
        return made.empty() ? nullptr : made.back().lock();
    }

    RecordingFamily family;
    ScopedUserActionFamily plugged{&family};
};

TEST_F(UserActionWiring, TheInterfaceStartMakesTheRegistryWithItsFunctionsAndConstants)
{
    ASSERT_NE(qm_actions::GetUserActionRegistry(), nullptr);
    EXPECT_NE(Registry().GetFactory(kCursorTargetSelf), nullptr);
    LuaScriptHost* host = CorvUi::CorvelInterface::Get()->GetLuaHost();
    const std::string code = "Seen = type(UserActionGetIconId) .. ' ' .. SystemData.UserAction.TYPE_MACRO";
    ASSERT_TRUE(host->RunString(code.c_str(), code.size(), "test"));
    LuaVariablePath path;
    LuaData seen;
    ASSERT_TRUE(host->MakeVariablePath(0, path, "Seen"));
    ASSERT_TRUE(host->ReadAtPath(path, LuaData::kString, seen));
    EXPECT_EQ(seen.GetString(), "function 97");
}

TEST_F(UserActionWiring, AnActionStartedByAKeyIsSteppedOncePerInterfaceUpdateUntilItEnds)
{
    GetInGameActionHandler().ProcessAction(kCursorTargetSelfKey, true);
    const std::shared_ptr<RecordingAction> action = Made(kCursorTargetSelf);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(GetService<IKeyActionServices>().GetActiveUserActionType(), kCursorTargetSelf);
    action->results = {qm_actions::kExecuteRunning, qm_actions::kExecuteRunning};
    for (int frame = 0; frame < 4; ++frame)
        qm_interface::UpdateInterface(0.05f);
    ASSERT_EQ(action->steps.size(), 3u);
    EXPECT_FLOAT_EQ(action->steps[2].elapsedSeconds, 0.05f);
    EXPECT_EQ(GetService<IKeyActionServices>().GetActiveUserActionType(), -1);
}

TEST_F(UserActionWiring, AnActionItsOwnerReleasesWhileItRunsIsKeptUntilItEnds)
{
    TestActionItems items;
    ScopedActionItems installed(items);
    auto slot = std::make_shared<RecordingAction>(1);
    slot->results = {qm_actions::kExecuteRunning, qm_actions::kExecuteRunning};
    std::weak_ptr<RecordingAction> alive = slot;
    items.hotbar[{1, 1}] = slot;
    Registry().SetActiveAction(qm_actions::FindUserAction(1, 1, 0));
    qm_interface::UpdateInterface(0.05f);
    items.hotbar.clear();
    slot.reset();
    qm_interface::UpdateInterface(0.05f);
    ASSERT_FALSE(alive.expired());
    qm_interface::UpdateInterface(0.05f);
    EXPECT_TRUE(alive.expired());
}

TEST_F(UserActionWiring, CancelInterruptsOnlyARunningMacroReference)
{
    auto macro = std::make_shared<RecordingAction>(qm_actions::kTypeMacro);
    macro->finalResult = qm_actions::kExecuteRunning;
    Registry().SetActiveAction(macro);
    GetInGameActionHandler().ProcessAction(key_actions::kCancel, true);
    qm_interface::UpdateInterface(0.05f);
    ASSERT_EQ(macro->steps.size(), 1u);
    EXPECT_FALSE(macro->steps[0].interrupt) << "CANCEL did its ordinary work";

    macro->finalResult = qm_actions::kExecuteFinished;
    qm_interface::UpdateInterface(0.05f);
    auto reference = std::make_shared<RecordingAction>(qm_actions::kTypeMacroReference);
    reference->finalResult = qm_actions::kExecuteRunning;
    Registry().SetActiveAction(reference);
    GetInGameActionHandler().ProcessAction(key_actions::kCancel, true);
    qm_interface::UpdateInterface(0.05f);
    qm_interface::UpdateInterface(0.05f);
    ASSERT_EQ(reference->steps.size(), 2u);
    EXPECT_TRUE(reference->steps[0].interrupt);
    EXPECT_FALSE(reference->steps[1].interrupt);
}

TEST_F(UserActionWiring, ShutdownReleasesTheRunningAndTheWaitingAction)
{
    auto running = std::make_shared<RecordingAction>(1);
    running->finalResult = qm_actions::kExecuteRunning;
    Registry().SetActiveAction(running);
    GetInGameActionHandler().ProcessAction(kCursorTargetSelfKey, true);
    std::weak_ptr<RecordingAction> waiting = Made(kCursorTargetSelf);
    ASSERT_FALSE(waiting.expired());
    EXPECT_EQ(Registry().GetPendingAction(), waiting.lock());
    std::weak_ptr<RecordingAction> runningAlive = running;
    running.reset();
    qm_interface::ShutdownInterface();
    EXPECT_EQ(qm_actions::GetUserActionRegistry(), nullptr);
    EXPECT_TRUE(runningAlive.expired());
    EXPECT_TRUE(waiting.expired());
}

TEST_F(UserActionWiring, AReopenedPaperdollBecomesAUseItemAction)
{
    GetService<ISettingsUserActions>().SetPendingUseItem(0);
    EXPECT_EQ(Made(qm_actions::kTypeUseItem), nullptr) << "no object, no action";
    GetService<ISettingsUserActions>().SetPendingUseItem(0x1234);
    const std::shared_ptr<RecordingAction> use = Made(qm_actions::kTypeUseItem);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->GetId(), 0x1234u);
    EXPECT_EQ(Registry().GetActiveAction(), use);
}

TEST_F(UserActionWiring, TheInterfaceStartRegistersTheActingFunctionsAndResourceNumbers)
{
    LuaScriptHost* host = CorvUi::CorvelInterface::Get()->GetLuaHost();
    const std::string code =
        "Seen = type(UserActionCastSpell) .. ' ' .. type(UserActionTargetByResourceGetResourceType)"
        " .. ' ' .. SystemData.UserAction.ERESOURCE_WATER";
    ASSERT_TRUE(host->RunString(code.c_str(), code.size(), "test"));
    LuaVariablePath path;
    LuaData seen;
    ASSERT_TRUE(host->MakeVariablePath(0, path, "Seen"));
    ASSERT_TRUE(host->ReadAtPath(path, LuaData::kString, seen));
    EXPECT_EQ(seen.GetString(), "function function 5");
}
} // namespace

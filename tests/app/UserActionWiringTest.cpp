// The user-action registry as the client wires it: made by the interface start with the shell's
// services installed, stepped once per interface update, reached by the key actions (a started
// action, CANCEL on a running macro reference) and released with the interface; and the macro
// list as the settings reach it.
#include "tests/app/ShellTestFixture.h"

#include "app/input/KeyBindingText.h"
#include "app/input/KeyBindings.h"
#include "app/settings/SettingsServices.h"
#include "app/shell/AppInterfaceShell.h"
#include "app/shell/ProcessServices.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/interface/GameInterface.h"
#include "render/world/KeyActionServices.h"
#include "render/world/QMKeyActions.h"
#include "script/LuaScriptHost.h"
#include "tests/support/game_ui/RecordingUserActions.h"
#include "ui/core/CorvelInterface.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

namespace
{
using namespace useractiontest;

constexpr uint16_t kCursorTargetSelfKey = 59; // starts type 29
constexpr int32_t kCursorTargetSelf = 29;

// The interface started as the client starts it, with the shell's services installed.
class StartedInterface : public ShellTest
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
};

class UserActionWiring : public StartedInterface
{
protected:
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

// The macro list in a started interface, with the game's own families: loaded from and saved into
// the character file's "Macros" element, searched for a key binding's owner and filled by the
// legacy import.
class MacroWiring : public StartedInterface
{
protected:
    static qm_actions::MacroSystem& Macros() { return *qm_actions::GetMacroSystem(); }
    static std::shared_ptr<qm_actions::QMUserActionMacro> MacroAt(uint32_t position)
    {
        return std::dynamic_pointer_cast<qm_actions::QMUserActionMacro>(Macros().GetMacroByIndex(position));
    }
    static KeyBinding Binding(const char* text)
    {
        KeyBinding binding;
        EXPECT_TRUE(input::ParseKeyBindingText(text, binding)) << text;
        return binding;
    }
};

TEST_F(MacroWiring, TheCharactersMacrosElementLoadsAndSavesTheList)
{
    TiXmlDocument saved;
    saved.Parse(R"(<Macros><UserAction type="Macro" id="4" name="Greet" repeatEnabled="false" )"
                R"(repeatCount="1" binding="F3"><UserAction type="Bow" id="0" /></UserAction></Macros>)");
    ASSERT_NE(saved.RootElement(), nullptr);
    GetService<ISettingsUserActions>().ReadMacros(saved.RootElement());
    GetService<ISettingsUserActions>().ReadMacros(nullptr);
    ASSERT_EQ(Macros().GetNumMacros(), 1u);
    ASSERT_NE(MacroAt(1), nullptr);
    EXPECT_EQ(MacroAt(1)->GetName(), u"Greet");
    EXPECT_EQ(MacroAt(1)->GetBindingText(), u"F3");

    TiXmlElement written("Macros");
    GetService<ISettingsUserActions>().WriteMacros(written);
    const TiXmlElement* macro = written.FirstChildElement("UserAction");
    ASSERT_NE(macro, nullptr);
    EXPECT_STREQ(macro->Attribute("type"), "Macro");
    EXPECT_STREQ(macro->Attribute("name"), "Greet");
    EXPECT_STREQ(macro->Attribute("binding"), "F3");
    ASSERT_NE(macro->FirstChildElement("UserAction"), nullptr);
    EXPECT_STREQ(macro->FirstChildElement("UserAction")->Attribute("type"), "Bow");
    EXPECT_EQ(macro->NextSiblingElement("UserAction"), nullptr);
}

TEST_F(MacroWiring, AKeyBindingAMacroHoldsIsOwnedByTheMacroList)
{
    Macros().AddMacro();
    Macros().AddMacro();
    MacroAt(2)->SetBindingText(u"Left Control+R");
    const KeyBinding chord = Binding("Left Control+R");

    int32_t macroId = 0;
    EXPECT_TRUE(GetService<ISettingsUserActions>().FindMacroKeyBinding(chord, macroId));
    EXPECT_EQ(macroId, static_cast<int32_t>(MacroAt(2)->GetId()));
    int32_t hotbarId = 0;
    int32_t itemIndex = 0;
    int32_t kind = 0;
    ASSERT_TRUE(FindKeyBindingOwner(chord, false, hotbarId, itemIndex, kind));
    EXPECT_EQ(kind, input::kOwnerMacro);
    EXPECT_EQ(hotbarId, qm_actions::kStaticMacroId);
    EXPECT_EQ(itemIndex, macroId);

    macroId = -1;
    EXPECT_FALSE(GetService<ISettingsUserActions>().FindMacroKeyBinding(Binding("Left Control+T"), macroId));
    EXPECT_EQ(macroId, -1) << "no owner, no id";
}

TEST_F(MacroWiring, WithoutALoginTheLegacyImportAddsNothing)
{
    GetService<ISettingsUserActions>().ImportLegacyMacros();
    EXPECT_EQ(Macros().GetNumMacros(), 0u);
}

TEST_F(MacroWiring, AfterTheInterfaceShutdownTheSettingsFindNoMacros)
{
    Macros().AddMacro();
    MacroAt(1)->SetBindingText(u"F5");
    qm_interface::ShutdownInterface();
    int32_t macroId = 0;
    EXPECT_FALSE(GetService<ISettingsUserActions>().FindMacroKeyBinding(Binding("F5"), macroId));
    TiXmlElement written("Macros");
    GetService<ISettingsUserActions>().WriteMacros(written);
    EXPECT_EQ(written.FirstChildElement(), nullptr);
    GetService<ISettingsUserActions>().ImportLegacyMacros();
    qm_interface::InitializeInterface();
}
} // namespace

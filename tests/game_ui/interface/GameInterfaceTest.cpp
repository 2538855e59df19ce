// The interface's start-up, per-frame update, reload and shutdown, with recording neighbours.
#include "InterfaceTestShell.h"

#include "files/fs/FileSystem.h"

#include "game_ui/interface/InterfaceEventIds.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "script/ScriptVarSetters.h"
#include "ui/UiRenderHost.h"
#include "ui/core/Window.h"
#include "ui/mods/UiModuleManager.h"

#include <fstream>

namespace InterfaceLifeTest
{
namespace
{
const std::vector<std::string> kStartUpOrder = {
    "CreateHotbarSystem",
    "RegisterHotbarHandlers",
    "CreateMacroList",
    "CreateUserActionRegistry",
    "CreateDragSlot",
    "ApplyKeyBindings",
    "RegisterCharacterHandler",
    "RegisterRawDeviceHandler 1",
    "RegisterRawDeviceHandler 2",
    "RegisterRawDeviceHandler 3",
    "SubscribeDeviceLost",
    "PublishSettings",
    "BindDamageNumberData",
    "RegisterLuaFunctions",
    "RegisterShellLuaFunctions",
    "CreateGenericGumpData",
    "CreateSkillSystemData",
    "CreateBuffList",
    "BindBuffVariables",
    "RegisterHasEntitlement",
    "RegisterAbilityFunctions",
    "RegisterRadarFunctions",
    "CreateRadarTexture",
    "LoadManagedTextures",
    "InterfaceCore.Initialize",
};
} // namespace

TEST_F(InterfaceLife, StartUpRunsItsStepsInOrderAndTheScriptsSeeEveryVariable)
{
    shell.modes = {{800, 600, 1}, {1024, 768, 0}, {1280, 1024, 3}};
    qm_interface::InitializeInterface();
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(recorder.GetCallLog(), kStartUpOrder);

    EXPECT_EQ(ui->GetDefaultSticky(), 1);
    EXPECT_TRUE(ui->GetTopLevelPassThrough());
    EXPECT_EQ(ui->GetScreenWidth(), 1024.0f);
    EXPECT_EQ(ui->GetScreenHeight(), 768.0f);
    EXPECT_EQ(ui->GetWindowIdFirst(), 100);
    EXPECT_EQ(ui->GetWindowIdLast(), 200);
    EXPECT_EQ(ui->GetWindowShaders().count("QMSpriteUIShader"), 1u);
    EXPECT_EQ(GetScriptVarHost(), ui->GetLuaHost());
    // The UI host made the mod manager; the start gave it the user's UI folder as its root.
    ASSERT_NE(CorvUi::UiModuleManager::Get(), nullptr);
    EXPECT_EQ(CorvUi::UiModuleManager::Get()->GetSettingsPath(), shell.userFolder);

    EXPECT_EQ(Read("SeenMacro", LuaData::kNumber).GetNumber(), 3.0);
    EXPECT_EQ(Read("SeenUpdateInstance", LuaData::kNumber).GetNumber(), 0.0);
    EXPECT_EQ(Read("SeenPlayerStatusEvent", LuaData::kNumber).GetNumber(), 0x50001)
        << "the mini-models exist before the scripts run";
    EXPECT_EQ(Read("SeenRegisterWindowData", LuaData::kString).GetString(), "function");
    EXPECT_EQ(Read("SeenTextArrived", LuaData::kNumber).GetNumber(), 0x30005);
    EXPECT_EQ(Read("SeenCustomUIs", LuaData::kNumber).GetNumber(), 1.0) << "the standard interface alone";
    EXPECT_EQ(Read("SeenChatFilterGM", LuaData::kNumber).GetNumber(), 13.0);
    EXPECT_NE(ui->FindTextLog("Chat"), nullptr);
    ASSERT_TRUE(Run("W1, W2, WN = SeenWidths[1], SeenWidths[2], #SeenWidths; H2 = SeenHeights[2]"));
    EXPECT_EQ(Read("WN", LuaData::kNumber).GetNumber(), 2.0) << "only modes with flag bit 0";
    EXPECT_EQ(Read("W1", LuaData::kNumber).GetNumber(), 800.0);
    EXPECT_EQ(Read("W2", LuaData::kNumber).GetNumber(), 1280.0);
    EXPECT_EQ(Read("H2", LuaData::kNumber).GetNumber(), 1024.0);
    ASSERT_TRUE(
        Run("Filters = DevData.DebugWindow.luaFilters; F1, F5, FN = Filters[1], Filters[5], #Filters"));
    EXPECT_TRUE(Read("F1", LuaData::kBoolean).GetBoolean());
    EXPECT_FALSE(Read("F5", LuaData::kBoolean).GetBoolean());
    EXPECT_EQ(Read("FN", LuaData::kNumber).GetNumber(), 7.0);
    ASSERT_TRUE(Run("Scale = SystemData.FreeformInventory.Scale"));
    EXPECT_EQ(Read("Scale", LuaData::kNumber).GetNumber(), static_cast<double>(1.2f));
}

TEST_F(InterfaceLife, WithoutOfferedModesBothResolutionTablesAreEmpty)
{
    shell.modes = {{800, 600, 0}, {1024, 768, 2}};
    qm_interface::InitializeInterface();
    ASSERT_TRUE(Run("WN, HN = #SeenWidths, #SeenHeights"));
    EXPECT_EQ(Read("WN", LuaData::kNumber).GetNumber(), 0.0);
    EXPECT_EQ(Read("HN", LuaData::kNumber).GetNumber(), 0.0);
}

TEST_F(InterfaceLife, ASecondStartUpReusesTheHost)
{
    qm_interface::InitializeInterface();
    CorvUi::CorvelInterface* first = CorvUi::CorvelInterface::Get();
    LuaScriptHost* firstHost = first->GetLuaHost();
    qm_interface::InitializeInterface();
    EXPECT_EQ(CorvUi::CorvelInterface::Get(), first);
    EXPECT_EQ(CorvUi::CorvelInterface::Get()->GetLuaHost(), firstHost);
    EXPECT_EQ(qm_interface::GetInterfaceHost(), first);
}

TEST_F(InterfaceLife, TheInterfaceEventProcessorHearsEachOfItsIdsOnce)
{
    qm_interface::InitializeInterface();
    const void* tag = qm_interface::GetInterfaceOwnerTag();
    for (const qm_interface::NamedEventId& event : qm_interface::kInterfaceProcessorEvents)
    {
        const auto& list = shell.bus.entries[event.id];
        EXPECT_EQ(
            std::count_if(list.begin(), list.end(), [tag](const auto& entry) { return entry.first == tag; }),
            1)
            << std::hex << event.id;
    }
    InterfaceTest::TestBus& bus = shell.bus;
    Event logOut(0x10004);
    bus.Dispatch(logOut);
    EXPECT_EQ(recorder.Count("ClearPartyMembers"), 1) << "the log-out ran once";
    EXPECT_EQ(Read("SystemData.Events.LOG_OUT", LuaData::kNumber).GetNumber(), 0x10004);
}

TEST_F(InterfaceLife, ALogOutAModAsksForInItsUpdateWaitsUntilNoScriptRuns)
{
    const std::filesystem::path root = shell.folder / "root";
    std::filesystem::create_directories(root / "UserInterface" / "Set" / "Quit");
    std::ofstream(root / "UserInterface" / "Set" / "Quit" / "Quit.mod")
        << R"(<ModuleFile><UiMod name="Quit"><OnUpdate><CallFunction name="Quit_Tick"/></OnUpdate></UiMod>)"
           R"(</ModuleFile>)";
    FileSystem::SetRootPath((root.string() + "/").c_str());
    qm_interface::InitializeInterface();
    // As the play state does when it is left: the interface, its mods and windows go.
    shell.changeToLoginState = []
    {
        if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
            ui->UnloadInterface();
    };
    for (int logOut = 1; logOut <= 2; ++logOut)
    {
        ASSERT_TRUE(Run("Quit_Ticks = 0 function Quit_Tick() Quit_Ticks = Quit_Ticks + 1 "
                        "BroadcastEvent(SystemData.Events.LOG_OUT) Quit_After = true end "
                        "ModuleLoad('UserInterface/Set/Quit/Quit.mod', towstring('S'), true) "
                        "ModulesInitializeAllEnabled()"));
        ASSERT_NE(CorvUi::UiModuleManager::Get()->FindModule("Quit"), nullptr);
        qm_interface::UpdateInterface(0.016f);
        // Asked inside the mod's update: nothing is unloaded under the running call.
        EXPECT_EQ(recorder.Count("ChangeToLoginState"), logOut - 1);
        EXPECT_EQ(Read("Quit_Ticks", LuaData::kNumber).GetNumber(), 1.0);
        EXPECT_TRUE(Read("Quit_After", LuaData::kBoolean).GetBoolean());
        // The next update logs out first thing; the mod is gone with the interface (and the
        // reload the log-out asks for gives the scripts a new state).
        qm_interface::UpdateInterface(0.016f);
        EXPECT_EQ(recorder.Count("ChangeToLoginState"), logOut);
        EXPECT_EQ(CorvUi::UiModuleManager::Get()->FindModule("Quit"), nullptr);
    }
    FileSystem::SetRootPath("");
}

TEST_F(InterfaceLife, SettingTheTextRaisesTextArrivedOnceAndTheTextIdNothing)
{
    qm_interface::InitializeInterface();
    LuaVariablePath text;
    ASSERT_TRUE(Host().MakeVariablePath(0, text, "SystemData.Text"));
    LuaVariablePath textId;
    ASSERT_TRUE(Host().MakeVariablePath(0, textId, "SystemData.TextID"));
    shell.bus.dispatched.clear();
    ASSERT_TRUE(Host().SetWString(text, u"Hello"));
    ASSERT_TRUE(ScriptVarSetInt(textId, 1042));
    EXPECT_EQ(std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), 0x30005u), 1);
    EXPECT_EQ(shell.bus.dispatched.size(), 1u) << "the text id raises nothing";
}

TEST_F(InterfaceLife, AHiddenInterfaceStillRunsActionsViewsAndContainersButNoScriptsOrPicking)
{
    qm_interface::InitializeInterface();
    shell.playing = true;
    CorvUi::CorvelInterface::Get()->SetHidden(true);
    recorder.Reset();
    qm_interface::UpdateInterface(0.02f);
    EXPECT_EQ(recorder.GetCallLog(),
              (std::vector<std::string>{"UpdateActiveAction", "RedrawDirtyFreeformViews",
                                        "UpdateContainerManager"}));
    EXPECT_EQ(Read("Updates", LuaData::kNumber).GetNumber(), 0.0);

    CorvUi::CorvelInterface::Get()->SetHidden(false);
    recorder.Reset();
    qm_interface::UpdateInterface(0.02f);
    EXPECT_EQ(recorder.GetCallLog(),
              (std::vector<std::string>{"UpdateActiveAction", "RedrawDirtyFreeformViews", "PickUnderCursor",
                                        "UpdateDragSlot", "UpdateContainerManager"}));
    EXPECT_EQ(Read("Updates", LuaData::kNumber).GetNumber(), 1.0);
}

TEST_F(InterfaceLife, OutsideThePlayStateTheFrameSkipsTheWorldWork)
{
    qm_interface::InitializeInterface();
    recorder.Reset();
    qm_interface::UpdateInterface(0.02f);
    EXPECT_EQ(recorder.GetCallLog(),
              (std::vector<std::string>{"UpdateActiveAction", "RedrawDirtyFreeformViews",
                                        "UpdateContainerManager"}));
    EXPECT_EQ(Read("Updates", LuaData::kNumber).GetNumber(), 1.0);
}

TEST_F(InterfaceLife, ChatWindowsInAnyLetterCaseNeverBlockWorldPicking)
{
    qm_interface::InitializeInterface();
    shell.playing = true;
    CorvUi::CorvelInterface& ui = *CorvUi::CorvelInterface::Get();
    const auto chatDef = WindowTest::MakeDef("cHaTwInDoW3", 10, 10);
    const auto otherDef = WindowTest::MakeDef("Backpack", 10, 10);
    CorvUi::Window* chat = WindowTest::BuildUnder(*ui.GetRootWindow(), *chatDef, &ui);
    CorvUi::Window* other = WindowTest::BuildUnder(*ui.GetRootWindow(), *otherDef, &ui);
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(other, nullptr);

    const struct
    {
        CorvUi::Window* under;
        bool takesInput;
        const char* expected;
    } cases[] = {
        {nullptr, true, "PickUnderCursor"},
        {ui.GetRootWindow(), true, "PickUnderCursor"},
        {chat, true, "PickUnderCursor"},
        {other, false, "PickUnderCursor"},
        {other, true, "PickUnderCursor(over interface)"},
    };
    for (const auto& item : cases)
    {
        if (item.under != nullptr && item.under != ui.GetRootWindow())
            item.under->SetHandleInput(item.takesInput);
        ui.SetWindowUnderMouse(item.under);
        recorder.Reset();
        qm_interface::UpdateInterface(0.01f);
        EXPECT_EQ(recorder.Count(item.expected), 1) << (item.under ? item.under->GetName() : "none");
    }
}

TEST_F(InterfaceLife, AContextMenuRequestIsSentOnlyForTheFirstClickableObjectAfterHalfASecond)
{
    qm_interface::InitializeInterface();
    LuaVariablePath objectId;
    ASSERT_TRUE(Host().MakeVariablePath(0, objectId, "WindowData.ContextMenu.objectId"));

    recorder.firstClickable = 0x1234;
    qm_interface::ArmContextMenuRequest(0x1234);
    qm_interface::UpdatePlayInterface(0.3f);
    EXPECT_EQ(qm_interface::GetPendingContextMenuObject(), 0x1234u);
    EXPECT_EQ(Host().FindVariable(objectId), nullptr) << "not yet";
    qm_interface::UpdatePlayInterface(0.25f);
    EXPECT_EQ(qm_interface::GetPendingContextMenuObject(), 0u);
    double sent = 0;
    ASSERT_TRUE(Host().ReadNumber(objectId, sent));
    EXPECT_EQ(sent, 0x1234);

    // The object under the cursor changed: nothing is sent and the request is dropped.
    recorder.firstClickable = 0x9999;
    qm_interface::ArmContextMenuRequest(0x5678);
    qm_interface::UpdatePlayInterface(0.6f);
    EXPECT_EQ(qm_interface::GetPendingContextMenuObject(), 0u);
    ASSERT_TRUE(Host().ReadNumber(objectId, sent));
    EXPECT_EQ(sent, 0x1234);
}

TEST_F(InterfaceLife, TheCursorTableIsIndexedBySetAlternateAndKind)
{
    EXPECT_EQ(qm_interface::GetCursorResource(0, false, 0), 0x88);
    EXPECT_EQ(qm_interface::GetCursorResource(0, false, 6), 0x93);
    EXPECT_EQ(qm_interface::GetCursorResource(1, false, 2), 0x76);
    EXPECT_EQ(qm_interface::GetCursorResource(0, true, 7), 0x6A);
    EXPECT_EQ(qm_interface::GetCursorResource(1, true, 4), 0x7E) << "row 3 repeats row 1";
    EXPECT_EQ(qm_interface::GetCursorResource(1, true, 8), 0);
    EXPECT_EQ(qm_interface::GetCursorResource(2, true, 0), 0) << "outside the table";
    EXPECT_EQ(qm_interface::GetCursorResource(0, false, 9), 0);
}

TEST_F(InterfaceLife, OnlyACursorRequestOfOneOrAboveFourWithAValidCursorIsServed)
{
    const struct
    {
        int32_t request;
        int32_t validity;
        bool served;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, false}, {3, 0, false},
                 {4, 0, false}, {5, 0, true}, {1, -1, false}};
    for (const auto& item : cases)
    {
        shell.cursor = {};
        shell.cursor.request = item.request;
        shell.cursor.validity = item.validity;
        recorder.Reset();
        qm_interface::UpdateMouseCursor();
        EXPECT_EQ(recorder.Count("ClearCursorRequest"), item.served ? 1 : 0)
            << item.request << " " << item.validity;
    }
}

TEST_F(InterfaceLife, AFinishedKeyRecordingReleasesTheKeyboardThenTheMouseOnce)
{
    qm_interface::InitializeInterface();
    qm_interface::RequestInputRelease();
    recorder.Reset();
    qm_interface::UpdateInterface(0.01f);
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(LogOf({"ReleaseDevice 1", "ReleaseDevice 2"}),
              (std::vector<std::string>{"ReleaseDevice 1", "ReleaseDevice 2"}));
}

TEST_F(InterfaceLife, ReloadKeepsTheGameObjectsAndRebuildsTheLuaSide)
{
    qm_interface::InitializeInterface();
    ASSERT_TRUE(Run("SystemData.Login.numChars = 4"));
    recorder.Reset();
    shell.bus.dispatched.clear();
    qm_interface::ReloadGameInterface();
    EXPECT_EQ(recorder.GetCallLog(),
              (std::vector<std::string>{"CloseFreeformViews", "PublishHotbarIds", "InterfaceCore.Initialize",
                                        "SetLanguageAgain", "RequestAllNames", "ResendGenericGumps"}));
    EXPECT_EQ(shell.bus.dispatched.back(), 0x3001Au);
    EXPECT_EQ(Read("SeenMacro", LuaData::kNumber).GetNumber(), 3.0) << "the variables outlive the reload";
    EXPECT_EQ(Read("SystemData.Login.numChars", LuaData::kNumber).GetNumber(), 4.0);
}

TEST_F(InterfaceLife, ShutdownTearsDownInOrderAndClearsEveryGlobal)
{
    qm_interface::InitializeInterface();
    recorder.Reset();
    qm_interface::ShutdownInterface();
    EXPECT_EQ(
        recorder.GetCallLog(),
        (std::vector<std::string>{"CloseFreeformViews", "DestroyRadarTexture", "UnregisterHotbarHandlers",
                                  "DestroyHotbarSystem", "ClearMacroList", "DestroyMacroList",
                                  "DestroyUserActionRegistry", "DestroyDragSlot", "ReleaseHostData",
                                  "ClearPaperdollTextures", "ReleaseSharedSourceTexture"}));
    EXPECT_EQ(CorvUi::CorvelInterface::Get(), nullptr);
    EXPECT_EQ(qm_interface::GetInterfaceHost(), nullptr);
    EXPECT_EQ(GetScriptVarHost(), nullptr);
    EXPECT_EQ(qm_minimodels::FindMiniModelTable(), nullptr);
    for (const qm_interface::NamedEventId& event : qm_interface::kInterfaceProcessorEvents)
        EXPECT_TRUE(shell.bus.entries[event.id].empty()) << std::hex << event.id;
    // Without a host the resolution change does nothing.
    qm_interface::SetInterfaceResolution(640, 480);
    EXPECT_EQ(CorvUi::CorvelInterface::Get(), nullptr);
}

TEST_F(InterfaceLife, TheResolutionChangeReachesTheHostAndTheScripts)
{
    qm_interface::InitializeInterface();
    qm_interface::SetInterfaceResolution(1600, 900);
    EXPECT_EQ(CorvUi::CorvelInterface::Get()->GetScreenWidth(), 1600.0f);
    EXPECT_EQ(Read("SystemData.screenResolution.x", LuaData::kNumber).GetNumber(), 1600.0);
    EXPECT_EQ(Read("SystemData.screenResolution.y", LuaData::kNumber).GetNumber(), 900.0);
}

TEST_F(InterfaceLife, ScriptsCannotOpenTheDebugLibraryWithoutTheDeveloperSwitch)
{
    qm_interface::InitializeInterface();
    ASSERT_TRUE(Run("DevData.loadLuaDebugLibrary = true"));
    qm_interface::ReloadGameInterface();
    ASSERT_TRUE(Run("DebugKind = type(debug)"));
    EXPECT_EQ(Read("DebugKind", LuaData::kString).GetString(), "nil");
}

TEST_F(InterfaceLife, OnADeveloperStartTheDebugFlagOpensTheDebugLibrary)
{
    shell.developer = true;
    qm_interface::InitializeInterface();
    ASSERT_TRUE(Run("DevData.loadLuaDebugLibrary = true"));
    qm_interface::ReloadGameInterface();
    ASSERT_TRUE(Run("DebugKind = type(debug)"));
    EXPECT_EQ(Read("DebugKind", LuaData::kString).GetString(), "table");
}

TEST_F(InterfaceLife, TheTargetIdGoesToTheScriptsThenItsEvent)
{
    qm_interface::InitializeInterface();
    shell.bus.dispatched.clear();
    qm_interface::SendTargetIdToClient(0x1'0000'0042ull);
    EXPECT_EQ(Read("SystemData.RequestInfo.ObjectId", LuaData::kNumber).GetNumber(), 0x42);
    ASSERT_FALSE(shell.bus.dispatched.empty());
    EXPECT_EQ(shell.bus.dispatched.back(), 0x1002Cu);
}
TEST_F(InterfaceLife, TheVariablesStartAtTheirInitialValuesWithTheirChangeEvents)
{
    qm_interface::InitializeInterface();
    EXPECT_FALSE(Read("SystemData.IsInternalBuild", LuaData::kBoolean).GetBoolean());
    EXPECT_FALSE(Read("SystemData.Login.accepted", LuaData::kBoolean).GetBoolean());
    EXPECT_EQ(Read("SystemData.BindType.BINDTYPE_NONE", LuaData::kNumber).GetNumber(), 0.0);
    EXPECT_EQ(Read("SystemData.BindType.BINDTYPE_HOTBAR", LuaData::kNumber).GetNumber(), 2.0);
    LuaVariablePath unicode;
    ASSERT_TRUE(Host().MakeVariablePath(0, unicode, "SystemData.TextEntryUnicodeId"));
    ASSERT_NE(Host().FindVariable(unicode), nullptr);
    EXPECT_EQ(Host().FindVariable(unicode)->changeEventId, 0x3000Eu);
    LuaVariablePath history;
    ASSERT_TRUE(Host().MakeVariablePath(0, history, "GameData.ChatData.history"));
    ASSERT_NE(Host().FindVariable(history), nullptr);
    EXPECT_EQ(Host().FindVariable(history)->type, LuaData::kWStringTable);
}

TEST_F(InterfaceLife, TheMemberSettersWriteOnTheInterfacesHostAndGiveThePathBack)
{
    qm_interface::InitializeInterface();
    LuaVariablePath path;
    ASSERT_TRUE(Host().MakeVariablePath(0, path, "WindowData.WaypointDisplay"));
    const LuaVariablePath before = path;
    SetLuaMemberNumberTable(path, "typeIds", {4.0, 9.0});
    SetLuaMemberWString(path, "Name", u"Fennmarsh");
    EXPECT_TRUE(path == before);
    ASSERT_TRUE(Run("N, T2 = #WindowData.WaypointDisplay.typeIds, WindowData.WaypointDisplay.typeIds[2]"));
    EXPECT_EQ(Read("N", LuaData::kNumber).GetNumber(), 2.0);
    EXPECT_EQ(Read("T2", LuaData::kNumber).GetNumber(), 9.0);
    LuaVariablePath name;
    ASSERT_TRUE(Host().MakeVariablePath(0, name, "WindowData.WaypointDisplay.Name"));
    std::u16string text;
    ASSERT_TRUE(Host().ReadWString(name, text));
    EXPECT_EQ(text, u"Fennmarsh");
}
TEST_F(InterfaceLife, AReloadAskedFromAScriptWaitsForTheNextUpdate)
{
    qm_interface::InitializeInterface();
    recorder.Reset();
    ASSERT_TRUE(Run("ReloadFromScript(); AfterReloadCall = true"));
    EXPECT_EQ(recorder.Count("CloseFreeformViews"), 0) << "not under the running script";
    EXPECT_TRUE(Read("AfterReloadCall", LuaData::kBoolean).GetBoolean());
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(recorder.Count("CloseFreeformViews"), 1);
    EXPECT_EQ(recorder.Count("InterfaceCore.Initialize"), 1);
    EXPECT_EQ(recorder.IndexOf("CloseFreeformViews"), 0) << "first thing of the update";
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(recorder.Count("CloseFreeformViews"), 1) << "once";
}
TEST_F(InterfaceLife, TheHostIsTheRenderStepsUiFromStartUpToShutdown)
{
    ASSERT_EQ(ServiceSlot<IUiRenderHost>::GetInstalled(), nullptr);
    qm_interface::InitializeInterface();
    EXPECT_EQ(ServiceSlot<IUiRenderHost>::GetInstalled(),
              static_cast<IUiRenderHost*>(qm_interface::GetInterfaceHost()));
    qm_interface::ShutdownInterface();
    EXPECT_EQ(ServiceSlot<IUiRenderHost>::GetInstalled(), nullptr);
}
} // namespace InterfaceLifeTest

// Windows by name: the custom UI list and UpdateCustomUI, numbered windows, paperdoll windows,
// the handlers' windows (tracking arrows, overhead names, health bars) and the remembered
// windows.
#include "InterfaceTestShell.h"

#include "game/systems/PartyList.h"
#include "game_ui/interface/HandlerInterface.h"
#include "game_ui/interface/NamedWindows.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/Window.h"

#include <fstream>

namespace InterfaceLifeTest
{
namespace
{
constexpr uint32_t kPlayer = ScopedPlayerMovementWorld::kPlayerSerial;

class NamedWindows : public InterfaceLife
{
protected:
    void SetUp() override
    {
        InterfaceLife::SetUp();
        for (const char* name : {"Buff", "PaperdollWindow", "TrackingPointer", "OverheadTextWindow",
                                 "MobileHealthBar", "SkillsTrackerWindow"})
        {
            factory.templates[name] = [](const std::string& made)
            {
                auto def = WindowTest::MakeDef(made);
                InterfaceTest::AddHandlerDef(*def, "OnInitialize", "NoteCreation");
                return def;
            };
        }
        shell.factory = &factory;
        shell.script += R"(
Created = {}
function NoteCreation()
    table.insert(Created, SystemData.ActiveWindow.name .. ":" .. tostring(SystemData.DynamicWindowId) .. ":" ..
        tostring(SystemData.Paperdoll.Id) .. ":" .. tostring(SystemData.Paperdoll.Name))
end
)";
        qm_interface::InitializeInterface();
        ui = CorvUi::CorvelInterface::Get();
    }
    void TearDown() override
    {
        InterfaceLife::TearDown();
        qm_interface::ClearOpenPaperdolls();
    }
    std::string Created(int index)
    {
        const std::string code = "Entry = Created[" + std::to_string(index) + "] or ''";
        EXPECT_TRUE(Run(code.c_str()));
        return std::string(Read("Entry", LuaData::kString).GetString());
    }
    double DynamicId() { return Read("SystemData.DynamicWindowId", LuaData::kNumber).GetNumber(); }
    size_t Dispatched(uint32_t id)
    {
        return static_cast<size_t>(std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), id));
    }

    InterfaceTest::TestFactory factory;
    CorvUi::CorvelInterface* ui = nullptr;
};

TEST_F(NamedWindows, ANumberedWindowIsMadeHiddenAndSeesItsIdOnlyWhileBuilt)
{
    CorvUi::Window* buff = qm_interface::CreateNumberedWindow(5, "Buff");
    ASSERT_NE(buff, nullptr);
    EXPECT_EQ(buff->GetName(), "Buff_5");
    EXPECT_FALSE(buff->IsShowing());
    EXPECT_EQ(buff->GetParent(), ui->GetRootWindow());
    EXPECT_EQ(Created(1), "Buff_5:5:0:") << "the id while the template's scripts ran";
    EXPECT_EQ(DynamicId(), 0.0) << "and 0 again after";
    EXPECT_EQ(qm_interface::FindNumberedWindow(5, "Buff"), buff);
    EXPECT_EQ(qm_interface::FindNumberedWindow(6, "Buff"), nullptr);
    EXPECT_EQ(qm_interface::CreateNumberedWindow(2, "Unknown"), nullptr);
    EXPECT_EQ(DynamicId(), 0.0);
}

TEST_F(NamedWindows, TheHandlersFindCreateShowAndDestroyNumberedWindows)
{
    IHandlerInterface& handlers = qm_interface::GetInterfaceHandlerServices();
    EXPECT_FALSE(handlers.FindNumberedWindow("Buff", 9));
    EXPECT_TRUE(handlers.CreateNumberedWindow("Buff", 9));
    EXPECT_TRUE(handlers.FindNumberedWindow("Buff", 9));
    EXPECT_FALSE(ui->FindWindow("Buff_9")->IsShowing());
    handlers.ShowNumberedWindow("Buff", 9);
    EXPECT_TRUE(ui->FindWindow("Buff_9")->IsShowing());
    handlers.DestroyNumberedWindow("Buff", 9);
    EXPECT_FALSE(handlers.FindNumberedWindow("Buff", 9));
    EXPECT_FALSE(handlers.CreateNumberedWindow("Unknown", 1));

    ui->CreateWindowFromTemplate("VendorSearch", "Buff", "", true);
    handlers.DestroyWindowByName("VendorSearch");
    EXPECT_EQ(ui->FindWindow("VendorSearch"), nullptr);
}

TEST_F(NamedWindows, APaperdollOpensOnceThenTogglesAndKeepsTheLatestFlags)
{
    ScopedPlayerMovementWorld world;
    qm_interface::OpenPaperdollWindow(kPlayer, "Sir Ann", 0x00);
    CorvUi::Window* paperdoll = ui->FindWindow("PaperdollWindow4096");
    ASSERT_NE(paperdoll, nullptr);
    EXPECT_TRUE(paperdoll->IsShowing());
    EXPECT_EQ(Created(1), "PaperdollWindow4096:0:4096:Sir Ann");
    EXPECT_TRUE(qm_interface::IsPaperdollOpen(kPlayer));
    EXPECT_FALSE(qm_interface::IsPaperdollFlagged(kPlayer));

    // The second message toggles the same window and still updates the flags.
    qm_interface::OpenPaperdollWindow(kPlayer, "Sir Ann", 0x02);
    EXPECT_EQ(ui->FindWindow("PaperdollWindow4096"), paperdoll);
    EXPECT_FALSE(paperdoll->IsShowing());
    EXPECT_EQ(Created(2), "") << "no second window";
    EXPECT_TRUE(qm_interface::IsPaperdollFlagged(kPlayer));

    qm_interface::ClosePaperdollWindow(kPlayer);
    EXPECT_EQ(ui->FindWindow("PaperdollWindow4096"), nullptr);
    EXPECT_FALSE(qm_interface::IsPaperdollOpen(kPlayer));
}

TEST_F(NamedWindows, AnUnknownObjectGetsNoPaperdollAndLongTitlesAreCut)
{
    ScopedPlayerMovementWorld world;
    qm_interface::OpenPaperdollWindow(0x7777, "Nobody", 0x02);
    EXPECT_EQ(ui->FindWindow("PaperdollWindow30583"), nullptr);
    EXPECT_FALSE(qm_interface::IsPaperdollOpen(0x7777));

    const std::string title(300, 'x');
    qm_interface::OpenPaperdollWindow(kPlayer, title, 0);
    LuaVariablePath path;
    std::u16string name;
    ASSERT_TRUE(Host().MakeVariablePath(0, path, "SystemData.Paperdoll.Name"));
    ASSERT_TRUE(Host().ReadWString(path, name));
    EXPECT_EQ(name, std::u16string(127, u'x'));
}

TEST_F(NamedWindows, TheHandlersOpenAndCloseThePaperdollOfTheServer)
{
    ScopedPlayerMovementWorld world;
    IHandlerInterface& handlers = qm_interface::GetInterfaceHandlerServices();
    handlers.OpenPaperdollWindow(kPlayer, "Ann", 0x02);
    ASSERT_NE(ui->FindWindow("PaperdollWindow4096"), nullptr);
    EXPECT_TRUE(qm_interface::IsPaperdollFlagged(kPlayer));
    EXPECT_EQ(qm_interface::GetOpenPlayerPaperdoll(kPlayer), std::vector<uint64_t>{kPlayer});
    EXPECT_TRUE(qm_interface::GetOpenPlayerPaperdoll(0x2000).empty());
    handlers.ClosePaperdollWindow(kPlayer);
    EXPECT_EQ(ui->FindWindow("PaperdollWindow4096"), nullptr);
    EXPECT_TRUE(qm_interface::GetOpenPlayerPaperdoll(kPlayer).empty());
}

TEST_F(NamedWindows, ATrackingArrowIsMadeOnceWithItsIdAndToldToUpdateEveryTime)
{
    IHandlerInterface& handlers = qm_interface::GetInterfaceHandlerServices();
    handlers.ShowTrackingPointer(77);
    CorvUi::Window* arrow = ui->FindWindow("TrackingPointer_77");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetId(), 77);
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(Dispatched(0x30016), 1u);
    handlers.ShowTrackingPointer(77);
    EXPECT_EQ(ui->FindWindow("TrackingPointer_77"), arrow);
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(Dispatched(0x30016), 2u) << "queued again for the existing arrow";
    handlers.RemoveTrackingPointer(77);
    EXPECT_EQ(ui->FindWindow("TrackingPointer_77"), nullptr);
}

TEST_F(NamedWindows, TheOverheadNameOfAMobileIsClosed)
{
    ASSERT_NE(qm_interface::CreateNumberedWindow(300, "OverheadTextWindow"), nullptr);
    qm_interface::GetInterfaceHandlerServices().CloseOverheadTextWindow(301);
    EXPECT_NE(ui->FindWindow("OverheadTextWindow_300"), nullptr);
    qm_interface::GetInterfaceHandlerServices().CloseOverheadTextWindow(300);
    EXPECT_EQ(ui->FindWindow("OverheadTextWindow_300"), nullptr);
}

TEST_F(NamedWindows, AGoneMobileWithAHealthBarOrInThePartyIsAnnounced)
{
    ScopedPlayerMovementWorld world;
    IHandlerInterface& handlers = qm_interface::GetInterfaceHandlerServices();
    const auto announced = [&] { return Read("SystemData.ActiveMobile.Id", LuaData::kNumber).GetNumber(); };

    handlers.NotifyHealthBarMobileGone(499);
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(Dispatched(0x30010), 0u) << "no bar, no party";

    qm_interface::CreateNumberedWindow(500, "MobileHealthBar");
    handlers.NotifyHealthBarMobileGone(500);
    EXPECT_EQ(announced(), 500.0) << "a bar that exists, even hidden";
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(Dispatched(0x30010), 1u);

    CreatePartyList()->AddMember(600);
    handlers.NotifyHealthBarMobileGone(600);
    EXPECT_EQ(announced(), 600.0);
    // The player, even as a party member, is never announced.
    GetPartyList()->AddMember(kPlayer);
    handlers.NotifyHealthBarMobileGone(kPlayer);
    EXPECT_EQ(announced(), 600.0);
    DestroyPartyList();
}

TEST_F(NamedWindows, TheScreenMetricsAreTheInterfaces)
{
    float width = 0;
    float height = 0;
    float scale = 0;
    ui->SetUiScale(1.25f);
    qm_interface::GetInterfaceHandlerServices().GetScreenMetrics(width, height, scale);
    EXPECT_EQ(width, 1024.0f);
    EXPECT_EQ(height, 768.0f);
    EXPECT_EQ(scale, 1.25f);
}

TEST_F(NamedWindows, TheSkillsTrackerIsRememberedAndReopenedByItsEvent)
{
    EXPECT_TRUE(qm_interface::GetOpenSkillsTracker().empty());
    ASSERT_NE(ui->CreateWindowFromTemplate("SkillsTrackerWindow", "SkillsTrackerWindow", "", true), nullptr);
    ASSERT_NE(ui->CreateWindowFromTemplate("OtherWindow", "Buff", "", true), nullptr);
    EXPECT_EQ(qm_interface::GetOpenSkillsTracker(), std::vector<std::string>{"SkillsTrackerWindow"});

    shell.bus.dispatched.clear();
    qm_interface::RestoreSkillsTracker({"OtherWindow", "SkillsTrackerWindow"});
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(Dispatched(0x10012), 1u);
}

class CustomUiList : public NamedWindows
{
protected:
    void SetUp() override
    {
        NamedWindows::SetUp();
        folder = shell.folder / "UserInterface";
        std::filesystem::create_directories(folder / "Alpha");
        std::filesystem::create_directories(folder / "beta");
        std::filesystem::create_directories(folder / ".hidden");
        std::ofstream(folder / "notes.txt") << "not a folder";
    }
    std::vector<std::string> List()
    {
        std::vector<std::string> list;
        LuaVariablePath path;
        EXPECT_TRUE(Host().MakeVariablePath(0, path, "SystemData.CustomUIList"));
        Host().ReadStringTable(path, list);
        return list;
    }
    std::filesystem::path folder;
};

TEST_F(CustomUiList, ListsTheFoldersAfterTheStandardInterfaceAndSkipsDotNames)
{
    shell.customUiName = "ALPHA";
    qm_interface::BuildCustomUIList(folder);
    std::vector<std::string> list = List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], "");
    std::sort(list.begin() + 1, list.end());
    EXPECT_EQ(list, (std::vector<std::string>{"", "Alpha", "beta"}));
    EXPECT_EQ(shell.customUiName, "ALPHA") << "a name that differs only in letter case stays";
}

TEST_F(CustomUiList, ANameWhoseFolderWasRemovedIsReset)
{
    shell.customUiName = "Gamma";
    qm_interface::BuildCustomUIList(folder);
    EXPECT_EQ(shell.customUiName, "");
    shell.customUiName = ".hidden";
    qm_interface::BuildCustomUIList(folder);
    EXPECT_EQ(shell.customUiName, "");
}

TEST_F(CustomUiList, UpdateCustomUIOnTheLoginScreenOnlyStoresTheName)
{
    qm_interface::BuildCustomUIList(folder);
    ASSERT_TRUE(Run("UpdateCustomUI('beta')"));
    EXPECT_EQ(shell.customUiName, "beta");
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(recorder.Count("PublishHotbarIds"), 0) << "no reload";
}

TEST_F(CustomUiList, UpdateCustomUIInPlayReloadsAtTheNextUpdate)
{
    qm_interface::BuildCustomUIList(folder);
    shell.playing = true;
    ASSERT_TRUE(Run("UpdateCustomUI('Alpha')"));
    EXPECT_EQ(shell.customUiName, "Alpha");
    EXPECT_EQ(recorder.Count("PublishHotbarIds"), 0) << "not from inside the script";
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(recorder.Count("PublishHotbarIds"), 1);
}

TEST_F(CustomUiList, UpdateCustomUIRefusesNamesNotOffered)
{
    qm_interface::BuildCustomUIList(folder);
    shell.customUiName = "beta";
    shell.playing = true;
    for (const char* code :
         {"UpdateCustomUI('../../elsewhere')", "UpdateCustomUI('.hidden')", "UpdateCustomUI('notes.txt')"})
    {
        ASSERT_TRUE(Run(code));
        EXPECT_EQ(shell.customUiName, "beta") << code;
    }
    qm_interface::UpdateInterface(0.01f);
    EXPECT_EQ(recorder.Count("PublishHotbarIds"), 0);
    ASSERT_TRUE(Run("ok, message = pcall(UpdateCustomUI)"));
    EXPECT_NE(std::string(Read("message", LuaData::kString).GetString()).find("Invalid Parameters to:"),
              std::string::npos);
}
} // namespace
} // namespace InterfaceLifeTest

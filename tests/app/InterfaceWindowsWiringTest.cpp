// The shell's routes into the interface's windows: the message handlers' interface services, the
// object side's numbered windows, paperdolls and named windows, and the windows the character
// settings remember.
#include "app/settings/SettingsServices.h"
#include "app/shell/AppInterfaceShell.h"
#include "app/shell/AppMiniModelServices.h"
#include "game/handlers/HandlerServices.h"
#include "game_ui/interface/HandlerInterface.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{
class InterfaceWindowsWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder =
            std::filesystem::temp_directory_path() / ("qm_interface_windows_" + std::to_string(getpid()));
        InstallAppMiniModelServices();
        InstallAppInterfaceShell();
        for (const char* name : {"ContainerWindow", "SkillsTrackerWindow", "PaperdollWindow"})
            factory.templates[name] = [](const std::string& made) { return WindowTest::MakeDef(made); };
        ASSERT_TRUE(qm_interface::CreateInterfaceHost(folder));
        CorvUi::InterfaceServices services;
        services.events = &bus;
        services.windowFactory = &factory;
        ASSERT_TRUE(qm_interface::GetInterfaceHost()->Initialize(services));
        ui = qm_interface::GetInterfaceHost();
    }
    void TearDown() override
    {
        qm_interface::DestroyInterfaceHost();
        RemoveAppInterfaceShell();
        RemoveAppMiniModelServices();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    InterfaceTest::TestBus bus;
    InterfaceTest::TestFactory factory;
    CorvUi::CorvelInterface* ui = nullptr;
};

TEST_F(InterfaceWindowsWiring, TheHandlersReachTheInterfaceWhileTheShellIsInstalled)
{
    EXPECT_EQ(ServiceSlot<IHandlerInterface>::GetInstalled(), &qm_interface::GetInterfaceHandlerServices());
    ASSERT_TRUE(ServiceSlot<IHandlerInterface>::GetInstalled()->CreateNumberedWindow("ContainerWindow", 3));
    EXPECT_NE(ui->FindWindow("ContainerWindow_3"), nullptr);
    RemoveAppInterfaceShell();
    EXPECT_EQ(ServiceSlot<IHandlerInterface>::GetInstalled(), nullptr);
    InstallAppInterfaceShell();
}

TEST_F(InterfaceWindowsWiring, TheObjectSideOpensNumberedWindowsShownAndClosesWindowsByName)
{
    IGameInterfaceAccess* objects = ServiceSlot<IGameInterfaceAccess>::GetInstalled();
    ASSERT_NE(objects, nullptr);
    ASSERT_TRUE(objects->OpenNumberedWindow(0x40000005ull, "ContainerWindow"));
    CorvUi::Window* container = ui->FindWindow("ContainerWindow_1073741829");
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->IsShowing());
    EXPECT_TRUE(objects->OpenNumberedWindow(0x40000005ull, "ContainerWindow")) << "found again";
    EXPECT_FALSE(objects->OpenNumberedWindow(7, "Unknown"));

    GetService<IObjectManagerInterface>().DestroyWindowIfExists("ContainerWindow_1073741829");
    EXPECT_EQ(ui->FindWindow("ContainerWindow_1073741829"), nullptr);
    ASSERT_NE(ui->CreateWindowFromTemplate("PaperdollWindow4096", "PaperdollWindow", "", true), nullptr);
    GetService<IObjectManagerInterface>().ClosePaperdoll(4096);
    EXPECT_EQ(ui->FindWindow("PaperdollWindow4096"), nullptr);
}

TEST_F(InterfaceWindowsWiring, TheSettingsRememberAndReopenTheSkillsTracker)
{
    ISettingsInterface& settings = GetService<ISettingsInterface>();
    EXPECT_TRUE(settings.GetOpenWindows().empty());
    EXPECT_TRUE(settings.GetOpenPaperdolls().empty()) << "no player";
    ASSERT_NE(ui->CreateWindowFromTemplate("SkillsTrackerWindow", "SkillsTrackerWindow", "", true), nullptr);
    EXPECT_EQ(settings.GetOpenWindows(), std::vector<std::string>{"SkillsTrackerWindow"});
    settings.ReopenWindows({"SkillsTrackerWindow"});
    bus.dispatched.clear();
    ui->Update(0.01f);
    EXPECT_EQ(std::count(bus.dispatched.begin(), bus.dispatched.end(), 0x10012u), 1);
}
} // namespace

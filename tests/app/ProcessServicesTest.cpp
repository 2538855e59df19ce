// The shell's service installers: one ordered list, installed in order and removed in reverse.
#include "app/shell/ProcessServices.h"

#include "app/settings/SettingsServices.h"
#include "game/handlers/HandlerServices.h"
#include "game/systems/HousingServices.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/items/DragSlotServices.h"
#include "render/world/WorldViewerServices.h"
#include "world/data/WorldDataServices.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"

#include <gtest/gtest.h>

TEST(ProcessServicesTest, EveryInstallerOfTheListInstallsAndRemovesItsService)
{
    size_t count = 0;
    const ProcessServiceInstaller* installers = GetProcessServiceInstallers(count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(installers[i].name);
        ASSERT_NE(installers[i].install, nullptr);
        ASSERT_NE(installers[i].remove, nullptr);
    }

    WorldDataServices& absentWorldData = GetService<WorldDataServices>();
    InstallProcessServices();
    EXPECT_NE(&GetService<WorldDataServices>(), &absentWorldData);
    EXPECT_NE(ServiceSlot<ISettingsShell>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IObjectManagerShell>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IShellAccess>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IGameInterfaceAccess>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IObjectManagerInterface>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IHandlerShell>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IObjectManagerGameSystems>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<ISettingsGameSystems>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IWorldViewerShell>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IWorldViewerEffects>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<ISettingsWorldViewer>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<ISettingsWorldObjects>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<ISettingsShaders>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<ISettingsWorldData>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_interface::IInterfaceApplication>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_interface::IInterfaceSettings>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_interface::IInterfaceInputDevices>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_interface::IInterfaceCursor>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_interface::IInterfaceInputDragSlot>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_interface::IInterfaceInputUserActions>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_items::IDragSlotUserActions>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_actions::IUserActionHotbarItems>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IHousingWorld>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IHousingServer>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IHousingPreview>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IHousingInterface>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<IHousingLighting>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_interface::IInterfaceInputHousing>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_interface::IInterfaceInputParty>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<qm_interface::IInterfaceInputGlobalChat>::GetInstalled(), nullptr);
    EXPECT_NE(ServiceSlot<ILoginAccess>::GetInstalled(), nullptr);

    RemoveProcessServices();
    EXPECT_EQ(&GetService<WorldDataServices>(), &absentWorldData);
    EXPECT_EQ(ServiceSlot<IWorldViewerShell>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IWorldViewerEffects>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<ISettingsWorldViewer>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<ISettingsWorldObjects>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<ISettingsShaders>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<ISettingsWorldData>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_interface::IInterfaceApplication>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_interface::IInterfaceSettings>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_interface::IInterfaceInputDevices>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_interface::IInterfaceCursor>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_interface::IInterfaceInputDragSlot>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_interface::IInterfaceInputUserActions>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_items::IDragSlotUserActions>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_actions::IUserActionHotbarItems>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IHousingWorld>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IHousingServer>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IHousingPreview>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IHousingInterface>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IHousingLighting>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_interface::IInterfaceInputHousing>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_interface::IInterfaceInputParty>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<qm_interface::IInterfaceInputGlobalChat>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<ILoginAccess>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<ISettingsShell>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IObjectManagerShell>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IShellAccess>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IGameInterfaceAccess>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IObjectManagerInterface>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IHandlerShell>::GetInstalled(), nullptr);
    RemoveProcessServices(); // twice is harmless
    EXPECT_EQ(ServiceSlot<IHandlerShell>::GetInstalled(), nullptr);
}

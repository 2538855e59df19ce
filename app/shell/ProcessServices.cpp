// The shell's service installers in their order.
#include "app/shell/ProcessServices.h"

#include "app/shell/AppAudioServices.h"
#include "app/shell/AppCacheSettings.h"
#include "app/shell/AppContainerServices.h"
#include "app/shell/AppEffectsSettings.h"
#include "app/shell/AppGameSystemsServices.h"
#include "app/shell/AppHandlerServices.h"
#include "app/shell/AppHotbarServices.h"
#include "app/shell/AppHousing.h"
#include "app/shell/AppInterfaceApplication.h"
#include "app/shell/AppInterfaceCursor.h"
#include "app/shell/AppInterfaceInputDevices.h"
#include "app/shell/AppInterfaceInputGameSystems.h"
#include "app/shell/AppInterfaceSettings.h"
#include "app/shell/AppKeyActions.h"
#include "app/shell/AppMiniModelServices.h"
#include "app/shell/AppMultiServices.h"
#include "app/shell/AppObjectManagerServices.h"
#include "app/shell/AppObjectMessageServices.h"
#include "app/shell/AppSettingsUserActions.h"
#include "app/shell/AppShaderSettings.h"
#include "app/shell/AppShellAccess.h"
#include "app/shell/AppWaypointServices.h"
#include "app/shell/AppWorldDataServices.h"
#include "app/shell/AppWorldViewerServices.h"
#include "app/shell/ShellSettingsServices.h"
#include "effects/game/GameEffectsWiring.h"
#include "effects/game/QMScreenEffectShaders.h"
#include "game/handlers/HousingSystemServices.h"
#include "game_ui/actions/TargetingServices.h"
#include "game_ui/actions/UserActionServices.h"
#include "game_ui/gumps/GenericGumpServices.h"
#include "game_ui/hotbar/HotbarServices.h"
#include "game_ui/items/DragSlotInterfaceParts.h"

#include <iterator>

namespace
{
const ProcessServiceInstaller kInstallers[] = {
    {"settings: the shell's side", &InstallShellSettingsServices, &RemoveShellSettingsServices},
    {"settings: the game's shader library", &InstallAppShaderSettings, &RemoveAppShaderSettings},
    {"settings: the asset cache's and the mobile texture cache's budgets", &InstallAppCacheSettings,
     &RemoveAppCacheSettings},
    {"world objects: the shell's side", &InstallAppShellAccess, &RemoveAppShellAccess},
    {"object manager: the shell's side", &InstallAppObjectManagerServices, &RemoveAppObjectManagerServices},
    {"multis: the multi manager, its shard and folder, housing", &InstallAppMultiServices,
     &RemoveAppMultiServices},
    {"object messages: the shell's side", &InstallAppObjectMessageServices, &RemoveAppObjectMessageServices},
    {"containers: the character settings' side", &InstallAppContainerServices, &RemoveAppContainerServices},
    {"message handlers: the shell's side", &InstallAppHandlerServices, &RemoveAppHandlerServices},
    {"message handlers: the generic gumps", &qm_gumps::InstallGenericGumpServices,
     &qm_gumps::RemoveGenericGumpServices},
    {"game systems: party and pet lists", &InstallAppGameSystemsServices, &RemoveAppGameSystemsServices},
    {"mini-models: the object model's pushes", &InstallAppMiniModelServices, &RemoveAppMiniModelServices},
    {"world data: the shell's side", &InstallAppWorldDataServices, &RemoveAppWorldDataServices},
    {"world viewer: the shell's side", &InstallAppWorldViewerServices, &RemoveAppWorldViewerServices},
    {"world viewer: the key actions' services", &InstallAppKeyActionServices, &RemoveAppKeyActionServices},
    {"visual effects: the user settings' side", &InstallAppEffectsSettings, &RemoveAppEffectsSettings},
    {"visual effects: the world viewer's, the object manager's and the server's effects", &InstallGameEffects,
     &RemoveGameEffects},
    {"game shaders: the effects' death and fade shaders", &InstallScreenEffectShaders,
     &RemoveScreenEffectShaders},
    {"game interface: the application's side", &InstallAppInterfaceApplication,
     &RemoveAppInterfaceApplication},
    {"game interface: the user settings' side", &InstallAppInterfaceSettings, &RemoveAppInterfaceSettings},
    {"game interface: the input devices and key bindings", &InstallAppInterfaceInputDevices,
     &RemoveAppInterfaceInputDevices},
    {"game interface: the mouse cursor", &InstallAppInterfaceCursor, &RemoveAppInterfaceCursor},
    {"game interface: the drag slot's input", &qm_items::InstallDragSlotInputNeighbours,
     &qm_items::RemoveDragSlotInputNeighbours},
    {"game interface: the party's and the global chat's input", &InstallAppInterfaceInputGameSystems,
     &RemoveAppInterfaceInputGameSystems},
    {"user actions: the input routing's action start and the drag slot's new actions",
     &qm_actions::InstallUserActionServices, &qm_actions::RemoveUserActionServices},
    {"hotbar: the user actions' look-up of hotbar items", &qm_hotbar::InstallHotbarServices,
     &qm_hotbar::RemoveHotbarServices},
    {"hotbar: the key binding texts and the server's requests for the next hotbar action",
     &InstallAppHotbarServices, &RemoveAppHotbarServices},
    {"targeting: the message handlers', the input routing's and the mini-models' targeting",
     &qm_actions::InstallTargetingServices, &qm_actions::RemoveTargetingServices},
    {"settings: the current target, the overhead names and the macros' key names",
     &InstallAppSettingsUserActions, &RemoveAppSettingsUserActions},
    {"housing: the world, the server's messages and the placement preview", &InstallHousingSystemServices,
     &RemoveHousingSystemServices},
    {"housing: the mini-models, the customisation window, the lighting and the input routing's mouse",
     &InstallAppHousingServices, &RemoveAppHousingServices},
    {"audio: the settings, the log-out music and the sounds of effects, world and windows",
     &InstallAppAudioServices, &RemoveAppAudioServices},
    {"waypoints: the manager's surroundings and its life with the object manager",
     &InstallAppWaypointServices, &RemoveAppWaypointServices},
};
} // namespace

const ProcessServiceInstaller* GetProcessServiceInstallers(size_t& count)
{
    count = std::size(kInstallers);
    return kInstallers;
}

void InstallProcessServices()
{
    for (const ProcessServiceInstaller& installer : kInstallers)
    {
        installer.install();
    }
}

void RemoveProcessServices()
{
    for (auto installer = std::rbegin(kInstallers); installer != std::rend(kInstallers); ++installer)
    {
        installer->remove();
    }
}

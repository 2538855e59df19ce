// Installs the hotbar's look-up for the user actions' accessors.
#include "game_ui/hotbar/HotbarServices.h"

#include "game_ui/hotbar/HotbarUserActionItems.h"

namespace qm_hotbar
{
namespace
{
HotbarUserActionItems g_hotbarItems;
} // namespace

void InstallHotbarServices()
{
    ServiceSlot<qm_actions::IUserActionHotbarItems>::Install(&g_hotbarItems);
}

void RemoveHotbarServices()
{
    if (ServiceSlot<qm_actions::IUserActionHotbarItems>::GetInstalled() == &g_hotbarItems)
        ServiceSlot<qm_actions::IUserActionHotbarItems>::Install(nullptr);
}
} // namespace qm_hotbar
